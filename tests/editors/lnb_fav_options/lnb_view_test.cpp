// The LNB screen: loading both tuners, the connection buttons, the switch
// type with its range, "=>", editing and clearing slots, and Save, which
// rewrites LNBInfo in one transaction only after a counted change.
#include "editors/common/record_list_ctrl.h"
#include "editors/lnb_fav_options/lnb_view.h"
#include "lnb_options_fixture.h"
#include "res/resource_ids.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

// One LNBInfo row in column order.
std::string LnbValues(int nTuner, int nConnection, int nSatId, int nLo, int nHigh, int nType,
                      int nD10, int nTone, int nTp)
{
    // Fills the two untouched columns with literal zeros. For example, (0, 0, 1, 9750, 10600, 2,
    // 1, 2, 1) gives "(0, 0, 1, 9750, 10600, 2, 0, 1, 0, 2, 1)", which Rows later reads back as
    // "0|0|1|9750|10600|2|0|1|0|2|1".
    return "(" + std::to_string(nTuner) + ", " + std::to_string(nConnection) + ", " +
           std::to_string(nSatId) + ", " + std::to_string(nLo) + ", " + std::to_string(nHigh) +
           ", " + std::to_string(nType) + ", 0, " + std::to_string(nD10) + ", 0, " +
           std::to_string(nTone) + ", " + std::to_string(nTp) + ")";
}

// Ordering by rowid makes the row lists depend on insertion order, which is the order Save writes
// the slots in.
const char* const kAllLnbs = "SELECT * FROM LNBInfo ORDER BY rowid";

}  // namespace

class LnbViewTest : public LnbOptionsTest {
protected:
    void TearDown() override
    {
        // The view is destroyed first, before the base TearDown resets the database globals and
        // the option record.
        m_pView.reset();
        LnbOptionsTest::TearDown();
    }

    void MakeView()
    {
        // OnInitialUpdate loads the slots after the widget is shown. processEvents then lets
        // queued events run before the checks.
        m_pView = std::make_unique<CLNBView>(&m_doc);
        m_pView->resize(900, 500);
        m_pView->show();
        m_pView->OnInitialUpdate();
        QCoreApplication::processEvents();
    }

    // Tuner 0: two Ku slots (satellites 1 and 2); tuner 1: one C slot.
    void OpenSmallSetup()
    {
        OpenSample();
        // The sample's own rows are removed, so only the three known rows below are loaded.
        Sql("DELETE FROM LNBInfo");
        Sql("INSERT INTO LNBInfo VALUES " + LnbValues(0, 0, 1, 9750, 10600, 2, 1, 2, 1) + ", " +
            LnbValues(0, 0, 2, 10600, 10600, 1, 2, 1, 7) + ", " +
            LnbValues(1, 0, 3, 5150, 5150, 0, 0, 0, 13));
    }

    CRecordListCtrl& List() const { return *m_pView->ListCtrl(); }
    template <class T>
    T* Control(const char* pszName) const
    {
        return Find<T>(*m_pView, pszName);
    }
    void Click(const char* pszName) const { Control<QAbstractButton>(pszName)->click(); }

    QString RowText(int nRow) const
    {
        QStringList texts;
        // Reads the list's six columns, the count checked in
        // DatabaseWithoutLnbRowsShowsNothingSet.
        for (int c = 0; c < 6; ++c)
            texts << List().GetItemText(nRow, c);
        return texts.join(u'|');
    }
    QStringList Column(int nCol) const
    {
        QStringList texts;
        for (int r = 0; r < List().GetItemCount(); ++r)
            texts << List().GetItemText(r, nCol);
        return texts;
    }
    QString SwitchType() const { return Control<QLineEdit>("IDC_LNB_SWITCH_TYPE")->text(); }
    // Replaces the switch type as a user does: select all, type.
    void TypeSwitchType(const QString& strText) const
    {
        QLineEdit* pEdit = Control<QLineEdit>("IDC_LNB_SWITCH_TYPE");
        pEdit->setFocus();
        pEdit->selectAll();
        QTest::keyClicks(pEdit, strText);
    }
    void DoubleClickRow(int nRow) const
    {
        // The row is selected by a click before the double-click, both at the centre of the row.
        const QPoint pt = List().GetRowRect(nRow).center();
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, pt);
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, pt);
    }

    // An Edit LNB answer: a satellite by id and its first transponder,
    // KU_LNB at 10750, DiSEqC 1.0 port B, 22 kHz ON.
    static std::function<void(QDialog&)> FillKu(int nSatId)
    {
        // The satellite is chosen by its item data rather than its position, so the answer works
        // whatever order the combo lists satellites in.
        return [nSatId](QDialog& dlg) {
            auto* pSat = Find<QComboBox>(dlg, "IDC_EDITLNB_SATELLITE");
            pSat->setCurrentIndex(pSat->findData(nSatId));
            Find<QComboBox>(dlg, "IDC_EDITLNB_LNB_TYPE")->setCurrentIndex(1);
            Find<QLineEdit>(dlg, "IDC_EDITLNB_LOCAL_FREQ")->setText(QStringLiteral("10750"));
            Find<QComboBox>(dlg, "IDC_EDITLNB_DISEQC10")->setCurrentIndex(2);
            Find<QComboBox>(dlg, "IDC_EDITLNB_DISEQC11")->setCurrentIndex(0);
            Find<QComboBox>(dlg, "IDC_EDITLNB_TONE22K")->setCurrentIndex(1);
            Find<QComboBox>(dlg, "IDC_EDITLNB_TP_FREQ")->setCurrentIndex(0);
            Find<QAbstractButton>(dlg, "IDOK")->click();
        };
    }

    std::unique_ptr<CLNBView> m_pView;
};

TEST_F(LnbViewTest, DatabaseWithoutLnbRowsShowsNothingSet)
{
    // With an empty table neither connection button is checked, Tuner2 stays disabled and the
    // switch type shows 0.
    OpenSample();
    Sql("DELETE FROM LNBInfo");
    MakeView();
    EXPECT_FALSE(Control<QRadioButton>("IDC_LNB_SEPERATED")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>("IDC_LNB_LOOP_THRU")->isChecked());
    EXPECT_FALSE(Control<QPushButton>("IDC_LNB_TUNER2")->isEnabled());
    EXPECT_EQ(SwitchType(), QStringLiteral("0"));
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(List().GetColumnCount(), 6);
}

TEST_F(LnbViewTest, LoadsBothTunersAndTheirConnection)
{
    OpenSmallSetup();
    MakeView();
    // Every row has connection 0, so Separated is checked. The switch type equals the tuner's slot
    // count: 2 for tuner 0 and 1 for tuner 1.
    EXPECT_TRUE(Control<QRadioButton>("IDC_LNB_SEPERATED")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>("IDC_LNB_LOOP_THRU")->isChecked());
    EXPECT_TRUE(Control<QPushButton>("IDC_LNB_TUNER2")->isEnabled());
    EXPECT_EQ(SwitchType(), QStringLiteral("2"));
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(Column(0), (QStringList{"1", "2"}));
    EXPECT_EQ(Column(1), (QStringList{"UNIV_LNB", "Ku_LNB"}));
    // The first slot has DiSEqC 1.0 value 1 and the second has value 2, shown as "A" and "B".
    EXPECT_EQ(Column(3), (QStringList{"A / -", "B / -"}));

    Click("IDC_LNB_TUNER2");
    EXPECT_EQ(m_pView->CurrentTuner(), 1);
    EXPECT_EQ(SwitchType(), QStringLiteral("1"));
    EXPECT_EQ(Column(1), QStringList{"C_LNB"});

    // Loop-through read from the first tuner's first slot.
    m_pView.reset();
    // Only tuner 0's rows are set to loop-through, which is enough, since the first tuner's first
    // slot decides the connection.
    Sql("UPDATE LNBInfo SET connection = 1 WHERE Tuner_ID = 0");
    MakeView();
    EXPECT_TRUE(Control<QRadioButton>("IDC_LNB_LOOP_THRU")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>("IDC_LNB_SEPERATED")->isChecked());
    EXPECT_FALSE(Control<QPushButton>("IDC_LNB_TUNER2")->isEnabled());
}

TEST_F(LnbViewTest, SwitchTypeHidesAndShowsSlotsAgain)
{
    OpenSmallSetup();
    MakeView();
    // Row 1 is remembered so the test can show that lowering the count hides the slot without
    // discarding it.
    const QString strSecond = RowText(1);

    TypeSwitchType(QStringLiteral("4"));
    EXPECT_EQ(List().GetItemCount(), 4);
    // Slots added by raising the count are empty and show "No data" and "-".
    EXPECT_EQ(RowText(2), QStringLiteral("3|No data|No data|-|No data|-"));
    EXPECT_EQ(RowText(3), QStringLiteral("4|No data|No data|-|No data|-"));

    TypeSwitchType(QStringLiteral("1"));
    EXPECT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(m_pView->SlotCount(0), 1);

    // Raising back to 2 brings back the hidden slot exactly as it was.
    TypeSwitchType(QStringLiteral("2"));
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(RowText(1), strSecond);

    // The spin's arrows step within 0..20.
    auto* pSpin = Control<QAbstractSpinBox>("IDC_LNB_SWITCH_SPIN");
    // One step from 2 gives 3 and adds a row. No box appears and ChangeCount stays 0, so count
    // changes alone are not counted.
    pSpin->stepUp();
    EXPECT_EQ(SwitchType(), QStringLiteral("3"));
    EXPECT_EQ(List().GetItemCount(), 3);
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_EQ(m_pView->ChangeCount(), 0u);
}

TEST_F(LnbViewTest, SwitchTypeOutOfRangeIsToldAndClamped)
{
    OpenSmallSetup();
    MakeView();
    // 25 is above the 0..20 range: one box, then both the edit and the slot count are clamped to
    // 20.
    TypeSwitchType(QStringLiteral("25"));
    EXPECT_EQ(m_ui.BoxTexts(),
              QStringList{QStringLiteral("Please enter an integer between 0 and 20.")});
    EXPECT_EQ(SwitchType(), QStringLiteral("20"));
    EXPECT_EQ(m_pView->SlotCount(0), 20);
    EXPECT_EQ(List().GetItemCount(), 20);

    // An emptied edit is refused; the count stays.
    m_ui.Clear();
    // Clearing the edit raises its own message and keeps the previous 20 slots.
    Control<QLineEdit>("IDC_LNB_SWITCH_TYPE")->clear();
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{QStringLiteral("Please enter an integer.")});
    EXPECT_EQ(m_pView->SlotCount(0), 20);
    EXPECT_EQ(List().GetItemCount(), 20);

    // The arrows never pass 20.
    auto* pSpin = Control<QAbstractSpinBox>("IDC_LNB_SWITCH_SPIN");
    TypeSwitchType(QStringLiteral("20"));
    pSpin->stepUp();
    EXPECT_EQ(SwitchType(), QStringLiteral("20"));
}

TEST_F(LnbViewTest, SaveWritesOnlyAfterACountedChange)
{
    OpenSmallSetup();
    MakeView();
    const auto before = Rows(kAllLnbs);

    // Lowering the count alone is not a change to save.
    TypeSwitchType(QStringLiteral("1"));
    Click("IDC_LNB_SAVE");
    EXPECT_EQ(Rows(kAllLnbs), before);
    EXPECT_EQ(g_bModified, 1);  // marked all the same, as ever

    // After a counted change the lowered count takes effect.
    Click("IDC_LNB_SEPERATED");
    Click("IDC_LNB_SAVE");
    EXPECT_EQ(Rows(kAllLnbs), (std::vector<std::string>{"0|0|1|9750|10600|2|0|1|0|2|1",
                                                        "1|0|3|5150|5150|0|0|0|0|0|13"}));
}

TEST_F(LnbViewTest, ClearedSlotLeavesTheTableOnSave)
{
    OpenSmallSetup();
    MakeView();
    List().SetRowSelected(0, true);

    // The first Delete is answered No and leaves the slot alone; the second is answered Yes and
    // clears it. Boxes()[1] is therefore the second prompt.
    m_ui.AnswerBox(IDNO);
    QTest::keyClick(&List(), Qt::Key_Delete);
    EXPECT_EQ(List().GetItemText(0, 1), QStringLiteral("UNIV_LNB"));

    m_ui.AnswerBox(IDYES);
    QTest::keyClick(&List(), Qt::Key_Delete);
    ASSERT_EQ(m_ui.Boxes().size(), 2u);
    EXPECT_EQ(m_ui.Boxes()[1].text, QStringLiteral("Do you want to remove this item from DB?"));
    EXPECT_EQ(m_ui.Boxes()[1].buttons, framework::MbButtons::YesNo);
    // The cleared slot stays in the list as "No data" and keeps the slot count at 2. The table is
    // untouched until Save.
    EXPECT_EQ(RowText(0), QStringLiteral("1|No data|No data|-|No data|-"));
    EXPECT_FALSE(List().IsRowSelected(0));
    EXPECT_EQ(m_pView->SlotCount(0), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LNBInfo"), 3);  // nothing written yet

    // Save leaves out the cleared slot, so tuner 0 keeps only the satellite-2 row, while the list
    // still shows two rows.
    Click("IDC_LNB_SAVE");
    EXPECT_EQ(Rows(kAllLnbs), (std::vector<std::string>{"0|0|2|10600|10600|1|0|2|0|1|7",
                                                        "1|0|3|5150|5150|0|0|0|0|0|13"}));
    EXPECT_EQ(List().GetItemCount(), 2);
}

TEST_F(LnbViewTest, LoopThruIsWrittenToEverySlotOfBothTuners)
{
    OpenSmallSetup();
    MakeView();
    Click("IDC_LNB_TUNER2");
    // Loop-through is chosen while Tuner2 is shown. Tuner2 is disabled, yet its single row stays
    // on screen.
    Click("IDC_LNB_LOOP_THRU");
    EXPECT_TRUE(Control<QRadioButton>("IDC_LNB_LOOP_THRU")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>("IDC_LNB_SEPERATED")->isChecked());
    EXPECT_FALSE(Control<QPushButton>("IDC_LNB_TUNER2")->isEnabled());
    EXPECT_EQ(List().GetItemCount(), 1);  // Tuner2's rows stay on screen

    Click("IDC_LNB_SAVE");
    // Save writes connection 1 into all three rows, including tuner 1's row.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LNBInfo WHERE connection = 1"), 3);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LNBInfo WHERE Tuner_ID = 1"), 1);

    Click("IDC_LNB_SEPERATED");
    EXPECT_TRUE(Control<QPushButton>("IDC_LNB_TUNER2")->isEnabled());
}

TEST_F(LnbViewTest, CopyGivesTuner2TheFirstTunersSlots)
{
    OpenSmallSetup();
    MakeView();
    Click("IDC_LNB_TUNER2");
    // Copy puts tuner 0's slots into tuner 1, but the list only shows them once Tuner2 is pressed
    // again.
    Click("IDC_LNB_COPY");
    // Not redrawn until Tuner2 is pressed again.
    EXPECT_EQ(Column(1), QStringList{"C_LNB"});
    Click("IDC_LNB_TUNER2");
    EXPECT_EQ(Column(1), (QStringList{"UNIV_LNB", "Ku_LNB"}));
    EXPECT_EQ(SwitchType(), QStringLiteral("2"));

    Click("IDC_LNB_SAVE");
    // Tuner 1 now holds tuner 0's two rows with Tuner_ID 1; its own C row is gone.
    EXPECT_EQ(Rows("SELECT * FROM LNBInfo WHERE Tuner_ID = 1 ORDER BY rowid"),
              (std::vector<std::string>{"1|0|1|9750|10600|2|0|1|0|2|1",
                                        "1|0|2|10600|10600|1|0|2|0|1|7"}));
}

TEST_F(LnbViewTest, NewTuner2SlotIsWrittenWithTunerId1)
{
    OpenSmallSetup();
    MakeView();
    Click("IDC_LNB_TUNER2");
    // Tuner 1 is raised to two slots, so row 1 is an empty slot to fill.
    TypeSwitchType(QStringLiteral("2"));

    // Cancel leaves the slot free.
    m_ui.OnModal([](QDialog& dlg) { dlg.reject(); });
    DoubleClickRow(1);
    EXPECT_EQ(List().GetItemText(1, 1), QStringLiteral("No data"));
    EXPECT_EQ(m_pView->ChangeCount(), 0u);

    // FillKu(4) picks satellite 4. Both double-clicks open the Edit LNB dialog, as Dialogs()
    // records.
    m_ui.OnModal(FillKu(4));
    DoubleClickRow(1);
    EXPECT_EQ(m_ui.Dialogs(), (QStringList{"IDD_EDIT_LNB", "IDD_EDIT_LNB"}));
    SatRecord sat{};
    ASSERT_EQ(CChannelDb().GetSatellite(4, &sat), 1);
    // The row shows Ku_LNB, 10750, "B / -" from DiSEqC index 2, the satellite's name through
    // Latin1Name, and ON. The edited row stays selected.
    EXPECT_EQ(RowText(1), QStringLiteral("2|Ku_LNB|10750|B / -|%1|ON")
                                  .arg(CRecordListCtrl::Latin1Name(sat.Name, kNameLen)));
    EXPECT_TRUE(List().IsRowSelected(1));
    EXPECT_EQ(RowText(0).section(u'|', 1, 1), QStringLiteral("C_LNB"));

    Click("IDC_LNB_SAVE");
    // The new row stores 10750 as both frequencies and, as its last value, the NIT_ID this query
    // returns for satellite 4.
    const long long nTp = Scalar("SELECT NIT_ID FROM NITInfo WHERE SAT_ID = 4 LIMIT 1");
    EXPECT_EQ(Rows("SELECT * FROM LNBInfo WHERE Tuner_ID = 1 ORDER BY rowid"),
              (std::vector<std::string>{"1|0|3|5150|5150|0|0|0|0|0|13",
                                        "1|0|4|10750|10750|1|0|2|0|1|" + std::to_string(nTp)}));
}

TEST_F(LnbViewTest, FailedSaveKeepsTableAndSlots)
{
    OpenSmallSetup();
    MakeView();
    const auto before = Rows(kAllLnbs);
    // The trigger aborts any insert for tuner 1. It is created after the view has loaded, so only
    // Save meets it.
    Sql("CREATE TRIGGER fail_lnb BEFORE INSERT ON LNBInfo WHEN new.Tuner_ID = 1 "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    List().SetRowSelected(1, true);
    m_ui.AnswerBox(IDYES);
    // OnDelete clears tuner 0's second slot with Yes, which gives Save a counted change.
    m_pView->OnDelete();

    Click("IDC_LNB_SAVE");
    // Entry 0 is the delete prompt, so the save failure is entry 1. value() gives an empty string
    // if there is none.
    EXPECT_EQ(m_ui.BoxTexts().value(1),
              QStringLiteral("Failed to save the LNB settings to DB! Nothing was changed."));
    EXPECT_EQ(Rows(kAllLnbs), before);
    EXPECT_EQ(g_bModified, 0);
    // After the failed save the view still holds the cleared slot, so a later Save writes it.
    EXPECT_EQ(RowText(1), QStringLiteral("2|No data|No data|-|No data|-"));

    // Once the fault is gone the same slots are saved.
    Sql("DROP TRIGGER fail_lnb");
    Click("IDC_LNB_SAVE");
    // Tuner 0 keeps one row and tuner 1 keeps one, which makes 2.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LNBInfo"), 2);
    EXPECT_EQ(g_bModified, 1);
}

TEST_F(LnbViewTest, RowsBeyondTwentyAreKeptBySave)
{
    OpenSample();
    Sql("DELETE FROM LNBInfo");
    // Adds 23 tuner-0 rows that differ in satellite, high frequency and DiSEqC value. The view
    // shows only the first 20, yet Save must keep all 23 unchanged.
    for (int i = 0; i < 23; ++i)
        Sql("INSERT INTO LNBInfo VALUES " +
            LnbValues(0, 0, 1 + i % 8, 9750, 10600 + i, 2, 1 + i % 4, 2, 1));
    Sql("INSERT INTO LNBInfo VALUES " + LnbValues(1, 0, 2, 5150, 5150, 0, 0, 0, 7));
    const auto tuner0 = Rows("SELECT * FROM LNBInfo WHERE Tuner_ID = 0 ORDER BY rowid");
    MakeView();
    EXPECT_EQ(List().GetItemCount(), 20);
    EXPECT_EQ(SwitchType(), QStringLiteral("20"));

    Click("IDC_LNB_SEPERATED");
    Click("IDC_LNB_SAVE");
    EXPECT_EQ(Rows("SELECT * FROM LNBInfo WHERE Tuner_ID = 0 ORDER BY rowid"), tuner0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LNBInfo WHERE Tuner_ID = 1"), 1);
}

TEST_F(LnbViewTest, ContextMenuOffersEditAndDeleteOnly)
{
    OpenSmallSetup();
    MakeView();
    List().SetRowSelected(0, true);
    m_ui.AnswerMenu(ID_EDIT_DELETE);
    m_ui.AnswerBox(IDNO);
    // The UiScript answers the menu with Delete and the prompt with No, so nothing is removed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(100, 100));
    QCoreApplication::sendEvent(m_pView.get(), &event);
    ASSERT_EQ(m_ui.Menus().size(), 1u);
    std::vector<std::pair<int, bool>> states;
    for (const auto& item : m_ui.Menus()[0])
        states.emplace_back(item.id, item.enabled);
    // Add and Renumber are disabled; Edit, Delete and an entry with id 0 are enabled.
    EXPECT_EQ(states, (std::vector<std::pair<int, bool>>{{ID_EDIT_ADD, false},
                                                         {ID_EDIT_EDIT, true},
                                                         {ID_EDIT_DELETE, true},
                                                         {0, true},
                                                         {ID_RENUMBER, false}}));
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{"Do you want to remove this item from DB?"});
}

TEST_F(LnbViewTest, WithoutDatabaseNothingActs)
{
    // No sample is opened, so g_db is in its reset state and the clicks and typing change nothing.
    MakeView();
    Click("IDC_LNB_SEPERATED");
    Click("IDC_LNB_TUNER1");
    TypeSwitchType(QStringLiteral("3"));
    EXPECT_FALSE(Control<QRadioButton>("IDC_LNB_SEPERATED")->isChecked());
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(SwitchType(), QStringLiteral("0"));
    EXPECT_EQ(m_pView->ChangeCount(), 0u);
}
