// The framework's New / Open / Save / Save As / Close sequences around the
// document's hooks, the title, and the recent-file list.
#include "framework/application.h"
#include "framework/document.h"
#include "framework/frame.h"
#include "framework/recent_file_list.h"
#include "framework/view.h"
#include "res/resource_ids.h"
#include "settings_sandbox.h"
#include "ui_script.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each hook appends its step here; tests clear it and compare whole sequences.
std::vector<std::string> g_log;

// Converts a QString for comparison with std::string log entries.
std::string S(const QString& s)
{
    return s.toStdString();
}

// Logs every lifecycle hook; acceptOpen and acceptSave let a test make opening or saving fail.
class HookDoc : public framework::Document {
public:
    bool OnNewDocument() override
    {
        g_log.push_back("new");
        return Document::OnNewDocument();
    }
    bool OnOpenDocument(const QString& path) override
    {
        g_log.push_back("open " + S(QFileInfo(path).fileName()));
        // The base open runs first; if it refuses, the flag is never consulted.
        if (!Document::OnOpenDocument(path))
            return false;
        return acceptOpen;
    }
    bool OnSaveDocument(const QString& path) override
    {
        g_log.push_back("save " + S(QFileInfo(path).fileName()));
        // The base is not called: a save only logs and returns the flag, so no file is written.
        return acceptSave;
    }
    bool SaveModified() override
    {
        g_log.push_back("prompt");
        // Always lets the operation go on, so tests see where the prompt falls in each sequence.
        return true;
    }
    void DeleteContents() override { g_log.push_back("delete contents"); }
    bool acceptOpen = true;
    bool acceptSave = true;
};

class LoggingView : public framework::View {
public:
    using View::View;
    void OnInitialUpdate() override { g_log.push_back("initial update"); }
};

class TestFrame : public framework::Frame {
public:
    using Frame::Frame;
    bool OnCreateClient() override
    {
        // The single view becomes the active one, so it receives the initial update logged in the
        // sequences.
        setCentralWidget(view = new LoggingView(GetDocument(), this));
        SetActiveView(view);
        return true;
    }
    LoggingView* view = nullptr;
};

class TestApp : public framework::Application {
public:
    TestApp() : Application(QStringLiteral("Test App 1.0"))
    {
        SetRegistryKey(QStringLiteral("Test Org"));
        LoadStdProfileSettings(4);
        SetDocTemplate({QStringLiteral("Test App 1.0"), QStringLiteral("DB Edit Files (*.dat)"),
                        QStringLiteral(".dat"), [] { return std::make_unique<HookDoc>(); },
                        [](framework::Document* d) { return std::make_unique<TestFrame>(d); }});
    }
    // The cast holds because the template always creates a HookDoc.
    HookDoc* Doc() const { return static_cast<HookDoc*>(GetDocument()); }
};

class DocumentLifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        ASSERT_TRUE(dir.isValid());
        // a.dat and b.dat get one byte each so that the framework's own open of them succeeds.
        for (const char* name : {"a.dat", "b.dat"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Settings written by the application, such as the recent files, are read back through
    // sandbox.Value.
    SettingsSandbox sandbox;
    QTemporaryDir dir;
    // Supplies scripted answers to file dialogs and records the dialogs and message boxes shown.
    UiScript ui;
};

TEST_F(DocumentLifecycle, StartNewThenOpenRunsPromptHookAndInitialUpdate)
{
    TestApp app;
    ASSERT_TRUE(app.ProcessShellCommand({}));
    framework::Frame* frame = app.GetMainFrame();
    EXPECT_EQ(frame->DisplayedTitle(), QStringLiteral("Untitled - Test App 1.0"));
    // Starting new runs the new-document hook, then the view's initial update.
    EXPECT_EQ(g_log, (std::vector<std::string>{"new", "initial update"}));

    g_log.clear();
    ui.AnswerFileDialog(Path("a.dat"));
    frame->RouteCommand(ID_FILE_OPEN);
    // The file dialog comes first, then the save prompt, then the open.
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_EQ(ui.FileDialogs()[0].kind, framework::FileDialogKind::Open);
    // The framework appends an All Files entry to the template's filter.
    EXPECT_EQ(ui.FileDialogs()[0].filter, QStringLiteral("DB Edit Files (*.dat);;All Files (*)"));
    EXPECT_EQ(g_log, (std::vector<std::string>{"prompt", "open a.dat", "initial update"}));
    EXPECT_EQ(frame->DisplayedTitle(), QStringLiteral("a.dat - Test App 1.0"));
    EXPECT_EQ(app.GetRecentFileList()->Files(), QStringList{Path("a.dat")});

    // The same file again only brings the window forward.
    g_log.clear();
    // Opening the path already open runs no prompt and no open hook.
    EXPECT_NE(app.OpenDocumentFile(Path("a.dat")), nullptr);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(DocumentLifecycle, RejectedOpenKeepsPathTitleAndViews)
{
    TestApp app;
    ASSERT_NE(app.OpenDocumentFile(Path("a.dat")), nullptr);
    g_log.clear();
    app.Doc()->acceptOpen = false;
    // The prompt and the open hook ran, but the refusal leaves the path, the title and the views
    // on a.dat.
    EXPECT_EQ(app.OpenDocumentFile(Path("b.dat")), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"prompt", "open b.dat"}));
    EXPECT_EQ(app.GetDocument()->GetPathName(), Path("a.dat"));
    EXPECT_EQ(app.GetMainFrame()->DisplayedTitle(), QStringLiteral("a.dat - Test App 1.0"));

    // An unreadable file is refused by the framework with its own message.
    app.Doc()->acceptOpen = true;
    EXPECT_EQ(app.OpenDocumentFile(Path("missing.dat")), nullptr);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_TRUE(ui.Boxes()[0].text.contains(QStringLiteral("missing.dat")));
}

TEST_F(DocumentLifecycle, FailedFirstOpenEndsTheProgram)
{
    TestApp app;
    // When the file named on the command line cannot be opened, startup fails and neither frame
    // nor document is left.
    EXPECT_FALSE(app.ProcessShellCommand({Path("missing.dat")}));
    EXPECT_EQ(app.GetMainFrame(), nullptr);
    EXPECT_EQ(app.GetDocument(), nullptr);
}

TEST_F(DocumentLifecycle, SaveUsesThePathSaveAsAsksAndRecordsTheNewName)
{
    TestApp app;
    ASSERT_NE(app.OpenDocumentFile(Path("a.dat")), nullptr);
    framework::Frame* frame = app.GetMainFrame();
    g_log.clear();

    // A document with a path is saved there without a dialog, logging "save a.dat".
    frame->RouteCommand(ID_FILE_SAVE);
    EXPECT_TRUE(ui.FileDialogs().empty());

    ui.AnswerFileDialog(Path("c"));  // no extension: ".dat" is added
    frame->RouteCommand(ID_FILE_SAVE_AS);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_EQ(ui.FileDialogs()[0].kind, framework::FileDialogKind::Save);
    // Save As offers the current path as the starting name.
    EXPECT_EQ(ui.FileDialogs()[0].initialPath, Path("a.dat"));
    EXPECT_EQ(app.GetDocument()->GetPathName(), Path("c.dat"));
    EXPECT_EQ(frame->DisplayedTitle(), QStringLiteral("c.dat - Test App 1.0"));

    ui.AnswerFileDialog(QString());  // cancelled: nothing saved
    frame->RouteCommand(ID_FILE_SAVE_AS);
    // The cancelled Save As added no save, so only the two earlier saves are logged.
    EXPECT_EQ(g_log, (std::vector<std::string>{"save a.dat", "save c.dat"}));
}

TEST_F(DocumentLifecycle, SaveOfAMissingFileAsksForANameAndFailedSaveKeepsEverything)
{
    TestApp app;
    ASSERT_TRUE(app.ProcessShellCommand({}));
    framework::Frame* frame = app.GetMainFrame();
    g_log.clear();

    // Untitled: File Save asks, offering the title with the extension.
    app.Doc()->acceptSave = false;
    ui.AnswerFileDialog(Path("b.dat"));
    frame->RouteCommand(ID_FILE_SAVE);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    // An untitled document offers its title plus the template's extension.
    EXPECT_EQ(ui.FileDialogs()[0].initialPath, QStringLiteral("Untitled.dat"));
    // The failed save neither takes the name nor removes the file there.
    EXPECT_EQ(g_log, std::vector<std::string>{"save b.dat"});
    EXPECT_TRUE(app.GetDocument()->GetPathName().isEmpty());
    EXPECT_EQ(frame->DisplayedTitle(), QStringLiteral("Untitled - Test App 1.0"));
    // b.dat was made in SetUp; the failed save must not delete it.
    EXPECT_TRUE(QFile::exists(Path("b.dat")));
}

TEST_F(DocumentLifecycle, ClosingAsksOnceAndReleasesTheContents)
{
    TestApp app;
    ASSERT_TRUE(app.ProcessShellCommand({}));
    framework::Frame* frame = app.GetMainFrame();
    // The frame is shown so that isVisible afterwards tells whether closing hid it.
    frame->show();
    g_log.clear();
    // File Close with no screen to take it closes the document, never the
    // program: every view reloads.
    frame->RouteCommand(ID_FILE_CLOSE);
    // The views reload through the initial update before the new-document hook runs.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"prompt", "delete contents", "initial update", "new"}));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->DisplayedTitle(), QStringLiteral("No Title - Test App 1.0"));

    TestApp app2;
    ASSERT_TRUE(app2.ProcessShellCommand({}));
    app2.GetMainFrame()->show();
    g_log.clear();
    // Closing the window prompts and releases the contents but starts no new document.
    EXPECT_TRUE(app2.GetMainFrame()->close());
    EXPECT_EQ(g_log, (std::vector<std::string>{"prompt", "delete contents"}));
}

TEST_F(DocumentLifecycle, CloseFromScreenOrder)
{
    TestApp app;
    ASSERT_NE(app.OpenDocumentFile(Path("a.dat")), nullptr);
    g_log.clear();
    // The callback takes the views' place in the sequence, between releasing the contents and the
    // new-document hook.
    app.GetDocument()->CloseFromScreen([] { g_log.push_back("reload"); });
    EXPECT_EQ(g_log, (std::vector<std::string>{"prompt", "delete contents", "reload", "new"}));
    EXPECT_EQ(app.GetMainFrame()->DisplayedTitle(), QStringLiteral("No Title - Test App 1.0"));
    EXPECT_TRUE(app.GetDocument()->GetPathName().isEmpty());
}

TEST_F(DocumentLifecycle, RecentFilesPersistAndAFailingEntryIsDropped)
{
    {
        TestApp app;
        // Opening a.dat again moves it to the front instead of adding a duplicate, so the list is
        // a.dat then b.dat.
        for (const char* name : {"a.dat", "b.dat", "a.dat"})
            ASSERT_NE(app.OpenDocumentFile(Path(name)), nullptr);
        EXPECT_EQ(app.GetRecentFileList()->Files(), (QStringList{Path("a.dat"), Path("b.dat")}));
    }
    // Once the application is gone, the most recent file is stored under File1.
    EXPECT_EQ(sandbox.Value(QStringLiteral("Recent File List/File1")).toString(), Path("a.dat"));

    // Removing b.dat makes its recent-file entry fail to open.
    ASSERT_TRUE(QFile::remove(Path("b.dat")));
    TestApp app;
    ASSERT_TRUE(app.ProcessShellCommand({}));
    EXPECT_EQ(app.GetRecentFileList()->Files().size(), 2);
    // The second entry, b.dat, fails to open and is dropped from the list.
    app.GetMainFrame()->RouteCommand(ID_FILE_MRU_FILE2);
    EXPECT_EQ(app.GetRecentFileList()->Files(), QStringList{Path("a.dat")});
    // The remaining first entry still opens a.dat.
    app.GetMainFrame()->RouteCommand(ID_FILE_MRU_FILE1);
    EXPECT_EQ(app.GetDocument()->GetPathName(), Path("a.dat"));
}

}  // namespace
