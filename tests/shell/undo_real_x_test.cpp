// Undo at a real X server: a user selects ten channels (a click, then
// Shift+Down nine times), presses Delete and confirms, takes it back with
// Ctrl+Z, saves with Ctrl+S and quits. The file then holds every channel,
// with its favourite, schedule and scrambling rows, as before.
#include "real_x_fixture.h"
#include "sample_db.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

using realx::Count;
using realx::kStepTimeoutMs;
using realx::Query;
using realx::Rows;
using realx::WaitFor;

const char* const kChannelRows[] = {
        "SELECT * FROM ChannelInfo ORDER BY ch_id",
        "SELECT * FROM FAVListInfo ORDER BY FAVList_ID",
        "SELECT * FROM ScheduleInfo ORDER BY sch_id",
        "SELECT * FROM ScrambleInfo ORDER BY rowid",
};
const char* const kListed = "SELECT COUNT(*) FROM ChannelInfo WHERE ch_id < 20000";

ino_t InodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(RealXTest, DeleteTenChannelsCtrlZAndSave)
{
    const QString db = Path("undo.dat");
    SampleDbOptions options;
    std::string error;
    ASSERT_TRUE(WriteSampleDb(QFile::encodeName(db).toStdString(), options, &error)) << error;
    std::vector<Rows> before;
    for (const char* pszSql : kChannelRows)
        before.push_back(Query(db, pszSql));
    const int nListed = Count(db, kListed);
    ASSERT_GT(nListed, 20);
    const QString work = db + QStringLiteral(".bak");

    const QString main = StartOn(db);
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    ClickChannelRow(main);
    QStringList keys;
    for (int i = 0; i < 9; ++i)
        keys << QStringLiteral("shift+Down");
    Keys(keys);
    DeleteClickedChannel();
    ASSERT_TRUE(WaitFor([&] { return HasFocus(main); }));
    ASSERT_TRUE(WaitFor([&] { return Count(work, kListed) == nListed - 10; }))
            << "ten channels were not deleted";
    ASSERT_TRUE(WaitFor([&] {
        return !Windows(QStringLiteral("^undo\\.dat\\* - Zonteq Velmora 1\\.2\\.1$")).isEmpty();
    })) << "no '*' in the title";

    Keys({QStringLiteral("ctrl+z")});
    ASSERT_TRUE(WaitFor([&] { return Count(work, kListed) == nListed; }))
            << "Ctrl+Z did not bring the channels back";
    // Back where the file was opened: nothing left unsaved.
    ASSERT_TRUE(WaitFor([&] {
        return !Windows(QStringLiteral("^undo\\.dat - Zonteq Velmora 1\\.2\\.1$")).isEmpty();
    })) << "the title still says the file changed";

    const ino_t nOld = InodeOf(db);
    Keys({QStringLiteral("ctrl+s")});
    // A save replaces the file.
    ASSERT_TRUE(WaitFor([&] { return InodeOf(db) != nOld && InodeOf(db) != 0; }))
            << "Ctrl+S did not save";

    ExitFromTheFileMenu(main);
    ASSERT_TRUE(m_program.waitForFinished(kStepTimeoutMs)) << "the program did not end";
    EXPECT_EQ(m_program.exitCode(), 0);
    for (size_t i = 0; i < std::size(kChannelRows); ++i)
        EXPECT_EQ(Query(db, kChannelRows[i]), before[i]) << kChannelRows[i];
    EXPECT_EQ(Query(db, "PRAGMA quick_check"), Rows{"ok"});
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'velmora%'"), 0);
}

}  // namespace
