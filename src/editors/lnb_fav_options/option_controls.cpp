#include "editors/lnb_fav_options/option_controls.h"

#include <QCheckBox>
#include <QComboBox>

namespace options {

QComboBox* MakeList(QWidget* pParent, const char* pszId, const QStringList& entries)
{
    auto* pList = new QComboBox(pParent);
    pList->setObjectName(QString::fromLatin1(pszId));
    pList->setEditable(false);
    pList->addItems(entries);
    pList->setCurrentIndex(-1);
    return pList;
}

QCheckBox* MakeCheck(QWidget* pParent, const char* pszId, const QString& strText)
{
    auto* pCheck = new QCheckBox(strText, pParent);
    pCheck->setObjectName(QString::fromLatin1(pszId));
    return pCheck;
}

int IndexOfValue(std::span<const uint16_t> values, int nValue)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == nValue)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace options
