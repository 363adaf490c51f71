// An order that lives only in the channel list: the status bar says so, and
// File Save and the save prompt ask whether to Renumber first. Nothing is
// written without the user's word; the file is read with SQLite.

#include "shell_fixture.h"

#include "db/db_globals.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "res/resource_ids.h"
#include "shell/splitter_view.h"

#include <QFile>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

const QString kRenumberFirst =
        QStringLiteral("The channel order in the list is not saved yet.\nRenumber before saving?");
const QString kSavePrompt = QStringLiteral("Do you want to save the changed DB contents?");
const QString kUnsavedStatus =
        QStringLiteral("Channel order changed, not yet saved: Renumber writes it");

// The channel ids of a file in its ch_order.
std::vector<int> FileOrder(const QString& path)
{
    std::vector<int> ids;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(
                    db, "SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order", -1,
                    &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                ids.push_back(sqlite3_column_int(stmt, 0));
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close(db);
    return ids;
}

class ChannelOrderSaveTest : public ShellTest {
protected:
    CVelmoraView* ChannelList() const
    {
        auto* screen = qobject_cast<CSplitterView*>(Frame()->Screen());
        return screen ? qobject_cast<CVelmoraView*>(screen->Pane(0)) : nullptr;
    }
    // Opens a file and moves its first channel to the bottom of the list.
    void OpenAndMoveFirstToBottom()
    {
        m_strPath = MakeDb("a.dat", SampleTarget::Veyra400);
        Start({m_strPath});
        ASSERT_NE(ChannelList(), nullptr);
        m_original = FileOrder(m_strPath);
        ASSERT_GT(m_original.size(), 3u);
        CRecordListCtrl& list = *ChannelList()->ListCtrl();
        list.SetRowSelected(0, true);
        ChannelList()->MoveSelectedToBottom();
        m_moved = m_original;
        m_moved.push_back(m_moved.front());
        m_moved.erase(m_moved.begin());
        ASSERT_TRUE(ChannelList()->IsOrderUnsaved());
        EXPECT_EQ(Frame()->PaneText(0), kUnsavedStatus);
    }

    QString m_strPath;
    std::vector<int> m_original;
    std::vector<int> m_moved;
};

TEST_F(ChannelOrderSaveTest, SaveAsksAndRenumbersOnYes)
{
    OpenAndMoveFirstToBottom();
    m_ui.AnswerBox(IDYES);
    Frame()->RouteCommand(ID_FILE_SAVE);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kRenumberFirst});
    EXPECT_EQ(FileOrder(m_strPath), m_moved);
    EXPECT_FALSE(ChannelList()->IsOrderUnsaved());
    EXPECT_EQ(g_bModified, 0);
}

TEST_F(ChannelOrderSaveTest, SaveWithNoWritesTheFileWithoutTheOrderAndCancelWritesNothing)
{
    OpenAndMoveFirstToBottom();
    EditChannelName(m_original[1], "EDITED");
    m_ui.AnswerBox(IDCANCEL);
    Frame()->RouteCommand(ID_FILE_SAVE);
    EXPECT_NE(ChannelName(m_strPath, m_original[1]), "EDITED");
    EXPECT_EQ(g_bModified, 1);

    m_ui.AnswerBox(IDNO);
    Frame()->RouteCommand(ID_FILE_SAVE);
    EXPECT_EQ(ChannelName(m_strPath, m_original[1]), "EDITED");
    EXPECT_EQ(FileOrder(m_strPath), m_original);
    EXPECT_TRUE(ChannelList()->IsOrderUnsaved());
    EXPECT_EQ(m_ui.BoxTexts(), (QStringList{kRenumberFirst, kRenumberFirst}));
}

TEST_F(ChannelOrderSaveTest, QuitAsksAboutTheOrderBeforeTheSavePrompt)
{
    OpenAndMoveFirstToBottom();
    Frame()->show();
    // Cancel keeps the program open and the file as it was.
    m_ui.AnswerBox(IDCANCEL);
    EXPECT_FALSE(Frame()->close());
    EXPECT_EQ(FileOrder(m_strPath), m_original);

    // Yes renumbers the working copy; the usual prompt then saves it.
    m_ui.Clear();
    m_ui.AnswerBox(IDYES);
    m_ui.AnswerBox(IDYES);
    EXPECT_TRUE(Frame()->close());
    EXPECT_EQ(m_ui.BoxTexts(), (QStringList{kRenumberFirst, kSavePrompt}));
    EXPECT_EQ(FileOrder(m_strPath), m_moved);
}

TEST_F(ChannelOrderSaveTest, QuitWithNoLeavesTheFileUntouched)
{
    OpenAndMoveFirstToBottom();
    Frame()->show();
    m_ui.AnswerBox(IDNO);
    EXPECT_TRUE(Frame()->close());
    // Only the order was changed, and only in the list: nothing more to ask.
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kRenumberFirst});
    EXPECT_EQ(FileOrder(m_strPath), m_original);
}

}  // namespace
