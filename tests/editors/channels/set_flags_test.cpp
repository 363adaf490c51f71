// "Set flags..." of the channel list's pop-up menu: Locked, Scrambled, Hide
// and the type of every selected channel at once, in one transaction, with
// the file checked after each change.
#include "channel_list_fixture.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "res/resource_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>

#include <memory>

namespace {

// Text of the message box shown when a write fails. AFailedWriteChangesNoChannel expects exactly
// one box with this text and no other.
const QString kCanceled = QStringLiteral("Error! Your job is canceled.");
// Index of the list column that shows the flag letters. The expectations pair "LS" with locked and
// scrambled, "LH" with locked and hidden, and an empty text with no flag set.
constexpr int kFlagColumn = 12;

// SQLite commit hook: it counts each commit into the int behind pCount and returns 0, so the
// commit goes ahead. The int lives on the caller's stack, so the hook must be removed before that
// int goes out of scope.
int CountCommit(void* pCount)
{
    ++*static_cast<int*>(pCount);
    return 0;
}

// Every column of every channel but the four the dialog sets.
const char* const kUntouchedColumns =
        "SELECT ch_id, ch_seq, hex(name), nit_id, pg_id, sat_id, video_pid, audio_pid, pcr_pid, "
        "pmt_pid, pch_id, tuner_id, audio_mode, day, ch_order FROM ChannelInfo ORDER BY ch_id";

// How the test answers the dialog: the state each box should start in, and
// the state to leave it in (the type box by item: 0 as they are, 1 TV, 2 Radio).
struct Answer {
    // The states each check box must show when the dialog opens. PartiallyChecked is expected
    // where the selected channels disagree on that flag.
    Qt::CheckState startLocked, startScrambled, startHide;
    // The type item expected on opening. The first test expects 0 when the channels' types differ
    // and 1 when all are TV.
    int nStartType;
    // The states the test leaves the boxes in before closing. A partly checked box leaves that
    // flag as each channel has it.
    Qt::CheckState locked, scrambled, hide;
    // The type item to choose: 0 keeps each channel's type, 1 writes TV and 2 writes Radio.
    int nType;
};

// Adds two helpers to the channel-list fixture: one that drives "Set flags..." through the pop-up
// menu, and one that reads back only the columns the dialog writes.
class SetFlagsTest : public ChannelListTest {
protected:
    // Chooses "Set flags..." from the pop-up menu, answering the dialog;
    // returns the number of commits it made.
    int SetFlags(const Answer& answer, bool bOk = true)
    {
        // Both answers are queued before the event is sent, because the menu and then the modal
        // dialog both run inside sendEvent below.
        m_ui.AnswerMenu(ID_SET_FLAGS);
        m_ui.OnModal([answer, bOk](QDialog& dlg) {
            auto* locked = Find<QCheckBox>(dlg, QStringLiteral("IDC_SETFLAGS_LOCKED"));
            auto* scrambled = Find<QCheckBox>(dlg, QStringLiteral("IDC_SETFLAGS_SCRAMBLED"));
            auto* hide = Find<QCheckBox>(dlg, QStringLiteral("IDC_SETFLAGS_HIDE"));
            auto* type = Find<QComboBox>(dlg, QStringLiteral("IDC_SETFLAGS_TYPE"));
            // If any control is missing, the dialog is rejected instead of dereferencing null. The
            // commit count then differs from what the test expects, so the test fails cleanly.
            if (!locked || !scrambled || !hide || !type)
                return dlg.reject();
            // The start states are checked before anything is changed, so a wrong start state is
            // reported separately from a wrong write.
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Set Flags"));
            EXPECT_EQ(locked->checkState(), answer.startLocked);
            EXPECT_EQ(scrambled->checkState(), answer.startScrambled);
            EXPECT_EQ(hide->checkState(), answer.startHide);
            EXPECT_EQ(type->currentIndex(), answer.nStartType);
            locked->setCheckState(answer.locked);
            scrambled->setCheckState(answer.scrambled);
            hide->setCheckState(answer.hide);
            type->setCurrentIndex(answer.nType);
            // With bOk false, the dialog is rejected after the boxes were moved. This is how the
            // tests show that Cancel writes nothing.
            bOk ? dlg.accept() : dlg.reject();
        });
        // The hook is set only around the event, so only commits made by the command are counted,
        // not those from setup SQL.
        int nCommits = 0;
        sqlite3_commit_hook(g_db, CountCommit, &nCommits);
        const QPoint pt(20, 20);
        // (20, 20) lies inside the viewport. The global position is derived from it so that the
        // menu opens at the same place.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pt, List().viewport()->mapToGlobal(pt));
        QCoreApplication::sendEvent(List().viewport(), &event);
        // The hook is removed before returning, because nCommits goes out of scope here.
        sqlite3_commit_hook(g_db, nullptr, nullptr);
        return nCommits;
    }

    // Returns the id and the four dialog-controlled columns for rows matching pszWhere, in id
    // order. An empty pszWhere gives every row.
    static std::vector<std::vector<std::string>> Flags(const char* pszWhere)
    {
        return Rows(
                std::string("SELECT ch_id, lock, cas_type, hide, media_mode FROM ChannelInfo ") +
                pszWhere + " ORDER BY ch_id");
    }
};

// Runs the three-channel case once for each sample target listed in INSTANTIATE_TEST_SUITE_P.
class SetFlagsOnThreeRows : public SetFlagsTest,
                            public ::testing::WithParamInterface<SampleTarget> {};

TEST_P(SetFlagsOnThreeRows, SetsAndClearsOnlyWhatTheUserChanged)
{
    OpenSample(GetParam(), WithChannels(10));
    // The flags are cleared first, so that only the three selected channels carry the mix set up
    // below.
    Sql("UPDATE ChannelInfo SET lock = 0, cas_type = 0, hide = 0, media_mode = 0");
    Sql("UPDATE ChannelInfo SET lock = 1 WHERE ch_id = 2");
    // Channel 5 is scrambled with 65535, hidden and of type 1. Channel 7 is scrambled with 7,
    // which is not 65535.
    Sql("UPDATE ChannelInfo SET cas_type = 65535, hide = 1, media_mode = 1 WHERE ch_id = 5");
    // Channel 7 also gets a name with characters beyond ASCII. kUntouchedColumns reads the name
    // through hex(), so any change to its bytes during the write would show.
    Sql("UPDATE ChannelInfo SET lock = 1, cas_type = 7, media_mode = 2, name = 'Caf' || "
        "char(233) || ' ' || char(255) WHERE ch_id = 7");
    // Snapshots are taken before MakeView, so everything the view and the dialog do is measured
    // against the file as set up.
    const auto untouched = Rows(kUntouchedColumns);
    const auto others = Flags("WHERE ch_id NOT IN (2, 5, 7)");
    MakeView();
    SelectIds({2, 5, 7});

    // Locked on, Hide off, all TV; Scrambled left as each channel has it.
    EXPECT_EQ(SetFlags({Qt::PartiallyChecked, Qt::PartiallyChecked, Qt::PartiallyChecked, 0,
                        Qt::Checked, Qt::PartiallyChecked, Qt::Unchecked, 1}),
              1);
    using Row = std::vector<std::string>;
    // With Scrambled left partly checked, cas_type keeps each channel's own value (0, 65535 and
    // 7). Lock becomes 1 everywhere and hide 0, and TV writes media_mode 0.
    EXPECT_EQ(Flags("WHERE ch_id IN (2, 5, 7)"), (std::vector<Row>{{"2", "1", "0", "0", "0"},
                                                                   {"5", "1", "65535", "0", "0"},
                                                                   {"7", "1", "7", "0", "0"}}));
    // Channels that were not selected keep their flags.
    EXPECT_EQ(Flags("WHERE ch_id NOT IN (2, 5, 7)"), others);
    EXPECT_EQ(Rows(kUntouchedColumns), untouched);
    // Channel 5 is now locked and still scrambled but no longer hidden, so its row reads "LS"
    // without reloading.
    EXPECT_EQ(List().GetItemText(RowOf(5), kFlagColumn), QStringLiteral("LS"));
    EXPECT_EQ(List().GetItemText(RowOf(5), 2), QStringLiteral("TV"));
    // One accepted change marks the document modified. The other view is told with this view as
    // sender and hint 0.
    EXPECT_EQ(g_bModified, 1);
    ASSERT_FALSE(m_pOther->m_updates.empty());
    EXPECT_EQ(m_pOther->m_updates.back(), std::make_pair<framework::View*>(m_pView.get(), 0));

    // Now the boxes start where the channels agree: Scrambled on, Radio.
    EXPECT_EQ(SetFlags({Qt::Checked, Qt::PartiallyChecked, Qt::Unchecked, 1, Qt::Checked,
                        Qt::Checked, Qt::Unchecked, 2}),
              1);
    // The second call starts from Locked checked, Scrambled partly checked (0, 65535 and 7
    // differ), Hide unchecked and type 1. Checking Scrambled writes 65535 to all three, channel
    // 7's 7 included, and Radio writes media_mode 1.
    EXPECT_EQ(Flags("WHERE ch_id IN (2, 5, 7)"), (std::vector<Row>{{"2", "1", "65535", "0", "1"},
                                                                   {"5", "1", "65535", "0", "1"},
                                                                   {"7", "1", "65535", "0", "1"}}));
    EXPECT_EQ(List().GetItemText(RowOf(2), kFlagColumn), QStringLiteral("LS"));
    EXPECT_EQ(List().GetItemText(RowOf(2), 2), QStringLiteral("Radio"));
    EXPECT_EQ(Rows(kUntouchedColumns), untouched);
    // No message box was shown during either call.
    EXPECT_TRUE(m_ui.BoxTexts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Targets, SetFlagsOnThreeRows,
                         ::testing::Values(SampleTarget::Corvid200, SampleTarget::Veyra300,
                                           SampleTarget::Veyra400));

TEST_F(SetFlagsTest, CancelOrNoChangeWritesNothingAndNoSelectionGraysTheItem)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(6));
    // Every channel is locked, not scrambled, not hidden and TV, so the boxes must open as
    // Checked, Unchecked, Unchecked and item 1.
    Sql("UPDATE ChannelInfo SET lock = 1, cas_type = 0, hide = 0, media_mode = 0");
    const auto before = Flags("");
    MakeView();
    SelectIds({1, 2});
    // This answer moves every box, but it is rejected at the call below, so it must commit
    // nothing.
    const Answer untouched{Qt::Checked,   Qt::Unchecked, Qt::Unchecked, 1,
                           Qt::Unchecked, Qt::Checked,   Qt::Checked,   2};
    EXPECT_EQ(SetFlags(untouched, false), 0);
    // This answer accepts the dialog with every box as it started. No change means no transaction
    // at all, not even an empty one.
    const Answer asTheyStart{Qt::Checked, Qt::Unchecked, Qt::Unchecked, 1,
                             Qt::Checked, Qt::Unchecked, Qt::Unchecked, 1};
    EXPECT_EQ(SetFlags(asTheyStart), 0);
    EXPECT_EQ(Flags(""), before);
    EXPECT_EQ(g_bModified, 0);

    // With the selection cleared, the menu is answered with 0 so that no command runs. Only the
    // menu's items are inspected.
    List().clearSelection();
    m_ui.AnswerMenu(0);
    const QPoint pt(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pt, List().viewport()->mapToGlobal(pt));
    QCoreApplication::sendEvent(List().viewport(), &event);
    ASSERT_FALSE(m_ui.Menus().empty());
    const auto& items = m_ui.Menus().back();
    // "Set flags..." is the last item, and it is disabled while no channel is selected.
    ASSERT_EQ(items.back().id, ID_SET_FLAGS);
    EXPECT_EQ(items.back().text, QStringLiteral("Set flags..."));
    EXPECT_FALSE(items.back().enabled);
}

TEST_F(SetFlagsTest, AFailedWriteChangesNoChannel)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(10));
    Sql("UPDATE ChannelInfo SET lock = 0, cas_type = 0, hide = 0, media_mode = 0");
    // The trigger aborts only the update of channel 6. Channel 3 is written before it, so an
    // unchanged file afterwards shows that the whole batch was rolled back.
    Sql("CREATE TRIGGER refuse BEFORE UPDATE ON ChannelInfo WHEN NEW.ch_id = 6 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto before = Flags("");
    MakeView();
    SelectIds({3, 6, 9});
    // All channels start with every flag off and as TV. The answer sets Locked and Hide, and zero
    // commits are expected.
    EXPECT_EQ(SetFlags({Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, 1, Qt::Checked, Qt::Unchecked,
                        Qt::Checked, 1}),
              0);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kCanceled});
    EXPECT_EQ(Flags(""), before);
    // Channel 3's row still shows no flags, so the list was not updated for a write that failed.
    EXPECT_EQ(List().GetItemText(RowOf(3), kFlagColumn), QString());
    EXPECT_EQ(g_bModified, 0);
}

TEST_F(SetFlagsTest, AllOf19999Channels)
{
    // 19999 channels are used, so the one-transaction rule is checked against a large batch.
    OpenSample(SampleTarget::Veyra400, WithChannels(19999));
    const auto untouched = Rows(kUntouchedColumns);
    MakeView();
    ASSERT_EQ(List().GetItemCount(), 19999);
    List().selectAll();
    ASSERT_EQ(List().GetSelectedCount(), 19999);

    // Locked and Hide on, Scrambled off, all radio; whatever the sample
    // started with, each box is moved to a state of its own.
    m_ui.AnswerMenu(ID_SET_FLAGS);
    // This answer checks no start states. It dereferences Find's results directly, so a missing
    // control would crash the test here.
    m_ui.OnModal([](QDialog& dlg) {
        Find<QCheckBox>(dlg, QStringLiteral("IDC_SETFLAGS_LOCKED"))->setCheckState(Qt::Checked);
        Find<QCheckBox>(dlg, QStringLiteral("IDC_SETFLAGS_HIDE"))->setCheckState(Qt::Checked);
        Find<QCheckBox>(dlg, QStringLiteral("IDC_SETFLAGS_SCRAMBLED"))
                ->setCheckState(Qt::Unchecked);
        Find<QComboBox>(dlg, QStringLiteral("IDC_SETFLAGS_TYPE"))->setCurrentIndex(2);
        dlg.accept();
    });
    // Start states that would hide a change: make every box start partly
    // checked by giving the sample a mix first.
    Sql("UPDATE ChannelInfo SET lock = ch_id % 2, hide = ch_id % 3 = 0, cas_type = "
        "(ch_id % 5 = 0) * 65535, media_mode = ch_id % 7 = 0");
    int nCommits = 0;
    sqlite3_commit_hook(g_db, CountCommit, &nCommits);
    // The command is routed directly instead of through the context menu. The queued menu answer
    // is therefore not used, and the dialog answer is.
    m_pView->RouteCommand(ID_SET_FLAGS);
    sqlite3_commit_hook(g_db, nullptr, nullptr);

    EXPECT_EQ(nCommits, 1);
    // Every channel now has exactly the answered values: lock 1, hide 1, cas_type 0 and media_mode
    // 1 for Radio.
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE lock = 1 AND hide = 1 AND "
                     "cas_type = 0 AND media_mode = 1"),
              19999);
    EXPECT_EQ(Rows(kUntouchedColumns), untouched);
    // The last row (index 19998) shows "LH": locked and hidden, no longer scrambled.
    EXPECT_EQ(List().GetItemText(19998, kFlagColumn), QStringLiteral("LH"));
    EXPECT_EQ(List().GetItemText(0, 2), QStringLiteral("Radio"));
    EXPECT_EQ(g_bModified, 1);
}

}  // namespace
