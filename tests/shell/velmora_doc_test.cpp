// The document's lifecycle: open on a working copy, the revision check and
// the way back to the previous file, Save / Save As, the save prompt, File
// Close, and the failures the user is told about.
#include "shell_fixture.h"

#include "db/db_globals.h"
#include "db/working_copy.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "faulty_vfs.h"
#include "framework/message_boxes.h"
#include "res/resource_ids.h"
#include "shell/menu_bar.h"
#include "shell/splitter_view.h"
#include "test_waits.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// Tests compare whole message texts, so this must match the save prompt word for word.
const QString kSavePrompt = QStringLiteral("Do you want to save the changed DB contents?");
// Every wrong-revision test expects this same text, whether the refused file is a Veyra300 or a
// Corvid200 sample, because the target is the one the fixture starts with.
const QString kWrongRevision400 = QStringLiteral("Invalid DB Version file. It must use $Revision: "
                                                 "1.10 $. Confirm the Target Check, please.");

// QDir::Hidden is needed because both patterns start with a dot, which makes these hidden files on
// Unix. An empty result means a save or close left no temporary file in dir.
QStringList NoTemporaryFiles(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral(".*.dat*"), QStringLiteral(".velmora-*")},
                               QDir::Files | QDir::Hidden);
}

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one. Comparing with an earlier read shows whether the file's bytes changed.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives -1 when the screen is not a splitter or pane 0 is not a CVelmoraView, which keeps "no list
// shown" apart from an empty list (0).
int ListedRows(CMainFrame* frame)
{
    auto* screen = qobject_cast<CSplitterView*>(frame->Screen());
    auto* list = screen ? qobject_cast<CVelmoraView*>(screen->Pane(0)) : nullptr;
    return list ? list->ListCtrl()->GetItemCount() : -1;
}

// File Open goes through the menu with a queued dialog answer. The document keeps the chosen path,
// while the SQLite connection's main file is the path plus ".bak". No message box appears for a
// matching file.
TEST_F(ShellTest, OpenWorksOnAWorkingCopyAndFixesTheVariant)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    Start();
    m_ui.AnswerFileDialog(a);
    Frame()->RouteCommand(ID_FILE_OPEN);

    ASSERT_NE(g_db, nullptr);
    EXPECT_EQ(Doc()->m_strFilePath, a);
    EXPECT_EQ(Doc()->m_strWorkPath, a + QStringLiteral(".bak"));
    EXPECT_EQ(std::string(sqlite3_db_filename(g_db, "main")),
              (a + QStringLiteral(".bak")).toStdString());
    // The Veyra400 sample sets g_bChannelSdt to 1; the Veyra300 sample below sets it to 0.
    EXPECT_EQ(g_bChannelSdt, 1);
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat - Zonteq Velmora 1.2.1"));
    EXPECT_TRUE(m_ui.Boxes().empty());

    // Edits reach the working copy only.
    EditChannelName(1, "EDITED");
    EXPECT_EQ(ChannelName(a + QStringLiteral(".bak"), 1), "EDITED");
    EXPECT_NE(ChannelName(a, 1), "EDITED");

    // A Veyra300 file under target Veyra300: the variant without providers.
    const QString b = MakeDb("b.dat", SampleTarget::Veyra300);
    // The No answer is queued before the open. The final check shows the edit caused exactly one
    // prompt and nothing else was reported.
    Frame()->RouteCommand(ID_TARGET_VEYRA300);
    m_ui.AnswerBox(IDNO);  // the save prompt for the edit above
    // OpenDocumentFile takes the path directly, so no file dialog answer is needed.
    ASSERT_NE(App()->OpenDocumentFile(b), nullptr);
    EXPECT_EQ(g_bChannelSdt, 0);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kSavePrompt});
}

// Target id 0 names no target, so the open is refused before anything is closed or copied.
TEST_F(ShellTest, OpenWithoutTargetChangesNothing)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    const QString b = MakeDb("b.dat", SampleTarget::Veyra400);
    Start({a});
    sqlite3* before = g_db;
    ASSERT_NE(before, nullptr);
    Doc()->OnSetTarget(0);  // a stored id that names no target
    EXPECT_EQ(Frame()->PaneText(1), QStringLiteral("Unknown"));

    // The refusal leaves everything as it was: an OK-only box, the same connection pointer, path
    // and title, and no ".bak" made for b.
    EXPECT_EQ(App()->OpenDocumentFile(b), nullptr);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{QStringLiteral("Select the Target, please!")});
    EXPECT_EQ(m_ui.Boxes()[0].buttons, framework::MbButtons::Ok);
    EXPECT_EQ(g_db, before);
    EXPECT_EQ(Doc()->m_strFilePath, a);
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat - Zonteq Velmora 1.2.1"));
    EXPECT_FALSE(QFile::exists(b + QStringLiteral(".bak")));
}

// The No answer discards the unsaved edit. The Veyra300 file is refused, and a is reopened from a
// new copy of a.dat, not from the edited working copy.
TEST_F(ShellTest, WrongRevisionReopensThePreviousFileFromAFreshCopy)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    const QString b = MakeDb("b.dat", SampleTarget::Veyra300);
    Start({a});
    const std::string original = ChannelName(a, 1);
    EditChannelName(1, "UNSAVED");

    m_ui.AnswerBox(IDNO);  // do not save
    m_ui.AnswerFileDialog(b);
    Frame()->RouteCommand(ID_FILE_OPEN);

    // The prompt comes before the revision message, so the open document is already closed when
    // the new file is checked.
    EXPECT_EQ(m_ui.BoxTexts(), (QStringList{kSavePrompt, kWrongRevision400}));
    ASSERT_NE(g_db, nullptr);
    EXPECT_EQ(Doc()->m_strFilePath, a);
    EXPECT_EQ(Doc()->m_strWorkPath, a + QStringLiteral(".bak"));
    EXPECT_EQ(std::string(sqlite3_db_filename(g_db, "main")),
              (a + QStringLiteral(".bak")).toStdString());
    // The unsaved change is gone from the working copy; the file never had it.
    EXPECT_EQ(ChannelName(a + QStringLiteral(".bak"), 1), original);
    EXPECT_EQ(ChannelName(a, 1), original);
    // A reopened document starts unmodified.
    EXPECT_EQ(g_bModified, 0);
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat - Zonteq Velmora 1.2.1"));
    // The rejected file is untouched.
    EXPECT_EQ(StoredRevision(b), "$Revision: 1.7 $");
}

// With nothing open before, a refused file leaves no connection and the untitled title.
TEST_F(ShellTest, WrongRevisionWithNoPreviousFileLeavesNoDatabase)
{
    const QString b = MakeDb("b.dat", SampleTarget::Corvid200);
    Start();
    EXPECT_EQ(App()->OpenDocumentFile(b), nullptr);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kWrongRevision400});
    EXPECT_EQ(g_db, nullptr);
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("Untitled - Zonteq Velmora 1.2.1"));
    // A following File New has nothing to close twice.
    Frame()->RouteCommand(ID_FILE_NEW);
    EXPECT_EQ(g_db, nullptr);
}

TEST_F(ShellTest, PreviousFileThatCannotBeReopenedLeavesNoDatabase)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    const QString b = MakeDb("b.dat", SampleTarget::Veyra300);
    Start({a});
    // Deleting a.dat while a.dat.bak still exists makes the reopen fail. This shows the reopen
    // copies from the document's file and does not reuse the old working copy.
    ASSERT_TRUE(QFile::remove(a));
    EXPECT_EQ(App()->OpenDocumentFile(b), nullptr);
    // The system's reason goes on a second line.
    EXPECT_EQ(m_ui.BoxTexts(),
              (QStringList{
                      kWrongRevision400,
                      QStringLiteral("File open failed reading DB\nNo such file or directory")}));
    EXPECT_EQ(g_db, nullptr);
    EXPECT_TRUE(Doc()->m_strFilePath.isEmpty());
    EXPECT_TRUE(Doc()->GetPathName().isEmpty());
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("Untitled - Zonteq Velmora 1.2.1"));
    // 0 rather than -1: the list still exists but shows nothing.
    EXPECT_EQ(ListedRows(Frame()), 0);
}

// The sample has 20 channel rows. Deleting ch_id 1 to 5 leaves 15, and InitialUpdateFrame shows
// that count. After the refusal the list holds 20 again, which shows the views were reloaded from
// the reopened connection rather than left showing the old data.
TEST_F(ShellTest, RefusedRevisionReloadsEveryViewFromWhatIsOpen)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    const QString b = MakeDb("b.dat", SampleTarget::Veyra300);
    Start({a});
    ASSERT_EQ(ListedRows(Frame()), 20);
    // Unsaved deletions, shown.
    EditChannelName(1, "GONE");
    ASSERT_EQ(sqlite3_exec(g_db, "DELETE FROM ChannelInfo WHERE ch_id <= 5", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    Frame()->InitialUpdateFrame();
    ASSERT_EQ(ListedRows(Frame()), 15);

    m_ui.AnswerBox(IDNO);
    EXPECT_EQ(App()->OpenDocumentFile(b), nullptr);
    EXPECT_EQ(m_ui.BoxTexts(), (QStringList{kSavePrompt, kWrongRevision400}));
    // A from a fresh copy, and the list shows it.
    EXPECT_EQ(ListedRows(Frame()), 20);
}

// Each unopenable file gets its own message. After each one, a is still the document with the same
// connection, and its unsaved edit survives: the save at the end writes KEPT into a.dat.
TEST_F(ShellTest, FilesThatCannotBeOpenedGetTheirOwnMessageAndLeaveTheOpenFileWhole)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    const QByteArray good = Bytes(MakeDb("good.dat", SampleTarget::Veyra400));
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Path(name);
    };
    // Another window owns c.dat.
    const QString c = MakeDb("c.dat", SampleTarget::Veyra400);
    // Locking c.dat from a separate CWorkingCopy stands in for another window that has the file
    // open.
    CWorkingCopy other;
    ASSERT_TRUE(other.Lock(QFile::encodeName(c).toStdString(), nullptr));
    // d.dat.bak is created as a symbolic link to victim.txt, which does not exist. The final check
    // shows that opening d created nothing through the link.
    QFile::link(Path("victim.txt"), Path("d.dat.bak"));
    const QString d = MakeDb("d.dat", SampleTarget::Veyra400);

    struct Case {
        QString path;
        QString message;
    };
    // Five cases: a text file, an empty file, the first half of a valid database, a file locked
    // elsewhere, and a file whose working copy path is a link. Each message's %1 is filled with
    // the case's path.
    const Case cases[] = {
            {write("passwd.dat", "root:x:0:0:root:/root:/bin/bash\n"),
             QStringLiteral("File open failed: %1 is not a database.")},
            {write("empty.dat", {}), QStringLiteral("File open failed: %1 is not a database.")},
            {write("truncated.dat", good.left(good.size() / 2)),
             QStringLiteral("File open failed: %1 is damaged.")},
            {c, QStringLiteral("%1 is already open in another Velmora window.")},
            {d, QStringLiteral("File open failed: the working copy %1.bak is a link or another "
                               "user's file. It was left as it is.")},
    };

    Start({a});
    EditChannelName(1, "KEPT");
    sqlite3* before = g_db;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.path.toStdString());
        // Boxes are cleared for each case. value(size - 1) takes the last message, so the check
        // holds whether or not a save prompt came first. On an empty list it gives an empty string
        // instead of failing out of range.
        m_ui.Clear();
        m_ui.AnswerBox(IDNO);  // the save prompt, the first time
        EXPECT_EQ(App()->OpenDocumentFile(testCase.path), nullptr);
        EXPECT_EQ(m_ui.BoxTexts().value(m_ui.BoxTexts().size() - 1),
                  testCase.message.arg(testCase.path));
        // Wholly A still: connection, paths, title, rows.
        EXPECT_EQ(g_db, before);
        EXPECT_EQ(Doc()->m_strFilePath, a);
        EXPECT_EQ(Doc()->m_strWorkPath, a + QStringLiteral(".bak"));
        EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat - Zonteq Velmora 1.2.1"));
        EXPECT_EQ(ListedRows(Frame()), 20);
    }
    EXPECT_FALSE(QFile::exists(Path("victim.txt")));

    // Save still means A, with what A's working copy holds.
    Frame()->RouteCommand(ID_FILE_SAVE);
    EXPECT_EQ(ChannelName(a, 1), "KEPT");

    // A file that cannot be read gets the framework's message and changes nothing.
    m_ui.Clear();
    // A path that does not exist gets a single framework box naming the file, and no working copy
    // is made for it.
    EXPECT_EQ(App()->OpenDocumentFile(Path("missing.dat")), nullptr);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_TRUE(m_ui.Boxes()[0].text.contains(QStringLiteral("missing.dat")));
    EXPECT_FALSE(QFile::exists(Path("missing.dat.bak")));
    EXPECT_EQ(g_db, before);
}

// After Save As, b becomes the document: its path and working copy take over, the modified flag
// and title follow, and the lock moves from a to b. Later edits and the save at quit go to b only;
// a keeps its original contents.
TEST_F(ShellTest, AfterSaveAsTheDocumentIsTheNewFile)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    const QString b = Path("b.dat");
    const std::string original1 = ChannelName(a, 1);
    const std::string original2 = ChannelName(a, 2);
    Start({a});
    EditChannelName(1, "FIRST");

    m_ui.AnswerFileDialog(b);
    Frame()->RouteCommand(ID_FILE_SAVE_AS);
    ASSERT_EQ(m_ui.FileDialogs().size(), 1u);
    // The dialog's filter lists .dat files first, then all files.
    EXPECT_EQ(m_ui.FileDialogs()[0].filter, QStringLiteral("DB Edit Files (*.dat);;All Files (*)"));
    EXPECT_EQ(g_bModified, 0);
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("b.dat - Zonteq Velmora 1.2.1"));
    EXPECT_EQ(Doc()->m_strFilePath, b);
    EXPECT_EQ(Doc()->m_strWorkPath, b + QStringLiteral(".bak"));
    // B is this window's now; A is free for another.
    CWorkingCopy other;
    // Lock fails on b and succeeds on a, so this window holds only b's lock.
    EXPECT_FALSE(other.Lock(QFile::encodeName(b).toStdString(), nullptr));
    EXPECT_TRUE(other.Lock(QFile::encodeName(a).toStdString(), nullptr));
    // Releases a's lock so that it plays no part in closing the window.
    other.Close();

    EditChannelName(2, "SECOND");
    m_ui.AnswerBox(IDYES);
    Frame()->show();
    EXPECT_TRUE(Frame()->close());

    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kSavePrompt});
    // The prompt at quit offers Yes, No and Cancel.
    EXPECT_EQ(m_ui.Boxes()[0].buttons, framework::MbButtons::YesNoCancel);
    EXPECT_EQ(ChannelName(b, 1), "FIRST");
    EXPECT_EQ(ChannelName(b, 2), "SECOND");
    EXPECT_EQ(ChannelName(a, 1), original1);
    EXPECT_EQ(ChannelName(a, 2), original2);
    // Closing the window also closes the connection and removes every temporary file.
    EXPECT_EQ(g_db, nullptr);  // closed with the window
    EXPECT_TRUE(NoTemporaryFiles(m_dir.path()).isEmpty());
}

// Save on a document that already has a path writes there without a file dialog. Because the
// modified flag is then cleared, quitting asks nothing.
TEST_F(ShellTest, FileSaveWritesTheDocumentsPath)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    Start({a});
    EditChannelName(3, "SAVED");
    Frame()->RouteCommand(ID_FILE_SAVE);
    EXPECT_TRUE(m_ui.FileDialogs().empty());
    EXPECT_EQ(ChannelName(a, 3), "SAVED");
    EXPECT_EQ(g_bModified, 0);
    // Nothing changed since: quitting does not ask.
    Frame()->show();
    EXPECT_TRUE(Frame()->close());
    EXPECT_TRUE(m_ui.Boxes().empty());
}

// Answering No at quit leaves a.dat unchanged, and the working copy stays on disk with the edit.
TEST_F(ShellTest, QuitWithNoLeavesTheFileAndKeepsTheWorkingCopy)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    Start({a});
    const std::string original = ChannelName(a, 1);
    EditChannelName(1, "CHANGED");
    m_ui.AnswerBox(IDNO);
    Frame()->show();
    EXPECT_TRUE(Frame()->close());
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kSavePrompt});
    EXPECT_EQ(ChannelName(a, 1), original);
    EXPECT_EQ(ChannelName(a + QStringLiteral(".bak"), 1), "CHANGED");
}

// A message box hook records whether the connection was still open when the prompt appeared and
// answers Yes. Yes saves the edit, so the database must still be open at that point. SetHook
// returns the previous hook, which is put back after the command.
TEST_F(ShellTest, FileCloseOnTheScreenAsksWhileTheDatabaseIsStillOpen)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    Start({a});
    EditChannelName(1, "CLOSING");
    auto* screen = qobject_cast<CSplitterView*>(Frame()->Screen());
    ASSERT_NE(screen, nullptr);
    Frame()->SetActiveView(screen);

    bool bOpenWhenAsked = false;
    auto previous = framework::MessageBoxes::SetHook([&](const framework::MessageBoxRequest& r) {
        EXPECT_EQ(r.text, kSavePrompt);
        bOpenWhenAsked = g_db != nullptr;
        return IDYES;
    });
    Frame()->RouteCommand(ID_FILE_CLOSE);
    framework::MessageBoxes::SetHook(std::move(previous));

    EXPECT_TRUE(bOpenWhenAsked);
    EXPECT_EQ(ChannelName(a, 1), "CLOSING");
    EXPECT_EQ(g_db, nullptr);
    EXPECT_TRUE(Doc()->m_strFilePath.isEmpty());
    EXPECT_TRUE(Doc()->m_strWorkPath.isEmpty());
    // After File Close the title reads "No Title", unlike the "Untitled" that File New and a
    // failed open leave.
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("No Title - Zonteq Velmora 1.2.1"));
    // The same screen object stays and is reloaded, not replaced.
    EXPECT_EQ(Frame()->Screen(), screen);  // the same screen, reloaded
}

// File Close is tried from each of the three panes and the menu bar. a is reopened whenever the
// previous pass closed it. Each pass shows one prompt, closes the connection, empties the list and
// keeps the window shown.
TEST_F(ShellTest, FileCloseClosesTheDatabaseWhicheverViewIsActive)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    Start({a});
    Frame()->show();
    auto* screen = qobject_cast<CSplitterView*>(Frame()->Screen());
    ASSERT_NE(screen, nullptr);
    const std::vector<framework::View*> views = {screen->Pane(0), screen->Pane(1), screen->Pane(2),
                                                 Frame()->MenuBar()};
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        if (!g_db) {
            ASSERT_NE(App()->OpenDocumentFile(a), nullptr);
        }
        EditChannelName(1, "X");
        Frame()->SetActiveView(views[i]);
        m_ui.Clear();
        m_ui.AnswerBox(IDNO);
        Frame()->RouteCommand(ID_FILE_CLOSE);
        EXPECT_EQ(m_ui.BoxTexts(), QStringList{kSavePrompt});
        EXPECT_TRUE(Frame()->isVisible());
        EXPECT_EQ(g_db, nullptr);
        EXPECT_EQ(ListedRows(Frame()), 0);
        EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("No Title - Zonteq Velmora 1.2.1"));
    }
}

// Each of six operations meets the save prompt, which is answered with Cancel. Afterwards the
// window is shown, the connection, path, modified flag and working copy edit are unchanged, and
// a.dat keeps its bytes after all six.
TEST_F(ShellTest, CancelAtTheSavePromptAbandonsTheOperation)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    const QString b = MakeDb("b.dat", SampleTarget::Veyra400);
    const QByteArray fileBefore = Bytes(a);
    Start({a});
    Frame()->show();
    auto* screen = qobject_cast<CSplitterView*>(Frame()->Screen());
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
            {"quit", [&] { EXPECT_FALSE(Frame()->close()); }},
            {"File Exit", [&] { Frame()->RouteCommand(ID_APP_EXIT); }},
            {"File New", [&] { Frame()->RouteCommand(ID_FILE_NEW); }},
            {"File Open",
             [&] {
                 m_ui.AnswerFileDialog(b);
                 Frame()->RouteCommand(ID_FILE_OPEN);
             }},
            {"File Close on the screen",
             [&] {
                 Frame()->SetActiveView(screen);
                 Frame()->RouteCommand(ID_FILE_CLOSE);
             }},
            {"File Close in the list",
             [&] {
                 Frame()->SetActiveView(screen->Pane(0));
                 Frame()->RouteCommand(ID_FILE_CLOSE);
             }},
    };
    EditChannelName(1, "UNSAVED");
    sqlite3* before = g_db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui.Clear();
        m_ui.AnswerBox(IDCANCEL);
        c.run();
        EXPECT_EQ(m_ui.BoxTexts(), QStringList{kSavePrompt});
        EXPECT_TRUE(Frame()->isVisible());
        EXPECT_EQ(g_db, before);
        EXPECT_EQ(g_bModified, 1);
        EXPECT_EQ(Doc()->m_strFilePath, a);
        // The title's "*" mark is checked only after UpdateCommandUI, which the command loop runs
        // after each command.
        Frame()->UpdateCommandUI();  // as after every command
        EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat* - Zonteq Velmora 1.2.1"));
        EXPECT_EQ(ChannelName(a + QStringLiteral(".bak"), 1), "UNSAVED");
    }
    EXPECT_EQ(Bytes(a), fileBefore);
}

TEST_F(ShellTest, TheTitleShowsUnsavedChanges)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    Start({a});
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat - Zonteq Velmora 1.2.1"));
    EXPECT_FALSE(Frame()->isWindowModified());

    // An edit with the mouse runs no command: the mark follows on its own.
    EditChannelName(1, "MARKED");
    // qWaitFor keeps processing events for up to kEventWaitMs until the window is marked modified,
    // because no command triggers the update.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Frame()->isWindowModified(); }, kEventWaitMs));
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat* - Zonteq Velmora 1.2.1"));

    // Triggering the Save action clears the mark at once; it is checked without waiting.
    Frame()->CommandAction(ID_FILE_SAVE)->trigger();
    EXPECT_FALSE(Frame()->isWindowModified());
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat - Zonteq Velmora 1.2.1"));
}

// Yes at File New's prompt saves the edit into a.dat, then closes the database and clears the
// path.
TEST_F(ShellTest, NewClosesTheDatabaseAfterThePrompt)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    Start({a});
    EditChannelName(1, "NEW");
    m_ui.AnswerBox(IDYES);
    Frame()->RouteCommand(ID_FILE_NEW);
    EXPECT_EQ(ChannelName(a, 1), "NEW");
    EXPECT_EQ(g_db, nullptr);
    EXPECT_TRUE(Doc()->m_strFilePath.isEmpty());
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("Untitled - Zonteq Velmora 1.2.1"));
}

TEST_F(ShellTest, FailedSavesAreReportedAndLeaveTheTargetWhole)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    const QString b = MakeDb("b.dat", SampleTarget::Veyra400);
    const QByteArray bBefore = Bytes(b);
    Start({a});
    EditChannelName(1, "PENDING");

    // Save As into a folder that does not exist: told why, nothing recorded.
    m_ui.AnswerFileDialog(Path("nowhere/b.dat"));
    Frame()->RouteCommand(ID_FILE_SAVE_AS);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text,
              QStringLiteral("The DB could not be saved to %1.\nNo such file or directory")
                      .arg(Path("nowhere/b.dat")));
    EXPECT_EQ(g_bModified, 1);
    Frame()->UpdateCommandUI();  // as after every command
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat* - Zonteq Velmora 1.2.1"));

    // A full disk: the reason on the second line, B as it was, A still the document.
    {
        // While full lives, writes to files whose name contains ".velmora-" fail with SQLITE_FULL
        // and ENOSPC. The save's temporary file fails, so b keeps its bytes. The block ends the
        // fault before the steps below.
        FaultyVfs full(".velmora-");
        m_ui.Clear();
        m_ui.AnswerFileDialog(b);
        Frame()->RouteCommand(ID_FILE_SAVE_AS);
        EXPECT_EQ(m_ui.BoxTexts(), QStringList{QStringLiteral("The DB could not be saved to "
                                                              "%1.\nNo space left on device")
                                                       .arg(b)});
    }
    EXPECT_EQ(Bytes(b), bBefore);
    EXPECT_EQ(Doc()->m_strFilePath, a);

    // The prompt's save fails when A has become a folder: told, and the
    // program stays, with the edits, so that they can be saved elsewhere.
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("a.dat")));
    m_ui.Clear();
    m_ui.AnswerBox(IDYES);
    Frame()->show();
    EXPECT_FALSE(Frame()->close());
    ASSERT_EQ(m_ui.Boxes().size(), 2u);
    EXPECT_EQ(m_ui.Boxes()[0].text, kSavePrompt);
    EXPECT_TRUE(m_ui.Boxes()[1].text.startsWith(QStringLiteral("The DB could not be saved to ")));
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(ChannelName(a + QStringLiteral(".bak"), 1), "PENDING");
    EXPECT_TRUE(NoTemporaryFiles(m_dir.path()).isEmpty());
}

// Save with no database open reports "No DB is open." and creates no file, even though a dialog
// answer is queued.
TEST_F(ShellTest, SaveWithoutADatabaseIsReported)
{
    Start();
    m_ui.AnswerFileDialog(Path("empty.dat"));
    Frame()->RouteCommand(ID_FILE_SAVE);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_TRUE(m_ui.Boxes()[0].text.contains(QStringLiteral("No DB is open.")));
    EXPECT_FALSE(QFile::exists(Path("empty.dat")));
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("Untitled - Zonteq Velmora 1.2.1"));
}

// A file named on the command line is opened and added to the recent file list, and Stop closes
// its connection. A refused file on the command line makes InitInstance return false after its
// message, and no main frame is created.
TEST_F(ShellTest, CommandLineFileIsOpenedOrEndsTheProgram)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    Start({a});
    ASSERT_NE(g_db, nullptr);
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat - Zonteq Velmora 1.2.1"));
    EXPECT_EQ(App()->GetRecentFileList()->Files(), QStringList{a});
    Stop();
    EXPECT_EQ(g_db, nullptr);

    const QString b = MakeDb("b.dat", SampleTarget::Veyra300);
    CVelmoraApp app;
    EXPECT_FALSE(app.InitInstance({b}, false));
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kWrongRevision400});
    EXPECT_EQ(app.GetMainFrame(), nullptr);
}

}  // namespace
