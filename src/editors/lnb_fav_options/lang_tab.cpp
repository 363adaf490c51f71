/*
 * Builds the language page of the options, with three drop-down lists for menu, audio and subtitle
 * language. All three are filled from the same names, so an entry's position is the number kept in
 * g_options. Choosing an entry writes its index into the matching OptionRecord field, and
 * FillControls sets each list back from g_options.
 */
#include "editors/lnb_fav_options/lang_tab.h"

#include "editors/lnb_fav_options/option_controls.h"
#include "editors/lnb_fav_options/options_globals.h"
#include "res/resource_ids.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The order of these names is the stored encoding: position 0 is the first name, so reordering or
// inserting a name changes what every saved index means.
QStringList Languages()
{
    return {QStringLiteral("English"),   QStringLiteral("Russian"),   QStringLiteral("French"),
            QStringLiteral("Italian"),   QStringLiteral("Dutch"),     QStringLiteral("German"),
            QStringLiteral("Danish"),    QStringLiteral("Slovak"),    QStringLiteral("Czech"),
            QStringLiteral("Hungarian"), QStringLiteral("Norwegian"), QStringLiteral("Polish"),
            QStringLiteral("Arabic"),    QStringLiteral("Greek"),     QStringLiteral("Turkish"),
            QStringLiteral("Spanish"),   QStringLiteral("Swedish")};
}

// Maps a stored value to a list position: a value below the entry count is used as is, and any
// larger one gives -1, which leaves the list with no entry chosen. With 17 names, 16 selects the
// last one and 17 selects none.
int IndexEntry(const QComboBox* pList, int nValue)
{
    return nValue < pList->count() ? nValue : -1;
}

}  // namespace

CLangTab::CLangTab(QWidget* pParent) : COptionsPage(pParent)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_LANG_TAB));
    auto* pGroup = new QGroupBox(QStringLiteral("Select Languge"), this);
    m_pMenuLanguage = options::MakeList(pGroup, VELMORA_OBJECT_NAME(IDC_LANG_MENU), Languages());
    m_pAudioLanguage = options::MakeList(pGroup, VELMORA_OBJECT_NAME(IDC_LANG_AUDIO), Languages());
    m_pSubtitleLanguage =
            options::MakeList(pGroup, VELMORA_OBJECT_NAME(IDC_LANG_SUBTITLE), Languages());
    auto* pGrid = new QGridLayout(pGroup);
    pGrid->addWidget(new QLabel(QStringLiteral("Menu Language "), pGroup), 0, 0);
    pGrid->addWidget(m_pMenuLanguage, 0, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Audio Language "), pGroup), 1, 0);
    pGrid->addWidget(m_pAudioLanguage, 1, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Subtitle Language :"), pGroup), 2, 0);
    pGrid->addWidget(m_pSubtitleLanguage, 2, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pGroup);
    pLayout->addStretch(1);

    // Ties each list to one field through a pointer to member, so the three connections share one
    // handler.
    auto bind = [this](QComboBox* pList, uint16_t OptionRecord::*pField) {
        connect(pList, &QComboBox::currentIndexChanged, this, [this, pField](int nIndex) {
            // The index is dropped while IsFilling() holds, so that FillControls setting the lists
            // does not write back. It is also dropped when it is -1, which is what the list
            // reports with no entry chosen.
            if (!IsFilling() && nIndex >= 0)
                g_options.*pField = static_cast<uint16_t>(nIndex);
        });
    };
    bind(m_pMenuLanguage, &OptionRecord::menu_language);
    bind(m_pAudioLanguage, &OptionRecord::audio_language);
    bind(m_pSubtitleLanguage, &OptionRecord::subtitle_language);
}

void CLangTab::FillControls()
{
    // A stored value the list cannot show (17 or more) clears the choice here instead of picking a
    // wrong language.
    m_pMenuLanguage->setCurrentIndex(IndexEntry(m_pMenuLanguage, g_options.menu_language));
    m_pAudioLanguage->setCurrentIndex(IndexEntry(m_pAudioLanguage, g_options.audio_language));
    m_pSubtitleLanguage->setCurrentIndex(
            IndexEntry(m_pSubtitleLanguage, g_options.subtitle_language));
}
