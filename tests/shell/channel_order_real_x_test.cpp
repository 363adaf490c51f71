// The channel list's filter box and keyboard moves at a real X server: a
// user types part of a name into the filter box, takes the one row found
// with Return, moves it to the top with Ctrl+Home, renumbers from the
// context menu, saves with Ctrl+S and quits. The file then lists that
// channel first and every other channel after it in its old order.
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

const char* const kOrder = "SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order";

TEST_F(RealXTest, FilterMoveToTopRenumberAndSave)
{
    const QString db = Path("order.dat");
    SampleDbOptions options;  // Veyra400, 200 channels
    std::string error;
    ASSERT_TRUE(WriteSampleDb(QFile::encodeName(db).toStdString(), options, &error)) << error;
    // The last channel of the list gets a name no other channel shares.
    const Rows last = Query(db, "SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 "
                                "ORDER BY ch_order DESC LIMIT 1");
    ASSERT_EQ(last.size(), 1u);
    const std::string strId = last[0];
    Query(db, ("UPDATE ChannelInfo SET name = 'Qzx Movie' WHERE ch_id = " + strId).c_str());
    Rows expected = Query(db, kOrder);
    ASSERT_EQ(expected.back(), strId);
    expected.pop_back();
    expected.insert(expected.begin(), strId);

    const QString main = StartOn(db);
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    ClickChannelRow(main);

    // Ctrl+F, part of the name, Return takes the row found.
    Keys({QStringLiteral("ctrl+f"), QStringLiteral("Q"), QStringLiteral("z"), QStringLiteral("x"),
          QStringLiteral("Return"), QStringLiteral("ctrl+Home")});
    Screenshot("filtered.png", main.toUInt());

    // Renumber from the context menu: Add, Edit, Delete, Renumber.
    Keys({QStringLiteral("Menu")});
    ASSERT_TRUE(WaitFor([&] {
        QStringList windows = Windows(QStringLiteral(".*"));
        windows.removeAll(main);
        return !windows.isEmpty();
    })) << "no context menu";
    Keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
          QStringLiteral("Down"), QStringLiteral("Return")});
    // Renumber wrote the working copy: the title marks unsaved changes.
    ASSERT_TRUE(WaitFor([&] {
        return !Windows(QStringLiteral("^order\\.dat\\* - Zonteq Velmora 1\\.2\\.1$")).isEmpty();
    })) << "Renumber did not change the working copy";
    const std::string strFirst = "SELECT ch_order FROM ChannelInfo WHERE ch_id = " + strId;

    ASSERT_TRUE(WaitFor([&] { return HasFocus(main); }));
    Keys({QStringLiteral("ctrl+s")});
    ASSERT_TRUE(WaitFor([&] { return Count(db, strFirst.c_str()) == 1; }))
            << "the file was not saved";

    ExitFromTheFileMenu(main);
    ASSERT_TRUE(m_program.waitForFinished(realx::kStepTimeoutMs)) << "the program did not end";
    EXPECT_EQ(m_program.exitCode(), 0);
    EXPECT_EQ(Query(db, kOrder), expected);
    EXPECT_EQ(Query(db, "PRAGMA quick_check"), Rows{"ok"});
}

}  // namespace
