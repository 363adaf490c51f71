// The Edit Sattelite and Edit NIT dialogs: what they load, how they read
// positions and frequencies, the completeness and range messages, and what
// reaches the file on OK (and that nothing does when the write fails).
#include "channels_fixture.h"
#include "editors/channels/edit_nit_dlg.h"
#include "editors/channels/edit_sat_dlg.h"
#include "framework/run_modal.h"
#include "res/resource_ids.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Each message is compared whole against the script's recorded box texts.
const QString kFillSat = QStringLiteral("Fill the data to the every fields!");
const QString kFillTp = QStringLiteral("Enter the data in all fields!");
const QString kLongitude = QStringLiteral("It's invalid longitude range.");
const QString kFrequency = QStringLiteral("It's invalid frequency range.");
const QString kCanceled = QStringLiteral("Error! Your job is canceled.");

// -1 is QComboBox's index for no selection, used to leave hemisphere, polarity or FEC unset.
constexpr int kNone = -1;
constexpr int kEast = CEditSatDlg::kEast;
constexpr int kWest = CEditSatDlg::kWest;

class NitDialogTest : public ChannelsTest {
protected:
    // Every test here starts on a Veyra400 sample with 30 channels.
    void SetUp() override
    {
        ChannelsTest::SetUp();
        OpenSample(SampleTarget::Veyra400, WithChannels(30));
    }

    static void Choose(QDialog& dlg, const char* pszCombo, int nIndex)
    {
        if (auto* pCombo = Find<QComboBox>(dlg, QString::fromLatin1(pszCombo)))
            pCombo->setCurrentIndex(nIndex);
    }
    // -99 tells a missing combo apart from the -1 of an empty selection.
    static int Chosen(QDialog& dlg, const char* pszCombo)
    {
        auto* pCombo = Find<QComboBox>(dlg, QString::fromLatin1(pszCombo));
        return pCombo ? pCombo->currentIndex() : -99;
    }

    // Runs a dialog with the user's part; true when it ended with OK.
    template <class Dialog>
    bool Run(Dialog& dlg, const std::function<void(QDialog&)>& user)
    {
        // The callback is registered before RunModal, so it runs inside the modal loop; the result
        // is true only when RunModal returns IDOK.
        m_ui.OnModal(user);
        return framework::RunModal(dlg) == IDOK;
    }

    // A new satellite with the given position input; its id after OK.
    int AddSatellite(const QString& strName, const QString& strPosition, int nHemisphere,
                     bool* pOk = nullptr)
    {
        // Id 0 opens the dialog for a new satellite; SatelliteId gives the id written on OK.
        CEditSatDlg dlg(nullptr, 0);
        const bool bOk = Run(dlg, [&](QDialog& d) {
            SetText(d, "IDC_EDITSAT_NAME", strName);
            SetText(d, "IDC_EDITSAT_POSITION", strPosition);
            Choose(d, "IDC_EDITSAT_HEMISPHERE", nHemisphere);
            Click(d, "IDOK");
        });
        if (pOk)
            *pOk = bOk;
        // After a refused OK this id is not checked by any caller; they go by *pOk.
        return dlg.SatelliteId();
    }

    static std::string Sat(int nSatId, const char* pszColumns)
    {
        // Cells of the requested columns joined with "|", so "*" yields the whole row in column
        // order, and "" when the row does not exist.
        const auto rows = Rows(std::string("SELECT ") + pszColumns +
                               " FROM SATInfo WHERE SAT_ID = " + std::to_string(nSatId));
        std::string str;
        for (const auto& row : rows)
            for (const auto& cell : row)
                str += (str.empty() ? "" : "|") + cell;
        return str;
    }
    static std::string Tp(int nNitId)
    {
        // Same for a NITInfo row.
        const auto rows = Rows("SELECT * FROM NITInfo WHERE NIT_ID = " + std::to_string(nNitId));
        std::string str;
        for (const auto& row : rows)
            for (const auto& cell : row)
                str += (str.empty() ? "" : "|") + cell;
        return str;
    }
};

// ---------------------------------------------------------- Edit Sattelite

TEST_F(NitDialogTest, PositionIsReadAsTenthsWithTheHemisphereAndChecked)
{
    struct Case {
        const char* text;
        int hemisphere;
        bool accepted;
        int stored;
    };
    // Worked: "19.2" East gives 192, West -192; a leading minus flips the sign, so "-19.2" West
    // gives 192; no hemisphere counts as West; "19.25" truncates to 192; " 7.9x" reads 79; "abc"
    // gives 0; "1e2" is 100 degrees, 1000; above 1800 tenths is refused; "180.05" is cut to
    // "180.0" by the five-character limit.
    const Case cases[] = {
            {"19.2", kEast, true, 192},     {"19.2", kWest, true, -192},
            {"180.0", kWest, true, -1800},  {"180", kEast, true, 1800},
            {"180.1", kEast, false, 0},     {"1800", kWest, false, 0},  // 18000 tenths
            {"-19.2", kEast, true, -192},   {"-19.2", kWest, true, 192},
            {"19.2", kNone, true, -192},  // no hemisphere chosen: West
            {"19.25", kEast, true, 192},  // truncated, not rounded
            {"-0.05", kWest, true, 0},      {" 7.9x", kEast, true, 79},
            {"abc", kEast, true, 0},  // no number at all
            {"1e2", kEast, true, 1000},     {"2e3", kEast, false, 0},
            {"180.05", kWest, true, -1800},  // the edit keeps 5 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " hemisphere " + std::to_string(c.hemisphere));
        const long long nBefore = Scalar("SELECT count(*) FROM SATInfo");
        m_ui.Clear();
        bool bOk = false;
        const int nId = AddSatellite("Probe", QString::fromLatin1(c.text), c.hemisphere, &bOk);
        EXPECT_EQ(bOk, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(m_ui.BoxTexts().isEmpty());
            // A new satellite gets the same value in position and position_org.
            EXPECT_EQ(Sat(nId, "position, position_org"),
                      std::to_string(c.stored) + "|" + std::to_string(c.stored));
        } else {
            EXPECT_EQ(m_ui.BoxTexts(), QStringList{kLongitude});
            // A refused position inserts no row.
            EXPECT_EQ(Scalar("SELECT count(*) FROM SATInfo"), nBefore);
        }
    }
}

TEST_F(NitDialogTest, NewSatelliteGoesLastWithTheNextIdAndIsMarkedAdded)
{
    // Both the new id and SAT_seq are expected to be max + 1, which puts the satellite last.
    const long long nNextId = Scalar("SELECT max(SAT_ID) + 1 FROM SATInfo");
    const long long nNextSeq = Scalar("SELECT max(SAT_seq) + 1 FROM SATInfo");
    const int nId = AddSatellite("Thor 0.8W", "0.8", kWest);
    EXPECT_EQ(nId, nNextId);
    // Row order: SAT_ID, Name, posi_index 0, posi_index_org 0, SAT_seq, position -8 for "0.8"
    // West, position_org -8, added 1.
    EXPECT_EQ(Sat(nId, "*"),
              std::to_string(nNextId) + "|Thor 0.8W|0|0|" + std::to_string(nNextSeq) + "|-8|-8|1");
}

TEST_F(NitDialogTest, EditShowsTheSatelliteAndKeepsWhatItDoesNotShow)
{
    // -300 is 30.0 West; every column gets a distinct value so the check shows which ones the edit
    // rewrites.
    Sql("UPDATE SATInfo SET position = -300, position_org = -290, posi_index = 7, "
        "posi_index_org = 8, added = 0 WHERE SAT_ID = 2");
    const std::string strSeq = Sat(2, "SAT_seq");
    CEditSatDlg dlg(nullptr, 2);
    const bool bOk = Run(dlg, [&](QDialog& d) {
        EXPECT_EQ(GetText(d, "IDC_EDITSAT_NAME"), Latin1(Sat(2, "Name")));
        EXPECT_EQ(GetText(d, "IDC_EDITSAT_POSITION"), "30.0");
        EXPECT_EQ(Chosen(d, "IDC_EDITSAT_HEMISPHERE"), kWest);
        SetText(d, "IDC_EDITSAT_NAME", QString::fromLatin1("T\xFCrksat 42E"));
        SetText(d, "IDC_EDITSAT_POSITION", "42.0");
        Choose(d, "IDC_EDITSAT_HEMISPHERE", kEast);
        Click(d, "IDOK");
    });
    EXPECT_TRUE(bOk);
    // Only Name and position (42.0 East, 420) change; unlike on add, position_org keeps -290, and
    // the posi_index columns, SAT_seq and added stay.
    EXPECT_EQ(Sat(2, "*"), "2|T\xFCrksat 42E|7|8|" + strSeq + "|420|-290|0");
}

TEST_F(NitDialogTest, SatelliteNameTakesFifteenLatin1Characters)
{
    CEditSatDlg dlg(nullptr, 0);
    Run(dlg, [&](QDialog& d) {
        auto* pName = Find<QLineEdit>(d, "IDC_EDITSAT_NAME");
        ASSERT_NE(pName, nullptr);
        pName->setFocus();
        // Typed character by character, as a keyboard delivers them.
        for (const QChar ch : QString::fromUtf8("Sat \u20AC\u00E9 123456789012345")) {
            // Keystrokes carrying text go through the edit's validator and maxLength the way
            // typing does, which setText would bypass.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(pName, &key);
        }
        // The euro sign, outside Latin-1, is dropped; é stays; input stops at 15 characters, "Sat
        // é 123456789".
        EXPECT_EQ(pName->text(), QString::fromUtf8("Sat \u00E9 123456789"));
        d.reject();
    });
}

TEST_F(NitDialogTest, SatelliteNeedsNameAndPosition)
{
    const auto before = Rows("SELECT * FROM SATInfo ORDER BY SAT_ID");
    // Name missing, then position missing; each gives the fill message and keeps the dialog open.
    for (const auto& [name, position] : {std::pair{"", "19.2"}, std::pair{"Astra", ""}}) {
        m_ui.Clear();
        CEditSatDlg dlg(nullptr, 0);
        EXPECT_FALSE(Run(dlg, [&](QDialog& d) {
            SetText(d, "IDC_EDITSAT_NAME", name);
            SetText(d, "IDC_EDITSAT_POSITION", position);
            Choose(d, "IDC_EDITSAT_HEMISPHERE", kEast);
            Click(d, "IDOK");
            EXPECT_TRUE(d.isVisible());  // still open for the user
        }));
        EXPECT_EQ(m_ui.BoxTexts(), QStringList{kFillSat});
    }
    EXPECT_EQ(Rows("SELECT * FROM SATInfo ORDER BY SAT_ID"), before);
}

TEST_F(NitDialogTest, FailedSatelliteWriteKeepsTheDialogOpenAndTheFileAsItWas)
{
    const auto before = Rows("SELECT * FROM SATInfo ORDER BY SAT_ID");
    // These triggers make every SATInfo insert and update abort, covering both the add (id 0) and
    // the edit of satellite 3.
    Sql("CREATE TRIGGER refuse_sat_insert BEFORE INSERT ON SATInfo "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Sql("CREATE TRIGGER refuse_sat_update BEFORE UPDATE ON SATInfo "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    for (int nSatId : {0, 3}) {
        m_ui.Clear();
        CEditSatDlg dlg(nullptr, nSatId);
        bool bStillOpen = false;
        EXPECT_FALSE(Run(dlg, [&](QDialog& d) {
            SetText(d, "IDC_EDITSAT_NAME", "Refused");
            SetText(d, "IDC_EDITSAT_POSITION", "10.0");
            Choose(d, "IDC_EDITSAT_HEMISPHERE", kEast);
            Click(d, "IDOK");
            // Read inside the callback, while the modal loop still runs.
            bStillOpen = d.isVisible();
        })) << nSatId;
        EXPECT_TRUE(bStillOpen) << nSatId;
        EXPECT_EQ(m_ui.BoxTexts(), QStringList{kCanceled}) << nSatId;
    }
    EXPECT_EQ(Rows("SELECT * FROM SATInfo ORDER BY SAT_ID"), before);
    // 1 means no transaction is open.
    EXPECT_EQ(sqlite3_get_autocommit(g_db), 1);  // no transaction left open
}

TEST_F(NitDialogTest, NoNewSatelliteWhereItsIdOrPlaceCouldNotBeHeld)
{
    // The second statement resets SAT_seq to 1 on the same row, so its run tests only the id
    // 32767, the largest signed 16-bit value, which max + 1 would exceed.
    for (const char* pszSql : {"UPDATE SATInfo SET SAT_seq = 1999 WHERE SAT_ID = 1",
                               "UPDATE SATInfo SET SAT_seq = 1, SAT_ID = 32767 WHERE SAT_ID = 1"}) {
        Sql(pszSql);
        m_ui.Clear();
        const long long nBefore = Scalar("SELECT count(*) FROM SATInfo");
        bool bOk = true;
        AddSatellite("One Too Many", "1.0", kEast, &bOk);
        EXPECT_FALSE(bOk) << pszSql;
        EXPECT_EQ(m_ui.BoxTexts(), QStringList{"No more satellites can be added."}) << pszSql;
        EXPECT_EQ(Scalar("SELECT count(*) FROM SATInfo"), nBefore) << pszSql;
    }
}

// ---------------------------------------------------------------- Edit NIT

TEST_F(NitDialogTest, FrequencyIsTakenInMegahertzAndStoredInKilohertz)
{
    struct Case {
        const char* freq;
        bool accepted;
        long long stored;
    };
    // MHz times 1000 gives kHz: "11778.5" drops the fraction, " 3840 MHz" ignores the suffix,
    // 2147483000 fits a signed 32-bit value while 2147484000 exceeds it and is refused, and
    // negatives are refused.
    const Case cases[] = {
            {"11778", true, 11778000},    {"11778.5", true, 11778000},
            {" 3840 MHz", true, 3840000}, {"2147483", true, 2147483000LL},
            {"2147484", false, 0},        {"-5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freq);
        m_ui.Clear();
        const long long nBefore = Scalar("SELECT count(*) FROM NITInfo");
        // Id 0 opens a new transponder on satellite 4, which the expected row carries.
        CEditNitDlg dlg(nullptr, 0, 4);
        const bool bOk = Run(dlg, [&](QDialog& d) {
            SetText(d, "IDC_EDITNIT_FREQ", QString::fromLatin1(c.freq));
            SetText(d, "IDC_EDITNIT_SYMBOLRATE", "27500");
            Choose(d, "IDC_EDITNIT_POLARITY", 1);
            Choose(d, "IDC_EDITNIT_FEC", 2);
            Click(d, "IDOK");
        });
        EXPECT_EQ(bOk, c.accepted);
        if (c.accepted) {
            // Row order: NIT_ID, SAT_ID, symbol rate, frequency in kHz, FEC 3 from index 2, pol 1
            // from index 1, then four zeros.
            EXPECT_EQ(Tp(dlg.TpId()), std::to_string(dlg.TpId()) + "|4|27500|" +
                                              std::to_string(c.stored) + "|3|1|0|0|0|0");
        } else {
            EXPECT_EQ(m_ui.BoxTexts(), QStringList{kFrequency});
            EXPECT_EQ(Scalar("SELECT count(*) FROM NITInfo"), nBefore);
        }
    }
}

TEST_F(NitDialogTest, TransponderNeedsEveryFieldAndANewOneItsPolarityAndFec)
{
    struct Case {
        const char* freq;
        const char* symbolRate;
        int pol;
        int fec;
    };
    // Missing symbol rate, missing frequency, no polarity, no FEC, then neither; each case must
    // give the fill message.
    const Case cases[] = {
            {"11778", "", 0, 0},
            {"", "27500", 0, 0},
            {"11778", "27500", kNone, 0},
            {"11778", "27500", 0, kNone},
            {"11778", "27500", kNone, kNone},
    };
    const auto before = Rows("SELECT * FROM NITInfo ORDER BY NIT_ID");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.freq) + "/" + c.symbolRate + "/" + std::to_string(c.pol) + "/" +
                     std::to_string(c.fec));
        m_ui.Clear();
        CEditNitDlg dlg(nullptr, 0, 4);
        EXPECT_FALSE(Run(dlg, [&](QDialog& d) {
            SetText(d, "IDC_EDITNIT_FREQ", c.freq);
            SetText(d, "IDC_EDITNIT_SYMBOLRATE", c.symbolRate);
            Choose(d, "IDC_EDITNIT_POLARITY", c.pol);
            Choose(d, "IDC_EDITNIT_FEC", c.fec);
            Click(d, "IDOK");
        }));
        EXPECT_EQ(m_ui.BoxTexts(), QStringList{kFillTp});
    }
    EXPECT_EQ(Rows("SELECT * FROM NITInfo ORDER BY NIT_ID"), before);
}

TEST_F(NitDialogTest, EditShowsTheTransponderAndKeepsWhatItDoesNotShow)
{
    // 11778999 kHz is shown as 11778, the remainder dropped by integer division.
    Sql("UPDATE NITInfo SET frequency = 11778999, symbol_rate = 27500, pol = 1, fec = 5, "
        "drift = 3, ts_id = 1077, network_id = 318, package_id = NULL WHERE NIT_ID = 2");
    const std::string strSat = Text("SELECT SAT_ID FROM NITInfo WHERE NIT_ID = 2");
    // The satellite selected in the view is not where the transponder goes.
    CEditNitDlg dlg(nullptr, 2, 999);
    EXPECT_TRUE(Run(dlg, [&](QDialog& d) {
        EXPECT_EQ(GetText(d, "IDC_EDITNIT_FREQ"), "11778");
        EXPECT_EQ(GetText(d, "IDC_EDITNIT_SYMBOLRATE"), "27500");
        EXPECT_EQ(Chosen(d, "IDC_EDITNIT_POLARITY"), 1);
        // Stored pol 1 shows as index 1 and FEC 5 as index 4: FEC codes are index + 1.
        EXPECT_EQ(Chosen(d, "IDC_EDITNIT_FEC"), 4);
        SetText(d, "IDC_EDITNIT_FREQ", "12604");
        SetText(d, "IDC_EDITNIT_SYMBOLRATE", "22000");
        Choose(d, "IDC_EDITNIT_POLARITY", 0);
        Choose(d, "IDC_EDITNIT_FEC", 0);
        Click(d, "IDOK");
    }));
    // 12604 MHz gives 12604000; FEC index 0 stores 1, pol index 0 stores 0; the row keeps its
    // satellite, drift, ts_id and network_id, while package_id NULL comes back as 0.
    EXPECT_EQ(Tp(2), "2|" + strSat + "|22000|12604000|1|0|3|1077|318|0");

    // Codes the lists do not know select nothing and stay as stored.
    Sql("UPDATE NITInfo SET pol = 7, fec = 0 WHERE NIT_ID = 2");
    CEditNitDlg again(nullptr, 2, 999);
    EXPECT_TRUE(Run(again, [&](QDialog& d) {
        EXPECT_EQ(Chosen(d, "IDC_EDITNIT_POLARITY"), kNone);
        EXPECT_EQ(Chosen(d, "IDC_EDITNIT_FEC"), kNone);
        SetText(d, "IDC_EDITNIT_SYMBOLRATE", "22001");
        Click(d, "IDOK");
    }));
    // An existing transponder with nothing selected passes the checks, and the unknown codes, FEC
    // 0 and pol 7, are written back as stored.
    EXPECT_EQ(Tp(2), "2|" + strSat + "|22001|12604000|0|7|3|1077|318|0");
}

TEST_F(NitDialogTest, FailedTransponderWriteKeepsTheDialogOpenAndTheFileAsItWas)
{
    const auto before = Rows("SELECT * FROM NITInfo ORDER BY NIT_ID");
    Sql("CREATE TRIGGER refuse_tp_insert BEFORE INSERT ON NITInfo "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Sql("CREATE TRIGGER refuse_tp_update BEFORE UPDATE ON NITInfo "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Both the add (id 0) and the edit of transponder 2 hit the triggers created above.
    for (int nNitId : {0, 2}) {
        m_ui.Clear();
        CEditNitDlg dlg(nullptr, nNitId, 1);
        bool bStillOpen = false;
        EXPECT_FALSE(Run(dlg, [&](QDialog& d) {
            SetText(d, "IDC_EDITNIT_FREQ", "10714");
            SetText(d, "IDC_EDITNIT_SYMBOLRATE", "22000");
            Choose(d, "IDC_EDITNIT_POLARITY", 0);
            Choose(d, "IDC_EDITNIT_FEC", 0);
            Click(d, "IDOK");
            bStillOpen = d.isVisible();
        })) << nNitId;
        EXPECT_TRUE(bStillOpen) << nNitId;
        EXPECT_EQ(m_ui.BoxTexts(), QStringList{kCanceled}) << nNitId;
    }
    EXPECT_EQ(Rows("SELECT * FROM NITInfo ORDER BY NIT_ID"), before);
    // 1 means no transaction is open after either failure.
    EXPECT_EQ(sqlite3_get_autocommit(g_db), 1);
}

}  // namespace
