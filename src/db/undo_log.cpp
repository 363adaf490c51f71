/*
 * Keeps an undo and redo history for one SQLite connection using TEMP triggers: for every rowid
 * table in main, insert, update and delete triggers write into a TEMP log the SQL that reverses
 * each row change. UndoLogCut closes the log entries written since the last closed step into an
 * undo step. Replay runs a step's entries newest first inside one transaction; the triggers log
 * the reversal, and that becomes a step on the other stack. A whole-table snapshot stands in for
 * per-row logging of that table until the step is cut, through the skip table. All state sits in
 * g_undo, and cutting or replaying is refused while a transaction or scope is open.
 */
#include "db/undo_log.h"

#include "db/db_diagnostics.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

// TEMP objects only: a save copies the main database, so none of them ever
// reaches a file.
constexpr const char* kLog = "temp.velmora_undo_log";
// A table's index in g_undo.tables is in this table while it has a snapshot in the open step; its
// triggers then log nothing.
constexpr const char* kSkip = "temp.velmora_undo_skip";

struct LoggedTable {
    std::string strName;
    // Chosen by ReadTables as the first of rowid, _rowid_ and oid that no column name shadows,
    // compared case-insensitively.
    std::string strRowid;  // rowid, _rowid_ or oid: the one no column hides
    std::vector<std::string> columns;
};

// One closed step: its id (kept when it moves between the two stacks, so the
// saved state can be recognised) and its entries, seq lo to hi.
struct Step {
    // Taken from nNextId, which UndoLogDetach keeps, so a step id is not reused for the rest of
    // the process.
    int64_t nId;
    // nLo..nHi may include numbers whose entries were deleted; only the entries still in the log
    // are replayed.
    int64_t nLo;
    int64_t nHi;
};

struct UndoState {
    sqlite3* pDb = nullptr;
    std::vector<LoggedTable> tables;
    std::vector<Step> undo;
    std::vector<Step> redo;
    int64_t nHighSeq = 0;  // entries up to here belong to closed steps
    int64_t nNextId = 1;
    int64_t nSavedId = 0;  // id of the top undo step at the save mark (0: none)
    // Nesting count of UndoLogBeginScope and UndoLogEndScope; cuts and replays wait while it is
    // above 0.
    int nDepth = 0;
    // When set, closing the outermost scope does not cut; steps are closed only by explicit
    // UndoLogCut and by the calls that cut first.
    bool bByAction = false;
};

UndoState g_undo;

// Quotes an identifier by doubling each double quote: a"b becomes "a""b".
std::string Ident(const std::string& str)
{
    std::string out = "\"";
    for (char c : str) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Makes an SQL string literal by doubling each single quote: O'Neil becomes 'O''Neil'.
std::string Literal(const std::string& str)
{
    std::string out = "'";
    for (char c : str) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

// Returns only the primary result code and logs up to 120 characters of the failing statement.
int Exec(const std::string& strSql)
{
    char* pszError = nullptr;
    const int rc = sqlite3_exec(g_undo.pDb, strSql.c_str(), nullptr, nullptr, &pszError);
    if (rc != SQLITE_OK)
        DbDiagnostic("undo: %s: %s\n", strSql.substr(0, 120).c_str(),
                     pszError ? pszError : sqlite3_errstr(rc));
    sqlite3_free(pszError);
    return rc & 0xff;
}

// One integer from a query (nDefault when there is no row or a NULL).
int64_t QueryInt(sqlite3* pDb, const std::string& strSql, int64_t nDefault = 0)
{
    sqlite3_stmt* pStmt = nullptr;
    int64_t nValue = nDefault;
    if (sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStmt, nullptr) == SQLITE_OK &&
        sqlite3_step(pStmt) == SQLITE_ROW && sqlite3_column_type(pStmt, 0) != SQLITE_NULL)
        nValue = sqlite3_column_int64(pStmt, 0);
    sqlite3_finalize(pStmt);
    return nValue;
}

// A NULL cell gives an empty string; a prepare failure gives an empty list.
std::vector<std::string> QueryTexts(sqlite3* pDb, const std::string& strSql)
{
    std::vector<std::string> out;
    sqlite3_stmt* pStmt = nullptr;
    if (sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(pStmt) == SQLITE_ROW) {
            const unsigned char* psz = sqlite3_column_text(pStmt, 0);
            out.emplace_back(psz ? reinterpret_cast<const char*>(psz) : "");
        }
    }
    sqlite3_finalize(pStmt);
    return out;
}

bool EqualNoCase(const std::string& a, const char* b)
{
    return sqlite3_stricmp(a.c_str(), b) == 0;
}

int64_t MaxSeq()
{
    return QueryInt(g_undo.pDb, "SELECT max(seq) FROM temp.velmora_undo_log");
}

std::string SnapTable(size_t nTable)
{
    return "temp.velmora_undo_snap_" + std::to_string(nTable);
}

// Each column is prefixed with a comma, so the list follows the rowid name directly.
std::string ColumnList(const LoggedTable& table)
{
    std::string str;
    for (const std::string& col : table.columns)
        str += "," + Ident(col);
    return str;
}

// The three triggers of a table: each writes the statement that reverses
// the change of one row.
std::vector<std::string> TriggerSql(const LoggedTable& table, size_t nTable)
{
    const std::string strTable = "main." + Ident(table.strName);
    const std::string strIndex = std::to_string(nTable);
    // A trigger body names its tables unqualified; a TEMP trigger finds
    // the TEMP ones first.
    const std::string strWhen =
            " WHEN NOT EXISTS (SELECT 1 FROM velmora_undo_skip WHERE tbl = " + strIndex +
            ") BEGIN INSERT INTO velmora_undo_log(sql) VALUES (";
    const std::string& rid = table.strRowid;

    // The insert trigger logs e.g. DELETE FROM main."t" WHERE rowid=7 for a new row with rowid 7.
    std::string strInsert = "CREATE TEMP TRIGGER velmora_undo_ins_" + strIndex +
                            " AFTER INSERT ON " + strTable + strWhen +
                            Literal("DELETE FROM " + strTable + " WHERE " + rid + "=") +
                            " || new." + rid + "); END";

    std::string strValues;
    std::string strSets;
    for (const std::string& col : table.columns) {
        // quote() writes each old value as an SQL literal, so text, blobs and NULLs come back
        // unchanged when the logged statement runs.
        strValues += " || ',' || quote(old." + Ident(col) + ")";
        strSets += " || " + Literal("," + Ident(col) + "=") + " || quote(old." + Ident(col) + ")";
    }
    std::string strDelete =
            "CREATE TEMP TRIGGER velmora_undo_del_" + strIndex + " AFTER DELETE ON " + strTable +
            strWhen +
            Literal("INSERT INTO " + strTable + "(" + rid + ColumnList(table) + ") VALUES(") +
            " || old." + rid + strValues + " || ')'); END";
    // Addresses the row by its new rowid and also sets the rowid back, so an update that changed
    // the rowid is reversed as well.
    std::string strUpdate =
            "CREATE TEMP TRIGGER velmora_undo_upd_" + strIndex + " AFTER UPDATE ON " + strTable +
            strWhen + Literal("UPDATE " + strTable + " SET " + rid + "=") + " || old." + rid +
            strSets + " || " + Literal(" WHERE " + rid + "=") + " || new." + rid + "); END";
    return {strInsert, strDelete, strUpdate};
}

// What a previous attach to the same connection left.
void DropTempObjects(sqlite3* pDb)
{
    for (const char* pszType : {"trigger", "table"}) {
        const std::vector<std::string> names = QueryTexts(
                pDb, std::string("SELECT name FROM sqlite_temp_master WHERE type = '") + pszType +
                             "' AND name LIKE 'velmora\\_undo\\_%' ESCAPE '\\'");
        for (const std::string& name : names)
            sqlite3_exec(
                    pDb,
                    ("DROP " + std::string(pszType) + " IF EXISTS temp." + Ident(name)).c_str(),
                    nullptr, nullptr, nullptr);
    }
}

bool ReadTables(sqlite3* pDb, std::vector<LoggedTable>* pTables)
{
    sqlite3_stmt* pStmt = nullptr;
    if (sqlite3_prepare_v2(pDb,
                           "SELECT name, type, wr FROM pragma_table_list WHERE schema = 'main' "
                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND type <> 'view' "
                           "ORDER BY name",
                           -1, &pStmt, nullptr) != SQLITE_OK) {
        DbDiagnostic("undo: %s\n", sqlite3_errmsg(pDb));
        return false;
    }
    bool bOk = true;
    while (bOk && sqlite3_step(pStmt) == SQLITE_ROW) {
        LoggedTable table;
        table.strName = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0));
        const std::string strType = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 1));
        // Views are left out by the query; any other type, such as a virtual table, and any
        // WITHOUT ROWID table fail the whole attach.
        if (strType != "table" || sqlite3_column_int(pStmt, 2) != 0) {
            // No rowid to address its rows by.
            DbDiagnostic("undo: table %s has no rowid; no undo for this file\n",
                         table.strName.c_str());
            bOk = false;
            break;
        }
        table.columns = QueryTexts(pDb, "SELECT name FROM pragma_table_info(" +
                                                Literal(table.strName) + ", 'main')");
        for (const char* pszRowid : {"rowid", "_rowid_", "oid"}) {
            bool bHidden = false;
            for (const std::string& col : table.columns)
                bHidden = bHidden || EqualNoCase(col, pszRowid);
            if (!bHidden) {
                table.strRowid = pszRowid;
                break;
            }
        }
        // A table whose three rowid names are all shadowed by columns cannot be addressed by
        // rowid, so attaching fails.
        if (table.columns.empty() || table.strRowid.empty()) {
            DbDiagnostic("undo: table %s cannot be logged; no undo for this file\n",
                         table.strName.c_str());
            bOk = false;
            break;
        }
        pTables->push_back(std::move(table));
    }
    sqlite3_finalize(pStmt);
    return bOk;
}

bool InTransaction()
{
    // Autocommit off means an explicit transaction is open on the connection.
    return g_undo.pDb != nullptr && sqlite3_get_autocommit(g_undo.pDb) == 0;
}

void DeleteEntries(int64_t nLo, int64_t nHi)
{
    if (nLo > nHi)
        return;
    const std::string strRange = " BETWEEN " + std::to_string(nLo) + " AND " + std::to_string(nHi);
    Exec(std::string("DELETE FROM ") + kLog + " WHERE seq" + strRange);
    for (size_t i = 0; i < g_undo.tables.size(); ++i) {
        // Only the snapshot tables that were ever made exist.
        sqlite3_exec(g_undo.pDb,
                     ("DELETE FROM " + SnapTable(i) + " WHERE velmora_seq" + strRange).c_str(),
                     nullptr, nullptr, nullptr);
    }
}

int SnapshotTable(size_t nTable)
{
    const LoggedTable& table = g_undo.tables[nTable];
    const std::string strIndex = std::to_string(nTable);
    // A table already in the skip table was snapshotted earlier in this step; that older copy
    // already holds its state from before the step.
    if (QueryInt(g_undo.pDb,
                 std::string("SELECT count(*) FROM ") + kSkip + " WHERE tbl = " + strIndex) > 0)
        return 0;
    int rc = Exec("CREATE TEMP TABLE IF NOT EXISTS velmora_undo_snap_" + strIndex +
                  " (velmora_seq INTEGER, velmora_rowid INTEGER" + ColumnList(table) + ")");
    if (rc == SQLITE_OK)
        rc = Exec("CREATE INDEX IF NOT EXISTS temp.velmora_undo_snap_" + strIndex +
                  "_seq ON velmora_undo_snap_" + strIndex + " (velmora_seq)");
    if (rc == SQLITE_OK)
        rc = Exec(std::string("INSERT INTO ") + kLog + "(snap) VALUES (" + strIndex + ")");
    if (rc != SQLITE_OK)
        return rc;
    const int64_t nSeq = sqlite3_last_insert_rowid(g_undo.pDb);
    rc = Exec("INSERT INTO " + SnapTable(nTable) + " SELECT " + std::to_string(nSeq) + ", " +
              table.strRowid + ColumnList(table) + " FROM main." + Ident(table.strName));
    if (rc == SQLITE_OK)
        rc = Exec(std::string("INSERT OR IGNORE INTO ") + kSkip + " VALUES (" + strIndex + ")");
    return rc;
}

// Puts table nTable back to its snapshot nSeq; what it holds now is recorded
// first, as the snapshot that reverses this.
int RestoreSnapshot(size_t nTable, int64_t nSeq)
{
    const LoggedTable& table = g_undo.tables[nTable];
    const std::string strTable = "main." + Ident(table.strName);
    const std::string strSeq = std::to_string(nSeq);
    // Within a replay the skip table is empty at the start, so the first restore of a table
    // records its current contents; the delete and insert that follow are then not logged row by
    // row.
    int rc = SnapshotTable(nTable);
    if (rc == SQLITE_OK)
        rc = Exec("DELETE FROM " + strTable);
    if (rc == SQLITE_OK)
        rc = Exec("INSERT INTO " + strTable + "(" + table.strRowid + ColumnList(table) +
                  ") SELECT velmora_rowid" + ColumnList(table) + " FROM " + SnapTable(nTable) +
                  " WHERE velmora_seq = " + strSeq);
    if (rc == SQLITE_OK)
        rc = Exec("DELETE FROM " + SnapTable(nTable) + " WHERE velmora_seq = " + strSeq);
    return rc;
}

struct Entry {
    bool bSnapshot;
    int64_t nSeq;
    int64_t nTable;
    std::string strSql;
};

// Runs a step's entries backwards; what they record becomes the step on the
// other stack. All or nothing.
int Replay(std::vector<Step>& from, std::vector<Step>& to)
{
    // 1 means there is nothing to replay.
    if (from.empty())
        return 1;
    // Cuts first, so uncut changes become a step before any replay.
    UndoLogCut();
    if (InTransaction() || g_undo.nDepth > 0)
        return -SQLITE_BUSY;
    Step step = from.back();

    std::vector<Entry> entries;
    {
        sqlite3_stmt* pStmt = nullptr;
        const std::string strSql = std::string("SELECT seq, snap, sql FROM ") + kLog +
                                   " WHERE seq BETWEEN ? AND ? ORDER BY seq DESC";
        if (sqlite3_prepare_v2(g_undo.pDb, strSql.c_str(), -1, &pStmt, nullptr) != SQLITE_OK)
            return -(sqlite3_errcode(g_undo.pDb) & 0xff);
        sqlite3_bind_int64(pStmt, 1, step.nLo);
        sqlite3_bind_int64(pStmt, 2, step.nHi);
        int rc;
        while ((rc = sqlite3_step(pStmt)) == SQLITE_ROW) {
            Entry entry;
            entry.nSeq = sqlite3_column_int64(pStmt, 0);
            entry.bSnapshot = sqlite3_column_type(pStmt, 1) != SQLITE_NULL;
            entry.nTable = sqlite3_column_int64(pStmt, 1);
            const unsigned char* psz = sqlite3_column_text(pStmt, 2);
            entry.strSql = psz ? reinterpret_cast<const char*>(psz) : "";
            entries.push_back(std::move(entry));
        }
        sqlite3_finalize(pStmt);
        if (rc != SQLITE_DONE)
            return -(rc & 0xff);
    }

    int rc = Exec("BEGIN");
    if (rc != SQLITE_OK)
        return -rc;
    // The step's own entries go before replaying, so only what the replay writes remains. Example:
    // with entries 1..10 and a top step of 6..10, nBefore is 5 and the replay writes 11..14. The
    // new step is 6..14 and holds only 11..14, because AUTOINCREMENT numbers continue past 10.
    rc = Exec(std::string("DELETE FROM ") + kLog + " WHERE seq BETWEEN " +
              std::to_string(step.nLo) + " AND " + std::to_string(step.nHi));
    const int64_t nBefore = MaxSeq();
    for (const Entry& entry : entries) {
        if (rc != SQLITE_OK)
            break;
        if (entry.bSnapshot) {
            // A snapshot number outside the table list counts as corrupt, which aborts the replay
            // and rolls it back.
            if (entry.nTable < 0 || static_cast<size_t>(entry.nTable) >= g_undo.tables.size())
                rc = SQLITE_CORRUPT;
            else
                rc = RestoreSnapshot(static_cast<size_t>(entry.nTable), entry.nSeq);
        } else {
            rc = Exec(entry.strSql);
        }
    }
    if (rc == SQLITE_OK)
        rc = Exec(std::string("DELETE FROM ") + kSkip);
    const int64_t nAfter = MaxSeq();
    if (rc == SQLITE_OK)
        rc = Exec("COMMIT");
    // A rollback also undoes the log deletion and any snapshot tables made; the stacks are only
    // changed after a successful commit.
    if (rc != SQLITE_OK) {
        if (InTransaction())
            Exec("ROLLBACK");
        return -rc;
    }
    from.pop_back();
    to.push_back(Step{step.nId, nBefore + 1, nAfter});
    g_undo.nHighSeq = nAfter;
    return 0;
}

int64_t CurrentId()
{
    return g_undo.undo.empty() ? 0 : g_undo.undo.back().nId;
}

}  // namespace

bool UndoLogAttach(sqlite3* pDb)
{
    // Detaching first means a failed attach leaves nothing attached.
    UndoLogDetach();
    if (!pDb)
        return false;
    std::vector<LoggedTable> tables;
    // Removes triggers and tables left from an earlier attach to this connection before new ones
    // with the same names are made.
    DropTempObjects(pDb);
    if (!ReadTables(pDb, &tables))
        return false;
    g_undo.pDb = pDb;
    g_undo.tables = std::move(tables);
    // A REPLACE that removes a row reports it to the delete triggers only so.
    int rc = Exec("PRAGMA recursive_triggers = ON");
    if (rc == SQLITE_OK)
        rc = Exec("BEGIN");
    if (rc == SQLITE_OK)
        // Entry numbers are never used twice: a snapshot's rows are found by
        // the number of its entry.
        rc = Exec(std::string("CREATE TEMP TABLE velmora_undo_log (seq INTEGER PRIMARY KEY "
                              "AUTOINCREMENT, snap INTEGER, sql TEXT)"));
    if (rc == SQLITE_OK)
        rc = Exec("CREATE TEMP TABLE velmora_undo_skip (tbl INTEGER PRIMARY KEY)");
    // Trigger names carry the table's index, which is also the value stored in velmora_undo_skip
    // and in the log's snap column.
    for (size_t i = 0; i < g_undo.tables.size() && rc == SQLITE_OK; ++i) {
        for (const std::string& strSql : TriggerSql(g_undo.tables[i], i)) {
            rc = Exec(strSql);
            if (rc != SQLITE_OK)
                break;
        }
    }
    if (rc == SQLITE_OK)
        rc = Exec("COMMIT");
    // On failure the rollback and the drop remove the partly made TEMP objects, and the state is
    // left detached.
    if (rc != SQLITE_OK) {
        if (InTransaction())
            Exec("ROLLBACK");
        DropTempObjects(pDb);
        g_undo.pDb = nullptr;
        g_undo.tables.clear();
        return false;
    }
    return true;
}

void UndoLogDetach(bool bDrop)
{
    if (bDrop && g_undo.pDb)
        DropTempObjects(g_undo.pDb);
    // Everything else is reset; the grouping mode and the next step id carry over to the next
    // attach.
    const bool bByAction = g_undo.bByAction;
    const int64_t nNextId = g_undo.nNextId;
    g_undo = UndoState{};
    g_undo.bByAction = bByAction;
    g_undo.nNextId = nNextId;
}

bool UndoLogIsAttached()
{
    return g_undo.pDb != nullptr;
}

void UndoLogGroupByAction(bool bByAction)
{
    g_undo.bByAction = bByAction;
}

void UndoLogCut()
{
    if (!g_undo.pDb || InTransaction() || g_undo.nDepth > 0)
        return;
    const int64_t nMax = MaxSeq();
    if (nMax > g_undo.nHighSeq) {
        // A new change makes the redo history unreachable, so its entries are deleted from the log
        // and from the snapshot tables.
        for (const Step& step : g_undo.redo)
            DeleteEntries(step.nLo, step.nHi);
        g_undo.redo.clear();
        g_undo.undo.push_back(Step{g_undo.nNextId++, g_undo.nHighSeq + 1, nMax});
        g_undo.nHighSeq = nMax;
        // A snapshot is always an entry of the step it belongs to.
        Exec(std::string("DELETE FROM ") + kSkip);
    }
}

bool UndoLogCanUndo()
{
    // Uncut changes count because UndoLogUndo cuts them into a step before replaying.
    return g_undo.pDb && (!g_undo.undo.empty() || MaxSeq() > g_undo.nHighSeq);
}

bool UndoLogCanRedo()
{
    // Any uncut change would clear the redo stack at the next cut, so redo is reported as
    // unavailable then.
    return g_undo.pDb && !g_undo.redo.empty() && MaxSeq() <= g_undo.nHighSeq;
}

int UndoLogUndo()
{
    if (!g_undo.pDb)
        return 1;
    UndoLogCut();
    return Replay(g_undo.undo, g_undo.redo);
}

int UndoLogRedo()
{
    if (!g_undo.pDb)
        return 1;
    UndoLogCut();
    return Replay(g_undo.redo, g_undo.undo);
}

void UndoLogMarkSaved()
{
    UndoLogCut();
    // Records the id of the top undo step, or 0 when there is none. Undo and redo move a step's id
    // between the stacks, so returning to the same step matches again.
    g_undo.nSavedId = CurrentId();
}

bool UndoLogAtSaved()
{
    if (!g_undo.pDb)
        return true;
    // Changes not cut into a step yet are changes all the same.
    return MaxSeq() <= g_undo.nHighSeq && CurrentId() == g_undo.nSavedId;
}

int UndoLogSnapshotTable(const char* pszTable)
{
    if (!g_undo.pDb || !pszTable)
        return 0;
    for (size_t i = 0; i < g_undo.tables.size(); ++i) {
        // The name is compared case-insensitively; an unknown table or a detached log gives 0
        // without taking a snapshot.
        if (sqlite3_stricmp(g_undo.tables[i].strName.c_str(), pszTable) == 0) {
            const int rc = SnapshotTable(i);
            return rc == SQLITE_OK ? 0 : -rc;
        }
    }
    return 0;
}

void UndoLogBeginScope()
{
    ++g_undo.nDepth;
}

void UndoLogEndScope()
{
    if (g_undo.nDepth > 0)
        --g_undo.nDepth;
    // Only the end of the outermost scope closes a step, so nested scopes end up in one undo step.
    if (g_undo.nDepth == 0 && !g_undo.bByAction)
        UndoLogCut();
}
