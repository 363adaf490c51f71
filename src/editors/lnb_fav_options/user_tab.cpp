/*
 * Builds the User's Setting page: four lists in a labelled grid and three check boxes below, each
 * wired to write its field of g_options as soon as the user changes it. FillControls goes the
 * other way, turning stored fields into list entries and check states. A list maps to its field in
 * one of three ways: the index itself (aspect ratio, banner type), the index plus an offset
 * (banner time-out in seconds), or a table of values (time-shift minutes). Signals raised while
 * filling are ignored, so showing the page leaves g_options unchanged.
 */
#include "editors/lnb_fav_options/user_tab.h"

#include "editors/lnb_fav_options/option_controls.h"
#include "editors/lnb_fav_options/options_globals.h"
#include "res/resource_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace {

// Banner time-outs run from 2 to 10 seconds, nine entries, and entry i stands for i + 2 seconds.
constexpr int kBannerFirstSeconds = 2;
constexpr int kBannerLastSeconds = 10;
// The stored time-shift buffer in minutes for each list entry, in entry order.
constexpr std::array<uint16_t, 4> kTimeshiftMinutes{30, 60, 90, 120};

QStringList BannerEntries()
{
    QStringList entries;
    for (int s = kBannerFirstSeconds; s <= kBannerLastSeconds; ++s)
        entries << QStringLiteral("%1 seconds").arg(s);
    return entries;
}

// The entry of an index field; -1 when the stored value is out of range.
int IndexEntry(const QComboBox* pList, int nValue)
{
    // Only the upper bound is tested; the banner caller rules out negatives before calling. With
    // three aspect-ratio entries, a stored 5 gives -1, which leaves no entry chosen.
    return nValue < pList->count() ? nValue : -1;
}

}  // namespace

CUserTab::CUserTab(QWidget* pParent) : COptionsPage(pParent)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_USER_TAB));
    m_pAspectRatio = options::MakeList(
            this, VELMORA_OBJECT_NAME(IDC_USER_ASPECT_RATIO),
            {QStringLiteral("4 : 3 PS"), QStringLiteral("16 : 9"), QStringLiteral("4 : 3 LB")});
    m_pBannerTimeout =
            options::MakeList(this, VELMORA_OBJECT_NAME(IDC_USER_BANNER_TIMEOUT), BannerEntries());
    m_pBannerType = options::MakeList(this, VELMORA_OBJECT_NAME(IDC_USER_BANNER_TYPE),
                                      {QStringLiteral("Normal"), QStringLiteral("Simple")});
    m_pTimeshiftBuffer = options::MakeList(this, VELMORA_OBJECT_NAME(IDC_USER_TIMESHIFT_BUFFER),
                                           {QStringLiteral("30 min"), QStringLiteral("60 min"),
                                            QStringLiteral("90 min"), QStringLiteral("120 min")});
    // Shown but disabled, so the user cannot change it, though it is still filled from g_options.
    m_pTimeshiftBuffer->setEnabled(false);
    m_pSubtitle = options::MakeCheck(this, VELMORA_OBJECT_NAME(IDC_USER_SUBTITLE),
                                     QStringLiteral("Subtitle "));
    m_pTimeshift = options::MakeCheck(this, VELMORA_OBJECT_NAME(IDC_USER_TIMESHIFT),
                                      QStringLiteral("Timeshift"));
    m_pHddFan = options::MakeCheck(this, VELMORA_OBJECT_NAME(IDC_USER_HDD_FAN),
                                   QStringLiteral("HDD Fan On/Off"));

    auto* pGrid = new QGridLayout;
    int nRow = 0;
    auto addRow = [&](const char* pszLabel, QWidget* pField) {
        pGrid->addWidget(new QLabel(QString::fromLatin1(pszLabel), this), nRow, 0);
        pGrid->addWidget(pField, nRow, 1);
        ++nRow;
    };
    addRow("Aspect Ratio ", m_pAspectRatio);
    addRow("Banner Time Out", m_pBannerTimeout);
    addRow("Banner Type", m_pBannerType);
    addRow("Time Shift Buffer", m_pTimeshiftBuffer);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addWidget(m_pSubtitle);
    pLayout->addWidget(m_pTimeshift);
    pLayout->addWidget(m_pHddFan);
    pLayout->addStretch(1);

    // The index is the stored value; -1 (no entry) is skipped, so a cleared list leaves the field
    // alone.
    connect(m_pAspectRatio, &QComboBox::currentIndexChanged, this, [this](int nIndex) {
        if (!IsFilling() && nIndex >= 0)
            g_options.aspect_ratio = static_cast<uint16_t>(nIndex);
    });
    connect(m_pBannerTimeout, &QComboBox::currentIndexChanged, this, [this](int nIndex) {
        // Entry 0 is 2 seconds, so picking "5 seconds" (index 3) stores 5.
        if (!IsFilling() && nIndex >= 0)
            g_options.banner_timeout = static_cast<uint16_t>(nIndex + kBannerFirstSeconds);
    });
    connect(m_pBannerType, &QComboBox::currentIndexChanged, this, [this](int nIndex) {
        if (!IsFilling() && nIndex >= 0)
            g_options.banner_type = static_cast<uint16_t>(nIndex);
    });
    connect(m_pTimeshiftBuffer, &QComboBox::currentIndexChanged, this, [this](int nIndex) {
        if (!IsFilling() && nIndex >= 0)
            g_options.timeshift_buffer = kTimeshiftMinutes[static_cast<size_t>(nIndex)];
    });
    // clicked comes only from the user, not from setChecked, so the check boxes need no IsFilling
    // test.
    connect(m_pSubtitle, &QCheckBox::clicked, this, [this](bool bChecked) {
        m_nSubtitle = bChecked ? 1 : 0;
        g_options.subtitle = static_cast<uint16_t>(m_nSubtitle);
    });
    connect(m_pTimeshift, &QCheckBox::clicked, this, [this](bool bChecked) {
        m_nTimeshift = bChecked ? 1 : 0;
        g_options.timeshift = static_cast<uint16_t>(m_nTimeshift);
    });
    connect(m_pHddFan, &QCheckBox::clicked, this, [this](bool bChecked) {
        m_nHddFan = bChecked ? 1 : 0;
        // Stored the other way round: 0 means the fan is on.
        g_options.hdd_fan = static_cast<uint16_t>(m_nHddFan != 0 ? 0 : 1);
    });
}

void CUserTab::FillControls()
{
    m_pAspectRatio->setCurrentIndex(IndexEntry(m_pAspectRatio, g_options.aspect_ratio));
    // A stored 2 gives index 0 and 10 gives 8. A stored 0 or 1 goes negative and 11 or more runs
    // past the last entry; both leave the list with no entry.
    const int nBanner = g_options.banner_timeout - kBannerFirstSeconds;
    m_pBannerTimeout->setCurrentIndex(nBanner >= 0 ? IndexEntry(m_pBannerTimeout, nBanner) : -1);
    m_pBannerType->setCurrentIndex(IndexEntry(m_pBannerType, g_options.banner_type));
    const int nBuffer = options::IndexOfValue(kTimeshiftMinutes, g_options.timeshift_buffer);
    // An unknown buffer size shows the first entry, 30 min, but is not written back to g_options
    // while filling.
    m_pTimeshiftBuffer->setCurrentIndex(nBuffer >= 0 ? nBuffer : 0);

    // Any non-zero field counts as ticked; m_nHddFan is inverted because a stored 0 means the fan
    // is on.
    m_nSubtitle = g_options.subtitle != 0 ? 1 : 0;
    m_nTimeshift = g_options.timeshift != 0 ? 1 : 0;
    m_nHddFan = g_options.hdd_fan == 0 ? 1 : 0;
    m_pSubtitle->setChecked(m_nSubtitle != 0);
    m_pTimeshift->setChecked(m_nTimeshift != 0);
    m_pHddFan->setChecked(m_nHddFan != 0);
}
