/*
 * Reads and writes per-user settings through QSettings, keyed by the organization and application
 * names held in a function-local static. SetRegistryKey has to run before any read or write, since
 * every call opens a new QSettings with whatever key is current. Entries are addressed as
 * "section/entry", which QSettings treats as a group and a key.
 */
#include "framework/profile.h"

#include <QSettings>

namespace framework {
namespace {

struct Key {
    QString organization;
    QString application;
};

Key& CurrentKey()
{
    static Key key;
    return key;
}

QString Path(const QString& section, const QString& entry)
{
    return section + u'/' + entry;
}

}  // namespace

void Profile::SetRegistryKey(const QString& organization, const QString& application)
{
    CurrentKey() = {organization, application};
}

QString Profile::Organization()
{
    return CurrentKey().organization;
}

QString Profile::Application()
{
    return CurrentKey().application;
}

// A stored value that does not convert to an int, e.g. "abc", makes toInt fail and yields
// nDefault.
int Profile::GetInt(const QString& section, const QString& entry, int nDefault)
{
    QSettings settings(Organization(), Application());
    bool ok = false;
    int value = settings.value(Path(section, entry), nDefault).toInt(&ok);
    return ok ? value : nDefault;
}

// The returned flag is the store's status after the immediate sync, so a failed write shows up
// here.
bool Profile::WriteInt(const QString& section, const QString& entry, int nValue)
{
    QSettings settings(Organization(), Application());
    settings.setValue(Path(section, entry), nValue);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString Profile::GetString(const QString& section, const QString& entry, const QString& strDefault)
{
    QSettings settings(Organization(), Application());
    return settings.value(Path(section, entry), strDefault).toString();
}

bool Profile::WriteString(const QString& section, const QString& entry, const QString& value)
{
    QSettings settings(Organization(), Application());
    settings.setValue(Path(section, entry), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool Profile::RemoveEntry(const QString& section, const QString& entry)
{
    QSettings settings(Organization(), Application());
    settings.remove(Path(section, entry));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace framework
