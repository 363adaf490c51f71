/*
 * Runs the Edit Channel dialog: it reads a channel and its satellite and provider names into
 * string members, moves them to and from the controls through UpdateData, and writes them back on
 * OK. Load runs once from the constructor, before the first UpdateData(false). NIT Info lets the
 * user choose another satellite and transponder. accept validates the fields and turns typed names
 * into stored bytes, then WriteChannel stores provider, channel and favourite renames in one
 * transaction. Names the user left untouched are written back as the exact bytes that were read,
 * not re-encoded.
 */
#include "editors/channels/edit_channel_dlg.h"

#include "db/db_globals.h"
#include "editors/channels/select_nit_dlg.h"
#include "editors/common/decimal_text.h"
#include "editors/common/record_list_ctrl.h"
#include "framework/dialog_buttons.h"
#include "framework/message_boxes.h"
#include "framework/names_codec.h"
#include "framework/run_modal.h"
#include "res/resource_ids.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// The most characters each field accepts; UpdateData(true) cuts the texts to the same lengths.
constexpr int kSatNameLimit = 15;
constexpr int kNameLimit = 15;
constexpr int kServiceIdLimit = 10;
constexpr int kProviderLimit = 30;

QLineEdit* MakeEdit(QWidget* pParent, const QString& strId, int nLimit)
{
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(strId);
    // A limit of 0 leaves the field unlimited; the number fields use it.
    if (nLimit > 0)
        pEdit->setMaxLength(nLimit);
    return pEdit;
}

QString Num(int nValue)
{
    return QString::number(nValue);
}

}  // namespace

CEditChannelDlg::CEditChannelDlg(QWidget* pParent, int nChId)
    : QDialog(pParent), m_nChId(nChId), m_bAddMode(nChId == -1)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_EDIT_CHANNEL));
    setWindowTitle(QStringLiteral("Edit Channel"));

    m_pSatName = MakeEdit(this, VELMORA_OBJECT_NAME(IDC_EDITCH_SAT_NAME), kSatNameLimit);
    // The satellite name is never typed; it changes only through NIT Info, which fills it from the
    // chosen satellite.
    m_pSatName->setEnabled(false);
    m_pNitInfo = new QPushButton(QStringLiteral("NIT Info"), this);
    m_pNitInfo->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITCH_NIT_INFO));
    m_pName = MakeEdit(this, VELMORA_OBJECT_NAME(IDC_EDITCH_NAME), kNameLimit);
    m_pChNo = MakeEdit(this, VELMORA_OBJECT_NAME(IDC_EDITCH_CH_NO), 0);
    // The channel number is shown only; a new channel gets its number from its id in WriteChannel.
    m_pChNo->setEnabled(false);
    m_pServiceId = MakeEdit(this, VELMORA_OBJECT_NAME(IDC_EDITCH_SERVICE_ID), kServiceIdLimit);
    m_pVideoPid = MakeEdit(this, VELMORA_OBJECT_NAME(IDC_EDITCH_VPID), 0);
    m_pAudioPid = MakeEdit(this, VELMORA_OBJECT_NAME(IDC_EDITCH_APID), 0);
    m_pPcrPid = MakeEdit(this, VELMORA_OBJECT_NAME(IDC_EDITCH_PCR_PID), 0);
    m_pPmtPid = MakeEdit(this, VELMORA_OBJECT_NAME(IDC_EDITCH_PMT_PID), 0);
    m_pProvider = MakeEdit(this, VELMORA_OBJECT_NAME(IDC_EDITCH_PROVIDER), kProviderLimit);
    m_pLocked = new QCheckBox(QStringLiteral("Locked(L)"), this);
    m_pLocked->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITCH_LOCKED));
    m_pScrambled = new QCheckBox(QStringLiteral("Scrambled(S)"), this);
    m_pScrambled->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITCH_SCRAMBLED));
    m_pHide = new QCheckBox(QStringLiteral("Hide(H)"), this);
    m_pHide->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITCH_HIDE));
    m_pTv = new QRadioButton(QStringLiteral("TV"), this);
    m_pTv->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITCH_TV));
    m_pRadio = new QRadioButton(QStringLiteral("Radio"), this);
    m_pRadio->setObjectName(VELMORA_OBJECT_NAME(IDC_EDITCH_RADIO));
    m_pMediaGroup = new QButtonGroup(this);
    // Button ids 0 and 1 are the media_mode values the record stores, so checkedId() hands the
    // mode straight back.
    m_pMediaGroup->addButton(m_pTv, 0);
    m_pMediaGroup->addButton(m_pRadio, 1);

    auto* pGrid = new QGridLayout;
    int nRow = 0;
    // Each call fills one grid row: the label in column 0, the field in column 1, and an optional
    // extra widget in column 2.
    auto addRow = [&](const char* pszLabel, QWidget* pField, QWidget* pExtra = nullptr) {
        pGrid->addWidget(new QLabel(QString::fromLatin1(pszLabel), this), nRow, 0);
        pGrid->addWidget(pField, nRow, 1);
        if (pExtra)
            pGrid->addWidget(pExtra, nRow, 2);
        ++nRow;
    };
    addRow("SAT Name :", m_pSatName, m_pNitInfo);
    addRow("CH Name :", m_pName);
    addRow("CH No :", m_pChNo);
    addRow("Service ID :", m_pServiceId);
    addRow("V-Pid :", m_pVideoPid);
    addRow("A-Pid :", m_pAudioPid);
    addRow("PCR-PID :", m_pPcrPid);
    addRow("PMT-Pid :", m_pPmtPid);
    addRow("Provider :", m_pProvider);

    auto* pChecks = new QHBoxLayout;
    pChecks->addWidget(m_pLocked);
    pChecks->addWidget(m_pScrambled);
    pChecks->addWidget(m_pHide);
    auto* pRadios = new QHBoxLayout;
    pRadios->addWidget(m_pTv);
    pRadios->addWidget(m_pRadio);

    QDialogButtonBox* pButtons = framework::MakeOkCancelButtons(this);
    connect(m_pNitInfo, &QPushButton::clicked, this, &CEditChannelDlg::OnNitInfo);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addLayout(pChecks);
    pLayout->addLayout(pRadios);
    pLayout->addWidget(pButtons);

    // Load must come first, because UpdateData(false) copies the member strings that Load sets
    // into the controls.
    Load();
    UpdateData(false);
}

CEditChannelDlg::~CEditChannelDlg() = default;

void CEditChannelDlg::Load()
{
    // A new channel has no satellite or transponder yet. m_strSatName stays empty, so accept
    // refuses OK until NIT Info has picked a satellite.
    if (m_bAddMode) {
        m_rec = ChannelRecord{};
        m_rec.sat_id = -1;
        m_rec.nit_id = -1;
        m_nMediaMode = 0;
        return;
    }
    m_db.GetChannel(static_cast<uint16_t>(m_nChId), &m_rec);
    m_nNitId = m_rec.nit_id;
    m_nSatId = m_rec.sat_id;
    // The stored name ends at its first NUL or after kNameLen bytes. These raw bytes are kept so
    // that a later change to the name can be detected.
    m_loadedName = QByteArray(m_rec.name, static_cast<qsizetype>(strnlen(m_rec.name, kNameLen)));
    m_strLoadedName = framework::NamesCodec::Decode(m_loadedName);
    m_strName = m_strLoadedName;
    m_strChNo = Num(m_rec.ch_order);
    m_strServiceId = Num(m_rec.pg_id);
    m_strVideoPid = Num(m_rec.video_pid);
    m_strAudioPid = Num(m_rec.audio_pid);
    m_strPcrPid = Num(m_rec.pcr_pid);
    m_strPmtPid = Num(m_rec.pmt_pid);
    // Any nonzero cas_type shows as scrambled; saving writes 65535 or 0.
    m_bScrambled = m_rec.cas_type != 0;
    m_bLocked = m_rec.lock != 0;
    m_bHide = m_rec.hide != 0;
    // A mode other than 0 or 1 is kept as it is and shown with neither radio checked.
    m_nMediaMode = m_rec.media_mode;

    SatRecord sat{};
    m_db.GetSatellite(static_cast<uint16_t>(m_nSatId), &sat);
    m_strSatName = CRecordListCtrl::NameText(sat.Name, kNameLen);
    ProviderRecord provider{};
    // The provider name comes from the provider row that the channel's SDT_ID points to.
    m_db.GetProvider(static_cast<uint16_t>(m_rec.SDT_ID), &provider);
    m_strProvider = CRecordListCtrl::NameText(provider.provider_name, kProviderNameLen);
}

void CEditChannelDlg::UpdateData(bool bSaveAndValidate)
{
    if (bSaveAndValidate) {
        m_strSatName = m_pSatName->text().left(kSatNameLimit);
        m_strName = m_pName->text().left(kNameLimit);
        m_strChNo = m_pChNo->text();
        m_strServiceId = m_pServiceId->text().left(kServiceIdLimit);
        m_strVideoPid = m_pVideoPid->text();
        m_strAudioPid = m_pAudioPid->text();
        m_strPcrPid = m_pPcrPid->text();
        m_strPmtPid = m_pPmtPid->text();
        // A stored provider name may be longer than the field takes; while
        // the user leaves the field alone the stored name stands.
        if (m_pProvider->text() != m_strProviderShown) {
            // A changed text marks the provider as edited, so accept encodes it and WriteChannel
            // finds or creates a provider by that name.
            m_strProvider = m_pProvider->text().left(kProviderLimit);
            m_bProviderEdited = true;
        }
        m_bLocked = m_pLocked->isChecked();
        m_bScrambled = m_pScrambled->isChecked();
        m_bHide = m_pHide->isChecked();
        // This is -1 when neither radio is checked, and that value is then written as the media
        // mode.
        m_nMediaMode = m_pMediaGroup->checkedId();
        return;
    }
    m_pSatName->setText(m_strSatName);
    m_pName->setText(m_strName);
    m_pChNo->setText(m_strChNo);
    m_pServiceId->setText(m_strServiceId);
    m_pVideoPid->setText(m_strVideoPid);
    m_pAudioPid->setText(m_strAudioPid);
    m_pPcrPid->setText(m_strPcrPid);
    m_pPmtPid->setText(m_strPmtPid);
    m_pProvider->setText(m_strProvider);
    // Taken after setText, because the field's length limit may have cut the stored name;
    // comparing against this text picks up only real user edits.
    m_strProviderShown = m_pProvider->text();
    m_pLocked->setChecked(m_bLocked);
    m_pScrambled->setChecked(m_bScrambled);
    m_pHide->setChecked(m_bHide);
    // A stored mode other than TV or Radio checks neither button; an
    // exclusive group only lets go of its button when made non-exclusive.
    m_pMediaGroup->setExclusive(false);
    m_pTv->setChecked(m_nMediaMode == 0);
    m_pRadio->setChecked(m_nMediaMode == 1);
    // The group is exclusive again, so the user's clicks still leave only one radio checked.
    m_pMediaGroup->setExclusive(true);
}

void CEditChannelDlg::OnNitInfo()
{
    // Saved first, because the end of this method rewrites every control from the member strings;
    // without this, values typed so far would be lost.
    UpdateData(true);
    // The NIT dialog gets pointers to the record's satellite and transponder ids and writes its
    // choice through them.
    CSelectNitDlg dlg(this, &m_rec.sat_id, &m_rec.nit_id);
    if (framework::RunModal(dlg) != IDOK)
        return;
    // Copied out because WriteChannel stores m_nNitId and m_nSatId, not the record's fields.
    m_nNitId = m_rec.nit_id;
    m_nSatId = m_rec.sat_id;
    SatRecord sat{};
    m_db.GetSatellite(static_cast<uint16_t>(m_nSatId), &sat);
    m_strSatName = CRecordListCtrl::NameText(sat.Name, kNameLen);
    UpdateData(false);
}

QByteArray CEditChannelDlg::NameBytes() const
{
    // A name the user did not touch goes back byte for byte.
    if (!m_bAddMode && m_strName == m_strLoadedName)
        return m_loadedName;
    // A new or renamed channel uses the bytes that accept produced from the typed name.
    return m_typedName;
}

void CEditChannelDlg::accept()
{
    UpdateData(true);
    // The provider is required only in the variant that stores providers, where g_bChannelSdt is
    // 1; the other variant writes SDT_ID 0.
    const bool bEmpty = m_strName.isEmpty() || m_strServiceId.isEmpty() ||
                        m_strVideoPid.isEmpty() || m_strAudioPid.isEmpty() ||
                        m_strPcrPid.isEmpty() || m_strPmtPid.isEmpty() || m_strSatName.isEmpty() ||
                        (g_bChannelSdt == 1 && m_strProvider.isEmpty());
    if (bEmpty) {
        framework::MessageBoxes::Show(QStringLiteral("Enter the data in all fields!"));
        return;
    }
    // Typed names become bytes of the character set of names; a character
    // the set cannot hold, or a name beyond its bytes, is refused.
    if ((m_bAddMode || m_strName != m_strLoadedName) &&
        !framework::NamesCodec::EncodeTyped(m_strName, kNameLen - 1, &m_typedName))
        return;
    // The provider is encoded only when it will be looked up: for a new channel or an edited
    // field. An untouched provider keeps its stored id.
    if (g_bChannelSdt == 1 && (m_bAddMode || m_bProviderEdited) &&
        !framework::NamesCodec::EncodeTyped(m_strProvider, kProviderNameLen - 1, &m_typedProvider))
        return;
    // After the message, a failed write keeps the dialog open with the user's values.
    if (!WriteChannel()) {
        framework::MessageBoxes::Show(QStringLiteral("Error! Your job is canceled."));
        return;
    }
    QDialog::accept();
}

bool CEditChannelDlg::WriteChannel()
{
    // Provider, channel and favourite names go in together or not at all.
    ChannelRecord rec = m_rec;
    const QByteArray name = NameBytes();
    const bool bWritten = m_db.RunTransaction([&] {
        if (g_bChannelSdt == 1 && !m_bAddMode && !m_bProviderEdited) {
            // The provider the channel has, whatever the length of its
            // stored name (the field shows only its first characters).
            rec.SDT_ID = m_rec.SDT_ID;
        } else if (g_bChannelSdt == 1) {
            ProviderRecord provider{};
            const QByteArray& providerName = m_typedProvider;
            // Returns below 0 on error and 0 when no provider has the name; otherwise provider
            // holds the match, whose SDT_ID is used.
            const int nFound = m_db.FindProvider(providerName.constData(), &provider);
            if (nFound < 0)
                return false;
            if (nFound == 0) {
                // The new provider starts zeroed, so the name copied below, at most
                // kProviderNameLen - 1 bytes from EncodeTyped, stays NUL-terminated.
                provider = ProviderRecord{};
                provider.SDT_ID = m_db.NextProviderId();
                if (provider.SDT_ID < 0)
                    return false;
                std::memcpy(provider.provider_name, providerName.constData(),
                            static_cast<size_t>(providerName.size()));
                if (m_db.InsertProvider(provider) < 0)
                    return false;
            }
            rec.SDT_ID = provider.SDT_ID;
        } else {
            rec.SDT_ID = 0;
        }

        rec.nit_id = m_nNitId;
        rec.sat_id = m_nSatId;
        // Cleared first and filled with at most kNameLen - 1 bytes, so the name always ends in a
        // NUL and no bytes of a longer old name remain.
        std::memset(rec.name, 0, sizeof(rec.name));
        std::memcpy(rec.name, name.constData(),
                    static_cast<size_t>(std::min<qsizetype>(name.size(), kNameLen - 1)));
        // The number fields are parsed from texts that accept has already checked are non-empty.
        rec.pg_id = editors::ParseDecimal(m_strServiceId);
        rec.media_mode = m_nMediaMode;
        rec.cas_type = m_bScrambled ? 65535 : 0;
        rec.video_pid = editors::ParseDecimal(m_strVideoPid);
        rec.audio_pid = editors::ParseDecimal(m_strAudioPid);
        rec.pcr_pid = editors::ParseDecimal(m_strPcrPid);
        rec.pmt_pid = editors::ParseDecimal(m_strPmtPid);
        rec.lock = m_bLocked ? 1 : 0;
        rec.hide = m_bHide ? 1 : 0;

        if (m_bAddMode) {
            // The new id also becomes the channel number, ch_order.
            const int nNewId = m_db.NextChannelId();
            // An id at the bound would never be listed again.
            if (nNewId < 0 || nNewId >= kChannelIdBound)
                return false;
            rec.ch_id = nNewId;
            rec.ch_order = nNewId;
            if (m_db.InsertChannel(rec) < 0)
                return false;
        } else {
            if (m_db.UpdateChannel(static_cast<uint16_t>(m_nChId), rec) < 0)
                return false;
            // Favourite entries are renamed only when the bytes differ from the ones read, so an
            // untouched name leaves them alone.
            if (name != m_loadedName &&
                m_db.RenameFavListChannel(static_cast<uint16_t>(m_nChId), name.constData()) < 0)
                return false;
        }
        return true;
    });
    if (!bWritten)
        return false;
    // Member state changes only after the transaction succeeds; a failed write leaves m_rec and
    // m_nChId as they were.
    m_rec = rec;
    // In add mode the new id replaces -1, so ChannelId() reports it after OK.
    if (m_bAddMode)
        m_nChId = rec.ch_id;
    return true;
}
