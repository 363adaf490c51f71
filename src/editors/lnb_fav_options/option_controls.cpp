/*
 * Builds the pages' drop-down lists and check boxes under an object name, and finds the entry for
 * a stored value by searching a table of entry values.
 */
#include "editors/lnb_fav_options/option_controls.h"

#include <QCheckBox>
#include <QComboBox>

namespace options {

QComboBox* MakeList(QWidget* pParent, const QString& strId, const QStringList& entries)
{
    auto* pList = new QComboBox(pParent);
    pList->setObjectName(strId);
    pList->setEditable(false);
    pList->addItems(entries);
    // No entry is chosen until a page fills the list.
    pList->setCurrentIndex(-1);
    return pList;
}

QCheckBox* MakeCheck(QWidget* pParent, const QString& strId, const QString& strText)
{
    auto* pCheck = new QCheckBox(strText, pParent);
    pCheck->setObjectName(strId);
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
