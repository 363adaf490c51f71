#pragma once
// Process-wide database state. The document owns the connection and the
// settings commands set the target; the statement layer only reads them.

#include <cstdint>

struct sqlite3;

extern sqlite3* g_db;                      // null while no database is open
extern int16_t g_bModified;                // working copy changed since made or saved
extern int g_bChannelSdt;                  // 1: ChannelInfo has SDT_ID (20 columns)
extern int g_nTarget;                      // 0 none, 1 Corvid200, 2 Veyra300, 3 Veyra400
extern const char* g_pszExpectedRevision;  // "Unknown" until a target is chosen
extern int g_nDevice;                      // 0 none, 1 serial, 2 USB, 3 FTP

constexpr int kTargetNone = 0;
constexpr int kTargetCorvid200 = 1;
constexpr int kTargetVeyra300 = 2;
constexpr int kTargetVeyra400 = 3;

constexpr int kDeviceNone = 0;
constexpr int kDeviceSerial = 1;
constexpr int kDeviceUsb = 2;
constexpr int kDeviceFtp = 3;

// Revision texts stored in options.schema_revision, one per target.
inline constexpr const char* kRevisionCorvid200 = "$Revision: 1.4 $";
inline constexpr const char* kRevisionVeyra300 = "$Revision: 1.7 $";
inline constexpr const char* kRevisionVeyra400 = "$Revision: 1.10 $";
inline constexpr const char* kRevisionUnknown = "Unknown";

// Everything that follows from the active target, in one place: the
// revision it expects, the shape of the two tables that differ between the
// receivers, and the name the status bar shows. kTargetNone's row is the
// program's state before any target is chosen.
struct TargetInfo {
    int nTarget;              // value of g_nTarget
    const char* pszName;      // status-bar text and sample-database name
    const char* pszRevision;  // expected options.schema_revision
    int nChannelColumns;      // ChannelInfo: 20 with SDT_ID, 19 without
    int nOptionColumns;       // OptionInfo: 24, or 26 with the two wide fields
};

inline constexpr TargetInfo kTargets[] = {
        {kTargetNone, "Unknown", kRevisionUnknown, 20, 24},
        {kTargetCorvid200, "Corvid200", kRevisionCorvid200, 20, 24},
        {kTargetVeyra300, "Veyra300", kRevisionVeyra300, 19, 24},
        {kTargetVeyra400, "Veyra400", kRevisionVeyra400, 20, 26},
};

// The row of a target; kTargetNone's row for any value that is not one.
constexpr const TargetInfo& TargetInfoOf(int nTarget)
{
    for (const TargetInfo& info : kTargets) {
        if (info.nTarget == nTarget) {
            return info;
        }
    }
    return kTargets[0];
}

// The state of a program that has just started (and of a test that starts
// afresh): no connection, nothing modified, no target, no device.
constexpr int16_t kStartModified = 0;
constexpr int kStartDevice = kDeviceNone;
inline constexpr const TargetInfo& kStartTarget = kTargets[0];
// g_bChannelSdt before any file is opened: the provider variant.
constexpr int kStartChannelSdt = kStartTarget.nChannelColumns == 20 ? 1 : 0;

// Makes a target active: g_nTarget and g_pszExpectedRevision from its row
// (kTargetNone's for an unknown value). Returns the row.
const TargetInfo& SetActiveTarget(int nTarget);
// The target that expects a stored revision text; kTargetNone when no
// target does.
int TargetOfRevision(const char* pszRevision);
// The channel variant of a file whose revision was accepted: 0 exactly when
// the expected revision is that of a target without SDT_ID, otherwise 1.
int ChannelSdtForRevision(const char* pszRevision);

// Channel ids at or above this bound are never listed, numbered or allocated.
constexpr int kChannelIdBound = 20000;
