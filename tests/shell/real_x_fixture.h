#pragma once
// RealXTest: the velmora program at an Xvfb of the test's own, driven with
// real input events (xdotool through the XTEST extension), its file read
// with SQLite afterwards. Each screen's real-X test derives from it.
//
// Skipped only when no X server can be started. A failing run keeps its
// folder (database, screenshots) and names it; VELMORA_KEEP_TEST_DIR=1 keeps
// it after a passing run too.

#include "x_server.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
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

// Every row of a query on a database file, each as its column texts joined
// by '|'.
Rows Query(const QString& path, const char* pszSql);
// The single number a query gives; -1 when it gives anything else.
int Count(const QString& path, const char* pszSql);
// Polls until done() holds; false when the time ran out.
bool WaitFor(const std::function<bool()>& done, int nTimeoutMs = kStepTimeoutMs);

}  // namespace realx

class RealXTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Path(const char* pszName) const { return m_dir.filePath(QString::fromLatin1(pszName)); }

    // Starts the program on db and waits for its main window, titled after
    // the file; its window id, or empty when it never came.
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
    // The geometry of a window (from xdotool), empty when unknown.
    QRect WindowGeometry(const QString& window);

    // Runs xdotool; its output, or nothing when it failed or timed out.
    std::optional<QString> Xdo(const QStringList& args, int nTimeoutMs = realx::kStepTimeoutMs);
    // Real key strokes, to the window that has the focus.
    void Keys(const QStringList& keys);
    // The visible top-level windows of the program whose title matches.
    QStringList Windows(const QString& titlePattern);
    bool HasFocus(const QString& window);
    void Screenshot(const char* pszName, uint32_t window);
    // What a window shows now; a null image when it cannot be read.
    QImage Grab(uint32_t window);

    QTemporaryDir m_dir;
    XServer m_x;
    QProcessEnvironment m_env;
    QString m_strProgram;
    QProcess m_program;
};
