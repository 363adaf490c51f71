// The Edit LNB dialog: what it shows for a free and a filled slot, the LNB
// type defaults, the transponder list that follows the satellite, and what
// OK writes into the caller's record, or refuses.
#include "editors/lnb_fav_options/edit_lnb_dlg.h"
#include "lnb_options_fixture.h"
#include "res/resource_ids.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <functional>

namespace {

// The transponder texts of a satellite as the dialog lists them.
QStringList TpTexts(int nSatId)
{
    CChannelDb db;
    TpRecord* pTps = nullptr;
    // Each transponder becomes its frequency divided by 1000 with an H or V suffix. For example,
    // 11778999 with a nonzero pol gives 11778/H.
    const int nTps = db.ListTps(static_cast<uint16_t>(nSatId), &pTps);
    QStringList texts;
    for (int i = 0; i < nTps; ++i)
        texts << QStringLiteral("%1/%2").arg(pTps[i].frequency / 1000).arg(pTps[i].pol ? "H" : "V");
    if (nTps > 0)
        delete[] pTps;
    return texts;
}

// The item texts of a combo box, in row order.
QStringList Entries(const QComboBox* pList)
{
    QStringList texts;
    for (int i = 0; i < pList->count(); ++i)
        texts << pList->itemText(i);
    return texts;
}

// A filled slot whose codes the dialog shows as choices. lnb_type 2 shows UNIV_LNB, diseqc10 5
// shows "mini A", diseqc11 3 shows "C" and tone22k 2 shows AUTO.
LnbRecord FilledSlot()
{
    LnbRecord rec{};
    rec.Tuner_ID = 1;
    rec.connection = 1;
    rec.SAT_ID = 2;
    rec.lo_freq = 9750;
    rec.lo_freq_high = 10600;
    rec.lnb_type = 2;
    rec.motor_diseqc = 1;
    rec.diseqc10 = 5;
    rec.diseqc11 = 3;
    rec.tone22k = 2;
    rec.tp_nit_id = 0;  // set by the test
    rec.valid = 1;
    return rec;
}

}  // namespace

class EditLnbDlgTest : public LnbOptionsTest {
protected:
    void SetUp() override
    {
        LnbOptionsTest::SetUp();
        // Each test opens the sample database, so the dialog has satellites and transponders to
        // list.
        OpenSample();
    }

    static QComboBox* List(const QDialog& dlg, const char* pszName)
    {
        return Find<QComboBox>(dlg, pszName);
    }
    static QLineEdit* Edit(const QDialog& dlg, const char* pszName)
    {
        return Find<QLineEdit>(dlg, pszName);
    }
    // Everything the completeness check asks for, on a KU_LNB.
    static void FillAll(QDialog& dlg, int nSatId, const QString& strFreq)
    {
        // Selects by item data, the satellite id, rather than by row.
        List(dlg, "IDC_EDITLNB_SATELLITE")
                ->setCurrentIndex(List(dlg, "IDC_EDITLNB_SATELLITE")->findData(nSatId));
        // The type is chosen before the frequency is typed, because choosing a type proposes
        // frequencies and replaces the text.
        List(dlg, "IDC_EDITLNB_LNB_TYPE")->setCurrentIndex(1);
        Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ")->setText(strFreq);
        List(dlg, "IDC_EDITLNB_DISEQC10")->setCurrentIndex(1);
        List(dlg, "IDC_EDITLNB_DISEQC11")->setCurrentIndex(0);
        List(dlg, "IDC_EDITLNB_TONE22K")->setCurrentIndex(0);
        // Picks the first transponder. This works only after the satellite is set, since the
        // transponder list follows the satellite.
        List(dlg, "IDC_EDITLNB_TP_FREQ")->setCurrentIndex(0);
    }
};

TEST_F(EditLnbDlgTest, FreeSlotOpensEmptyAndTheSatelliteFillsTheTransponders)
{
    // A zeroed record is a free slot, so no list has a selection.
    LnbRecord rec{};
    CEditLnbDlg dlg(nullptr, &rec);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Edit LNB"));
    // One entry per SATInfo row.
    EXPECT_EQ(List(dlg, "IDC_EDITLNB_SATELLITE")->count(), Scalar("SELECT COUNT(*) FROM SATInfo"));
    for (const char* pszList :
         {"IDC_EDITLNB_SATELLITE", "IDC_EDITLNB_LNB_TYPE", "IDC_EDITLNB_DISEQC10",
          "IDC_EDITLNB_DISEQC11", "IDC_EDITLNB_TONE22K", "IDC_EDITLNB_TP_FREQ"})
        EXPECT_EQ(List(dlg, pszList)->currentIndex(), -1) << pszList;
    EXPECT_TRUE(Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ")->text().isEmpty());
    // The high-band edit stays hidden until a type needs it.
    EXPECT_FALSE(Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ_HIGH")->isVisible());
    EXPECT_EQ(List(dlg, "IDC_EDITLNB_TP_FREQ")->count(), 0);
    EXPECT_EQ(Entries(List(dlg, "IDC_EDITLNB_DISEQC10")),
              (QStringList{"NONE", "A", "B", "C", "D", "mini A", "mini B"}));

    QComboBox* pSat = List(dlg, "IDC_EDITLNB_SATELLITE");
    // Choosing satellite 3 refills the transponder list with its transponders and selects none.
    // Switching to 5 replaces them.
    pSat->setCurrentIndex(pSat->findData(3));
    EXPECT_EQ(Entries(List(dlg, "IDC_EDITLNB_TP_FREQ")), TpTexts(3));
    EXPECT_EQ(List(dlg, "IDC_EDITLNB_TP_FREQ")->currentIndex(), -1);
    pSat->setCurrentIndex(pSat->findData(5));
    EXPECT_EQ(Entries(List(dlg, "IDC_EDITLNB_TP_FREQ")), TpTexts(5));
}

TEST_F(EditLnbDlgTest, FilledSlotShowsItsValues)
{
    LnbRecord rec = FilledSlot();
    // Takes the third transponder of satellite 2, then rewrites its pol and frequency so the shown
    // text is known. 11778999/1000 gives 11778, and pol 1 gives H.
    rec.tp_nit_id = static_cast<uint16_t>(
            Scalar("SELECT NIT_ID FROM NITInfo WHERE SAT_ID = 2 LIMIT 1 OFFSET 2"));
    Sql("UPDATE NITInfo SET pol = 1, frequency = 11778999 WHERE NIT_ID = " +
        std::to_string(rec.tp_nit_id));
    CEditLnbDlg dlg(nullptr, &rec);
    dlg.show();
    EXPECT_EQ(List(dlg, "IDC_EDITLNB_SATELLITE")->currentData().toInt(), 2);
    EXPECT_EQ(List(dlg, "IDC_EDITLNB_LNB_TYPE")->currentText(), QStringLiteral("UNIV_LNB"));
    EXPECT_EQ(Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ")->text(), QStringLiteral("9750"));
    EXPECT_TRUE(Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ_HIGH")->isVisible());
    EXPECT_EQ(Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ_HIGH")->text(), QStringLiteral("10600"));
    EXPECT_EQ(List(dlg, "IDC_EDITLNB_DISEQC10")->currentText(), QStringLiteral("mini A"));
    EXPECT_EQ(List(dlg, "IDC_EDITLNB_DISEQC11")->currentText(), QStringLiteral("C"));
    EXPECT_EQ(List(dlg, "IDC_EDITLNB_TONE22K")->currentText(), QStringLiteral("AUTO"));
    EXPECT_EQ(List(dlg, "IDC_EDITLNB_TP_FREQ")->currentText(), QStringLiteral("11778/H"));
    // The selected transponder's item data is its NIT_ID.
    EXPECT_EQ(List(dlg, "IDC_EDITLNB_TP_FREQ")->currentData().toInt(), rec.tp_nit_id);

    // Cancel leaves the record as it was.
    const LnbRecord before = rec;
    // An edit made before Cancel must not reach the record.
    Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ")->setText(QStringLiteral("5150"));
    Find<QAbstractButton>(dlg, "IDCANCEL")->click();
    EXPECT_EQ(rec, before);
}

// Choosing an LNB type proposes frequencies from the record as passed in.
struct TypeDefaultCase {
    int nLo, nHigh;     // the record's lo_freq, lo_freq_high
    int nType;          // chosen LNB type
    const char* pszLo;  // Local Freq shown
    bool bHighShown;
    const char* pszHigh;  // 1013's text ("" when untouched)
};

// Lets gtest print a case as, for example, "type 2 for 9750/10600".
void PrintTo(const TypeDefaultCase& c, std::ostream* pOut)
{
    *pOut << "type " << c.nType << " for " << c.nLo << "/" << c.nHigh;
}

class LnbTypeDefaultTest : public EditLnbDlgTest,
                           public ::testing::WithParamInterface<TypeDefaultCase> {};

TEST_P(LnbTypeDefaultTest, ProposesTheFrequencies)
{
    const TypeDefaultCase& c = GetParam();
    LnbRecord rec{};
    rec.lo_freq = static_cast<uint16_t>(c.nLo);
    rec.lo_freq_high = static_cast<uint16_t>(c.nHigh);
    CEditLnbDlg dlg(nullptr, &rec);  // a free slot: nothing preselected
    dlg.show();
    // Text typed before a type is chosen is replaced by the proposal.
    Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ")->setText(QStringLiteral("1234"));  // ignored
    List(dlg, "IDC_EDITLNB_LNB_TYPE")->setCurrentIndex(c.nType);
    EXPECT_EQ(Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ")->text(), QString::fromLatin1(c.pszLo));
    EXPECT_EQ(Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ_HIGH")->isVisible(), c.bHighShown);
    EXPECT_EQ(Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ_HIGH")->text(), QString::fromLatin1(c.pszHigh));
}

// Type 0 proposes 5150 and type 1 proposes 9750, except that a record already holding 10600 keeps
// it for type 1. Type 2 shows the high edit, keeps a nonzero record pair and falls back to
// 9750/10600 for 0/0. Types 0 and 1 leave the hidden high text empty.
INSTANTIATE_TEST_SUITE_P(Cases, LnbTypeDefaultTest,
                         ::testing::Values(TypeDefaultCase{5150, 5150, 1, "9750", false, ""},
                                           TypeDefaultCase{10600, 10600, 0, "5150", false, ""},
                                           TypeDefaultCase{5150, 5150, 0, "5150", false, ""},
                                           TypeDefaultCase{10600, 10600, 1, "10600", false, ""},
                                           TypeDefaultCase{9750, 9750, 1, "9750", false, ""},
                                           TypeDefaultCase{0, 0, 2, "9750", true, "10600"},
                                           TypeDefaultCase{9750, 10600, 2, "9750", true, "10600"},
                                           TypeDefaultCase{5150, 11300, 2, "5150", true, "11300"}));

TEST_F(EditLnbDlgTest, OkWritesTheRecord)
{
    struct Case {
        int nType;
        const char* pszLo;
        const char* pszHigh;
        int nLo, nHigh;
    };
    // "5150abc" is stored as 5150 and "x" as 0. A high text of "10600 12345" gives 10600. Types 0
    // and 1 store the local frequency in both lo_freq and lo_freq_high.
    for (const Case& c : {Case{1, "10600", "", 10600, 10600}, Case{2, "9750", "10600", 9750, 10600},
                          Case{0, "5150abc", "", 5150, 5150}, Case{1, "x", "", 0, 0},
                          Case{2, "9750", "10600 12345", 9750, 10600}}) {
        SCOPED_TRACE(c.pszLo);
        LnbRecord rec{};
        rec.Tuner_ID = 1;
        rec.connection = 1;
        rec.motor_diseqc = 2;
        CEditLnbDlg dlg(nullptr, &rec);
        dlg.show();
        // The empty frequency from FillAll is overwritten below, after the type is set, so the
        // typed text rather than the proposal is what OK reads.
        FillAll(dlg, 6, QString());
        List(dlg, "IDC_EDITLNB_LNB_TYPE")->setCurrentIndex(c.nType);
        Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ")->setText(QString::fromLatin1(c.pszLo));
        Edit(dlg, "IDC_EDITLNB_LOCAL_FREQ_HIGH")->setText(QString::fromLatin1(c.pszHigh));
        // These indexes are stored as the codes 4 and 1 in the record.
        List(dlg, "IDC_EDITLNB_DISEQC11")->setCurrentIndex(4);
        List(dlg, "IDC_EDITLNB_TONE22K")->setCurrentIndex(1);
        Find<QAbstractButton>(dlg, "IDOK")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(m_ui.Boxes().empty());

        LnbRecord expected{};
        expected.Tuner_ID = 1;
        expected.connection = 1;
        expected.motor_diseqc = 2;
        // SAT_ID comes from FillAll. tp_nit_id is the first NIT of satellite 6, which is the
        // transponder FillAll selects at index 0.
        expected.SAT_ID = 6;
        expected.lnb_type = static_cast<uint8_t>(c.nType);
        expected.lo_freq = static_cast<uint16_t>(c.nLo);
        expected.lo_freq_high = static_cast<uint16_t>(c.nHigh);
        expected.diseqc10 = 1;
        expected.diseqc11 = 4;
        expected.tone22k = 1;
        expected.tp_nit_id = static_cast<uint16_t>(
                Scalar("SELECT NIT_ID FROM NITInfo WHERE SAT_ID = 6 LIMIT 1"));
        expected.valid = 1;
        EXPECT_EQ(rec, expected);
    }
}

TEST_F(EditLnbDlgTest, OkRefusesIncompleteOrUnstorableInput)
{
    struct Case {
        const char* pszWhat;
        std::function<void(QDialog&)> spoil;
        const char* pszMessage;
    };
    const char* const kAllFields = "Enter the data in all fields!";
    const char* const kLoRange = "Local Freq must be a number from 0 to 65535!";
    const Case cases[] = {
            {"no local freq", [](QDialog& d) { Edit(d, "IDC_EDITLNB_LOCAL_FREQ")->clear(); },
             kAllFields},
            {"no satellite",
             [](QDialog& d) { List(d, "IDC_EDITLNB_SATELLITE")->setCurrentIndex(-1); }, kAllFields},
            {"no transponder",
             [](QDialog& d) { List(d, "IDC_EDITLNB_TP_FREQ")->setCurrentIndex(-1); }, kAllFields},
            {"no 22 khz", [](QDialog& d) { List(d, "IDC_EDITLNB_TONE22K")->setCurrentIndex(-1); },
             kAllFields},
            {"no DiSEqC 1.1",
             [](QDialog& d) { List(d, "IDC_EDITLNB_DISEQC11")->setCurrentIndex(-1); }, kAllFields},
            {"70000 would wrap to 4464",
             [](QDialog& d) { Edit(d, "IDC_EDITLNB_LOCAL_FREQ")->setText("70000"); }, kLoRange},
            {"negative", [](QDialog& d) { Edit(d, "IDC_EDITLNB_LOCAL_FREQ")->setText("-5"); },
             kLoRange},
            {"ten digits",
             [](QDialog& d) { Edit(d, "IDC_EDITLNB_LOCAL_FREQ")->setText("9999999999"); },
             kLoRange},
            {"high band too large",
             [](QDialog& d) {
                 // The high-band edit is used only with type 2, so the type is switched first.
                 List(d, "IDC_EDITLNB_LNB_TYPE")->setCurrentIndex(2);
                 Edit(d, "IDC_EDITLNB_LOCAL_FREQ_HIGH")->setText("65536");
             },
             "Local Freq (high) must be a number from 0 to 65535!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        m_ui.Clear();
        LnbRecord rec{};
        CEditLnbDlg dlg(nullptr, &rec);
        dlg.show();
        // Complete input on satellite 1 with 10600. Each case spoils exactly one field.
        FillAll(dlg, 1, QStringLiteral("10600"));
        c.spoil(dlg);
        Find<QAbstractButton>(dlg, "IDOK")->click();
        EXPECT_EQ(m_ui.BoxTexts(), QStringList{QString::fromLatin1(c.pszMessage)});
        EXPECT_TRUE(dlg.isVisible());  // still open
        // A refused OK leaves the record fully zeroed.
        EXPECT_EQ(rec, LnbRecord{});
    }
}
