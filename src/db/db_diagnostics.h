#pragma once
// Diagnostic lines of the statement layer. They describe failed statements
// for developers and tests; the user never sees them. Lines are kept in a
// small bounded buffer (the oldest go first) and echoed to stderr when the
// environment variable VELMORA_DB_TRACE is set to a non-empty value.

#include <cstddef>
#include <string>
#include <vector>

// A line is cut to this many characters.
constexpr std::size_t kDbDiagnosticLineMax = 255;
// At most this many lines are kept between two takes.
constexpr std::size_t kDbDiagnosticKeep = 256;

// Formats one line printf-style (the texts carry their own "\n") and keeps it.
void DbDiagnostic(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// Hands over the kept lines, oldest first, and forgets them.
std::vector<std::string> DbTakeDiagnostics();
