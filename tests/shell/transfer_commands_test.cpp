// The File menu's transfer commands with the whole program: the target and
// device checks, and real transfers from the open document, over the serial
// line to lrzsz under busybox sh on a socat pty and over USB to the
// simulated receiver.
#include "shell_fixture.h"

#include "db/db_globals.h"
#include "res/resource_ids.h"
#include "serial_pty_shell.h"
#include "shell/splitter_view.h"
#include "stb_simulator.h"
#include "test_waits.h"
#include "transfer/serial_port.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include <cstdlib>
#include <memory>

namespace {

// The save question the upload tests expect when the open file has unsaved edits.
const QString kSavePrompt = QStringLiteral("Do you want to save the changed DB contents?");
// The confirmation shown before every download; it is compared verbatim.
const QString kQuestion =
        QStringLiteral("If you download this DB file, then the existing DB in the "
                       "STB will be deleted. is deleted. Are you sure to continue?");

// A transfer over a slow, loaded line still ends well within this.
constexpr int kTransferWaitMs = 180000;

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, so two such files compare equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Exec(const QString& path, const char* pszSql)
{
    sqlite3* db = nullptr;
    // The connection is this helper's own; the result is false if either the open or the statement
    // fails, and the close runs in both cases.
    bool bOk = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
               sqlite3_exec(db, pszSql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return bOk;
}

// Presses a button of the dialog the command shows and waits until the
// worker has ended it.
void ClickAndWaitEnded(QDialog& dlg, const char* pszButton)
{
    auto* pButton = dlg.findChild<QPushButton*>(QString::fromLatin1(pszButton));
    ASSERT_NE(pButton, nullptr) << pszButton;
    pButton->click();
    // The worker, not the click, ends the dialog. A failed ASSERT here returns only from this
    // helper, and the caller's test goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.isVisible(); }, kTransferWaitMs));
}

class TransferCommandTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // usb-root and usb-stb are the simulator's root and the receiver's folder; fetched is
        // where uploads are written.
        ASSERT_TRUE(QDir().mkpath(Path("usb-root")));
        ASSERT_TRUE(QDir().mkpath(Path("usb-stb")));
        ASSERT_TRUE(QDir().mkpath(Path("fetched")));
        // The environment variable is set before any Start, so the program looks for USB transfers
        // under the simulator's root.
        setenv("VELMORA_USB_ROOT", QFile::encodeName(Path("usb-root")).constData(), 1);
    }
    void TearDown() override
    {
        // The program is destroyed first; only then is the receiver stopped and released. The
        // serial port name goes back to COM1 so that later tests see the default.
        ShellTest::TearDown();
        if (m_pSim)
            m_pSim->Stop();
        m_pSim.reset();
        m_pShell.reset();
        unsetenv("VELMORA_USB_ROOT");
        SetSerialPortName("COM1");
    }

    // The receiver on the chosen device, ready; its folder.
    QString StartReceiver(int nDevice)
    {
        if (nDevice == kDeviceUsb) {
            StbSimOptions options;
            options.strRoot = QFile::encodeName(Path("usb-root")).toStdString();
            options.strDir = QFile::encodeName(Path("usb-stb")).toStdString();
            m_pSim = std::make_unique<CStbSimulator>(options);
            std::string strError;
            EXPECT_TRUE(m_pSim->Start(&strError)) << strError;
            // The device is chosen through its command, as a user would choose it, so the global,
            // pane and store all change.
            Frame()->RouteCommand(ID_DEVICE_USB);
            return Path("usb-stb");
        }
        m_pShell = std::make_unique<CPtyShell>(QFile::encodeName(Path("serial-stb")).toStdString(),
                                               QFile::encodeName(Path("tty")).toStdString());
        EXPECT_TRUE(m_pShell->Ready()) << m_pShell->Error();
        Frame()->RouteCommand(ID_DEVICE_SERIAL);
        // Points the program's serial transfers at the pty's tty, where lrzsz answers under the
        // shell.
        SetSerialPortName(m_pShell->Tty().string());
        return Path("serial-stb");
    }

    std::unique_ptr<CStbSimulator> m_pSim;
    std::unique_ptr<CPtyShell> m_pShell;
};

// --- Target and device checks ------------------------------------------------------

TEST_F(TransferCommandTest, TransfersNeedATargetAndADevice)
{
    Start();
    struct Case {
        int nTarget;
        int nDevice;
        QString message;  // empty: the dialog comes
    };
    // With no target, the target message comes even when a device is set; a target without a
    // device asks for the device; only both together open the dialog.
    const Case cases[] = {
            {kTargetNone, kDeviceNone, QStringLiteral("Select the Target, please!")},
            {kTargetNone, kDeviceUsb, QStringLiteral("Select the Target, please!")},
            {kTargetVeyra400, kDeviceNone,
             QStringLiteral("Select the Transmission Device, please!")},
            {kTargetCorvid200, kDeviceSerial, QString()},
    };
    // Download and upload are checked against the same cases.
    for (int nCommand : {ID_DB_DOWNLOAD, ID_DB_UPLOAD}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << nCommand << " target " << c.nTarget << " device " << c.nDevice);
            // The globals are set directly, which skips the commands and the settings store.
            g_nTarget = c.nTarget;
            g_nDevice = c.nDevice;
            m_ui.Clear();
            if (c.message.isEmpty())
                m_ui.OnModal([](QDialog& dlg) { dlg.reject(); });
            Frame()->RouteCommand(nCommand);
            if (c.message.isEmpty()) {
                EXPECT_TRUE(m_ui.BoxTexts().isEmpty());
                EXPECT_EQ(m_ui.Dialogs(), QStringList{nCommand == ID_DB_DOWNLOAD
                                                              ? QStringLiteral("IDD_DOWNLOAD_DLG")
                                                              : QStringLiteral("IDD_UPLOAD_DLG")});
            } else {
                EXPECT_EQ(m_ui.BoxTexts(), QStringList{c.message});
                EXPECT_TRUE(m_ui.Dialogs().isEmpty());
            }
        }
    }
}

// --- Download of the open document -----------------------------------------------

class DownloadCommandTest : public TransferCommandTest, public testing::WithParamInterface<int> {};

TEST_P(DownloadCommandTest, SendsTheWorkingCopyWithItsUnsavedEdit)
{
    const int nDevice = GetParam();
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    // The file's bytes before the start, to prove later that the download did not save it.
    const QByteArray saved = Bytes(a);
    Start({a});
    const QString stb = StartReceiver(nDevice);
    // An unsaved edit: the download must send the working copy, not the file on disk.
    EditChannelName(1, "UNSAVED");

    // Answers are queued in the order the boxes appear: Yes to the download question, then OK to
    // the completion message.
    m_ui.AnswerBox(IDYES);
    m_ui.AnswerBox(IDOK);
    m_ui.OnModal([](QDialog& dlg) {
        // An open database: the working copy goes unless a file is chosen.
        EXPECT_FALSE(dlg.findChild<QCheckBox*>("IDC_DOWN_FROM_FILE")->isChecked());
        ClickAndWaitEnded(dlg, "IDC_DOWN_START");
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    });
    Frame()->RouteCommand(ID_DB_DOWNLOAD);

    EXPECT_EQ(m_ui.BoxTexts(),
              (QStringList{
                      kQuestion,
                      nDevice == kDeviceUsb
                              ? QStringLiteral("DB download is completed! Please restart the STB!")
                              : QStringLiteral("DB serial download is completed!")}));
    const QString far = QDir(stb).filePath(QStringLiteral("edit_db.dat"));
    // The sent file is the working copy byte for byte, edit included.
    EXPECT_EQ(Bytes(far), Bytes(a + QStringLiteral(".bak")));
    EXPECT_EQ(ChannelName(far, 1), "UNSAVED");
    // The document is as it was: still modified, the file not saved.
    EXPECT_EQ(Bytes(a), saved);
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(Doc()->m_strFilePath, a);
}

INSTANTIATE_TEST_SUITE_P(Devices, DownloadCommandTest, testing::Values(kDeviceSerial, kDeviceUsb),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == kDeviceUsb ? "Usb" : "Serial");
                         });

// A working copy in WAL mode keeps its latest edits in the log beside it;
// the receiver must get them all the same.
TEST_F(TransferCommandTest, DownloadOfAWalWorkingCopySendsItsLatestEdits)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    // The file is switched to WAL before the program opens it, so its working copy also writes a
    // log, which the check for ".bak-wal" confirms.
    ASSERT_TRUE(Exec(a, "PRAGMA journal_mode=WAL"));
    Start({a});
    const QString stb = StartReceiver(kDeviceUsb);
    EditChannelName(2, "IN THE LOG");
    // The edit sits in the log beside the working copy, so a plain copy of ".bak" would miss it.
    ASSERT_TRUE(QFile::exists(a + QStringLiteral(".bak-wal")));

    m_ui.AnswerBox(IDYES);
    m_ui.AnswerBox(IDOK);
    m_ui.OnModal([](QDialog& dlg) { ClickAndWaitEnded(dlg, "IDC_DOWN_START"); });
    Frame()->RouteCommand(ID_DB_DOWNLOAD);
    ASSERT_EQ(m_ui.BoxTexts().size(), 2);
    EXPECT_EQ(m_ui.BoxTexts()[1],
              QStringLiteral("DB download is completed! Please restart the STB!"));

    // Read from a copy on its own: no log beside it, only what was sent.
    const QString far = QDir(stb).filePath(QStringLiteral("edit_db.dat"));
    // A copy with no "-wal" file beside it, so reading it shows only what the sent file itself
    // contains.
    const QString alone = Path("alone.dat");
    ASSERT_TRUE(QFile::copy(far, alone));
    EXPECT_EQ(ChannelName(alone, 2), "IN THE LOG");
    EXPECT_EQ(StoredRevision(alone), "$Revision: 1.10 $");
    // The document goes on as before.
    EditChannelName(3, "AFTER");
    // An edit after the download still reaches the working copy, so the document's connection
    // still works.
    EXPECT_EQ(ChannelName(a + QStringLiteral(".bak"), 3), "AFTER");

    // In the middle of a change there is no consistent state to send:
    // refused, and nothing starts.
    ASSERT_EQ(sqlite3_exec(g_db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    m_ui.Clear();
    m_ui.AnswerBox(IDYES);
    m_ui.OnModal([](QDialog& dlg) {
        dlg.findChild<QPushButton*>("IDC_DOWN_START")->click();
        // The dialog stays up after Start, so the transfer never began; the test closes the dialog
        // itself.
        EXPECT_TRUE(dlg.isVisible());
        dlg.reject();
    });
    Frame()->RouteCommand(ID_DB_DOWNLOAD);
    ASSERT_EQ(m_ui.BoxTexts().size(), 2);
    EXPECT_TRUE(m_ui.BoxTexts()[1].startsWith(
            QStringLiteral("The open DB cannot be prepared for sending.")));
    // The receiver's copy of channel 3 still has the name on disk, not "AFTER", so nothing was
    // sent.
    EXPECT_EQ(ChannelName(far, 3), ChannelName(a, 3));
    // Ends the transaction so the connection is idle when the program is torn down.
    ASSERT_EQ(sqlite3_exec(g_db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
}

// --- Upload into the document ------------------------------------------------------

struct UploadCase {
    const char* pszName;
    int nDevice;
    bool bEdited;  // the open file has unsaved edits
    int nAnswer;   // to the save prompt
};

void PrintTo(const UploadCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class UploadCommandTest : public TransferCommandTest,
                          public testing::WithParamInterface<UploadCase> {};

TEST_P(UploadCommandTest, FetchedFileBecomesTheOpenDocument)
{
    const UploadCase& c = GetParam();
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    // The name on disk before any edit, for the No and unchanged cases at the end.
    const std::string original = ChannelName(a, 1);
    Start({a});
    const QString stb = StartReceiver(c.nDevice);
    const QString fetchedSource = MakeDb("stb-db.dat", SampleTarget::Veyra400);
    ASSERT_TRUE(Exec(fetchedSource, "UPDATE ChannelInfo SET name='FETCHED' WHERE ch_id=1"));
    // The receiver's folder holds the file to fetch under the name db.dat, with channel 1 renamed
    // to FETCHED.
    ASSERT_TRUE(QFile::copy(fetchedSource, QDir(stb).filePath(QStringLiteral("db.dat"))));
    if (c.bEdited)
        EditChannelName(1, "UNSAVED");
    // Leaves view 0 before the upload; the checks afterwards expect the splitter screen again.
    Frame()->SwitchView(1);

    // Over serial, the completion box comes before the save prompt, so its answer is queued first.
    if (c.nDevice == kDeviceSerial)
        m_ui.AnswerBox(IDOK);  // "DB serial upload is completed!"
    if (c.bEdited)
        m_ui.AnswerBox(c.nAnswer);
    bool bOldStillOpen = false;
    m_ui.OnModal([&](QDialog& dlg) {
        EXPECT_TRUE(dlg.findChild<QCheckBox*>("IDC_UP_OPEN_AFTER")->isChecked());
        dlg.findChild<QLineEdit*>("IDC_UP_FOLDER")->setText(Path("fetched"));
        ClickAndWaitEnded(dlg, "IDC_UP_START");
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // Read while the dialog is still open after the transfer: the old document is still open
        // at that point and is replaced only afterwards.
        bOldStillOpen = Doc()->m_strFilePath == a;
    });
    Frame()->RouteCommand(ID_DB_UPLOAD);

    QStringList expected;
    if (c.nDevice == kDeviceSerial)
        expected << QStringLiteral("DB serial upload is completed!");
    if (c.bEdited)
        expected << kSavePrompt;
    EXPECT_EQ(m_ui.BoxTexts(), expected);
    EXPECT_TRUE(bOldStillOpen);

    const QString fetched = QDir(Path("fetched")).filePath(QStringLiteral("db.dat"));
    // The fetched file is the receiver's file byte for byte, and it becomes the open document with
    // its own ".bak" working copy.
    EXPECT_EQ(Bytes(fetched), Bytes(fetchedSource));
    EXPECT_EQ(Doc()->m_strFilePath, fetched);
    EXPECT_NE(g_db, nullptr);
    // A freshly opened document starts unmodified.
    EXPECT_EQ(g_bModified, 0);
    EXPECT_NE(qobject_cast<CSplitterView*>(Frame()->Screen()), nullptr);
    EXPECT_EQ(ChannelName(fetched + QStringLiteral(".bak"), 1), "FETCHED");
    // Yes saved the edit into the old file; No left the file as it was.
    EXPECT_EQ(ChannelName(a, 1), c.bEdited && c.nAnswer == IDYES ? "UNSAVED" : original);
}

INSTANTIATE_TEST_SUITE_P(Cases, UploadCommandTest,
                         testing::Values(UploadCase{"SerialEditedYes", kDeviceSerial, true, IDYES},
                                         UploadCase{"SerialEditedNo", kDeviceSerial, true, IDNO},
                                         UploadCase{"UsbEditedYes", kDeviceUsb, true, IDYES},
                                         UploadCase{"UsbEditedNo", kDeviceUsb, true, IDNO},
                                         UploadCase{"UsbUnchanged", kDeviceUsb, false, IDYES}),
                         [](const testing::TestParamInfo<UploadCase>& info) {
                             return std::string(info.param.pszName);
                         });

// Cancel at the save prompt keeps the open file, edits and all; the fetched
// file stays where it was written.
TEST_F(TransferCommandTest, CancelAtTheSavePromptKeepsTheOpenFile)
{
    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    Start({a});
    const QString stb = StartReceiver(kDeviceUsb);
    ASSERT_TRUE(QFile::copy(MakeDb("stb-db.dat", SampleTarget::Veyra400),
                            QDir(stb).filePath(QStringLiteral("db.dat"))));
    EditChannelName(1, "UNSAVED");
    // Cancel is the only queued answer; the USB transfer shows no completion box, so the save
    // prompt is the single box.
    m_ui.AnswerBox(IDCANCEL);
    m_ui.OnModal([&](QDialog& dlg) {
        dlg.findChild<QLineEdit*>("IDC_UP_FOLDER")->setText(Path("fetched"));
        ClickAndWaitEnded(dlg, "IDC_UP_START");
    });
    Frame()->RouteCommand(ID_DB_UPLOAD);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{kSavePrompt});
    EXPECT_EQ(Doc()->m_strFilePath, a);
    // The edit survives: the flag is still set and the working copy still holds "UNSAVED".
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(ChannelName(a + QStringLiteral(".bak"), 1), "UNSAVED");
    // The fetched file is left in place even though it was not opened.
    EXPECT_TRUE(QFile::exists(QDir(Path("fetched")).filePath(QStringLiteral("db.dat"))));
}

}  // namespace
