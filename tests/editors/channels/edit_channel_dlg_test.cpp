// The Edit Channel and Select NIT dialogs: adding and editing channels,
// the checks and their message, providers, favourite names following a
// rename, failed writes, and the transponder choice.
#include "channels_fixture.h"
#include "editors/channels/edit_channel_dlg.h"
#include "editors/channels/select_nit_dlg.h"
#include "res/resource_ids.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace {

// Each message is compared whole against what the UI script recorded, so any change in the
// dialogs' wording has to be made here too.
const QString kEnterAll = QStringLiteral("Enter the data in all fields!");
const QString kSelectTp = QStringLiteral("Select TP Information in the list.");
const QString kCanceled = QStringLiteral("Error! Your job is canceled.");

// Adds helpers that fill and toggle Edit Channel controls by objectName; every lookup goes through
// Find, which records a test failure when the widget is absent.
class EditChannelTest : public ChannelsTest {
protected:
    // Fills the name and the five numeric fields with values the add tests expect back in the row;
    // provider and transponder are left to the caller, so an add filled only this way still lacks
    // a transponder.
    void FillNumbers(QWidget& dlg, const QString& strName = QStringLiteral("New One"))
    {
        SetText(dlg, "IDC_EDITCH_NAME", strName);
        SetText(dlg, "IDC_EDITCH_SERVICE_ID", "1201");
        SetText(dlg, "IDC_EDITCH_VPID", "511");
        SetText(dlg, "IDC_EDITCH_APID", "512");
        SetText(dlg, "IDC_EDITCH_PCR_PID", "513");
        SetText(dlg, "IDC_EDITCH_PMT_PID", "100");
    }
    // Returns false instead of dereferencing null when the button is missing; Find has already
    // reported that.
    static bool IsChecked(QWidget& dlg, const char* pszName)
    {
        auto* pButton = Find<QAbstractButton>(dlg, QString::fromLatin1(pszName));
        return pButton && pButton->isChecked();
    }
    // setChecked on one button of an exclusive group unchecks the others, so checking Radio clears
    // TV.
    static void Check(QWidget& dlg, const char* pszName, bool bOn)
    {
        if (auto* pButton = Find<QAbstractButton>(dlg, QString::fromLatin1(pszName)))
            pButton->setChecked(bOn);
    }
};

TEST_F(EditChannelTest, AddWritesANewChannelAfterTheLargestListedId)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    // Moving channel 20 to id 31 leaves a gap; the new channel is expected at 32 = 31 + 1, so the
    // id follows the largest listed id, not the row count.
    Sql("UPDATE ChannelInfo SET ch_id = 31 WHERE ch_id = 20");  // ids 1..19, 31 and the high ones
    const long long nProviders = Scalar("SELECT count(*) FROM SDTInfo");
    // The provider typed below matches no stored name, so it is expected to become a new SDTInfo
    // row with this id, max(SDT_ID) + 1.
    const int nNewProvider = static_cast<int>(Scalar("SELECT max(SDT_ID) + 1 FROM SDTInfo"));

    // Id -1 opens the dialog for a new channel: satellite name and channel number start empty and
    // read-only, and TV is preselected.
    CEditChannelDlg dlg(nullptr, -1);
    EXPECT_EQ(dlg.windowTitle(), "Edit Channel");
    EXPECT_EQ(GetText(dlg, "IDC_EDITCH_SAT_NAME"), "");
    EXPECT_EQ(GetText(dlg, "IDC_EDITCH_CH_NO"), "");
    EXPECT_TRUE(IsChecked(dlg, "IDC_EDITCH_TV"));
    EXPECT_FALSE(Find<QLineEdit>(dlg, "IDC_EDITCH_SAT_NAME")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(dlg, "IDC_EDITCH_CH_NO")->isEnabled());
    // These limits cap typing: 15 characters for the name, 10 for the service id, 30 for the
    // provider.
    EXPECT_EQ(Find<QLineEdit>(dlg, "IDC_EDITCH_NAME")->maxLength(), 15);
    EXPECT_EQ(Find<QLineEdit>(dlg, "IDC_EDITCH_SERVICE_ID")->maxLength(), 10);
    EXPECT_EQ(Find<QLineEdit>(dlg, "IDC_EDITCH_PROVIDER")->maxLength(), 30);

    // Typed values survive the trip to Select NIT.
    FillNumbers(dlg, QString::fromLatin1("Cin\xE9 O'Neil"));
    // The script answers the next modal, Select NIT, with satellite 2 and transponder 9;
    // afterwards the satellite name must appear while the typed name is still there, so returning
    // from Select NIT must not reload the other fields.
    m_ui.OnModal(PickNit(2, 9));
    Click(dlg, "IDC_EDITCH_NIT_INFO");
    EXPECT_EQ(GetText(dlg, "IDC_EDITCH_SAT_NAME"), "Hotbird 13.0E");
    EXPECT_EQ(GetText(dlg, "IDC_EDITCH_NAME"), QString::fromLatin1("Cin\xE9 O'Neil"));
    SetText(dlg, "IDC_EDITCH_PROVIDER", "Brand New TV");
    Check(dlg, "IDC_EDITCH_SCRAMBLED", true);
    Check(dlg, "IDC_EDITCH_HIDE", true);
    Check(dlg, "IDC_EDITCH_RADIO", true);
    Click(dlg, "IDOK");

    // A complete add shows no message box at all.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(m_ui.BoxTexts().isEmpty());
    EXPECT_EQ(dlg.ChannelId(), 32);
    // Expected row: ch_order equals the new id 32, nit_id 9 and sat_id 2 come from the PickNit
    // answer, the four PIDs and service id from FillNumbers, hide 1 from the checked Hide box, and
    // SDT_ID is the new provider's id.
    EXPECT_EQ(Rows("SELECT ch_id, ch_order, name, nit_id, sat_id, pg_id, video_pid, audio_pid, "
                   "pcr_pid, pmt_pid, "
                   "cas_type, media_mode, lock, hide, SDT_ID FROM ChannelInfo WHERE ch_id = 32"),
              (std::vector<std::vector<std::string>>{
                      {"32", "32", "Cin\xE9 O'Neil", "9", "2", "1201", "511", "512", "513", "100",
                       "65535", "1", "0", "1", std::to_string(nNewProvider)}}));
    EXPECT_EQ(Scalar("SELECT count(*) FROM SDTInfo"), nProviders + 1);
    EXPECT_EQ(Text("SELECT provider_name FROM SDTInfo WHERE SDT_ID = " +
                   std::to_string(nNewProvider)),
              "Brand New TV");
}

TEST_F(EditChannelTest, ProviderIsReusedByItsExactName)
{
    OpenSample(SampleTarget::Corvid200, WithChannels(20));
    const long long nProviders = Scalar("SELECT count(*) FROM SDTInfo");
    // Editing channel 13 loads its provider name, read as Latin-1, into the field.
    CEditChannelDlg dlg(nullptr, 13);
    EXPECT_EQ(GetText(dlg, "IDC_EDITCH_PROVIDER"),
              Latin1(Text("SELECT provider_name FROM SDTInfo s, ChannelInfo c "
                          "WHERE c.ch_id = 13 AND s.SDT_ID = c.SDT_ID")));
    // "BBC" is already a stored provider, so the channel is pointed at that row and no row is
    // added, as the next two checks require.
    SetText(dlg, "IDC_EDITCH_PROVIDER", "BBC");
    Click(dlg, "IDOK");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Cell(13, "SDT_ID"), Text("SELECT SDT_ID FROM SDTInfo WHERE provider_name = 'BBC'"));
    EXPECT_EQ(Scalar("SELECT count(*) FROM SDTInfo"), nProviders);

    // A stored name longer than the field takes stays the channel's
    // provider while the field is left alone.
    Sql("UPDATE SDTInfo SET provider_name = 'A Very Long Provider Name Here!' WHERE provider_name "
        "= 'BBC'");
    {
        // The stored name is 31 characters with the final "!"; the field's limit of 30 cuts it to
        // "A Very Long Provider Name Here".
        CEditChannelDlg dlg(nullptr, 13);
        EXPECT_EQ(GetText(dlg, "IDC_EDITCH_PROVIDER"), "A Very Long Provider Name Here");
        // Only the PMT PID is changed; although the provider field now differs from the stored
        // text, the channel must keep its SDT row and no new provider may be created.
        SetText(dlg, "IDC_EDITCH_PMT_PID", "257");
        Click(dlg, "IDOK");
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Cell(13, "SDT_ID"),
              Text("SELECT SDT_ID FROM SDTInfo WHERE provider_name LIKE 'A Very%'"));
    EXPECT_EQ(Cell(13, "pmt_pid"), "257");
    EXPECT_EQ(Scalar("SELECT count(*) FROM SDTInfo"), nProviders);

    // So does one longer than the record holds (31 bytes): only another
    // field changes, and the channel keeps its provider, no duplicate made.
    Sql("UPDATE SDTInfo SET provider_name = 'A Provider Name Of Forty Bytes, Exactly!' WHERE "
        "provider_name LIKE 'A Very%'");
    {
        // The 40-byte name exceeds both the field and the record, and the provider field is again
        // left untouched.
        CEditChannelDlg dlg(nullptr, 13);
        SetText(dlg, "IDC_EDITCH_PMT_PID", "258");
        Click(dlg, "IDOK");
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Cell(13, "SDT_ID"),
              Text("SELECT SDT_ID FROM SDTInfo WHERE provider_name LIKE 'A Provider Name Of%'"));
    EXPECT_EQ(Cell(13, "pmt_pid"), "258");
    EXPECT_EQ(Scalar("SELECT count(*) FROM SDTInfo"), nProviders);

    // Another letter case is another provider.
    CEditChannelDlg again(nullptr, 13);
    // The lookup is by exact bytes: no stored provider_name equals "bbc", so a new row is added
    // and the channel moves to it.
    SetText(again, "IDC_EDITCH_PROVIDER", "bbc");
    Click(again, "IDOK");
    EXPECT_EQ(Scalar("SELECT count(*) FROM SDTInfo"), nProviders + 1);
    EXPECT_EQ(Cell(13, "SDT_ID"), Text("SELECT SDT_ID FROM SDTInfo WHERE provider_name = 'bbc'"));
}

TEST_F(EditChannelTest, WithoutProviderColumnProviderMayStayEmptyAndNothingGoesToSdtInfo)
{
    // On Veyra300 the channel row has no provider, so an add with an empty provider field must
    // still pass the checks.
    OpenSample(SampleTarget::Veyra300, WithChannels(20));
    const long long nProviders = Scalar("SELECT count(*) FROM SDTInfo");
    CEditChannelDlg dlg(nullptr, -1);
    FillNumbers(dlg);
    // Only a transponder is picked; no provider text is typed.
    m_ui.OnModal(PickNit(1, 3));
    Click(dlg, "IDC_EDITCH_NIT_INFO");
    Click(dlg, "IDOK");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(m_ui.BoxTexts().isEmpty());
    // The new channel is expected at id 21, one above the largest listed id.
    EXPECT_EQ(Cell(21, "name"), "New One");
    EXPECT_EQ(Scalar("SELECT count(*) FROM SDTInfo"), nProviders);

    // A provider text is not stored either.
    CEditChannelDlg edit(nullptr, 21);
    // Typed provider text on this target is ignored: SDTInfo keeps its row count.
    SetText(edit, "IDC_EDITCH_PROVIDER", "Somebody");
    Click(edit, "IDOK");
    ASSERT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_EQ(Scalar("SELECT count(*) FROM SDTInfo"), nProviders);
}

TEST_F(EditChannelTest, EveryRequiredFieldIsChecked)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    // Each of the seven fields is emptied in turn on existing channel 5; on Veyra400 the provider
    // is one of the required fields.
    const char* const fields[] = {
            "IDC_EDITCH_NAME",    "IDC_EDITCH_SERVICE_ID", "IDC_EDITCH_VPID",    "IDC_EDITCH_APID",
            "IDC_EDITCH_PCR_PID", "IDC_EDITCH_PMT_PID",    "IDC_EDITCH_PROVIDER"};
    // Snapshot of every channel's name, service id and video PID, to show the refused attempts
    // wrote nothing.
    const std::string strBefore =
            Text("SELECT group_concat(name || pg_id || video_pid, '|') FROM ChannelInfo");
    for (const char* pszField : fields) {
        // Cleared per iteration so BoxTexts holds only this attempt's message.
        m_ui.Clear();
        CEditChannelDlg dlg(nullptr, 5);
        SetText(dlg, pszField, "");
        Click(dlg, "IDOK");
        EXPECT_NE(dlg.result(), QDialog::Accepted) << pszField;
        EXPECT_EQ(m_ui.BoxTexts(), QStringList{kEnterAll}) << pszField;
    }
    // A new channel without a transponder cannot be stored.
    m_ui.Clear();
    // Everything is typed except the transponder; the same "Enter the data in all fields!" message
    // is expected, not the Select NIT one.
    CEditChannelDlg add(nullptr, -1);
    FillNumbers(add);
    SetText(add, "IDC_EDITCH_PROVIDER", "ARD");
    Click(add, "IDOK");
    EXPECT_NE(add.result(), QDialog::Accepted);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kEnterAll});
    EXPECT_EQ(Text("SELECT group_concat(name || pg_id || video_pid, '|') FROM ChannelInfo"),
              strBefore);
    // Still 23 rows, the 20 generated channels plus the sample's others: nothing was inserted.
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo"), 23);
}

TEST_F(EditChannelTest, RenameFollowsIntoFavouriteEntriesOnlyWhenTheNameChanged)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    const std::string strEntries =
            "SELECT group_concat(Name, '|') FROM FAVListInfo WHERE CH_ID = 1";
    // Channel 1 has two favourite entries in the sample; both must follow a rename.
    ASSERT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE CH_ID = 1"), 2);

    // Same name: no rename runs, so a stale copy stays stale.
    Sql("UPDATE FAVListInfo SET Name = 'Stale' WHERE CH_ID = 1");
    {
        // Only the video PID changes and the name stays as loaded, so the "Stale" entries must
        // survive, proving the rename runs only when the name differs.
        CEditChannelDlg dlg(nullptr, 1);
        SetText(dlg, "IDC_EDITCH_VPID", "4001");
        Click(dlg, "IDOK");
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Cell(1, "video_pid"), "4001");
    EXPECT_EQ(Text(strEntries), "Stale|Stale");

    // A new name goes to every entry of the channel, in all groups.
    for (const char* pszName : {"Sky Sports", "SKY SPORTS"}) {
        // The two names differ only in letter case; the second pass proves a case-only change
        // counts as a rename.
        CEditChannelDlg dlg(nullptr, 1);
        SetText(dlg, "IDC_EDITCH_NAME", pszName);
        Click(dlg, "IDOK");
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(Cell(1, "name"), pszName);
        EXPECT_EQ(Text(strEntries), std::string(pszName) + "|" + pszName);
    }
    // Other channels' entries keep their names.
    EXPECT_EQ(Text("SELECT Name FROM FAVListInfo WHERE CH_ID = 19 LIMIT 1"), "BBC World");
}

TEST_F(EditChannelTest, EditKeepsUntouchedBytesAndStoresFieldCodes)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    // media_mode 2 matches neither media button; ch_seq, day and tuner_id have no control, so they
    // must survive the write.
    Sql("UPDATE ChannelInfo SET media_mode = 2, cas_type = 2, lock = 5, ch_seq = 77, day = 3, "
        "tuner_id = -2 "
        "WHERE ch_id = 4");
    const std::string strName = Cell(4, "name");
    ASSERT_EQ(strName, kSampleLatin1Name);

    CEditChannelDlg dlg(nullptr, 4);
    EXPECT_EQ(GetText(dlg, "IDC_EDITCH_NAME"), QString::fromLatin1(kSampleLatin1Name));
    EXPECT_EQ(GetText(dlg, "IDC_EDITCH_CH_NO"), Latin1(Cell(4, "ch_order")));
    // With media_mode 2 neither TV nor Radio shows checked, while cas_type 2 and lock 5 show
    // Scrambled and Locked checked.
    EXPECT_FALSE(IsChecked(dlg, "IDC_EDITCH_TV"));
    EXPECT_FALSE(IsChecked(dlg, "IDC_EDITCH_RADIO"));
    EXPECT_TRUE(IsChecked(dlg, "IDC_EDITCH_SCRAMBLED"));
    EXPECT_TRUE(IsChecked(dlg, "IDC_EDITCH_LOCKED"));
    Check(dlg, "IDC_EDITCH_SCRAMBLED", false);
    // Text with trailing letters ("12a") or no digits ("abc") is not refused; per the expected
    // row, pg_id becomes 12 and audio_pid 0.
    SetText(dlg, "IDC_EDITCH_SERVICE_ID", "12a");
    SetText(dlg, "IDC_EDITCH_APID", "abc");
    Click(dlg, "IDOK");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);

    // Expected: the name's bytes unchanged, media_mode -1 with no media button checked, cas_type 0
    // after unchecking Scrambled, lock 1 from the still checked Locked box, and ch_seq 77, day 3,
    // tuner_id -2 as they were.
    EXPECT_EQ(
            Rows("SELECT name, media_mode, cas_type, lock, pg_id, audio_pid, ch_seq, day, tuner_id "
                 "FROM ChannelInfo WHERE ch_id = 4"),
            (std::vector<std::vector<std::string>>{
                    {strName, "-1", "0", "1", "12", "0", "77", "3", "-2"}}));
    // The name was not edited, so every favourite entry of channel 4 still carries the same bytes.
    EXPECT_EQ(
            Scalar("SELECT count(*) FROM FAVListInfo WHERE CH_ID = 4 AND Name = '" + strName + "'"),
            Scalar("SELECT count(*) FROM FAVListInfo WHERE CH_ID = 4"));
}

TEST_F(EditChannelTest, NamesOutsideLatin1AreRefusedNotStoredAsQuestionMarks)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    // The whole row of channel 5 is the reference each refused attempt must leave unchanged.
    const auto before = Rows("SELECT * FROM ChannelInfo WHERE ch_id = 5");
    const long long nProviders = Scalar("SELECT count(*) FROM SDTInfo");
    struct Case {
        const char* field;
        QString text;
        QString bad;  // the character the message names
    };
    // Greek Omega, an emoji outside the Basic Multilingual Plane (two UTF-16 units in a QString)
    // and a Cyrillic provider; the message must name the whole first offending character, so the
    // emoji appears as both surrogates together.
    const Case cases[] = {
            {"IDC_EDITCH_NAME", QStringLiteral("\u03A9mega TV"), QStringLiteral("\u03A9")},
            {"IDC_EDITCH_NAME", QStringLiteral("TV \U0001F4FA"), QStringLiteral("\U0001F4FA")},
            {"IDC_EDITCH_PROVIDER", QStringLiteral("\u041F\u0435\u0440\u0432\u044B\u0439"),
             QStringLiteral("\u041F")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        m_ui.Clear();
        CEditChannelDlg dlg(nullptr, 5);
        SetText(dlg, c.field, c.text);
        Click(dlg, "IDOK");
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        // Exactly one box per refused attempt, and the dialog stays unaccepted.
        ASSERT_EQ(m_ui.Boxes().size(), 1u);
        EXPECT_TRUE(m_ui.Boxes()[0].text.startsWith(QStringLiteral("The character \"") + c.bad +
                                                    QStringLiteral("\" cannot be stored in the "
                                                                   "character set Latin-1.")))
                << m_ui.Boxes()[0].text.toStdString();
        EXPECT_EQ(Rows("SELECT * FROM ChannelInfo WHERE ch_id = 5"), before);
        EXPECT_EQ(Scalar("SELECT count(*) FROM SDTInfo"), nProviders);
    }
    // Latin-1 beyond ASCII is stored as its bytes.
    CEditChannelDlg dlg(nullptr, 5);
    // U+00E9 is Latin-1 byte 0xE9, so it is stored as one byte, not as UTF-8's two.
    SetText(dlg, "IDC_EDITCH_NAME", QStringLiteral("T\u00E9l\u00E9 5"));
    Click(dlg, "IDOK");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Cell(5, "name"), "T\xE9l\xE9 5");
}

TEST_F(EditChannelTest, FailedWriteIsReportedAndLeavesNothingBehind)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    // The trigger aborts any update of channel 2, so the write fails after the dialog's own checks
    // have passed.
    Sql("CREATE TRIGGER fail_update BEFORE UPDATE ON ChannelInfo WHEN new.ch_id = 2 "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const long long nProviders = Scalar("SELECT count(*) FROM SDTInfo");
    const std::string strBefore = Cell(2, "name") + "|" + Cell(2, "pg_id");

    CEditChannelDlg dlg(nullptr, 2);
    // Shown so that isVisible can prove the dialog stays open after the failure.
    dlg.show();
    SetText(dlg, "IDC_EDITCH_NAME", "Renamed");
    SetText(dlg, "IDC_EDITCH_PROVIDER", "Provider Never");
    SetText(dlg, "IDC_EDITCH_SERVICE_ID", "9");
    Click(dlg, "IDOK");
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kCanceled});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // Neither the channel's fields, the new provider "Provider Never" nor a favourite rename may
    // survive, so the provider insert and the rename must be undone together with the failed
    // update.
    EXPECT_EQ(Cell(2, "name") + "|" + Cell(2, "pg_id"), strBefore);
    EXPECT_EQ(Scalar("SELECT count(*) FROM SDTInfo"), nProviders);
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE Name = 'Renamed'"), 0);
    // sqlite3_get_autocommit returns nonzero only when no transaction is open.
    EXPECT_NE(sqlite3_get_autocommit(g_db), 0);  // no transaction left open

    // A failed insert of a new channel the same.
    Sql("CREATE TRIGGER fail_insert BEFORE INSERT ON ChannelInfo BEGIN SELECT RAISE(ABORT, "
        "'injected'); END");
    m_ui.Clear();
    CEditChannelDlg add(nullptr, -1);
    add.show();
    FillNumbers(add);
    SetText(add, "IDC_EDITCH_PROVIDER", "Provider Never");
    // A transponder is picked so the checks pass and the failing insert is actually reached.
    m_ui.OnModal(PickNit(1, 1));
    Click(add, "IDC_EDITCH_NIT_INFO");
    Click(add, "IDOK");
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kCanceled});
    EXPECT_TRUE(add.isVisible());
    EXPECT_EQ(Scalar("SELECT count(*) FROM SDTInfo"), nProviders);
    // Still 23 rows: the failed add left no channel behind.
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo"), 23);
}

// ------------------------------------------------------------- Select NIT

class SelectNitTest : public ChannelsTest {
protected:
    // Item texts in list order, for comparing whole lists.
    static QStringList Texts(const QListWidget& list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        return texts;
    }
};

TEST_F(SelectNitTest, ListsSatellitesAndTheirTranspondersWithTheCallersChoiceSelected)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    int nSat = 2;
    int nNit = 10;
    // Both ids are passed by pointer: the dialog preselects them, and the later tests show it
    // writes each new choice back through them immediately.
    CSelectNitDlg dlg(nullptr, &nSat, &nNit);
    EXPECT_EQ(dlg.windowTitle(), "Select NIT");
    const QListWidget& sats = *dlg.SatelliteList();
    const QListWidget& tps = *dlg.TpList();
    // One row per satellite in SAT_seq order; each item holds its SAT_ID under Qt::UserRole.
    const auto satRows = Rows("SELECT Name FROM SATInfo ORDER BY SAT_seq");
    ASSERT_EQ(sats.count(), static_cast<int>(satRows.size()));
    EXPECT_EQ(sats.item(0)->text(), "Astra 19.2E");
    EXPECT_EQ(sats.currentItem()->data(Qt::UserRole).toInt(), 2);

    QStringList expected;
    // Expected item text: frequency divided by 1000 (integer division in SQLite), symbol rate,
    // then H for any nonzero pol and V for zero, e.g. "10702 / 29900 / V".
    for (const auto& row :
         Rows("SELECT frequency / 1000, symbol_rate, pol FROM NITInfo WHERE SAT_ID = 2"))
        expected << QString::fromStdString(row[0] + " / " + row[1] +
                                           (row[2] != "0" ? " / H" : " / V"));
    EXPECT_EQ(Texts(tps), expected);
    EXPECT_EQ(tps.item(0)->text(), "10702 / 29900 / V");
    ASSERT_NE(tps.currentItem(), nullptr);
    EXPECT_EQ(tps.currentItem()->data(Qt::UserRole).toInt(), 10);
    // Preselecting the caller's transponder leaves nNit unchanged.
    EXPECT_EQ(nNit, 10);

    Click(dlg, "IDOK");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(m_ui.BoxTexts().isEmpty());
}

TEST_F(SelectNitTest, AnotherSatelliteDropsTheTransponderAndOkAsksForOne)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    // Satellite 4 loses all its transponders for the empty-list check below.
    Sql("DELETE FROM NITInfo WHERE SAT_ID = 4");
    int nSat = 2;
    int nNit = 10;
    CSelectNitDlg dlg(nullptr, &nSat, &nNit);
    dlg.show();
    // Changing satellite writes 3 to nSat at once and resets nNit to -1 with no transponder
    // selected, which OK then refuses.
    dlg.SatelliteList()->setCurrentRow(2);  // SAT_ID 3
    EXPECT_EQ(nSat, 3);
    EXPECT_EQ(nNit, -1);
    EXPECT_EQ(dlg.TpList()->currentItem(), nullptr);
    // Satellite 3 has six transponders in the sample.
    EXPECT_EQ(dlg.TpList()->count(), 6);
    Click(dlg, "IDOK");
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kSelectTp});
    EXPECT_EQ(m_ui.Boxes().back().icon, framework::MbIcon::Warning);
    EXPECT_TRUE(dlg.isVisible());

    // A satellite without transponders: an empty list.
    dlg.SatelliteList()->setCurrentRow(3);  // SAT_ID 4
    EXPECT_EQ(dlg.TpList()->count(), 0);

    // Back on satellite 3, a transponder chosen: OK closes.
    dlg.SatelliteList()->setCurrentRow(2);
    // Row 1 of satellite 3's list is NIT_ID 14, written through to nNit on selection.
    dlg.TpList()->setCurrentRow(1);
    EXPECT_EQ(nNit, 14);
    Click(dlg, "IDOK");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Still one box: the successful OK added none.
    EXPECT_EQ(m_ui.BoxTexts().size(), 1);
}

TEST_F(SelectNitTest, CancelKeepsTheEditDialogsChoiceButPreselectsTheLastSelection)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(20));
    // Channel 9 is on satellite 2, transponder 9, in the sample.
    CEditChannelDlg dlg(nullptr, 9);  // on satellite 2, transponder 9
    EXPECT_EQ(GetText(dlg, "IDC_EDITCH_SAT_NAME"), "Hotbird 13.0E");

    // Picks satellite 3, transponder 15, then cancels; the edit dialog must keep showing Hotbird.
    m_ui.OnModal(PickNit(3, 15, false));
    Click(dlg, "IDC_EDITCH_NIT_INFO");
    EXPECT_EQ(GetText(dlg, "IDC_EDITCH_SAT_NAME"), "Hotbird 13.0E");

    int nPreselectedSat = 0;
    int nPreselectedNit = 0;
    // The second opening only inspects its preselection and rejects: it is expected to show 3/15,
    // the choice made before the cancel, although the edit dialog kept 2/9.
    m_ui.OnModal([&](QDialog& nit) {
        auto& select = dynamic_cast<CSelectNitDlg&>(nit);
        nPreselectedSat = select.SatelliteList()->currentItem()->data(Qt::UserRole).toInt();
        nPreselectedNit = select.TpList()->currentItem()->data(Qt::UserRole).toInt();
        nit.reject();
    });
    Click(dlg, "IDC_EDITCH_NIT_INFO");
    EXPECT_EQ(nPreselectedSat, 3);
    EXPECT_EQ(nPreselectedNit, 15);

    Click(dlg, "IDOK");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // OK stores the edit dialog's own choice, 2/9, not the cancelled one.
    EXPECT_EQ(Cell(9, "sat_id") + "/" + Cell(9, "nit_id"), "2/9");
    // The script answered two modals, both Select NIT.
    EXPECT_EQ(m_ui.Dialogs(), (QStringList{"IDD_SELECT_NIT", "IDD_SELECT_NIT"}));
}

}  // namespace
