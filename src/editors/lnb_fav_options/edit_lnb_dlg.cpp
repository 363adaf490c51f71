/*
 * Edits one LNB record that the caller passes by pointer. The constructor builds the lists and
 * edits in a labelled grid and connects the satellite and LNB type lists. It then calls
 * OnInitDialog, which loads the satellites from the database and, for a valid record, sets every
 * field and the transponder list from it. m_bLoading is set while the code itself changes list
 * indexes, so the change handlers run only on the user's choices. accept checks that every field
 * is set and that each frequency fits 16 bits, and only then writes the whole record.
 */
#include "editors/lnb_fav_options/edit_lnb_dlg.h"

#include "editors/common/record_list_ctrl.h"
#include "framework/dialog_buttons.h"
#include "framework/message_boxes.h"
#include "res/resource_ids.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// Most characters the local frequency edit accepts.
constexpr int kLocalFreqLimit = 10;
// The high band frequency is read from the first 9 characters of its edit.
constexpr int kHighFreqChars = 9;
// Below this a local oscillator is a C band one.
constexpr int kKuBandLow = 9750;

// The list is not editable and starts with no entry chosen (index -1), which accept treats as a
// field not yet filled in.
QComboBox* MakeList(QWidget* pParent, const QString& strId, const QStringList& entries)
{
    auto* pList = new QComboBox(pParent);
    pList->setObjectName(strId);
    pList->setEditable(false);
    pList->addItems(entries);
    pList->setCurrentIndex(-1);
    return pList;
}

// The decimal number at the start of a text, as atoi reads it (leading
// blanks, an optional sign); 0 when there is none. Saturates far outside
// any 16-bit value, so the caller can refuse it.
long long LeadingNumber(const QString& strText)
{
    int i = 0;
    while (i < strText.size() && strText[i].isSpace())
        ++i;
    bool bNegative = false;
    if (i < strText.size() && (strText[i] == u'-' || strText[i] == u'+')) {
        bNegative = strText[i] == u'-';
        ++i;
    }
    long long nValue = 0;
    for (; i < strText.size() && strText[i] >= u'0' && strText[i] <= u'9'; ++i) {
        // Once the value passes 2^40, further digits are skipped, so a long run of digits stays
        // far above 65535 without overflowing; for example, " -12kHz" gives -12.
        if (nValue < (1LL << 40))
            nValue = nValue * 10 + (strText[i].unicode() - u'0');
    }
    // For an empty text, or one such as "abc" with no leading digits, nValue is still 0, so the
    // result is 0.
    return bNegative ? -nValue : nValue;
}

}  // namespace

CEditLnbDlg::CEditLnbDlg(QWidget* pParent, LnbRecord* pRec) : QDialog(pParent), m_pRec(pRec)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_EDIT_LNB));
    setWindowTitle(QStringLiteral("Edit LNB"));

    m_pSatellite = MakeList(this, VELMORA_OBJECT_NAME(IDC_EDITLNB_SATELLITE), {});
    m_pLnbType = MakeList(
            this, VELMORA_OBJECT_NAME(IDC_EDITLNB_LNB_TYPE),
            {QStringLiteral("C_LNB"), QStringLiteral("KU_LNB"), QStringLiteral("UNIV_LNB")});
    m_pLocalFreq = new QLineEdit(this);
    m_pLocalFreq->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITLNB_LOCAL_FREQ));
    m_pLocalFreq->setMaxLength(kLocalFreqLimit);
    m_pLocalFreqHigh = new QLineEdit(this);
    m_pLocalFreqHigh->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITLNB_LOCAL_FREQ_HIGH));
    m_pDiseqc10 = MakeList(this, VELMORA_OBJECT_NAME(IDC_EDITLNB_DISEQC10),
                           {QStringLiteral("NONE"), QStringLiteral("A"), QStringLiteral("B"),
                            QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("mini A"),
                            QStringLiteral("mini B")});
    m_pDiseqc11 = MakeList(this, VELMORA_OBJECT_NAME(IDC_EDITLNB_DISEQC11),
                           {QStringLiteral("NONE"), QStringLiteral("A"), QStringLiteral("B"),
                            QStringLiteral("C"), QStringLiteral("D")});
    m_pTone22k = MakeList(this, VELMORA_OBJECT_NAME(IDC_EDITLNB_TONE22K),
                          {QStringLiteral("OFF"), QStringLiteral("ON"), QStringLiteral("AUTO")});
    m_pTpFreq = MakeList(this, VELMORA_OBJECT_NAME(IDC_EDITLNB_TP_FREQ), {});

    auto* pGrid = new QGridLayout;
    int nRow = 0;
    auto addRow = [&](const char* pszLabel, QWidget* pField) {
        pGrid->addWidget(new QLabel(QString::fromLatin1(pszLabel), this), nRow, 0);
        pGrid->addWidget(pField, nRow, 1);
        ++nRow;
    };
    addRow("Satellite :", m_pSatellite);
    addRow("LNB Type :", m_pLnbType);
    auto* pFreqs = new QWidget(this);
    auto* pFreqLayout = new QHBoxLayout(pFreqs);
    pFreqLayout->setContentsMargins(0, 0, 0, 0);
    pFreqLayout->addWidget(m_pLocalFreq);
    pFreqLayout->addWidget(m_pLocalFreqHigh);
    addRow("Local Freq :", pFreqs);
    addRow("DiSEqC 1.0 :", m_pDiseqc10);
    addRow("DiSEqC 1.1 :", m_pDiseqc11);
    addRow("22 khz :", m_pTone22k);
    addRow("TP Freq :", m_pTpFreq);

    QDialogButtonBox* pButtons = framework::MakeOkCancelButtons(this);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addWidget(pButtons);

    // Handlers run only for the user's changes; OnInitDialog and FillTps set indexes themselves
    // with m_bLoading raised.
    connect(m_pSatellite, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bLoading)
            OnSatelliteChange();
    });
    connect(m_pLnbType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bLoading)
            OnLnbTypeChange();
    });

    // Runs after the connections, so the loading flag is what keeps the index changes it makes
    // from reaching the handlers.
    OnInitDialog();
}

CEditLnbDlg::~CEditLnbDlg() = default;

void CEditLnbDlg::OnInitDialog()
{
    m_bLoading = true;
    // The high frequency edit is shown only for a universal LNB.
    m_pLocalFreqHigh->setVisible(false);

    int nSatIndex = -1;
    SatRecord* pSats = nullptr;
    // The list starts empty, so satellite i is row i and nSatIndex is a row; it stays -1 when no
    // SAT_ID matches the record. Each row carries the SAT_ID as its data.
    const int nSats = m_db.ListSatellites(&pSats);
    for (int i = 0; i < nSats; ++i) {
        m_pSatellite->addItem(CRecordListCtrl::NameText(pSats[i].Name, kNameLen), pSats[i].SAT_ID);
        if (pSats[i].SAT_ID == m_pRec->SAT_ID)
            nSatIndex = i;
    }
    if (nSats > 0)
        delete[] pSats;
    // A new record starts with no satellite chosen.
    m_pSatellite->setCurrentIndex(-1);

    // For a record with valid 0, every list stays unselected and the edits stay empty, so accept
    // refuses until the user fills them all in.
    if (m_pRec->valid != 0) {
        m_pSatellite->setCurrentIndex(nSatIndex);
        // A stored type above universal leaves the list unselected rather than choosing a wrong
        // entry; the same holds for the three port and tone lists below.
        m_pLnbType->setCurrentIndex(m_pRec->lnb_type <= kLnbTypeUniversal ? m_pRec->lnb_type : -1);
        m_pLocalFreq->setText(QString::number(m_pRec->lo_freq));
        if (m_pRec->lnb_type == kLnbTypeUniversal) {
            m_pLocalFreqHigh->setText(QString::number(m_pRec->lo_freq_high));
            m_pLocalFreqHigh->setVisible(true);
        }
        m_pDiseqc10->setCurrentIndex(m_pRec->diseqc10 < m_pDiseqc10->count() ? m_pRec->diseqc10
                                                                             : -1);
        m_pDiseqc11->setCurrentIndex(m_pRec->diseqc11 < m_pDiseqc11->count() ? m_pRec->diseqc11
                                                                             : -1);
        m_pTone22k->setCurrentIndex(m_pRec->tone22k < m_pTone22k->count() ? m_pRec->tone22k : -1);
        // Uses the record's SAT_ID, which is also the chosen row unless no satellite matched.
        FillTps(m_pRec->SAT_ID);
    }
    m_bLoading = false;
}

void CEditLnbDlg::FillTps(uint16_t nSatId)
{
    // Called both during OnInitDialog and from OnSatelliteChange; the old flag is restored so that
    // loading stays raised until OnInitDialog ends.
    const bool bWasLoading = m_bLoading;
    m_bLoading = true;
    m_pTpFreq->clear();
    TpRecord* pTps = nullptr;
    const int nTps = m_db.ListTps(nSatId, &pTps);
    int nSelect = -1;
    for (int i = 0; i < nTps; ++i) {
        // Shows the frequency divided by 1000, then H when pol is nonzero and V otherwise; for
        // example, 11778000 with pol 1 shows "11778/H".
        const QString strText =
                QStringLiteral("%1/%2")
                        .arg(pTps[i].frequency / 1000)
                        .arg(pTps[i].pol != 0 ? QStringLiteral("H") : QStringLiteral("V"));
        m_pTpFreq->addItem(strText, pTps[i].NIT_ID);
        // Selects the first transponder whose NIT_ID equals the record's tp_nit_id. If several
        // match, the first one wins; if none match, nothing is selected.
        if (pTps[i].NIT_ID == m_pRec->tp_nit_id && nSelect < 0)
            nSelect = i;
    }
    if (nTps > 0)
        delete[] pTps;
    m_pTpFreq->setCurrentIndex(nSelect);
    m_bLoading = bWasLoading;
}

void CEditLnbDlg::OnSatelliteChange()
{
    const int nIndex = m_pSatellite->currentIndex();
    // With no satellite chosen, the transponder list is emptied, so accept will refuse.
    if (nIndex < 0) {
        m_pTpFreq->clear();
        return;
    }
    FillTps(static_cast<uint16_t>(m_pSatellite->itemData(nIndex).toInt()));
}

void CEditLnbDlg::OnLnbTypeChange()
{
    // The defaults come from the record as it was passed in.
    const int nLo = m_pRec->lo_freq;
    const int nHigh = m_pRec->lo_freq_high;
    // Each default is taken from the record as stored, not from the text typed. For example, a
    // record with lo 5150 and high 0 shows 5150 for C, 9750 for Ku, and 9750/10600 for universal.
    // For universal, the low value keeps lo only when the stored high value is at least 9750.
    switch (m_pLnbType->currentIndex()) {
    case kLnbTypeC:
        m_pLocalFreqHigh->setVisible(false);
        m_pLocalFreq->setText(QString::number(nLo < kKuBandLow ? nLo : 5150));
        break;
    case kLnbTypeKu:
        m_pLocalFreqHigh->setVisible(false);
        m_pLocalFreq->setText(QString::number(nLo >= kKuBandLow ? nLo : kKuBandLow));
        break;
    case kLnbTypeUniversal:
        m_pLocalFreqHigh->setVisible(true);
        m_pLocalFreq->setText(QString::number(nHigh >= kKuBandLow ? nLo : kKuBandLow));
        m_pLocalFreqHigh->setText(QString::number(nHigh >= kKuBandLow ? nHigh : 10600));
        break;
    default:
        break;
    }
}

bool CEditLnbDlg::ReadFrequency(const QString& strText, const QString& strField, uint16_t* pValue)
{
    // The accepted range is 0 to 65535: "70000" or "-5" shows the warning, while "abc" reads as 0
    // and is accepted.
    const long long nValue = LeadingNumber(strText);
    if (nValue < 0 || nValue > std::numeric_limits<uint16_t>::max()) {
        framework::MessageBoxes::Show(
                QStringLiteral("%1 must be a number from 0 to 65535!").arg(strField),
                framework::MbButtons::Ok, framework::MbIcon::Warning);
        return false;
    }
    *pValue = static_cast<uint16_t>(nValue);
    return true;
}

void CEditLnbDlg::accept()
{
    // Only the low frequency edit must be non-empty; an empty high edit reads as 0.
    if (m_pLocalFreq->text().isEmpty() || m_pSatellite->currentIndex() < 0 ||
        m_pLnbType->currentIndex() < 0 || m_pDiseqc10->currentIndex() < 0 ||
        m_pDiseqc11->currentIndex() < 0 || m_pTone22k->currentIndex() < 0 ||
        m_pTpFreq->currentIndex() < 0) {
        framework::MessageBoxes::Show(QStringLiteral("Enter the data in all fields!"));
        return;
    }
    // Both frequencies are 16-bit fields: a value they cannot hold is
    // refused rather than stored wrapped.
    const int nType = m_pLnbType->currentIndex();
    uint16_t nLo = 0;
    if (!ReadFrequency(m_pLocalFreq->text(), QStringLiteral("Local Freq"), &nLo)) {
        m_pLocalFreq->setFocus();
        return;
    }
    // For C and Ku LNBs, the high frequency stored equals the low one.
    uint16_t nHigh = nLo;
    // For example, "1060012345" is cut to "106001234", which is above 65535 and so is refused.
    if (nType == kLnbTypeUniversal && !ReadFrequency(m_pLocalFreqHigh->text().left(kHighFreqChars),
                                                     QStringLiteral("Local Freq (high)"), &nHigh)) {
        m_pLocalFreqHigh->setFocus();
        return;
    }

    // The record is written only after every check has passed, so Cancel or a refusal leaves it as
    // it was.
    m_pRec->SAT_ID = static_cast<uint16_t>(m_pSatellite->currentData().toInt());
    m_pRec->lnb_type = static_cast<uint8_t>(nType);
    m_pRec->lo_freq = nLo;
    m_pRec->lo_freq_high = nHigh;
    m_pRec->diseqc10 = static_cast<uint8_t>(m_pDiseqc10->currentIndex());
    m_pRec->diseqc11 = static_cast<uint8_t>(m_pDiseqc11->currentIndex());
    m_pRec->tone22k = static_cast<uint8_t>(m_pTone22k->currentIndex());
    m_pRec->tp_nit_id = static_cast<uint16_t>(m_pTpFreq->currentData().toInt());
    // Marks the slot as filled, so the next OnInitDialog loads it.
    m_pRec->valid = 1;
    QDialog::accept();
}
