// Finding and ordering channels in the channel list: the filter box, the
// keyboard moves and "Move to position...", and the status of an order
// that is only in the list. The file is read with SQLite after each step.

#include "channel_list_fixture.h"

#include "editors/channels/channel_filter.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "res/resource_ids.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class ChannelOrderTest : public ChannelListTest {
protected:
    std::vector<int> VisibleIds() const
    {
        std::vector<int> ids;
        for (int r = 0; r < List().GetItemCount(); ++r)
            if (!List().IsItemHidden(r))
                ids.push_back(List().GetItemData(r));
        return ids;
    }
    void Type(const QString& strText)
    {
        QTest::keyClick(&List(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(m_pView->FilterBox(), strText);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        QTest::keyClick(&List(), key, mods);
    }
    void ContextMenu()
    {
        const QPoint pt(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pt, List().viewport()->mapToGlobal(pt));
        QCoreApplication::sendEvent(List().viewport(), &event);
    }
    // ids moved within an order: ids[from] goes before position to.
    static std::vector<int> Moved(std::vector<int> ids, int nId, int nAt)
    {
        std::erase(ids, nId);
        ids.insert(ids.begin() + nAt, nId);
        return ids;
    }
};

// Latin-1 bytes as an SQL blob cast to text, the way names are stored.
std::string Latin1Sql(const char* pszHex)
{
    return std::string("CAST(X'") + pszHex + "' AS TEXT)";
}

// ------------------------------------------------------------------ filter

TEST_F(ChannelOrderTest, FilterFindsNameProviderAndSatelliteWithoutCaseOrAccents)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(40));
    // "ÇANALZQ" (Ç is 0xC7), a provider "Télé Únionqx", a satellite "Hôtbirdqz".
    Sql("UPDATE ChannelInfo SET name = " + Latin1Sql("C7414E414C5A51") + " WHERE ch_id = 11");
    Sql("UPDATE SDTInfo SET provider_name = " + Latin1Sql("54E96CE920DA6E696F6E7178") +
        " WHERE SDT_ID = (SELECT SDT_ID FROM ChannelInfo WHERE ch_id = 12)");
    Sql("UPDATE SATInfo SET Name = " + Latin1Sql("48F47462697264717A") +
        " WHERE SAT_ID = (SELECT sat_id FROM ChannelInfo WHERE ch_id = 13)");
    const std::vector<int> byProvider = IdsOf(
            "SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 AND SDT_ID = (SELECT SDT_ID FROM "
            "ChannelInfo WHERE ch_id = 12) ORDER BY ch_order");
    const std::vector<int> bySatellite = IdsOf(
            "SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 AND sat_id = (SELECT sat_id FROM "
            "ChannelInfo WHERE ch_id = 13) ORDER BY ch_order");
    ASSERT_FALSE(byProvider.empty());
    ASSERT_FALSE(bySatellite.empty());
    MakeView();
    EXPECT_TRUE(m_pView->FilterBox()->isHidden());
    EXPECT_EQ(List().geometry(), QRect(-2, -2, 904, 404));

    Type(QStringLiteral("c"));
    EXPECT_FALSE(m_pView->FilterBox()->isHidden());
    EXPECT_TRUE(m_pView->FilterBox()->hasFocus() || !QApplication::activeWindow());
    EXPECT_LT(List().geometry().top() + 2, List().geometry().height());

    const struct {
        QString text;
        std::vector<int> ids;
    } cases[] = {
            {QStringLiteral("canalzq"), {11}},
            {QString::fromUtf8("ÇanalZQ"), {11}},
            {QString::fromUtf8("çanalz"), {11}},
            {QStringLiteral("unionqx"), byProvider},
            {QString::fromUtf8("TÉLÉ ÚNIONQX"), byProvider},
            {QStringLiteral("hotbirdqz"), bySatellite},
            {QStringLiteral("  HOTBIRDQZ "), bySatellite},
            {QStringLiteral("no such channel"), {}},
    };
    for (const auto& c : cases) {
        m_pView->FilterBox()->setText(c.text);
        EXPECT_EQ(VisibleIds(), c.ids) << c.text.toStdString();
        EXPECT_EQ(m_pView->VisibleRowCount(), static_cast<int>(c.ids.size()));
        EXPECT_EQ(List().GetItemCount(), 40) << "rows are hidden, not removed";
    }
    // Escape clears the box and shows every row again.
    QTest::keyClick(m_pView->FilterBox(), Qt::Key_Escape);
    EXPECT_TRUE(m_pView->FilterBox()->text().isEmpty());
    EXPECT_TRUE(m_pView->FilterBox()->isHidden());
    EXPECT_EQ(VisibleIds(), FileOrder());
    EXPECT_EQ(List().geometry(), QRect(-2, -2, 904, 404));
}

TEST_F(ChannelOrderTest, CommandsActOnTheVisibleSelectedRowsOnly)
{
    OpenSample(SampleTarget::Veyra300, WithChannels(30));
    Sql("UPDATE ChannelInfo SET name = 'Zq One' WHERE ch_id = 8");
    Sql("UPDATE ChannelInfo SET name = 'Zq Two' WHERE ch_id = 21");
    MakeView();
    List().selectAll();
    ASSERT_EQ(List().GetSelectedCount(), 30);
    Type(QStringLiteral("zq "));
    EXPECT_EQ(VisibleIds(), (std::vector<int>{8, 21}));
    EXPECT_EQ(List().GetSelectedCount(), 2);

    // Delete asks once and removes only the two rows the user sees.
    m_ui.AnswerBox(IDYES);
    Key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ChannelInfo WHERE ch_id IN (8, 21)"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ChannelInfo WHERE ch_id < 20000"), 28);
    EXPECT_EQ(List().GetItemCount(), 28);
    // The rows left stay filtered: none matches.
    EXPECT_TRUE(VisibleIds().empty());

    // Edit with hidden rows selected opens the dialog for a new channel,
    // not for a row the user cannot see.
    m_pView->FilterBox()->setText(QStringLiteral("x-none-x"));
    List().selectAll();
    m_ui.OnModal([](QDialog& dlg) { dlg.reject(); });
    m_pView->OnEdit();
    ASSERT_EQ(m_ui.Dialogs().size(), 1);
    EXPECT_EQ(m_ui.Dialogs()[0], QStringLiteral("IDD_EDIT_CHANNEL"));
}

TEST_F(ChannelOrderTest, RenumberWithAFilterNumbersEveryRowAndSaysSo)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(25));
    Sql("UPDATE ChannelInfo SET name = 'Zq Last' WHERE ch_id = 25");
    MakeView();
    Type(QStringLiteral("zq last"));
    ASSERT_EQ(VisibleIds(), std::vector<int>{25});
    List().SetRowSelected(RowOf(25), true);
    Key(Qt::Key_Home);
    const std::vector<int> listed = Ids();
    EXPECT_EQ(listed.front(), 25);
    EXPECT_TRUE(m_pView->IsOrderUnsaved());

    m_pView->OnRenumber();
    EXPECT_EQ(FileOrder(), listed);
    EXPECT_EQ(Scalar("SELECT ch_order FROM ChannelInfo WHERE ch_id = 25"), 1);
    EXPECT_EQ(Scalar("SELECT MAX(ch_order) FROM ChannelInfo WHERE ch_id < 20000"), 25);
    EXPECT_EQ(m_pView->StatusText(),
              QStringLiteral("Renumbered all 25 channels in list order, hidden ones included"));
    EXPECT_FALSE(m_pView->IsOrderUnsaved());
    EXPECT_EQ(VisibleIds(), std::vector<int>{25});
}

TEST_F(ChannelOrderTest, FoldMakesAccentsAndCaseAlike)
{
    const struct {
        const char* pszIn;
        const char* pszOut;
    } cases[] = {
            {"ÇANAL", "canal"}, {"Télé Ünion", "tele union"}, {"Straße", "strasse"},
            {"ÆØÅ", "aeoa"},    {"Kanal 9", "kanal 9"},       {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CChannelFilter::Fold(QString::fromUtf8(c.pszIn)), QString::fromUtf8(c.pszOut))
                << c.pszIn;
}

// ----------------------------------------------------------- keyboard moves

TEST_F(ChannelOrderTest, KeyboardMovesChangeTheListOnlyAndStopAtBothEnds)
{
    OpenSample(SampleTarget::Corvid200, WithChannels(8));
    MakeView();
    const auto table = Rows("SELECT * FROM ChannelInfo ORDER BY ch_id");
    const std::vector<int> start = Ids();
    ASSERT_EQ(start.size(), 8u);
    const int a = start[0];
    const int b = start[1];
    const int g = start[6];
    const int h = start[7];

    // At the top, Ctrl+Up and Ctrl+Home change nothing; at the bottom,
    // Ctrl+Down and Ctrl+End.
    SelectIds({a});
    Key(Qt::Key_Up);
    Key(Qt::Key_Home);
    EXPECT_EQ(Ids(), start);
    SelectIds({h});
    Key(Qt::Key_Down);
    Key(Qt::Key_End);
    EXPECT_EQ(Ids(), start);
    EXPECT_FALSE(m_pView->IsOrderUnsaved());

    // Two rows one place up, then one place down again.
    SelectIds({start[3], start[4]});
    Key(Qt::Key_Up);
    EXPECT_EQ(Ids(), (std::vector<int>{a, b, start[3], start[4], start[2], start[5], g, h}));
    EXPECT_EQ(List().GetSelectedCount(), 2);
    EXPECT_TRUE(List().IsRowSelected(2) && List().IsRowSelected(3));
    EXPECT_TRUE(m_pView->IsOrderUnsaved());
    EXPECT_EQ(m_pView->StatusText(),
              QStringLiteral("Channel order changed, not yet saved: Renumber writes it"));
    Key(Qt::Key_Down);
    EXPECT_EQ(Ids(), start);
    EXPECT_FALSE(m_pView->IsOrderUnsaved());
    EXPECT_EQ(m_pView->StatusText(), QStringLiteral("Ready"));

    // Separate rows to the top and to the bottom keep their order.
    SelectIds({b, g});
    Key(Qt::Key_End);
    EXPECT_EQ(Ids(), (std::vector<int>{a, start[2], start[3], start[4], start[5], h, b, g}));
    Key(Qt::Key_Home);
    EXPECT_EQ(Ids(), (std::vector<int>{b, g, a, start[2], start[3], start[4], start[5], h}));

    // The file is untouched until Renumber.
    EXPECT_EQ(Rows("SELECT * FROM ChannelInfo ORDER BY ch_id"), table);
    EXPECT_EQ(g_bModified, 0);
    const std::vector<int> listed = Ids();
    m_pView->OnRenumber();
    EXPECT_EQ(FileOrder(), listed);
}

TEST_F(ChannelOrderTest, MovesStepOverHiddenRowsAndMoveToPositionAsksForANumber)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(10));
    MakeView();
    const std::vector<int> start = Ids();
    // Only rows 2, 5 and 8 stay visible.
    for (int r : {2, 5, 8})
        Sql("UPDATE ChannelInfo SET name = 'Zq " + std::to_string(r) +
            "' WHERE ch_id = " + std::to_string(start[static_cast<size_t>(r)]));
    m_pView->OnInitialUpdate();
    Type(QStringLiteral("zq"));
    ASSERT_EQ(VisibleIds().size(), 3u);

    // Row 8 goes just before row 5, past the hidden rows 6 and 7.
    SelectIds({start[8]});
    Key(Qt::Key_Up);
    EXPECT_EQ(Ids(), Moved(start, start[8], 5));

    // "Move to position..." from the context menu, position 1 of the whole list.
    m_ui.AnswerMenu(ID_MOVE_TO_POSITION);
    m_ui.OnModal([](QDialog& dlg) {
        auto& input = static_cast<QInputDialog&>(dlg);
        EXPECT_EQ(input.intMaximum(), 10);
        EXPECT_EQ(input.intValue(), 6);
        input.setIntValue(1);
        input.accept();
    });
    ContextMenu();
    ASSERT_EQ(m_ui.Dialogs(), QStringList{QStringLiteral("IDD_MOVE_TO_POSITION")});
    EXPECT_EQ(Ids(), Moved(start, start[8], 0));
    const auto& items = m_ui.Menus().back();
    const auto item = std::find_if(items.begin(), items.end(),
                                   [](const auto& i) { return i.id == ID_MOVE_TO_POSITION; });
    ASSERT_NE(item, items.end());
    EXPECT_EQ(item->text, QStringLiteral("Move to position..."));
    EXPECT_TRUE(item->enabled);

    // Cancel moves nothing.
    const std::vector<int> before = Ids();
    m_ui.OnModal([](QDialog& dlg) { dlg.reject(); });
    m_pView->OnMoveToPosition();
    EXPECT_EQ(Ids(), before);
    EXPECT_EQ(m_ui.Unscripted(), 0);
}

}  // namespace
