#pragma once
// velmora_sampledb: writes a realistic receiver database for any target and
// size. It is the source of every test fixture and of the demo database, so
// the same options and seed always give a byte-identical file.
//
// The database holds every table the receiver keeps, in the column count and
// order of the chosen target: SATInfo (8 columns), NITInfo (10), ChannelInfo
// (20, or 19 for Veyra300), LNBInfo (11), SDTInfo (2), FAVGRPInfo (3),
// FAVListInfo (7), OptionInfo (24, or 26 for Veyra400), options (name,
// value), ScheduleInfo and ScrambleInfo (each with a ch_id column).
//
// Plain C++ on the SQLite C API (no Qt).

#include "db/db_globals.h"

#include <cstdint>
#include <optional>
#include <string>

// The targets by their g_nTarget numbers; names, revisions and column counts
// come from the statement layer's table of targets (kTargets).
enum class SampleTarget {
    Corvid200 = kTargetCorvid200,
    Veyra300 = kTargetVeyra300,
    Veyra400 = kTargetVeyra400,
};

struct SampleDbOptions {
    SampleTarget target = SampleTarget::Veyra400;
    int channels = 200;       // channels with ids 1..channels (below 20000), 0..19999
    int satellites = 8;       // 0..1000
    int tpsPerSatellite = 6;  // 0..1000; satellites * tpsPerSatellite at most 32767
    int groups = 4;           // favourite groups, 0..200
    uint64_t seed = 1;
    // Stored as options.schema_revision instead of the target's own text
    // (a database the receiver refuses, or an empty text).
    std::optional<std::string> revision;
};

// Target names ("Corvid200", "Veyra300", "Veyra400") and the schema revision
// text each one expects ("$Revision: 1.4 $", "$Revision: 1.7 $",
// "$Revision: 1.10 $"), as kTargets has them.
const char* SampleTargetName(SampleTarget target);
const char* SampleTargetRevision(SampleTarget target);
// Exact, case-sensitive match of a target name; false for anything else.
bool SampleTargetFromName(const std::string& strName, SampleTarget* pTarget);
// Column counts of the two tables that differ between the targets.
int SampleChannelColumns(SampleTarget target);  // 20 or 19
int SampleOptionColumns(SampleTarget target);   // 24 or 26

// Writes the database to strPath, replacing an existing file atomically (a
// temporary file in the same folder renamed over it). Returns false with a
// one-line reason in *pError (when given) on bad options or an I/O failure;
// strPath is then left as it was.
bool WriteSampleDb(const std::string& strPath, const SampleDbOptions& options, std::string* pError);

// A short human summary of any database file: schema revision and target,
// row counts per table, the first few channels. False with a reason when
// the file cannot be read as a database.
bool SummarizeSampleDb(const std::string& strPath, std::string* pSummary, std::string* pError);

// Rows every sample database holds, whatever the seed (channel rows only when
// channels reaches the id).
constexpr int kSampleApostropheChannelId = 3;  // named kSampleApostropheName
constexpr int kSampleLatin1ChannelId = 4;      // named kSampleLatin1Name (bytes above 0x7F)
constexpr int kSampleLockedChannelId = 5;      // lock 1
constexpr int kSampleScrambledChannelId = 6;   // cas_type non-zero, with a ScrambleInfo row
constexpr int kSampleHiddenChannelId = 7;      // hide 1
constexpr int kSampleRadioChannelId = 8;       // media_mode 1
inline constexpr const char* kSampleApostropheName = "Children's TV";
inline constexpr const char* kSampleLatin1Name = "T\xE9l\xE9 Monte";
// Channel 1 is in favourite groups 1 and 2 (when there are two) and has a
// ScheduleInfo row.
constexpr int kSampleSharedChannelId = 1;
// Channels above the editor's id range, present whenever a transponder is.
inline constexpr int kSampleHighChannelIds[] = {20000, 20001, 25000};
