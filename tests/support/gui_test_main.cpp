// Entry point of every GUI test binary: one QApplication for the whole run,
// on the offscreen platform unless the caller asked for a real display. The
// settings store of the whole run lives in a temporary folder, so no test
// ever reads or writes the user's own settings (tests that care about the
// store use a SettingsSandbox of their own on top of this).
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir configHome;
    if (configHome.isValid())
        setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    if (configHome.isValid()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configHome.path());
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
