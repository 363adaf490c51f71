#pragma once
// The undo log of the open database: every change to a table of the file is
// recorded, as the SQL that reverses it, by TEMP triggers into a TEMP table
// of the connection. Nothing is added to the file's own schema (a save
// copies the main database only), and the log ends with the connection.
//
// Rows are addressed by rowid, so tables without a primary key (LNBInfo,
// ScrambleInfo) are covered as well; a file with a table that has no rowid
// (WITHOUT ROWID, virtual tables) gets no log, and nothing can be undone.
//
// Steps. What was recorded since the last cut is the open step; Cut() closes
// it (an empty step is no step). Two ways to cut:
// - by scope (the default): a CUndoStep, or a top-level CDbTransaction (which
//   opens one), closes the step when the outermost scope ends; writes outside
//   any scope join the next step that closes;
// - by user action (UndoLogGroupByAction(true), the program's choice): scopes
//   close nothing; the program cuts when a new user action starts, so one
//   action is one step however many statements and transactions it runs.
// Undo, Redo, the save mark and the queries cut first.
//
// Bulk rewrites (a Renumber rewrites every channel) can record a table once,
// as a snapshot of its rows (UndoLogSnapshotTable), instead of row by row.
//
// Plain C++ on the SQLite C API; only the thread that owns g_db uses it.

#include <cstdint>

struct sqlite3;

// Starts an empty history on pDb: creates the TEMP log and triggers. False
// (and no log) when a table cannot be logged or the statements fail.
bool UndoLogAttach(sqlite3* pDb);
// Forgets the history. With bDrop the TEMP objects are dropped as well (the
// connection lives on); without, they go when the connection closes.
void UndoLogDetach(bool bDrop = false);
bool UndoLogIsAttached();

// How steps end (see above). Kept across attaches.
void UndoLogGroupByAction(bool bByAction);

// Closes the open step. Does nothing while a transaction or scope is open.
void UndoLogCut();

bool UndoLogCanUndo();
bool UndoLogCanRedo();
// Reverses the last step (or brings the last undone one back) in one
// transaction: 0, or the negated SQLite code of the statement that failed,
// in which case nothing has changed. 1 when there is nothing to do.
int UndoLogUndo();
int UndoLogRedo();

// The state the file was saved in (or opened in) is the current one.
void UndoLogMarkSaved();
// True while the data is what it was at the last save mark.
bool UndoLogAtSaved();

// Records table pszTable whole, once for the open step, and its row changes
// no more until the step is cut. For statements that rewrite most of a
// table; call it inside the rewrite's transaction, before the rewrite.
// 0, or the negated SQLite code: the caller abandons its transaction then.
// Without a log it does nothing and returns 0.
int UndoLogSnapshotTable(const char* pszTable);

// Scopes that make one step of what runs inside them (by scope only).
void UndoLogBeginScope();
void UndoLogEndScope();

class CUndoStep {
public:
    CUndoStep() { UndoLogBeginScope(); }
    ~CUndoStep() { UndoLogEndScope(); }
    CUndoStep(const CUndoStep&) = delete;
    CUndoStep& operator=(const CUndoStep&) = delete;
};
