/*
 * Shows two single-selection lists: the satellites from the database and the transponders of the
 * current satellite, each item carrying its id in Qt::UserRole. Choosing a satellite writes its
 * SAT_ID to the caller's variable and refills the transponder list; choosing a transponder writes
 * its NIT_ID. FillTpList sets the caller's NIT_ID to -1 whenever it is not among the shown
 * transponders, and accept keeps the dialog open while it is -1.
 */
#include "editors/channels/select_nit_dlg.h"

#include "editors/common/record_list_ctrl.h"
#include "framework/dialog_buttons.h"
#include "framework/message_boxes.h"
#include "res/resource_ids.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

CSelectNitDlg::CSelectNitDlg(QWidget* pParent, int* pSatId, int* pNitId)
    : QDialog(pParent), m_pSatId(pSatId), m_pNitId(pNitId)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_SELECT_NIT));
    setWindowTitle(QStringLiteral("Select NIT"));

    auto* pSatGroup = new QGroupBox(QStringLiteral("Satellites"), this);
    m_pSatList = new QListWidget(pSatGroup);
    m_pSatList->setObjectName(VELMORA_OBJECT_NAME(IDC_SELNIT_SATELLITE_LIST));
    m_pSatList->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* pSatLayout = new QVBoxLayout(pSatGroup);
    pSatLayout->addWidget(m_pSatList);

    auto* pTpGroup = new QGroupBox(QStringLiteral("TP List"), this);
    m_pTpList = new QListWidget(pTpGroup);
    m_pTpList->setObjectName(VELMORA_OBJECT_NAME(IDC_SELNIT_TP_LIST));
    m_pTpList->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* pTpLayout = new QVBoxLayout(pTpGroup);
    pTpLayout->addWidget(m_pTpList);

    QDialogButtonBox* pButtons = framework::MakeOkCancelButtons(this);

    auto* pLists = new QHBoxLayout;
    pLists->addWidget(pSatGroup);
    pLists->addWidget(pTpGroup);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pLists);
    pLayout->addWidget(pButtons);

    // Initialisation: the satellites in list order, the caller's satellite
    // selected, then its transponders.
    {
        // Signals are blocked while items are added, so making the caller's satellite current does
        // not run OnSatSelChange.
        const QSignalBlocker blocker(m_pSatList);
        SatRecord* pSats = nullptr;
        const int nSats = m_db.ListSatellites(&pSats);
        for (int i = 0; i < nSats; ++i) {
            auto* pItem = new QListWidgetItem(CRecordListCtrl::NameText(pSats[i].Name, kNameLen),
                                              m_pSatList);
            pItem->setData(Qt::UserRole, pSats[i].SAT_ID);
            // A SAT_ID matching no satellite leaves no item current; the transponder list is still
            // filled for that id.
            if (pSats[i].SAT_ID == *m_pSatId)
                m_pSatList->setCurrentItem(pItem);
        }
        delete[] pSats;
    }
    // Filling for the caller's satellite also checks the caller's NIT_ID against its transponders.
    FillTpList(*m_pSatId);

    // Connected only after the initial fill, so building the lists never writes to the caller's
    // variables.
    connect(m_pSatList, &QListWidget::currentRowChanged, this, &CSelectNitDlg::OnSatSelChange);
    connect(m_pTpList, &QListWidget::currentRowChanged, this, &CSelectNitDlg::OnTpSelChange);
}

CSelectNitDlg::~CSelectNitDlg() = default;

void CSelectNitDlg::FillTpList(int nSatId)
{
    // Blocked so clear() and setCurrentItem do not run OnTpSelChange while the list is rebuilt.
    const QSignalBlocker blocker(m_pTpList);
    m_pTpList->clear();
    TpRecord* pTps = nullptr;
    const int nTps = m_db.ListTps(static_cast<uint16_t>(nSatId), &pTps);
    bool bFound = false;
    for (int i = 0; i < nTps; ++i) {
        // Frequency divided by 1000, symbol rate, and H for a non-zero pol, V for zero. Example:
        // 11494000, 22000, pol 1 shows as "11494 / 22000 / H".
        const QString strText = QString::asprintf(pTps[i].pol != 0 ? "%d / %d / H" : "%d / %d / V",
                                                  pTps[i].frequency / 1000, pTps[i].symbol_rate);
        auto* pItem = new QListWidgetItem(strText, m_pTpList);
        pItem->setData(Qt::UserRole, pTps[i].NIT_ID);
        if (pTps[i].NIT_ID == *m_pNitId) {
            m_pTpList->setCurrentItem(pItem);
            bFound = true;
        }
    }
    delete[] pTps;
    // A NIT_ID not under this satellite becomes -1, so switching satellite asks for a new
    // transponder unless the same NIT_ID is listed there.
    if (!bFound)
        *m_pNitId = -1;
}

void CSelectNitDlg::OnSatSelChange()
{
    QListWidgetItem* pItem = m_pSatList->currentItem();
    // No current item leaves the caller's variables as they are.
    if (!pItem)
        return;
    *m_pSatId = pItem->data(Qt::UserRole).toInt();
    FillTpList(*m_pSatId);
}

void CSelectNitDlg::OnTpSelChange()
{
    QListWidgetItem* pItem = m_pTpList->currentItem();
    if (!pItem)
        return;
    *m_pNitId = pItem->data(Qt::UserRole).toInt();
}

void CSelectNitDlg::accept()
{
    // -1 means no transponder is chosen for the shown satellite; the warning leaves the dialog
    // open.
    if (*m_pNitId == -1) {
        framework::MessageBoxes::Show(QStringLiteral("Select TP Information in the list."),
                                      framework::MbButtons::Ok, framework::MbIcon::Warning);
        return;
    }
    QDialog::accept();
}
