// velmora-sampledb: the fixtures every layer tests against, so their shape,
// contents and determinism are checked here, through the library and the
// command line.

#include "sample_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SampleDbTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp needs a writable, NUL-terminated buffer whose name ends in six X characters,
        // which it replaces in place to create a unique folder, so the template is copied into a
        // vector of char rather than handed over as the string's own storage.
        std::string strTemplate = (fs::temp_directory_path() / "velmora-sampledb-XXXXXX").string();
        std::vector<char> buf(strTemplate.begin(), strTemplate.end());
        buf.push_back('\0');
        // ASSERT in SetUp ends the test when no folder could be made, so m_dir is never used while
        // still empty.
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        m_dir = buf.data();
    }

    // The connection is closed before the folder is removed, so the database file is not still
    // held open while it is deleted.
    void TearDown() override
    {
        if (m_pDb != nullptr) {
            sqlite3_close(m_pDb);
        }
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown; leftovers
        // are ignored rather than failing the test.
        fs::remove_all(m_dir, ec);
    }

    // Every file a test touches is named inside its own temporary folder, so tests cannot see each
    // other's files.
    std::string PathOf(const std::string& strName) const { return (m_dir / strName).string(); }

    // A failed write is recorded together with the library's error text, but the path is still
    // returned, so a later Open or Bytes call then fails on the missing or stale file instead of
    // the test stopping here.
    std::string Write(const std::string& strName, const SampleDbOptions& options)
    {
        std::string strPath = PathOf(strName);
        std::string strError;
        EXPECT_TRUE(WriteSampleDb(strPath, options, &strError)) << strError;
        return strPath;
    }

    // Drops any earlier connection first, because the looping tests open one file after another on
    // the same fixture; the file is opened read-only so queries cannot change the bytes that other
    // checks compare.
    void Open(const std::string& strPath)
    {
        if (m_pDb != nullptr) {
            sqlite3_close(m_pDb);
            m_pDb = nullptr;
        }
        ASSERT_EQ(sqlite3_open_v2(strPath.c_str(), &m_pDb, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
    }

    // Returns the first column of the first row as an integer; -999999 is left when preparation
    // fails or no row comes back, a value no count or id here can take, so such a failure shows up
    // as a mismatch rather than as a plausible zero.
    long long Scalar(const std::string& strSql)
    {
        sqlite3_stmt* pStmt = nullptr;
        long long n = -999999;
        EXPECT_EQ(sqlite3_prepare_v2(m_pDb, strSql.c_str(), -1, &pStmt, nullptr), SQLITE_OK)
                << strSql;
        if (pStmt != nullptr && sqlite3_step(pStmt) == SQLITE_ROW) {
            n = sqlite3_column_int64(pStmt, 0);
        }
        // sqlite3_finalize accepts a null statement, so this one call releases the statement on
        // every path, including a failed prepare.
        sqlite3_finalize(pStmt);
        return n;
    }

    // Collects column 0 of every row as text; SQLite renders integers in decimal, which is why ids
    // and flags are compared as strings such as "0" and "1", and a NULL becomes "<null>" so that
    // it still takes a place in the list.
    std::vector<std::string> Texts(const std::string& strSql)
    {
        sqlite3_stmt* pStmt = nullptr;
        std::vector<std::string> texts;
        EXPECT_EQ(sqlite3_prepare_v2(m_pDb, strSql.c_str(), -1, &pStmt, nullptr), SQLITE_OK)
                << strSql;
        while (pStmt != nullptr && sqlite3_step(pStmt) == SQLITE_ROW) {
            const unsigned char* psz = sqlite3_column_text(pStmt, 0);
            texts.emplace_back(psz != nullptr ? reinterpret_cast<const char*>(psz) : "<null>");
        }
        sqlite3_finalize(pStmt);
        return texts;
    }

    std::vector<std::string> ColumnsOf(const std::string& strTable)
    {
        return Texts("SELECT name FROM pragma_table_info('" + strTable + "') ORDER BY cid");
    }

    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
    static std::string Bytes(const std::string& strPath)
    {
        std::ifstream in(strPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Sorted so the comparison does not depend on directory order; the tests use it to show that
    // no temporary or partial file was left in the folder.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Private folder made in SetUp and removed in TearDown.
    fs::path m_dir;
    // At most one open connection, owned by the fixture and replaced by Open.
    sqlite3* m_pDb = nullptr;
};

// The same options must give the same file byte for byte, and a different seed must change it; the
// 4096-byte floor keeps two empty or trivially small outputs from passing the equality check.
TEST_F(SampleDbTest, SameOptionsGiveTheSameBytes)
{
    SampleDbOptions options;
    options.target = SampleTarget::Veyra300;
    options.channels = 700;
    options.seed = 42;
    std::string strA = Bytes(Write("a.dat", options));
    std::string strB = Bytes(Write("b.dat", options));
    ASSERT_GT(strA.size(), 4096u);
    EXPECT_TRUE(strA == strB);
    options.seed = 43;
    EXPECT_FALSE(Bytes(Write("c.dat", options)) == strA);
}

TEST_F(SampleDbTest, EveryTableHasTheTargetsShape)
{
    // Per target: the expected revision string and the widths of the two tables whose column count
    // depends on the target.
    struct Case {
        SampleTarget target;
        const char* pszRevision;
        int nChannelColumns;
        int nOptionColumns;
    };
    const Case cases[] = {
            {SampleTarget::Corvid200, "$Revision: 1.4 $", 20, 24},
            {SampleTarget::Veyra300, "$Revision: 1.7 $", 19, 24},
            {SampleTarget::Veyra400, "$Revision: 1.10 $", 20, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SampleTargetName(c.target));
        // Value-initialised, so a lookup that fails without writing still leaves a defined value
        // for the comparison.
        SampleTarget parsed{};
        ASSERT_TRUE(SampleTargetFromName(SampleTargetName(c.target), &parsed));
        EXPECT_EQ(parsed, c.target);
        EXPECT_STREQ(SampleTargetRevision(c.target), c.pszRevision);
        EXPECT_EQ(SampleChannelColumns(c.target), c.nChannelColumns);
        EXPECT_EQ(SampleOptionColumns(c.target), c.nOptionColumns);

        SampleDbOptions options;
        options.target = c.target;
        // Each target writes its own file, and Open replaces the previous target's connection.
        Open(Write(std::string(SampleTargetName(c.target)) + ".dat", options));
        EXPECT_EQ(Texts("SELECT value FROM options WHERE name = 'schema_revision'"),
                  std::vector<std::string>{c.pszRevision});
        // Tables whose layout does not depend on the target are compared in full; the ones that do
        // are checked by width and a few fixed positions.
        EXPECT_EQ(ColumnsOf("SATInfo"),
                  (std::vector<std::string>{"SAT_ID", "Name", "posi_index", "posi_index_org",
                                            "SAT_seq", "position", "position_org", "added"}));
        EXPECT_EQ(ColumnsOf("NITInfo"),
                  (std::vector<std::string>{"NIT_ID", "SAT_ID", "symbol_rate", "frequency", "fec",
                                            "pol", "drift", "ts_id", "network_id", "package_id"}));
        std::vector<std::string> channelColumns = ColumnsOf("ChannelInfo");
        ASSERT_EQ(static_cast<int>(channelColumns.size()), c.nChannelColumns);
        EXPECT_EQ(channelColumns[0], "ch_id");
        EXPECT_EQ(channelColumns[2], "name");
        EXPECT_EQ(channelColumns[3], "nit_id");
        EXPECT_EQ(channelColumns[18], "ch_order");
        // Only the 20-column layouts end in SDT_ID; the 19-column one stops at ch_order, index 18.
        if (c.nChannelColumns == 20) {
            EXPECT_EQ(channelColumns[19], "SDT_ID");
        }
        std::vector<std::string> lnbColumns = ColumnsOf("LNBInfo");
        ASSERT_EQ(lnbColumns.size(), 11u);
        EXPECT_EQ(lnbColumns[0], "Tuner_ID");
        EXPECT_EQ(lnbColumns[2], "SAT_ID");
        EXPECT_EQ(ColumnsOf("SDTInfo"), (std::vector<std::string>{"SDT_ID", "provider_name"}));
        EXPECT_EQ(ColumnsOf("FAVGRPInfo"),
                  (std::vector<std::string>{"FAVGRP_ID", "name", "FAVGRP_Seq"}));
        std::vector<std::string> favColumns = ColumnsOf("FAVListInfo");
        ASSERT_EQ(favColumns.size(), 7u);
        EXPECT_EQ(favColumns[4], "CH_ID");
        std::vector<std::string> optionColumns = ColumnsOf("OptionInfo");
        ASSERT_EQ(static_cast<int>(optionColumns.size()), c.nOptionColumns);
        EXPECT_EQ(optionColumns[0], "option_id");
        // Exactly two OptionInfo rows, ids 0 and 1, and typeof shows that text8 holds text in
        // both, not an integer or NULL.
        EXPECT_EQ(Texts("SELECT option_id FROM OptionInfo ORDER BY option_id"),
                  (std::vector<std::string>{"0", "1"}));
        EXPECT_EQ(Texts("SELECT typeof(text8) FROM OptionInfo"),
                  (std::vector<std::string>{"text", "text"}));
        EXPECT_EQ(ColumnsOf("options"), (std::vector<std::string>{"name", "value"}));
        // For these two tables only the presence of the ch_id link column is required.
        for (const char* pszTable : {"ScheduleInfo", "ScrambleInfo"}) {
            std::vector<std::string> columns = ColumnsOf(pszTable);
            EXPECT_NE(std::find(columns.begin(), columns.end(), "ch_id"), columns.end())
                    << pszTable;
        }
    }
}

TEST_F(SampleDbTest, CountsFollowTheOptions)
{
    struct Case {
        int nChannels, nSatellites, nTps, nGroups;
    };
    // The cases run from an empty fixture and one row of each kind up to 19999 channels, one below
    // the 20000 that BadOptionsLeaveTheFileAsItWas expects to be refused.
    const Case cases[] = {
            {0, 0, 0, 0}, {1, 1, 1, 1}, {8, 3, 2, 2}, {200, 8, 6, 4}, {19999, 30, 40, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nChannels) + " channels");
        SampleDbOptions options;
        options.target = SampleTarget::Corvid200;
        options.channels = c.nChannels;
        options.satellites = c.nSatellites;
        options.tpsPerSatellite = c.nTps;
        options.groups = c.nGroups;
        // Every case reuses one file name; the writer replaces the file, and Open first drops the
        // old connection.
        Open(Write("counts.dat", options));
        // Ids from 20000 up are extra channels outside the requested count, so regular channels
        // are filtered by ch_id < 20000. With N channels, ids and channel numbers both run 1..N,
        // so the count and the max each equal N; for 0 channels max is NULL, and coalesce turns
        // that into 0.
        EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id < 20000"), c.nChannels);
        EXPECT_EQ(Scalar("SELECT coalesce(max(ch_id), 0) FROM ChannelInfo WHERE ch_id < 20000"),
                  c.nChannels);
        // Channel numbers are 1..N, each once.
        EXPECT_EQ(Scalar("SELECT count(DISTINCT ch_order) FROM ChannelInfo WHERE ch_id < 20000"),
                  c.nChannels);
        EXPECT_EQ(Scalar("SELECT coalesce(max(ch_order), 0) FROM ChannelInfo WHERE ch_id < 20000"),
                  c.nChannels);
        EXPECT_EQ(Scalar("SELECT count(*) FROM SATInfo"), c.nSatellites);
        EXPECT_EQ(Scalar("SELECT count(DISTINCT SAT_seq) FROM SATInfo"), c.nSatellites);
        // Transponders are per satellite: for example 8 satellites with 6 each give 48 NITInfo
        // rows.
        EXPECT_EQ(Scalar("SELECT count(*) FROM NITInfo"), c.nSatellites * c.nTps);
        EXPECT_EQ(Scalar("SELECT count(*) FROM FAVGRPInfo"), c.nGroups);
        std::vector<std::string> high =
                Texts("SELECT ch_id FROM ChannelInfo WHERE ch_id >= 20000 ORDER BY ch_id");
        // The three extra channels, ids 20000, 20001 and 25000, exist only when there is at least
        // one transponder; with 0 satellites or 0 transponders per satellite there are none.
        EXPECT_EQ(high, c.nSatellites * c.nTps > 0
                                ? (std::vector<std::string>{"20000", "20001", "25000"})
                                : std::vector<std::string>{});
        // Every reference points at a row that exists.
        EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo c LEFT JOIN NITInfo n ON n.NIT_ID = "
                         "c.nit_id "
                         "WHERE n.NIT_ID IS NULL OR n.SAT_ID <> c.sat_id"),
                  0);
        // Each channel's SDT_ID must name an existing SDTInfo row.
        EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE SDT_ID NOT IN (SELECT SDT_ID FROM "
                         "SDTInfo)"),
                  0);
        // A favourite entry must point at an existing channel, carry exactly that channel's name,
        // and belong to an existing group.
        EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo f LEFT JOIN ChannelInfo c ON c.ch_id = "
                         "f.CH_ID "
                         "WHERE c.ch_id IS NULL OR c.name <> f.Name OR f.FAVGRP_ID NOT IN (SELECT "
                         "FAVGRP_ID FROM "
                         "FAVGRPInfo)"),
                  0);
        // No channel may appear twice in the same group.
        EXPECT_EQ(Scalar("SELECT count(*) FROM (SELECT 1 FROM FAVListInfo GROUP BY FAVGRP_ID, "
                         "CH_ID HAVING count(*) > 1)"),
                  0);
        // Each LNB entry must refer to an existing satellite, and each ScrambleInfo row to an
        // existing channel.
        EXPECT_EQ(Scalar("SELECT count(*) FROM LNBInfo WHERE SAT_ID NOT IN (SELECT SAT_ID FROM "
                         "SATInfo)"),
                  0);
        EXPECT_EQ(Scalar("SELECT count(*) FROM ScrambleInfo WHERE ch_id NOT IN (SELECT ch_id FROM "
                         "ChannelInfo)"),
                  0);
    }
}

TEST_F(SampleDbTest, ContentsCoverWhatTheEditorsShow)
{
    // The default options give 200 regular channels and 8 satellites, and the checks below require
    // at least one row for each case an editor must display.
    SampleDbOptions options;  // the defaults
    Open(Write("default.dat", options));
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id < 20000"), 200);
    EXPECT_EQ(Scalar("SELECT count(*) FROM SATInfo"), 8);
    // Satellite positions lie on both sides of zero and within -1800..1800.
    EXPECT_GT(Scalar("SELECT count(*) FROM SATInfo WHERE position < 0"), 0);
    EXPECT_GT(Scalar("SELECT count(*) FROM SATInfo WHERE position > 0"), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM SATInfo WHERE position NOT BETWEEN -1800 AND 1800"), 0);
    // Frequencies fall in each of two separate ranges, both pol values and fec values 1 to 5
    // occur, and some transponders have no package_id.
    EXPECT_GT(Scalar("SELECT count(*) FROM NITInfo WHERE frequency BETWEEN 10700000 AND 12750000"),
              0);
    EXPECT_GT(Scalar("SELECT count(*) FROM NITInfo WHERE frequency BETWEEN 3400000 AND 4200000"),
              0);
    EXPECT_EQ(Texts("SELECT DISTINCT pol FROM NITInfo ORDER BY pol"),
              (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Texts("SELECT DISTINCT fec FROM NITInfo ORDER BY fec"),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_GT(Scalar("SELECT count(*) FROM NITInfo WHERE package_id IS NULL"), 0);

    // Both media_mode 0 and other modes occur, and the radio channel checked below has mode 1.
    EXPECT_GT(Scalar("SELECT count(*) FROM ChannelInfo WHERE media_mode = 0"), 0);
    EXPECT_GT(Scalar("SELECT count(*) FROM ChannelInfo WHERE media_mode <> 0"), 0);
    // Each named channel id from sample_db.h pins down one special case: an apostrophe in the
    // name, Latin-1 bytes, locked, scrambled, hidden and radio.
    EXPECT_EQ(Texts("SELECT name FROM ChannelInfo WHERE ch_id = " +
                    std::to_string(kSampleApostropheChannelId)),
              std::vector<std::string>{kSampleApostropheName});
    EXPECT_EQ(Texts("SELECT name FROM ChannelInfo WHERE ch_id = " +
                    std::to_string(kSampleLatin1ChannelId)),
              std::vector<std::string>{kSampleLatin1Name});
    EXPECT_EQ(Scalar("SELECT lock FROM ChannelInfo WHERE ch_id = " +
                     std::to_string(kSampleLockedChannelId)),
              1);
    EXPECT_NE(Scalar("SELECT cas_type FROM ChannelInfo WHERE ch_id = " +
                     std::to_string(kSampleScrambledChannelId)),
              0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM ScrambleInfo WHERE ch_id = " +
                     std::to_string(kSampleScrambledChannelId)),
              1);
    EXPECT_EQ(Scalar("SELECT hide FROM ChannelInfo WHERE ch_id = " +
                     std::to_string(kSampleHiddenChannelId)),
              1);
    EXPECT_EQ(Scalar("SELECT media_mode FROM ChannelInfo WHERE ch_id = " +
                     std::to_string(kSampleRadioChannelId)),
              1);
    // Scrambled channels (cas_type not 0) and ScrambleInfo rows are equal in number, and the
    // scrambled sample channel has exactly one such row.
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE cas_type <> 0"),
              Scalar("SELECT count(*) FROM ScrambleInfo"));
    // CAST to BLOB makes length count bytes rather than characters, so no stored name exceeds 15
    // bytes however it is encoded.
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE length(CAST(name AS BLOB)) > 15"), 0);
    // All 200 regular names are distinct.
    EXPECT_EQ(Scalar("SELECT count(DISTINCT name) FROM ChannelInfo WHERE ch_id < 20000"), 200);
    // Names are bytes in the receiver's code page, some above 0x7F.
    auto highBytes = [](const std::vector<std::string>& names) {
        // Counts the strings that contain at least one byte above 0x7F; any_of yields a bool,
        // which adds 0 or 1.
        int n = 0;
        for (const std::string& str : names) {
            n += std::any_of(str.begin(), str.end(),
                             [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
        }
        return n;
    };
    EXPECT_GE(highBytes(Texts("SELECT name FROM ChannelInfo")), 1);
    EXPECT_GE(highBytes(Texts("SELECT provider_name FROM SDTInfo")), 1);

    // The shared channel sits in two favourite lists and also has schedule rows.
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo WHERE CH_ID = " +
                     std::to_string(kSampleSharedChannelId)),
              2);
    EXPECT_GT(Scalar("SELECT count(*) FROM ScheduleInfo WHERE ch_id = " +
                     std::to_string(kSampleSharedChannelId)),
              0);
    // LNB rows exist for exactly the tuners 0 and 1.
    EXPECT_EQ(Texts("SELECT DISTINCT Tuner_ID FROM LNBInfo ORDER BY 1"),
              (std::vector<std::string>{"0", "1"}));
    // FAVList_ID is unique: the row count equals the number of distinct ids.
    EXPECT_EQ(Scalar("SELECT count(*) FROM FAVListInfo"),
              Scalar("SELECT count(DISTINCT FAVList_ID) FROM FAVListInfo"));
}

TEST_F(SampleDbTest, ReplacesAnExistingFileAndLeavesNothingBehind)
{
    std::string strPath = PathOf("live.dat");
    {
        // The temporary stream closes at the end of its statement, so the old contents are on disk
        // before the write replaces them.
        std::ofstream(strPath) << "old contents";
    }
    SampleDbOptions options;
    Write("live.dat", options);
    // A single entry shows that whatever the writer used along the way is gone.
    EXPECT_EQ(Files(), std::vector<std::string>{"live.dat"});
    Open(strPath);
    // The replaced file is a full default database, not the old text.
    EXPECT_EQ(Scalar("SELECT count(*) FROM ChannelInfo WHERE ch_id < 20000"), 200);
}

TEST_F(SampleDbTest, BadOptionsLeaveTheFileAsItWas)
{
    std::string strPath = PathOf("keep.dat");
    {
        std::ofstream(strPath) << "old contents";
    }
    struct Case {
        const char* pszName;
        SampleDbOptions options;
    };
    // Each case starts from default options and changes one field, so its refusal comes from that
    // field alone: 20000 channels, negative satellites, default channels with zero transponders
    // per satellite, 1000 × 1000 transponders, and a target value with no named enumerator.
    std::vector<Case> cases(5);
    cases[0] = {"too many channels", {}};
    cases[0].options.channels = 20000;
    cases[1] = {"negative satellites", {}};
    cases[1].options.satellites = -1;
    cases[2] = {"channels without transponders", {}};
    cases[2].options.tpsPerSatellite = 0;
    cases[3] = {"too many transponders", {}};
    cases[3].options.satellites = 1000;
    cases[3].options.tpsPerSatellite = 1000;
    cases[4] = {"unknown target", {}};
    cases[4].options.target = static_cast<SampleTarget>(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::string strError;
        EXPECT_FALSE(WriteSampleDb(strPath, c.options, &strError));
        EXPECT_FALSE(strError.empty());
        // After every refusal the error text is set and the existing file still reads "old
        // contents".
        EXPECT_EQ(Bytes(strPath), "old contents");
    }
    std::string strError;
    // A path whose folder does not exist must fail too, and the listing afterwards shows that
    // nothing was created in the temporary folder.
    EXPECT_FALSE(WriteSampleDb(PathOf("no/such/folder/x.dat"), SampleDbOptions{}, &strError));
    EXPECT_FALSE(strError.empty());
    EXPECT_EQ(Files(), std::vector<std::string>{"keep.dat"});
}

TEST_F(SampleDbTest, RevisionCanBeOverridden)
{
    SampleDbOptions options;
    // A set revision replaces the target's own string in the options table.
    options.revision = "$Revision: 0.9 $";
    Open(Write("old.dat", options));
    EXPECT_EQ(Texts("SELECT value FROM options WHERE name = 'schema_revision'"),
              std::vector<std::string>{"$Revision: 0.9 $"});
}

// The command line, as ./run.sh and people run it.
class SampleDbToolTest : public SampleDbTest {
protected:
    // The tool's path is fixed at build time through a compile definition.
    static std::string Tool() { return VELMORA_SAMPLEDB_TOOL; }

    // Runs the tool with the arguments; returns the exit code and the output.
    static int Run(const std::string& strArgs, std::string* pOutput = nullptr)
    {
        // The path is quoted for the shell, and standard error is merged into the pipe, so the
        // captured output holds both streams.
        std::string strCommand = "'" + Tool() + "' " + strArgs + " 2>&1";
        FILE* pPipe = popen(strCommand.c_str(), "r");
        if (pPipe == nullptr) {
            return -1;
        }
        std::string strOut;
        char buf[4096];
        std::size_t n;
        // Reads until the tool closes its output; pclose then waits for it and returns the wait
        // status.
        while ((n = std::fread(buf, 1, sizeof buf, pPipe)) > 0) {
            strOut.append(buf, n);
        }
        int nStatus = pclose(pPipe);
        if (pOutput != nullptr) {
            *pOutput = strOut;
        }
        // -1 when popen failed or the tool did not exit normally, for instance after a signal;
        // otherwise its exit code.
        return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    }
};

TEST_F(SampleDbToolTest, WritesWhatTheLibraryWrites)
{
    std::string strPath = PathOf("cli.dat");
    std::string strOut;
    // The command line with the same values as the options below must produce the same bytes as
    // the library.
    ASSERT_EQ(Run("--target Veyra300 --channels 50 --satellites 3 --tps-per-satellite 4 --groups 2 "
                  "--seed 7 '" +
                          strPath + "'",
                  &strOut),
              0)
            << strOut;
    SampleDbOptions options;
    options.target = SampleTarget::Veyra300;
    options.channels = 50;
    options.satellites = 3;
    options.tpsPerSatellite = 4;
    options.groups = 2;
    options.seed = 7;
    EXPECT_TRUE(Bytes(strPath) == Bytes(Write("lib.dat", options)));

    ASSERT_EQ(Run("--summary '" + strPath + "'", &strOut), 0) << strOut;
    EXPECT_NE(strOut.find("$Revision: 1.7 $ (Veyra300)"), std::string::npos) << strOut;
    EXPECT_NE(strOut.find("ChannelInfo"), std::string::npos) << strOut;
    // 53 rows are the 50 requested channels plus the three extra high-id channels, and 19 columns
    // is this target's ChannelInfo width.
    EXPECT_NE(strOut.find("53 rows, 19 columns"), std::string::npos) << strOut;
    // The summary prints channel names as well, here one containing an apostrophe.
    EXPECT_NE(strOut.find("Children's TV"), std::string::npos) << strOut;
}

TEST_F(SampleDbToolTest, RefusesBadArguments)
{
    std::string strPath = PathOf("x.dat");
    // Usage errors must exit with 2 and print something: no arguments, an unknown target, no
    // output path, a non-numeric count, an unknown option, and two paths. Each entry is a shell
    // fragment passed to Run as it stands.
    const char* const badArgs[] = {
            "",
            "--target Veyra500 x.dat",
            "--target Veyra400",
            "--target Veyra400 --channels many x.dat",
            "--target Veyra400 --bogus x.dat",
            "--target Veyra400 a.dat b.dat",
    };
    for (const char* pszArgs : badArgs) {
        SCOPED_TRACE(pszArgs);
        std::string strOut;
        EXPECT_EQ(Run(pszArgs, &strOut), 2);
        EXPECT_FALSE(strOut.empty());
    }
    std::string strOut;
    // Valid syntax with an out-of-range value exits with 1 instead, and the message names the
    // option.
    EXPECT_EQ(Run("--target Veyra400 --channels 20000 '" + strPath + "'", &strOut), 1);
    EXPECT_NE(strOut.find("--channels"), std::string::npos) << strOut;
    {
        std::ofstream(strPath)
                << "not a database, just some text that is long enough to be looked at";
    }
    // --summary exits with 1 both on a text file and on a missing file, and it must not create the
    // missing one.
    EXPECT_EQ(Run("--summary '" + strPath + "'", &strOut), 1);
    EXPECT_EQ(Run("--summary '" + PathOf("missing.dat") + "'", &strOut), 1);
    EXPECT_FALSE(fs::exists(PathOf("missing.dat")));
}

}  // namespace
