/*
 * Builds the lock page of the options, with a maturity drop-down and three check boxes whose
 * states go straight into g_options. The drop-down stores years rather than positions, through
 * kMaturityYears, and FillControls maps the stored years back to a position. Each box keeps a 0 or
 * 1 copy in its member and writes it to its field on every click.
 */
#include "editors/lnb_fav_options/lock_tab.h"

#include "editors/lnb_fav_options/option_controls.h"
#include "editors/lnb_fav_options/options_globals.h"
#include "res/resource_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace {

// Maturity limit in years of each entry ("Off" is 0).
constexpr std::array<uint16_t, 7> kMaturityYears{0, 5, 8, 10, 13, 15, 18};

}  // namespace

CLockTab::CLockTab(QWidget* pParent) : COptionsPage(pParent)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_LOCK_TAB));
    m_pMaturity = options::MakeList(this, VELMORA_OBJECT_NAME(IDC_LOCK_MATURITY),
                                    {QStringLiteral("Off"), QStringLiteral("5 Years"),
                                     QStringLiteral("8 Years"), QStringLiteral("10 Years"),
                                     QStringLiteral("13 Years"), QStringLiteral("15 Years"),
                                     QStringLiteral("18 Years")});
    auto* pItems = new QGroupBox(QStringLiteral("Lock Items"), this);
    m_pSystemLock = options::MakeCheck(pItems, VELMORA_OBJECT_NAME(IDC_LOCK_SYSTEM_LOCK),
                                       QStringLiteral("System Lock"));
    m_pChannelLock = options::MakeCheck(pItems, VELMORA_OBJECT_NAME(IDC_LOCK_CHANNEL_LOCK),
                                        QStringLiteral("Channel Lock"));
    m_pHideChannel = options::MakeCheck(pItems, VELMORA_OBJECT_NAME(IDC_LOCK_HIDE_CHANNEL),
                                        QStringLiteral("Hide Channel"));
    auto* pItemsLayout = new QVBoxLayout(pItems);
    pItemsLayout->addWidget(m_pSystemLock);
    pItemsLayout->addWidget(m_pChannelLock);
    pItemsLayout->addWidget(m_pHideChannel);

    auto* pMaturityRow = new QHBoxLayout;
    pMaturityRow->addWidget(new QLabel(QStringLiteral("Maturity Control "), this));
    pMaturityRow->addWidget(m_pMaturity, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pMaturityRow);
    pLayout->addWidget(pItems);
    pLayout->addStretch(1);

    // currentIndexChanged also fires when FillControls sets the index, hence the IsFilling()
    // guard. For example, index 4 stores 13 years.
    connect(m_pMaturity, &QComboBox::currentIndexChanged, this, [this](int nIndex) {
        if (!IsFilling() && nIndex >= 0)
            g_options.maturity = kMaturityYears[static_cast<size_t>(nIndex)];
    });
    // clicked is emitted only by user action, not by setChecked, so the boxes need no filling
    // guard.
    connect(m_pSystemLock, &QCheckBox::clicked, this, [this](bool bChecked) {
        m_nSystemLock = bChecked ? 1 : 0;
        g_options.system_lock = static_cast<uint16_t>(m_nSystemLock);
    });
    connect(m_pChannelLock, &QCheckBox::clicked, this, [this](bool bChecked) {
        m_nChannelLock = bChecked ? 1 : 0;
        g_options.channel_lock = static_cast<uint16_t>(m_nChannelLock);
    });
    connect(m_pHideChannel, &QCheckBox::clicked, this, [this](bool bChecked) {
        m_nHideChannel = bChecked ? 1 : 0;
        g_options.hide_channel = static_cast<uint16_t>(m_nHideChannel);
    });
}

void CLockTab::FillControls()
{
    // IndexOfValue looks up the stored years in the same table, so a maturity of 13 gives position
    // 4 and shows "13 Years".
    m_pMaturity->setCurrentIndex(options::IndexOfValue(kMaturityYears, g_options.maturity));
    // Any nonzero stored flag counts as set and is kept as 1, so later clicks only ever write 0 or
    // 1.
    m_nSystemLock = g_options.system_lock != 0 ? 1 : 0;
    m_nChannelLock = g_options.channel_lock != 0 ? 1 : 0;
    m_nHideChannel = g_options.hide_channel != 0 ? 1 : 0;
    m_pSystemLock->setChecked(m_nSystemLock != 0);
    m_pChannelLock->setChecked(m_nChannelLock != 0);
    m_pHideChannel->setChecked(m_nHideChannel != 0);
}
