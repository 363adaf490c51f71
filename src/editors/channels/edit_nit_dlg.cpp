/*
 * Runs the Edit NIT dialog, which edits one transponder or, when its id is 0, adds one to the
 * given satellite. The constructor loads the stored record and shows the frequency in MHz, the
 * symbol rate, and list choices for polarisation and FEC. accept checks the fields, copies the
 * loaded record and overwrites only what the dialog shows. WriteTp then updates the row, or
 * inserts a new one inside a transaction. The record written is kept in m_rec, and a new
 * transponder's id in m_nNitId.
 */
#include "editors/channels/edit_nit_dlg.h"

#include "editors/common/decimal_text.h"
#include "framework/dialog_buttons.h"
#include "framework/message_boxes.h"
#include "res/resource_ids.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace {

// Transponder ids travel as 16-bit values.
constexpr int kLastTpId = 32767;
// The largest frequency in MHz whose kHz value the file can hold.
constexpr int kMaxFreqMhz = INT_MAX / 1000;

// Messages shown by accept and WriteTp.
const QString kFillText = QStringLiteral("Enter the data in all fields!");
const QString kFreqRangeText = QStringLiteral("It's invalid frequency range.");
const QString kFailedText = QStringLiteral("Error! Your job is canceled.");
const QString kFullText = QStringLiteral("No more transponders can be added.");

}  // namespace

CEditNitDlg::CEditNitDlg(QWidget* pParent, int nNitId, int nSatId)
    : QDialog(pParent), m_nNitId(nNitId), m_nSatId(nSatId)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_EDIT_NIT));
    setWindowTitle(QStringLiteral("Edit NIT"));

    auto* pGroup = new QGroupBox(QStringLiteral("TP information"), this);
    m_pFreq = new QLineEdit(pGroup);
    m_pFreq->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITNIT_FREQ));
    m_pSymbolRate = new QLineEdit(pGroup);
    m_pSymbolRate->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITNIT_SYMBOLRATE));
    m_pPolarity = new QComboBox(pGroup);
    m_pPolarity->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITNIT_POLARITY));
    // The list index equals the stored pol code: 0 is vertical, 1 is horizontal.
    m_pPolarity->addItems({QStringLiteral("Vertical"), QStringLiteral("Horizontal")});
    m_pPolarity->setCurrentIndex(-1);
    m_pFec = new QComboBox(pGroup);
    m_pFec->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITNIT_FEC));
    // Stored FEC codes are the index plus one: 1/2 is code 1 and 7/8 is code 5.
    m_pFec->addItems({QStringLiteral("1/2"), QStringLiteral("2/3"), QStringLiteral("3/4"),
                      QStringLiteral("5/6"), QStringLiteral("7/8")});
    m_pFec->setCurrentIndex(-1);

    auto* pGrid = new QGridLayout(pGroup);
    pGrid->addWidget(new QLabel(QStringLiteral("Freq [MHz] :"), pGroup), 0, 0);
    pGrid->addWidget(m_pFreq, 0, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Symbolrate :"), pGroup), 1, 0);
    pGrid->addWidget(m_pSymbolRate, 1, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Polarity :"), pGroup), 2, 0);
    pGrid->addWidget(m_pPolarity, 2, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("FEC :"), pGroup), 3, 0);
    pGrid->addWidget(m_pFec, 3, 1);

    QDialogButtonBox* pButtons = framework::MakeOkCancelButtons(this);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pGroup);
    pLayout->addWidget(pButtons);

    // A new transponder starts empty, with nothing chosen in the lists.
    if (m_nNitId == 0)
        return;
    m_db.GetTp(static_cast<uint16_t>(m_nNitId), &m_rec);
    // Stored in kHz and shown in whole MHz: 11778000 becomes 11778.
    m_pFreq->setText(QString::number(m_rec.frequency / 1000));
    m_pSymbolRate->setText(QString::number(m_rec.symbol_rate));
    // A stored code the lists do not know selects nothing.
    m_pPolarity->setCurrentIndex(m_rec.pol >= 0 && m_rec.pol < m_pPolarity->count() ? m_rec.pol
                                                                                    : -1);
    // fec 1 to 5 selects index 0 to 4; any other code, such as 0, leaves the list empty.
    m_pFec->setCurrentIndex(m_rec.fec >= 1 && m_rec.fec <= m_pFec->count() ? m_rec.fec - 1 : -1);
}

CEditNitDlg::~CEditNitDlg() = default;

void CEditNitDlg::accept()
{
    const QString strFreq = m_pFreq->text();
    const QString strSymbolRate = m_pSymbolRate->text();
    // Editing an existing transponder needs only the frequency and symbol rate; its lists may stay
    // unchosen.
    const bool bNew = m_nNitId == 0;
    // A new transponder needs its polarisation and FEC: without them it
    // would be stored with codes no receiver knows.
    if (strSymbolRate.isEmpty() || strFreq.isEmpty() ||
        (bNew && (m_pPolarity->currentIndex() < 0 || m_pFec->currentIndex() < 0))) {
        framework::MessageBoxes::Show(kFillText);
        return;
    }
    const int nFreq = editors::ParseDecimal(strFreq);
    // The bound keeps nFreq * 1000 within int: INT_MAX / 1000 is 2147483, and 2147483 * 1000 =
    // 2147483000 still fits.
    if (nFreq < 0 || nFreq > kMaxFreqMhz) {
        framework::MessageBoxes::Show(kFreqRangeText);
        return;
    }

    // The fields the dialog does not show (satellite of an existing
    // transponder, drift, ts_id, network_id, package_id) stay as loaded; a
    // list left without a choice keeps the stored code.
    TpRecord rec = m_rec;
    rec.frequency = nFreq * 1000;
    rec.symbol_rate = editors::ParseDecimal(strSymbolRate);
    if (m_pFec->currentIndex() >= 0)
        rec.fec = m_pFec->currentIndex() + 1;
    if (m_pPolarity->currentIndex() >= 0)
        rec.pol = m_pPolarity->currentIndex();
    // m_nSatId reaches the record only here, for a new transponder.
    if (bNew)
        rec.SAT_ID = m_nSatId;
    if (!WriteTp(rec))
        return;
    QDialog::accept();
}

bool CEditNitDlg::WriteTp(const TpRecord& recIn)
{
    TpRecord rec = recIn;
    // An existing transponder is updated by a single statement outside any transaction.
    if (m_nNitId != 0) {
        if (m_db.UpdateTp(static_cast<uint16_t>(m_nNitId), rec) < 0) {
            framework::MessageBoxes::Show(kFailedText);
            return false;
        }
        m_rec = rec;
        return true;
    }

    bool bFull = false;
    const bool bWritten = m_db.RunTransaction([&] {
        const int nNext = m_db.NextTpId();
        if (nNext < 0)
            return false;
        // Ids above 32767 do not fit the 16-bit values, so the insert is refused and bFull selects
        // the full-list message.
        if (nNext > kLastTpId) {
            bFull = true;
            return false;
        }
        // InsertTp gets rec by pointer, and its NIT_ID is read back below as the new transponder's
        // id.
        return m_db.InsertTp(&rec) >= 0;
    });
    if (!bWritten) {
        framework::MessageBoxes::Show(bFull ? kFullText : kFailedText);
        return false;
    }
    m_rec = rec;
    m_nNitId = rec.NIT_ID;
    return true;
}
