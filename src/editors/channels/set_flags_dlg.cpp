/*
 * Builds the Set Flags dialog from counts of the selected channels: three tri-state check boxes
 * and a type box, each starting at the state the counts imply. Those start states are kept, and
 * Result compares each control with its start, so only a control the user moved gives a value to
 * write; every other field stays -1.
 */
#include "editors/channels/set_flags_dlg.h"

#include "framework/dialog_buttons.h"
#include "res/resource_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Items of the type box.
constexpr int kTypeAsTheyAre = 0;
// These indexes follow the order in which the items are added to the type box.
constexpr int kTypeTv = 1;
constexpr int kTypeRadio = 2;

// Example: 3 of 5 locked gives partly checked, 5 of 5 checked, 0 of 5 unchecked. With no channels,
// the zero test comes first and gives unchecked.
Qt::CheckState StartState(int nHave, int nAll)
{
    if (nHave == 0)
        return Qt::Unchecked;
    return nHave == nAll ? Qt::Checked : Qt::PartiallyChecked;
}

// The value to write for a flag box, or -1 when it is where it started.
int Chosen(const QCheckBox* pBox, Qt::CheckState start)
{
    const Qt::CheckState now = pBox->checkState();
    // Not moved, or moved back to partly checked, writes nothing. Example: partly checked at the
    // start and checked now gives 1; checked at the start and unchecked now gives 0.
    if (now == start || now == Qt::PartiallyChecked)
        return -1;
    return now == Qt::Checked ? 1 : 0;
}

}  // namespace

CSetFlagsDlg::CSetFlagsDlg(QWidget* pParent, const Counts& counts)
    : QDialog(pParent), m_counts(counts)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_SET_FLAGS));
    setWindowTitle(QStringLiteral("Set Flags"));

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(
            new QLabel(QStringLiteral("%1 channels selected.").arg(counts.nChannels), this));
    // The start states are recorded before the boxes are made; MakeFlag derives the same state
    // from the same counts, so each box and its record agree.
    m_startLocked = StartState(counts.nLocked, counts.nChannels);
    m_startScrambled = StartState(counts.nScrambled, counts.nChannels);
    m_startHide = StartState(counts.nHidden, counts.nChannels);
    m_pLocked = MakeFlag(QStringLiteral("Locked(L)"), VELMORA_OBJECT_NAME(IDC_SETFLAGS_LOCKED),
                         counts.nLocked);
    m_pScrambled = MakeFlag(QStringLiteral("Scrambled(S)"),
                            VELMORA_OBJECT_NAME(IDC_SETFLAGS_SCRAMBLED), counts.nScrambled);
    m_pHide = MakeFlag(QStringLiteral("Hide(H)"), VELMORA_OBJECT_NAME(IDC_SETFLAGS_HIDE),
                       counts.nHidden);
    for (QCheckBox* pBox : {m_pLocked, m_pScrambled, m_pHide})
        pLayout->addWidget(pBox);

    m_pType = new QComboBox(this);
    m_pType->setObjectName(VELMORA_OBJECT_NAME(IDC_SETFLAGS_TYPE));
    m_pType->addItems(
            {QStringLiteral("(as they are)"), QStringLiteral("TV"), QStringLiteral("Radio")});
    // No radio channel gives TV, all radio gives Radio, a mix gives "(as they are)"; an empty
    // selection counts as TV.
    m_nStartType = counts.nRadio == 0                  ? kTypeTv
                   : counts.nRadio == counts.nChannels ? kTypeRadio
                                                       : kTypeAsTheyAre;
    m_pType->setCurrentIndex(m_nStartType);
    auto* pForm = new QFormLayout;
    pForm->addRow(QStringLiteral("Type :"), m_pType);
    pLayout->addLayout(pForm);

    QDialogButtonBox* pButtons = framework::MakeOkCancelButtons(this);
    pLayout->addWidget(pButtons);
}

QCheckBox* CSetFlagsDlg::MakeFlag(const QString& strText, const QString& strId, int nHave)
{
    auto* pBox = new QCheckBox(strText, this);
    pBox->setObjectName(strId);
    // The third state means "leave each channel as it is".
    pBox->setTristate(true);
    // m_counts is set in the initialiser list, so it holds the counts before the first MakeFlag
    // call.
    pBox->setCheckState(StartState(nHave, m_counts.nChannels));
    return pBox;
}

CSetFlagsDlg::Change CSetFlagsDlg::Result() const
{
    Change change;
    change.nLock = Chosen(m_pLocked, m_startLocked);
    change.nScrambled = Chosen(m_pScrambled, m_startScrambled);
    change.nHide = Chosen(m_pHide, m_startHide);
    const int nType = m_pType->currentIndex();
    // A type is written only when the box moved from its start to TV or Radio; choosing "(as they
    // are)" writes nothing. Example: a mixed start with Radio chosen gives nMediaMode 1.
    if (nType != m_nStartType && nType != kTypeAsTheyAre)
        change.nMediaMode = nType == kTypeRadio ? 1 : 0;
    return change;
}
