// The Download and Upload dialogs over a real serial line: lrzsz under
// busybox sh on a socat pty plays the receiver's console, slowed by a relay
// so that Cancel surely comes while the data flows.
#include "db/db_globals.h"
#include "res/resource_ids.h"
#include "reset_db_globals.h"
#include "serial_fault_relay.h"
#include "serial_pty_shell.h"
#include "test_waits.h"
#include "transfer/dialogs/download_dlg.h"
#include "transfer/dialogs/upload_dlg.h"
#include "transfer/serial_port.h"
#include "ui_script.h"
#include "zmodem_wire.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A whole transfer on a slow, loaded line ends well within this.
constexpr int kTransferWaitMs = 180000;

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty expected content rather than failing inside the helper.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Because the asserts sit in a void helper, a failure ends only this helper; the test goes on and
// then fails on the content it finds later.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Copies the RandomBytes result into a QByteArray of exactly nSize bytes. Each test passes its own
// seed, 23 for download and 29 for upload.
QByteArray Random(size_t nSize, uint32_t nSeed)
{
    const zmtest::Bytes bytes = zmtest::RandomBytes(nSize, nSeed);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Looks the button up by the object name the dialog gives it. The test fails if the button is
// missing or disabled, so a Cancel that comes too late shows up here.
void Click(QDialog& dlg, const char* pszName)
{
    auto* p = dlg.findChild<QPushButton*>(QString::fromLatin1(pszName));
    ASSERT_NE(p, nullptr) << pszName;
    ASSERT_TRUE(p->isEnabled()) << pszName;
    p->click();
}

// qWaitFor keeps the event loop running while it polls, so the worker's signals reach the dialog
// and it can close itself. Returns false if it is still shown after kTransferWaitMs.
bool WaitEnded(QDialog& dlg)
{
    return QTest::qWaitFor([&] { return !dlg.isVisible(); }, kTransferWaitMs);
}

// Waits until the progress bar shows data flowing (or the dialog ended).
bool WaitFlowing(QDialog& dlg, const char* pszProgress)
{
    // Returns false when no progress bar has that name. Stopping early on a closed dialog lets the
    // caller tell a finished transfer apart from a stalled one by checking isVisible afterwards.
    auto* pProgress = dlg.findChild<QProgressBar*>(QString::fromLatin1(pszProgress));
    return pProgress && QTest::qWaitFor([&] { return pProgress->value() >= 5 || !dlg.isVisible(); },
                                        kTransferWaitMs);
}

// Each test gets a fresh temporary folder with a "pc" side and an "stb" side. The pty shell serves
// the stb folder and the relay sits between the dialog and the shell's tty.
class SerialDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ResetDbGlobals();
        // The dialogs read this global to decide which transport a transfer uses.
        g_nDevice = kDeviceSerial;
        ASSERT_TRUE(QDir().mkpath(Pc("")));
        // The shell is given the stb folder and a tty path inside the temporary folder, both in
        // the file-system encoding.
        m_pShell = std::make_unique<CPtyShell>(Local(Path("stb")), Local(Path("tty")));
        ASSERT_TRUE(m_pShell->Ready()) << m_pShell->Error();
        CFaultRelay::Options slow;
        // At 100 KiB/s a 1 MiB file (1048576 / 102400) takes about 10.24 s, which leaves plenty of
        // time to press Cancel mid-transfer.
        slow.nBytesPerSecond = 100 * 1024;
        m_pRelay = std::make_unique<CFaultRelay>(m_pShell->Tty().string(), slow);
        ASSERT_TRUE(m_pRelay->Ready());
        // The dialogs open the relay's near end, not the shell's tty, so every byte passes through
        // the throttle.
        SetSerialPortName(m_pRelay->NearPath());
    }
    void TearDown() override
    {
        // Torn down in reverse order of creation: the relay first, then the shell it was built on.
        m_pRelay.reset();
        m_pShell.reset();
        ResetDbGlobals();
        // Puts back the default name so no later test inherits a path to a pty that no longer
        // exists.
        SetSerialPortName("COM1");
    }

    // Converts to the file-system encoding, the form the shell and relay expect for their paths.
    static std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }
    QString Path(const char* pszName) const { return m_dir.filePath(QString::fromLatin1(pszName)); }
    QString Pc(const char* pszName) const
    {
        return QDir(m_dir.filePath(QStringLiteral("pc"))).filePath(QString::fromLatin1(pszName));
    }
    QString Stb(const char* pszName) const
    {
        return QDir(Path("stb")).filePath(QString::fromLatin1(pszName));
    }

    QTemporaryDir m_dir;
    UiScript m_ui;
    std::unique_ptr<CPtyShell> m_pShell;
    std::unique_ptr<CFaultRelay> m_pRelay;
};

TEST_F(SerialDialogTest, CancelledDownloadFailsAndTheNextOneArrivesWhole)
{
    // 1 << 20 is 1 MiB: large enough that the throttled line is still busy when Cancel comes.
    const QByteArray content = Random(1 << 20, 23);
    WriteBytes(Pc("channels.dat"), content);
    {
        CDownloadDlg dlg(nullptr, QString());
        dlg.show();
        // The file dialog's answer is queued before the click that opens it. The IDYES then
        // answers the question about deleting the receiver's existing DB.
        m_ui.AnswerFileDialog(Pc("channels.dat"));
        Click(dlg, "IDC_DOWN_FILE_BUTTON");
        m_ui.AnswerBox(IDYES);
        Click(dlg, "IDC_DOWN_START");
        ASSERT_TRUE(WaitFlowing(dlg, "IDC_DOWN_PROGRESS"));
        ASSERT_TRUE(dlg.isVisible()) << "the transfer ended before Cancel";
        Click(dlg, "IDCANCEL");
        ASSERT_TRUE(WaitEnded(dlg));
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.IsWorkerRunning());
    }
    // Two boxes are expected: the delete question, then the failure report. The join puts whatever
    // did appear into the failure message.
    ASSERT_EQ(m_ui.BoxTexts().size(), 2) << m_ui.BoxTexts().join(" | ").toStdString();
    EXPECT_EQ(m_ui.BoxTexts()[1], QStringLiteral("DB serial download is Failed!"));
    // The console takes commands again, rz having dropped what it had
    // received; the next download goes through.
    ASSERT_TRUE(m_pShell->WaitUsable(kEventWaitMs));
    // The cancelled receive must not leave a partial edit_db.dat behind.
    EXPECT_FALSE(QFile::exists(Stb("edit_db.dat")));
    m_ui.Clear();
    {
        CDownloadDlg dlg(nullptr, QString());
        dlg.show();
        m_ui.AnswerFileDialog(Pc("channels.dat"));
        Click(dlg, "IDC_DOWN_FILE_BUTTON");
        m_ui.AnswerBox(IDYES);
        // This time a second box, the completion notice, also needs an answer.
        m_ui.AnswerBox(IDOK);
        Click(dlg, "IDC_DOWN_START");
        ASSERT_TRUE(WaitEnded(dlg));
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(m_ui.BoxTexts().value(1), QStringLiteral("DB serial download is completed!"));
    EXPECT_EQ(Bytes(Stb("edit_db.dat")), content);
}

TEST_F(SerialDialogTest, CancelledUploadLeavesNoFileAndTheNextOneOpens)
{
    const QByteArray content = Random(1 << 20, 29);
    WriteBytes(Stb("db.dat"), content);
    // Zero-filled, so an empty first byte shows that the dialog wrote no result path.
    char szResult[kUploadResultLen] = {};
    {
        CUploadDlg dlg(nullptr, szResult);
        dlg.show();
        // Pc("") is the pc folder itself, the destination of the upload.
        dlg.findChild<QLineEdit*>(QStringLiteral("IDC_UP_FOLDER"))->setText(Pc(""));
        Click(dlg, "IDC_UP_START");
        ASSERT_TRUE(WaitFlowing(dlg, "IDC_UP_PROGRESS"));
        ASSERT_TRUE(dlg.isVisible()) << "the transfer ended before Cancel";
        Click(dlg, "IDCANCEL");
        ASSERT_TRUE(WaitEnded(dlg));
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    // Upload asks no question first, so the failure box is the only one.
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{QStringLiteral("DB serial upload is Failed!")});
    EXPECT_EQ(szResult[0], '\0');
    // Hidden entries are listed too, so a dot-named partial file would also fail the check.
    EXPECT_TRUE(QDir(Pc("")).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(Pc("")).entryList(QDir::Files | QDir::Hidden).join(",").toStdString();

    ASSERT_TRUE(m_pShell->WaitUsable(kEventWaitMs));
    m_ui.Clear();
    {
        CUploadDlg dlg(nullptr, szResult);
        dlg.show();
        dlg.findChild<QLineEdit*>(QStringLiteral("IDC_UP_FOLDER"))->setText(Pc(""));
        m_ui.AnswerBox(IDOK);
        Click(dlg, "IDC_UP_START");
        ASSERT_TRUE(WaitEnded(dlg));
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{QStringLiteral("DB serial upload is completed!")});
    // On success the buffer holds the saved file's path in the file-system encoding, compared here
    // in cleaned form.
    EXPECT_EQ(QFile::decodeName(szResult), QDir::cleanPath(Pc("db.dat")));
    EXPECT_EQ(Bytes(Pc("db.dat")), content);
}

}  // namespace
