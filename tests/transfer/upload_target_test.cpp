/*
 * Checks ChooseUploadTarget, which picks the first of db.dat, db1.dat, db2.dat and so on that is
 * missing or empty in a folder, creates it as an empty file and returns its path. When the folder
 * cannot take the file, it returns an empty string. Each test works in its own temporary folder,
 * cleared in SetUp and removed in TearDown.
 */
#include "transfer/upload_target.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class UploadTargetTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("velmora-upload-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything already at that path, so a test never starts with files it did not
        // write.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void Write(const char* name, const char* text) { std::ofstream(m_dir / name) << text; }

    fs::path m_dir;
};

TEST_F(UploadTargetTest, TakesFirstMissingOrEmptyNameAndLeavesOthersAlone)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> files;
        const char* expected;
    };
    // The last case has a gap: db1.dat is missing while db2.dat exists, so db1.dat is taken.
    const Case cases[] = {
            {{}, "db.dat"},
            {{{"db.dat", ""}}, "db.dat"},
            {{{"db.dat", "x"}, {"db1.dat", ""}}, "db1.dat"},
            {{{"db.dat", "x"}, {"db1.dat", "y"}}, "db2.dat"},
            {{{"db.dat", "x"}, {"db2.dat", "z"}}, "db1.dat"},
    };
    for (const Case& c : cases) {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        for (auto& [name, text] : c.files)
            Write(name, text);
        std::string strPath = ChooseUploadTarget(m_dir.string());
        EXPECT_EQ(strPath, (m_dir / c.expected).string());
        EXPECT_TRUE(fs::exists(strPath));
        // The chosen name is reserved as an empty file, and the files that were not chosen keep
        // their sizes.
        EXPECT_EQ(fs::file_size(strPath), 0u);
        for (auto& [name, text] : c.files)
            EXPECT_EQ(fs::file_size(m_dir / name), std::strlen(text)) << name << " was changed";
    }
}

TEST_F(UploadTargetTest, UnwritableFolderGivesNoPath)
{
    // A folder that does not exist is not created, so no file can be reserved.
    EXPECT_EQ(ChooseUploadTarget((m_dir / "missing" / "deeper").string()), "");
}

}  // namespace
