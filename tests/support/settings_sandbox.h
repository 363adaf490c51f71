#pragma once
// SettingsSandbox: gives one test its own, empty settings store. It makes a
// temporary folder, points XDG_CONFIG_HOME at it and tells QSettings to keep
// its per-user files there (QSettings reads XDG_CONFIG_HOME only once per
// process, hence setPath as well). Create it before the code under test
// touches the settings; the folder goes away with the sandbox.

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

class SettingsSandbox {
public:
    SettingsSandbox();
    ~SettingsSandbox();
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

    QString ConfigHome() const { return m_dir.path(); }

    // A value of the application's store ("VelmoraSetting/Target"), read
    // with a fresh QSettings under the framework's registry key.
    QVariant Value(const QString& key) const;
    void SetValue(const QString& key, const QVariant& value) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfigHome;
    bool m_bHadConfigHome = false;
};
