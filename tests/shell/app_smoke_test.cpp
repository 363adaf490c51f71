// The velmora program itself: starts on a database, restores its settings,
// and ends cleanly when asked to (SIGTERM closes the window the usual way).
#include "sample_db.h"
#include "test_waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(VelmoraProgram, StartsOnADatabaseAndQuitsCleanly)
{
    // The program lands in the same folder as the test binaries.
    const char* bin = std::getenv("VELMORA_BUILD_BIN");
    const QString binDir =
            bin ? QString::fromLocal8Bit(bin) : QCoreApplication::applicationDirPath();
    const QString program = QDir(binDir).filePath(QStringLiteral("velmora"));
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("sample.dat"));
    SampleDbOptions options;
    options.channels = 30;
    std::string error;
    ASSERT_TRUE(WriteSampleDb(QFile::encodeName(db).toStdString(), options, &error)) << error;

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, {db});
    ASSERT_TRUE(process.waitForStarted(kEventWaitMs));

    // Started: the working copy is made and the default settings are stored.
    const QString settings = dir.filePath(QStringLiteral(
            "config/Local AppWizard-Generated Applications/Zonteq Velmora 1.2.1.conf"));
    QElapsedTimer timer;
    timer.start();
    while (!(QFile::exists(db + QStringLiteral(".bak")) && QFile::exists(settings)) &&
           timer.elapsed() < kEventWaitMs && process.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_EQ(process.state(), QProcess::Running);
    ASSERT_TRUE(QFile::exists(db + QStringLiteral(".bak")));
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Target=32799"));

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(kEventWaitMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

}  // namespace
