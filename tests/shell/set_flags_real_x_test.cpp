// Set flags at a real X server: a user selects three channels (a click,
// then Shift+Down twice), opens "Set flags..." from the keyboard's menu key,
// ticks Locked (the box starts clear, so two presses of Space), presses
// Return, saves with Ctrl+S and quits. The file then holds exactly those
// three channels locked, one after another in the list, and nothing else
// changed.
#include "real_x_fixture.h"
#include "sample_db.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace {

using realx::Count;
using realx::Query;
using realx::Rows;
using realx::WaitFor;

const char* const kLocked = "SELECT ch_order FROM ChannelInfo WHERE lock = 1 ORDER BY ch_order";
const char* const kOthers = "SELECT ch_id, name, cas_type, media_mode, hide, ch_order "
                            "FROM ChannelInfo ORDER BY ch_id";

TEST_F(RealXTest, LockThreeChannelsFromSetFlagsAndSave)
{
    const QString db = Path("flags.dat");
    SampleDbOptions options;
    std::string error;
    ASSERT_TRUE(WriteSampleDb(QFile::encodeName(db).toStdString(), options, &error)) << error;
    Query(db, "UPDATE ChannelInfo SET lock = 0");
    const Rows before = Query(db, kOthers);

    const QString main = StartOn(db);
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    ClickChannelRow(main);
    Keys({QStringLiteral("shift+Down"), QStringLiteral("shift+Down"), QStringLiteral("Menu")});
    ASSERT_TRUE(WaitFor([&] {
        QStringList windows = Windows(QStringLiteral(".*"));
        windows.removeAll(main);
        return !windows.isEmpty();
    })) << "no context menu";
    // "Set flags..." is the menu's last item: Up from the top wraps to it.
    Keys({QStringLiteral("Up"), QStringLiteral("Return")});
    const QString dlg = WaitForFocusedWindow(QStringLiteral("^Set Flags$"));
    ASSERT_FALSE(dlg.isEmpty()) << "no Set Flags dialog";
    Keys({QStringLiteral("space"), QStringLiteral("space"), QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor([&] {
        return !Windows(QStringLiteral("^flags\\.dat\\* - Zonteq Velmora 1\\.2\\.1$")).isEmpty();
    })) << "Set flags did not change the working copy";

    ASSERT_TRUE(WaitFor([&] { return HasFocus(main); }));
    Keys({QStringLiteral("ctrl+s")});
    ASSERT_TRUE(WaitFor([&] { return Query(db, kLocked).size() == 3; }))
            << "the file was not saved";
    ExitFromTheFileMenu(main);
    ASSERT_TRUE(m_program.waitForFinished(realx::kStepTimeoutMs)) << "the program did not end";
    EXPECT_EQ(m_program.exitCode(), 0);

    const Rows locked = Query(db, kLocked);
    ASSERT_EQ(locked.size(), 3u);
    EXPECT_EQ(std::stoi(locked[1]), std::stoi(locked[0]) + 1);
    EXPECT_EQ(std::stoi(locked[2]), std::stoi(locked[1]) + 1);
    EXPECT_EQ(Query(db, kOthers), before);
}

}  // namespace
