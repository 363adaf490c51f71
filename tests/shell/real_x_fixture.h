#pragma once
// RealXTest: the velmora program at an X server of the test's own (Xvfb),
// driven with real input events through xdotool, and the database file
// read back with SQLite. Skipped only when no X server can be started. A
// failing run keeps its folder (database, screenshots) and names it;
// VELMORA_KEEP_TEST_DIR=1 keeps it after a passing run too.

#include "x_server.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace realx {

// Generous: the sanitizer build under a full parallel run starts slowly.
constexpr int kStepTimeoutMs = 60000;

using Rows = std::vector<std::string>;

// Every row of a query, each as its column texts joined by '|'. Tests also
// prepare their files with it before the program starts, so it may write.
Rows Query(const QString& path, const char* pszSql);
// The single number a query gives; -1 when it gives anything else or the
// file does not exist (yet).
int Count(const QString& path, const char* pszSql);
// Polls until done() (every 100 ms); false when the time ran out.
bool WaitFor(const std::function<bool()>& done, int nTimeoutMs = kStepTimeoutMs);

}  // namespace realx

class RealXTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Path(const char* pszName) const;

    // Runs xdotool; its output, or nothing when it failed or timed out.
    std::optional<QString> Xdo(const QStringList& args, int nTimeoutMs = realx::kStepTimeoutMs);
    // Real key strokes, to the window that has the focus.
    void Keys(const QStringList& keys);
    // The visible top-level windows of the program whose title matches.
    QStringList Windows(const QString& titlePattern);
    bool HasFocus(const QString& window);
    void Screenshot(const char* pszName, uint32_t window);

    // Starts the program on db and waits for its main window, titled after
    // the file; its window id, empty when it never came.
    QString StartOn(const QString& db);
    // A click on a row of the channel list (left of the favourite panes,
    // below the toolbar and the header), which gives the window the keyboard.
    void ClickChannelRow(const QString& main, int nRowEighths = 2);
    // The box captioned with the program's title gets the keyboard; Return
    // answers its default button (Yes), and the box goes.
    void ReturnOnTheBox();
    // The row under the pointer deleted as a user does it: Delete, Return on Yes.
    void DeleteClickedChannel();
    // File > Exit from the keyboard.
    void ExitFromTheFileMenu(const QString& main);
    // Waits for a window of the program whose title matches and that has
    // the keyboard; its id, empty when none came.
    QString WaitForFocusedWindow(const QString& titlePattern);
    // Width and height of a window; false when xdotool could not tell.
    bool WindowSize(const QString& window, int* pWidth, int* pHeight);
    // What a window shows right now.
    QImage Grab(const QString& window);
    // Moves the pointer into a window and clicks (2: double click).
    void ClickAt(const QString& window, int x, int y, int nClicks = 1);

    QTemporaryDir m_dir;
    XServer m_x;
    QProcessEnvironment m_env;
    QString m_strProgram;
    QProcess m_program;
};
