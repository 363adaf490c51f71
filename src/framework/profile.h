#pragma once
// Profile: the per-user settings store, kept with QSettings under
// (registry key, application title), e.g. ("Local AppWizard-Generated
// Applications", "Zonteq Velmora 1.2.1"), in sections such as
// "VelmoraSetting". Every read opens the store afresh and every write is
// synced at once, so a second run (or a test) sees it immediately.
//
// Tests give each test its own store: point XDG_CONFIG_HOME at a temporary
// folder and call QSettings::setPath (tests/support/settings_sandbox.h).

#include <QString>

namespace framework {

class Profile {
public:
    static void SetRegistryKey(const QString& organization, const QString& application);
    static QString Organization();
    static QString Application();

    static int GetInt(const QString& section, const QString& entry, int nDefault);
    static bool WriteInt(const QString& section, const QString& entry, int nValue);
    static QString GetString(const QString& section, const QString& entry,
                             const QString& strDefault = {});
    static bool WriteString(const QString& section, const QString& entry, const QString& value);
    static bool RemoveEntry(const QString& section, const QString& entry);
};

}  // namespace framework
