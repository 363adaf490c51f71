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

// Channel ids at or above this bound are never listed, numbered or allocated.
constexpr int kChannelIdBound = 20000;
