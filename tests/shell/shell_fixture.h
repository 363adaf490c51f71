#pragma once
// A whole Velmora in one test: its own settings store, a temporary folder
// for database files, a script answering every box and dialog, and a
// CVelmoraApp started the way main() starts it (without showing it).

#include "sample_db.h"
#include "settings_sandbox.h"
#include "shell/main_frame.h"
#include "shell/velmora_app.h"
#include "shell/velmora_doc.h"
#include "ui_script.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with these command-line arguments.
    void Start(const QStringList& args = {});
    // Ends it as closing the window would not: no prompt, just gone.
    void Stop();

    // A sample database of the target in the test's folder.
    QString MakeDb(const char* name, SampleTarget target);
    QString Path(const char* name) const;

    CMainFrame* Frame() const { return m_app->MainFrame(); }
    CVelmoraDoc* Doc() const { return m_app->Doc(); }
    CVelmoraApp* App() const { return m_app.get(); }

    // An edit as the editors make it: straight into the working copy, and
    // the modified flag set.
    static void EditChannelName(int nChId, const char* pszName);
    // The name of a channel in a database file (read with its own connection).
    static std::string ChannelName(const QString& path, int nChId);
    // The schema revision text stored in a database file.
    static std::string StoredRevision(const QString& path);

    SettingsSandbox m_sandbox;
    QTemporaryDir m_dir;
    UiScript m_ui;
    std::unique_ptr<CVelmoraApp> m_app;
};
