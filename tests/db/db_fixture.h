#pragma once
// Shared fixture of the statement layer's tests: a private temporary folder,
// g_db opened on a generated sample database or on a hand-made schema, and
// the process-wide state put back afterwards.

#include "db/channel_db.h"
#include "db/db_diagnostics.h"
#include "db/db_globals.h"
#include "db/record_allocator.h"
#include "db/working_copy.h"
#include "reset_db_globals.h"
#include "sample_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string strTemplate =
                (std::filesystem::temp_directory_path() / "velmora-db-XXXXXX").string();
        std::vector<char> buf(strTemplate.begin(), strTemplate.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        m_dir = buf.data();
        ResetDbGlobals();
        DbTakeDiagnostics();
    }

    void TearDown() override
    {
        ResetDbGlobals();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string PathOf(const std::string& strName) const { return (m_dir / strName).string(); }

    static void CloseDb() { CloseWorkingDb(); }

    void OpenPath(const std::string& strPath)
    {
        CloseDb();
        ASSERT_EQ(sqlite3_open(strPath.c_str(), &g_db), SQLITE_OK);
    }

    // Makes the target active the way the settings and the document do.
    static void SelectTarget(SampleTarget target) { SelectTestTarget(static_cast<int>(target)); }

    // Writes a sample database, opens g_db on it and makes its target active.
    void OpenSample(SampleTarget target, SampleDbOptions options = {})
    {
        options.target = target;
        std::string strPath = PathOf(std::string("sample-") + SampleTargetName(target) + ".dat");
        std::string strError;
        ASSERT_TRUE(WriteSampleDb(strPath, options, &strError)) << strError;
        OpenPath(strPath);
        SelectTarget(target);
    }

    // The tables of a target with no rows except the two option rows and the
    // revision: the canvas of the hand-made cases.
    void OpenEmpty(SampleTarget target)
    {
        SampleDbOptions options;
        options.channels = 0;
        options.satellites = 0;
        options.groups = 0;
        OpenSample(target, options);
        Sql("DELETE FROM SDTInfo");
    }

    static void Sql(const std::string& strSql)
    {
        char* pszError = nullptr;
        int rc = sqlite3_exec(g_db, strSql.c_str(), nullptr, nullptr, &pszError);
        std::string strError = pszError != nullptr ? pszError : "";
        sqlite3_free(pszError);
        ASSERT_EQ(rc, SQLITE_OK) << strError << " in: " << strSql;
    }

    // First cell of a query as an integer (-999999 when there is no row).
    static long long Scalar(const std::string& strSql)
    {
        sqlite3_stmt* pStmt = nullptr;
        long long n = -999999;
        EXPECT_EQ(sqlite3_prepare_v2(g_db, strSql.c_str(), -1, &pStmt, nullptr), SQLITE_OK)
                << strSql;
        if (pStmt != nullptr && sqlite3_step(pStmt) == SQLITE_ROW) {
            n = sqlite3_column_int64(pStmt, 0);
        }
        sqlite3_finalize(pStmt);
        return n;
    }

    // First cell of a query as text ("<none>" when there is no row, "<null>" for NULL).
    static std::string TextOf(const std::string& strSql)
    {
        sqlite3_stmt* pStmt = nullptr;
        std::string str = "<none>";
        EXPECT_EQ(sqlite3_prepare_v2(g_db, strSql.c_str(), -1, &pStmt, nullptr), SQLITE_OK)
                << strSql;
        if (pStmt != nullptr && sqlite3_step(pStmt) == SQLITE_ROW) {
            const unsigned char* psz = sqlite3_column_text(pStmt, 0);
            str = psz != nullptr ? reinterpret_cast<const char*>(psz) : "<null>";
        }
        sqlite3_finalize(pStmt);
        return str;
    }

    static int ColumnsOf(const std::string& strTable)
    {
        return static_cast<int>(
                Scalar("SELECT count(*) FROM pragma_table_info('" + strTable + "')"));
    }

    static bool InTransaction() { return g_db != nullptr && sqlite3_get_autocommit(g_db) == 0; }

    static std::vector<std::string> Diagnostics() { return DbTakeDiagnostics(); }

    CChannelDb m_db;
    std::filesystem::path m_dir;
};

// A record array handed over by a list operation, released with delete[].
template <class T>
struct OwnedList {
    T* p = nullptr;
    ~OwnedList() { delete[] p; }
    T& operator[](int i) const { return p[i]; }
};

using Lines = std::vector<std::string>;

// While it lives, the next record array of type T that the statement layer
// asks for is refused, as if memory had run out; later ones are granted.
template <class T>
class FailNextAllocation {
public:
    FailNextAllocation()
    {
        s_pfnSaved = RecordAllocator<T>::pfnNew;
        RecordAllocator<T>::pfnNew = &Refuse;
    }
    ~FailNextAllocation() { RecordAllocator<T>::pfnNew = s_pfnSaved; }
    FailNextAllocation(const FailNextAllocation&) = delete;
    FailNextAllocation& operator=(const FailNextAllocation&) = delete;

private:
    static T* Refuse(std::size_t)
    {
        RecordAllocator<T>::pfnNew = s_pfnSaved;
        return nullptr;
    }
    static inline typename RecordAllocator<T>::NewFn s_pfnSaved = nullptr;
};
