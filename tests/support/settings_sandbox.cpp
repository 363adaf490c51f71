/*
 * Saves XDG_CONFIG_HOME, then points it and QSettings' per-user paths for native and INI formats
 * at the sandbox's temporary folder; the destructor restores or unsets the variable.
 */
#include "settings_sandbox.h"

#include "framework/profile.h"

#include <QSettings>

#include <cstdlib>

SettingsSandbox::SettingsSandbox()
{
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        m_bHadConfigHome = true;
        m_oldConfigHome = old;
    }
    setenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit().constData(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

SettingsSandbox::~SettingsSandbox()
{
    if (m_bHadConfigHome)
        setenv("XDG_CONFIG_HOME", m_oldConfigHome.constData(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

QVariant SettingsSandbox::Value(const QString& key) const
{
    // Value and SetValue each open a fresh QSettings; SetValue syncs at once, so the file on disk
    // and later readers see the change.
    QSettings settings(framework::Profile::Organization(), framework::Profile::Application());
    return settings.value(key);
}

void SettingsSandbox::SetValue(const QString& key, const QVariant& value) const
{
    QSettings settings(framework::Profile::Organization(), framework::Profile::Application());
    settings.setValue(key, value);
    settings.sync();
}
