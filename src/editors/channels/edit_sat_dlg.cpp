/*
 * Edits one satellite record: the constructor loads it (unless the id is 0), accept() checks and
 * converts the typed name and position, and WriteSatellite() either updates the record or inserts
 * a new one. m_rec is the base of every write, so fields the dialog does not show are written back
 * as they were read. m_loadedName and m_strLoadedName let a name the user did not touch keep its
 * stored bytes. ParsePositionTenths turns the position text into tenths of a degree with integer
 * steps, and the hemisphere combo then sets the sign.
 */
#include "editors/channels/edit_sat_dlg.h"

#include "editors/common/record_list_ctrl.h"
#include "framework/dialog_buttons.h"
#include "framework/message_boxes.h"
#include "framework/names_codec.h"
#include "res/resource_ids.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kNameLimit = 15;
constexpr int kPositionLimit = 5;
constexpr int kMaxTenths = 1800;
// Satellite ids travel as 16-bit values and 2000 is the sequence number
// parked while two satellites change places: a new satellite must stay
// below both.
constexpr int kLastSatelliteId = 32767;
constexpr int kReservedSeq = 2000;

const QString kFillText = QStringLiteral("Fill the data to the every fields!");
const QString kRangeText = QStringLiteral("It's invalid longitude range.");
const QString kFailedText = QStringLiteral("Error! Your job is canceled.");
const QString kFullText = QStringLiteral("No more satellites can be added.");

// Names are stored as Latin-1 bytes: a character outside it cannot be typed
// rather than being stored as '?'.
class Latin1Validator : public QValidator {
public:
    using QValidator::QValidator;
    // Every character above 0xFF makes the whole text Invalid, so the edit refuses the keystroke
    // or paste. Any other text, including empty, is Acceptable.
    State validate(QString& strInput, int&) const override
    {
        for (const QChar ch : strInput) {
            if (ch.unicode() > 0xFF)
                return Invalid;
        }
        return Acceptable;
    }
};

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

}  // namespace

CEditSatDlg::CEditSatDlg(QWidget* pParent, int nSatId) : QDialog(pParent), m_nSatId(nSatId)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_EDIT_SAT));
    setWindowTitle(QStringLiteral("Edit Sattelite"));

    m_pName = new QLineEdit(this);
    m_pName->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITSAT_NAME));
    m_pName->setMaxLength(kNameLimit);
    m_pName->setValidator(new Latin1Validator(m_pName));
    m_pHemisphere = new QComboBox(this);
    m_pHemisphere->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITSAT_HEMISPHERE));
    m_pHemisphere->addItems({QStringLiteral("EAST"), QStringLiteral("WEST")});
    // No hemisphere is shown as chosen; accept() treats that as West.
    m_pHemisphere->setCurrentIndex(-1);
    m_pPosition = new QLineEdit(this);
    m_pPosition->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITSAT_POSITION));
    m_pPosition->setMaxLength(kPositionLimit);

    auto* pGrid = new QGridLayout;
    pGrid->addWidget(new QLabel(QStringLiteral("Name :"), this), 0, 0);
    pGrid->addWidget(m_pName, 0, 1, 1, 2);
    pGrid->addWidget(new QLabel(QStringLiteral("Position :"), this), 1, 0);
    pGrid->addWidget(m_pHemisphere, 1, 1);
    pGrid->addWidget(m_pPosition, 1, 2);

    QDialogButtonBox* pButtons = framework::MakeOkCancelButtons(this);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addWidget(pButtons);

    // A new satellite starts empty, with no hemisphere chosen.
    if (m_nSatId == 0)
        return;
    // The loaded record stays in m_rec as the base for WriteSatellite.
    m_db.GetSatellite(static_cast<uint16_t>(m_nSatId), &m_rec);
    // The name field need not end with a zero byte, so strnlen stops at kNameLen at most.
    m_loadedName = QByteArray(m_rec.Name, static_cast<qsizetype>(strnlen(m_rec.Name, kNameLen)));
    m_strLoadedName = framework::NamesCodec::Decode(m_loadedName);
    m_pName->setText(m_strLoadedName);
    // Negative tenths mean West. For example -192 selects WEST and shows "19.2".
    const bool bWest = m_rec.position < 0;
    m_pHemisphere->setCurrentIndex(bWest ? kWest : kEast);
    const int nDegreesTenths = bWest ? -m_rec.position : m_rec.position;
    m_pPosition->setText(QString::asprintf("%.1f", nDegreesTenths / 10.0));
}

CEditSatDlg::~CEditSatDlg() = default;

bool CEditSatDlg::ParsePositionTenths(const QString& strText, int* pTenths)
{
    // Exact decimal arithmetic on the digits, so that 19.2 is 192 tenths
    // whatever binary fractions would make of it, and independent of the
    // locale's decimal point.
    const std::string str = strText.toStdString();
    // Skips the same blanks as isspace in the C locale: space, tab, newline, vertical tab, form
    // feed and carriage return.
    size_t i = 0;
    while (i < str.size() && (str[i] == ' ' || (str[i] >= '\t' && str[i] <= '\r')))
        ++i;
    bool bNegative = false;
    if (i < str.size() && (str[i] == '+' || str[i] == '-')) {
        bNegative = str[i] == '-';
        ++i;
    }
    std::string digits;
    int nFractionDigits = 0;
    while (i < str.size() && IsDigit(str[i]))
        digits += str[i++];
    if (i < str.size() && str[i] == '.') {
        ++i;
        while (i < str.size() && IsDigit(str[i])) {
            digits += str[i++];
            ++nFractionDigits;
        }
    }
    // Text with no digits, such as "." or "-", is not refused: it gives 0.
    if (digits.empty()) {
        *pTenths = 0;  // no number
        return true;
    }
    long long nExponent = 0;
    if (i < str.size() && (str[i] == 'e' || str[i] == 'E')) {
        size_t j = i + 1;
        bool bExpNegative = false;
        if (j < str.size() && (str[j] == '+' || str[j] == '-')) {
            bExpNegative = str[j] == '-';
            ++j;
        }
        if (j < str.size() && IsDigit(str[j])) {
            while (j < str.size() && IsDigit(str[j])) {
                // The exponent is capped at 1000000, so long digit runs cannot overflow; any such
                // shift is refused or drops every digit.
                nExponent = std::min(nExponent * 10 + (str[j] - '0'), 1000000LL);
                ++j;
            }
            if (bExpNegative)
                nExponent = -nExponent;
        }
    }

    // value * 10 = digits * 10^(exponent - fraction digits + 1)
    const long long nShift = nExponent - nFractionDigits + 1;
    // Worked cases: "19.2" has digits "192", 1 fraction digit and shift 0, giving 192. "5" gets
    // shift 1, giving "50" = 50. "1.25" gets shift -1 and drops "5", giving 12 (truncation). "1e2"
    // gets shift 3, giving "1000" = 1000.
    if (nShift < 0) {
        const auto nDrop = static_cast<size_t>(-nShift);
        digits = nDrop >= digits.size() ? std::string() : digits.substr(0, digits.size() - nDrop);
    } else {
        if (nShift > 12)
            return false;
        digits.append(static_cast<size_t>(nShift), '0');
    }
    const size_t nFirst = digits.find_first_not_of('0');
    digits = nFirst == std::string::npos ? std::string() : digits.substr(nFirst);
    // At most nine significant digits stay, so std::stoi cannot overflow an int.
    if (digits.size() > 9)
        return false;
    const int nValue = digits.empty() ? 0 : std::stoi(digits);
    *pTenths = bNegative ? -nValue : nValue;
    return true;
}

void CEditSatDlg::accept()
{
    const QString strName = m_pName->text();
    const QString strPosition = m_pPosition->text();
    // Only empty text is caught here. A position of blanks alone passes and parses as 0.
    if (strName.isEmpty() || strPosition.isEmpty()) {
        framework::MessageBoxes::Show(kFillText);
        return;
    }
    int nTenths = 0;
    // The sign is applied before the range check, so the check covers West values too: for example
    // WEST with "-5" gives +50, and EAST with "-5" gives -50.
    const bool bParsed = ParsePositionTenths(strPosition, &nTenths);
    // Only "EAST" keeps the sign; "WEST" and no choice at all mean West.
    if (m_pHemisphere->currentIndex() != kEast)
        nTenths = -nTenths;
    // The limit is 1800 tenths (180.0 degrees) either way; a failed parse shows the same message.
    if (!bParsed || nTenths > kMaxTenths || nTenths < -kMaxTenths) {
        framework::MessageBoxes::Show(kRangeText);
        return;
    }

    // A name the user did not touch goes back byte for byte.
    // A typed one becomes bytes of the character set of names, or is
    // refused.
    QByteArray name = m_loadedName;
    // For a new satellite m_loadedName is empty, so its name is always encoded. When encoding
    // fails, the dialog simply stays open.
    if ((m_nSatId == 0 || strName != m_strLoadedName) &&
        !framework::NamesCodec::EncodeTyped(strName, kNameLen - 1, &name))
        return;
    if (!WriteSatellite(name, nTenths))
        return;
    QDialog::accept();
}

bool CEditSatDlg::WriteSatellite(const QByteArray& name, int nPosition)
{
    // The name buffer is zeroed first and takes at most kNameLen - 1 bytes, so at least the last
    // byte stays zero.
    SatRecord rec = m_rec;
    std::memset(rec.Name, 0, sizeof(rec.Name));
    std::memcpy(rec.Name, name.constData(),
                static_cast<size_t>(std::min<qsizetype>(name.size(), kNameLen - 1)));
    rec.position = nPosition;

    if (m_nSatId != 0) {
        if (m_db.UpdateSatellite(static_cast<uint16_t>(m_nSatId), rec) < 0) {
            framework::MessageBoxes::Show(kFailedText);
            return false;
        }
        // m_rec changes only after a successful write, so a failed write leaves the dialog's base
        // record as loaded.
        m_rec = rec;
        return true;
    }

    // Id and place are allocated and taken in one transaction.
    bool bFull = false;
    // When the lambda returns false the transaction is not kept. bFull tells "no id or place left"
    // apart from a database error, which the next calls report as a negative value.
    const bool bWritten = m_db.RunTransaction([&] {
        const int nId = m_db.NextSatelliteId();
        const int nSeq = m_db.NextSatelliteSeq();
        if (nId < 0 || nSeq < 0)
            return false;
        if (nId > kLastSatelliteId || nSeq >= kReservedSeq) {
            bFull = true;
            return false;
        }
        rec.SAT_ID = nId;
        rec.SAT_seq = nSeq;
        // The receiver's own position indexes: none for a satellite it has
        // never seen.
        rec.posi_index = 0;
        rec.posi_index_org = 0;
        rec.position_org = nPosition;
        rec.added = 1;
        return m_db.InsertSatellite(rec) >= 0;
    });
    if (!bWritten) {
        framework::MessageBoxes::Show(bFull ? kFullText : kFailedText);
        return false;
    }
    m_rec = rec;
    // SatelliteId() now returns the inserted id, which the caller reads to show the new row.
    m_nSatId = rec.SAT_ID;
    return true;
}
