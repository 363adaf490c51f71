/*
 * Formatted diagnostic lines go into a shared, mutex-guarded deque. DbDiagnostic appends to it,
 * and DbTakeDiagnostics hands the lines over and empties it. When tracing is switched on, each
 * line is also written to stderr before it is stored.
 */
#include "db/db_diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace {

std::mutex g_diagMutex;
std::deque<std::string> g_diagLines;

bool TraceToStderr()
{
    // The environment is read once, on the first call; a later change to the variable is not seen.
    static const bool bTrace = [] {
        const char* psz = std::getenv("VELMORA_DB_TRACE");
        return psz != nullptr && *psz != '\0';
    }();
    return bTrace;
}

}  // namespace

void DbDiagnostic(const char* pszFormat, ...)
{
    char szLine[kDbDiagnosticLineMax + 1];
    va_list args;
    va_start(args, pszFormat);
    // A line longer than kDbDiagnosticLineMax is cut to fit the buffer. A negative result is a
    // formatting error, and the line is dropped.
    int n = std::vsnprintf(szLine, sizeof szLine, pszFormat, args);
    va_end(args);
    if (n < 0) {
        return;
    }
    if (TraceToStderr()) {
        std::fputs(szLine, stderr);
    }
    std::lock_guard<std::mutex> lock(g_diagMutex);
    // At kDbDiagnosticKeep lines the oldest is dropped first, so the buffer never grows past that
    // count.
    if (g_diagLines.size() >= kDbDiagnosticKeep) {
        g_diagLines.pop_front();
    }
    try {
        g_diagLines.emplace_back(szLine);
    } catch (...) {
        // A lost diagnostic line is not worth failing the statement for.
    }
}

std::vector<std::string> DbTakeDiagnostics()
{
    std::lock_guard<std::mutex> lock(g_diagMutex);
    std::vector<std::string> lines;
    try {
        lines.assign(g_diagLines.begin(), g_diagLines.end());
    } catch (...) {
        // If the copy fails, the caller gets nothing, but the kept lines are still forgotten.
        lines.clear();
    }
    g_diagLines.clear();
    return lines;
}
