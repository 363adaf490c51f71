// The document's lifecycle: open on a working copy, the revision check and
// the way back to the previous file, Save / Save As, the save prompt, File
// Close, and the failures the user is told about.
#include "shell_fixture.h"

#include "db/db_globals.h"
#include "framework/message_boxes.h"
#include "res/resource_ids.h"
#include "shell/splitter_view.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSavePrompt = QStringLiteral("Do you want to save the changed DB contents?");
const QString kWrongRevision400 = QStringLiteral("Invalid DB Version file. It must use $Revision: "
                                                 "1.10 $. Confirm the Target Check, please.");

QStringList NoTemporaryFiles(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral(".*.dat*")}, QDir::Files | QDir::Hidden);
}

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
    EXPECT_EQ(g_bChannelSdt, 1);
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat - Zonteq Velmora 1.2.1"));
    EXPECT_TRUE(m_ui.Boxes().empty());

    // Edits reach the working copy only.
    EditChannelName(1, "EDITED");
    EXPECT_EQ(ChannelName(a + QStringLiteral(".bak"), 1), "EDITED");
    EXPECT_NE(ChannelName(a, 1), "EDITED");

    // A Veyra300 file under target Veyra300: the variant without providers.
    const QString b = MakeDb("b.dat", SampleTarget::Veyra300);
    Frame()->RouteCommand(ID_TARGET_VEYRA300);
    m_ui.AnswerBox(IDNO);  // the save prompt for the edit above
    ASSERT_NE(App()->OpenDocumentFile(b), nullptr);
    EXPECT_EQ(g_bChannelSdt, 0);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kSavePrompt});
}

TEST_F(ShellTest, OpenWithoutTargetChangesNothing)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    const QString b = MakeDb("b.dat", SampleTarget::Veyra400);
    Start({a});
    sqlite3* before = g_db;
    ASSERT_NE(before, nullptr);
    Doc()->OnSetTarget(0);  // a stored id that names no target
    EXPECT_EQ(Frame()->PaneText(1), QStringLiteral("Unknown"));

    EXPECT_EQ(App()->OpenDocumentFile(b), nullptr);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{QStringLiteral("Select the Target, please!")});
    EXPECT_EQ(m_ui.Boxes()[0].buttons, framework::MbButtons::Ok);
    EXPECT_EQ(g_db, before);
    EXPECT_EQ(Doc()->m_strFilePath, a);
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat - Zonteq Velmora 1.2.1"));
    EXPECT_FALSE(QFile::exists(b + QStringLiteral(".bak")));
}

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

    EXPECT_EQ(m_ui.BoxTexts(), (QStringList{kSavePrompt, kWrongRevision400}));
    ASSERT_NE(g_db, nullptr);
    EXPECT_EQ(Doc()->m_strFilePath, a);
    EXPECT_EQ(Doc()->m_strWorkPath, a + QStringLiteral(".bak"));
    EXPECT_EQ(std::string(sqlite3_db_filename(g_db, "main")),
              (a + QStringLiteral(".bak")).toStdString());
    // The unsaved change is gone from the working copy; the file never had it.
    EXPECT_EQ(ChannelName(a + QStringLiteral(".bak"), 1), original);
    EXPECT_EQ(ChannelName(a, 1), original);
    EXPECT_EQ(g_bModified, 0);
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat - Zonteq Velmora 1.2.1"));
    // The rejected file is untouched.
    EXPECT_EQ(StoredRevision(b), "$Revision: 1.7 $");
}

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
    ASSERT_TRUE(QFile::remove(a));
    EXPECT_EQ(App()->OpenDocumentFile(b), nullptr);
    EXPECT_EQ(m_ui.BoxTexts(),
              (QStringList{kWrongRevision400, QStringLiteral("File open failed reading DB")}));
    EXPECT_EQ(g_db, nullptr);
}

TEST_F(ShellTest, FilesThatAreNoDatabaseAreRefused)
{
    QFile junk(Path("junk.dat"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a database");
    junk.close();
    Start();
    EXPECT_EQ(App()->OpenDocumentFile(Path("junk.dat")), nullptr);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kWrongRevision400});
    EXPECT_EQ(g_db, nullptr);

    // A file that cannot be read gets the framework's message and changes nothing.
    m_ui.Clear();
    EXPECT_EQ(App()->OpenDocumentFile(Path("missing.dat")), nullptr);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_TRUE(m_ui.Boxes()[0].text.contains(QStringLiteral("missing.dat")));
    EXPECT_FALSE(QFile::exists(Path("missing.dat.bak")));
}

TEST_F(ShellTest, SaveAsThenQuitWithYesWritesFirstEditsToBAndAllToA)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    const QString b = Path("b.dat");
    Start({a});
    EditChannelName(1, "FIRST");

    m_ui.AnswerFileDialog(b);
    Frame()->RouteCommand(ID_FILE_SAVE_AS);
    ASSERT_EQ(m_ui.FileDialogs().size(), 1u);
    EXPECT_EQ(m_ui.FileDialogs()[0].filter, QStringLiteral("DB Edit Files (*.dat);;All Files (*)"));
    EXPECT_EQ(g_bModified, 0);
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("b.dat - Zonteq Velmora 1.2.1"));
    EXPECT_EQ(Doc()->m_strFilePath, a);  // the prompt still writes to A

    EditChannelName(2, "SECOND");
    m_ui.AnswerBox(IDYES);
    Frame()->show();
    EXPECT_TRUE(Frame()->close());

    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kSavePrompt});
    EXPECT_EQ(m_ui.Boxes()[0].buttons, framework::MbButtons::YesNo);
    EXPECT_EQ(ChannelName(b, 1), "FIRST");
    EXPECT_NE(ChannelName(b, 2), "SECOND");
    EXPECT_EQ(ChannelName(a, 1), "FIRST");
    EXPECT_EQ(ChannelName(a, 2), "SECOND");
    EXPECT_EQ(g_db, nullptr);  // closed with the window
    EXPECT_TRUE(NoTemporaryFiles(m_dir.path()).isEmpty());
}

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
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("No Title - Zonteq Velmora 1.2.1"));
    EXPECT_EQ(Frame()->Screen(), screen);  // the same screen, reloaded
}

TEST_F(ShellTest, FileCloseWithAnInnerPaneActiveEndsTheProgram)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    Start({a});
    Frame()->show();
    EditChannelName(1, "X");
    auto* screen = qobject_cast<CSplitterView*>(Frame()->Screen());
    ASSERT_NE(screen, nullptr);
    Frame()->SetActiveView(screen->Pane(0));
    m_ui.AnswerBox(IDNO);
    Frame()->RouteCommand(ID_FILE_CLOSE);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kSavePrompt});
    EXPECT_FALSE(Frame()->isVisible());
}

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
    Start({a});
    EditChannelName(1, "PENDING");

    // Save As into a folder that does not exist: told, nothing recorded.
    m_ui.AnswerFileDialog(Path("nowhere/b.dat"));
    Frame()->RouteCommand(ID_FILE_SAVE_AS);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_TRUE(m_ui.Boxes()[0].text.startsWith(QStringLiteral("The DB could not be saved to ")));
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("a.dat - Zonteq Velmora 1.2.1"));

    // The prompt's copy fails when A has become a folder: told, and the
    // program still ends; the edits stay in the working copy.
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("a.dat")));
    m_ui.Clear();
    m_ui.AnswerBox(IDYES);
    Frame()->show();
    EXPECT_TRUE(Frame()->close());
    ASSERT_EQ(m_ui.Boxes().size(), 2u);
    EXPECT_EQ(m_ui.Boxes()[0].text, kSavePrompt);
    EXPECT_TRUE(m_ui.Boxes()[1].text.startsWith(QStringLiteral("The DB could not be saved to ")));
    EXPECT_EQ(ChannelName(a + QStringLiteral(".bak"), 1), "PENDING");
    EXPECT_TRUE(NoTemporaryFiles(m_dir.path()).isEmpty());
}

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
