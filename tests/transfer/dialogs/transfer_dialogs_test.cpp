// The Download, Upload and Serial Setting dialogs on their own: initial
// states, every refusal on Start, the serial port choice, and real transfers
// with the simulated USB receiver (progress, responsiveness, Cancel).
#include "db/db_globals.h"
#include "res/resource_ids.h"
#include "reset_db_globals.h"
#include "settings_sandbox.h"
#include "transfer/dialogs/download_dlg.h"
#include "transfer/dialogs/serial_setting_dlg.h"
#include "transfer/dialogs/upload_dlg.h"
#include "transfer/serial_port.h"
#include "ui_script.h"
#include "usb_sim_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Bounds every wait for a dialog state, including whole USB transfers.
constexpr int kWaitMs = 120000;

// Uses EXPECT rather than ASSERT so it can be called inside expressions. The missing name is
// recorded as a failure and null is returned.
template <class T>
T* Child(QWidget& dlg, const char* pszName)
{
    T* p = dlg.findChild<T*>(QString::fromLatin1(pszName));
    EXPECT_NE(p, nullptr) << pszName;
    return p;
}

// Fails without clicking if the button is missing or disabled.
void Click(QWidget& dlg, const char* pszName)
{
    QPushButton* p = Child<QPushButton>(dlg, pszName);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->isEnabled()) << pszName;
    p->click();
}

// Waits until the dialog has ended (a worker ends it by itself).
bool WaitEnded(QDialog& dlg)
{
    return QTest::qWaitFor([&] { return !dlg.isVisible(); }, kWaitMs);
}

// Builds on the USB simulator fixture. Each test starts from reset globals and the "COM1" port,
// with the work folder already created.
class TransferDialogTest : public UsbSimTest {
protected:
    void SetUp() override
    {
        UsbSimTest::SetUp();
        ResetDbGlobals();
        SetSerialPortName("COM1");
        std::filesystem::create_directories(WorkDir());
    }
    void TearDown() override
    {
        ResetDbGlobals();
        SetSerialPortName("COM1");
        UsbSimTest::TearDown();
    }

    // With an empty name, std::filesystem's "/" appends a trailing separator, so Work("") ends in
    // "/". That is why result paths are compared through QDir::cleanPath.
    QString Work(const char* pszName) const
    {
        return QString::fromStdString((WorkDir() / pszName).string());
    }

    // Keeps the stored settings this fixture writes in a sandbox, which Value and SetValue read
    // and write.
    SettingsSandbox m_sandbox;
    UiScript m_ui;
};

// --- Serial Setting -------------------------------------------------------------

TEST_F(TransferDialogTest, SerialSettingShowsChoosesAndRemembersThePort)
{
    {
        CSerialSettingDlg dlg;
        auto* pPort = Child<QComboBox>(dlg, "IDC_SERIAL_PORT");
        auto* pBaud = Child<QComboBox>(dlg, "IDC_SERIAL_BAUD");
        // "COM1" comes from SetUp. Baud offers exactly one entry, 115200, and the port list cannot
        // be typed into.
        EXPECT_EQ(pPort->currentText(), "COM1");
        EXPECT_EQ(pBaud->currentText(), "115200");
        EXPECT_EQ(pBaud->count(), 1);
        EXPECT_FALSE(pPort->isEditable());
        pPort->setCurrentText("COM3");
        // Accepting stores the choice both in the port layer and in the sandboxed setting.
        dlg.accept();
    }
    EXPECT_EQ(GetSerialPortName(), "COM3");
    EXPECT_EQ(m_sandbox.Value("VelmoraSetting/SerialPort").toString(), "COM3");
    {
        CSerialSettingDlg dlg;
        EXPECT_EQ(Child<QComboBox>(dlg, "IDC_SERIAL_PORT")->currentText(), "COM3");
        Child<QComboBox>(dlg, "IDC_SERIAL_PORT")->setCurrentText("COM2");
        // Rejecting must leave the accepted COM3 in place, not the COM2 just selected.
        dlg.reject();
    }
    EXPECT_EQ(GetSerialPortName(), "COM3");

    // The next run starts with the remembered port; a stored name the port
    // layer cannot open is ignored.
    SetSerialPortName("COM1");
    // Reads the stored setting back into the port layer, as a fresh start would.
    CSerialSettingDlg::RestoreStoredPort();
    EXPECT_EQ(GetSerialPortName(), "COM3");
    // A stored value shaped like a relative path is refused, so the port stays at the "COM1" set
    // just before.
    m_sandbox.SetValue("VelmoraSetting/SerialPort", "../../etc/passwd");
    SetSerialPortName("COM1");
    CSerialSettingDlg::RestoreStoredPort();
    EXPECT_EQ(GetSerialPortName(), "COM1");
}

TEST_F(TransferDialogTest, SerialSettingListsTheAdaptersPresent)
{
    // A fake device folder of empty files stands in for the device nodes AvailablePorts scans.
    QTemporaryDir dev;
    QDir(dev.path()).mkpath("serial/by-id");
    for (const char* pszName : {"ttyUSB1", "ttyUSB0", "ttyACM0", "ttyS0", "tty1",
                                "serial/by-id/usb-FTDI_FT232R-if00-port0"}) {
        QFile f(dev.filePath(pszName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The test expects COM1 to COM4 first, then ttyUSB in ascending order (USB0 before USB1 even
    // though USB1 was created first), then ttyACM, then the by-id entry. ttyS0 and tty1 are not
    // listed.
    const QStringList expected{"COM1",
                               "COM2",
                               "COM3",
                               "COM4",
                               dev.filePath("ttyUSB0"),
                               dev.filePath("ttyUSB1"),
                               dev.filePath("ttyACM0"),
                               dev.filePath("serial/by-id/usb-FTDI_FT232R-if00-port0")};
    EXPECT_EQ(CSerialSettingDlg::AvailablePorts(dev.path()), expected);

    // A remembered adapter that is not plugged in stays the choice.
    SetSerialPortName("/dev/ttyUSB77");
    CSerialSettingDlg dlg;
    EXPECT_EQ(Child<QComboBox>(dlg, "IDC_SERIAL_PORT")->currentText(), "/dev/ttyUSB77");
}

// --- Download: initial state and refusals -----------------------------------------

TEST_F(TransferDialogTest, DownloadStartsFromFileWhenNoDatabaseIsOpen)
{
    // With no open database, the dialog starts in from-file mode with the file controls enabled.
    CDownloadDlg none(nullptr, QString());
    EXPECT_TRUE(Child<QCheckBox>(none, "IDC_DOWN_FROM_FILE")->isChecked());
    EXPECT_TRUE(Child<QPushButton>(none, "IDC_DOWN_FILE_BUTTON")->isEnabled());
    EXPECT_TRUE(Child<QGroupBox>(none, "IDC_DOWN_LOCAL_GROUP")->isEnabled());

    // With an open database path, from-file mode starts off and the file button and path field are
    // disabled.
    CDownloadDlg open(nullptr, Work("a.dat.bak"));
    auto* pBox = Child<QCheckBox>(open, "IDC_DOWN_FROM_FILE");
    EXPECT_FALSE(pBox->isChecked());
    EXPECT_FALSE(Child<QPushButton>(open, "IDC_DOWN_FILE_BUTTON")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(open, "IDC_DOWN_FILE_PATH")->isEnabled());
    // Clicking the box both sets m_bFromFile and enables the file button.
    pBox->click();
    EXPECT_TRUE(open.m_bFromFile);
    EXPECT_TRUE(Child<QPushButton>(open, "IDC_DOWN_FILE_BUTTON")->isEnabled());

    // The chosen path is stored in m_strFilePath and shown in the path field.
    m_ui.AnswerFileDialog(Work("chosen.dat"));
    Click(open, "IDC_DOWN_FILE_BUTTON");
    EXPECT_EQ(open.m_strFilePath, Work("chosen.dat"));
    EXPECT_EQ(Child<QLineEdit>(open, "IDC_DOWN_FILE_PATH")->text(), Work("chosen.dat"));
}

// One refusal scenario. Every case must end with the dialog still open and Start enabled again.
struct DownloadRefusal {
    const char* pszCase;
    int nDevice;
    bool bDocOpen;
    // When set, the test puts the dialog straight into from-file mode with this file.
    const char* pszChosenFile;  // relative to the work folder; null: none
    int nAnswer;                // to the question, when it comes
    QStringList boxes;          // every box shown
};

// Makes gtest print only the case name instead of the struct's raw bytes.
void PrintTo(const DownloadRefusal& c, std::ostream* os)
{
    *os << c.pszCase;
}

class DownloadRefusalTest : public TransferDialogTest,
                            public testing::WithParamInterface<DownloadRefusal> {};

TEST_P(DownloadRefusalTest, StartTellsWhyAndStaysOpen)
{
    const DownloadRefusal& c = GetParam();
    // The question text exactly as the dialog shows it, repeated words included.
    const QString question =
            "If you download this DB file, then the existing DB in the STB will be deleted. is "
            "deleted. Are you sure to continue?";
    g_nDevice = c.nDevice;
    // No receiver answers at this endpoint root.
    setenv("VELMORA_USB_ROOT", Work("no-receiver").toLocal8Bit().constData(), 1);
    // The "open database" file must exist for the cases that pass its path.
    QFile doc(Work("a.dat.bak"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("database");
    doc.close();
    CDownloadDlg dlg(nullptr, c.bDocOpen ? Work("a.dat.bak") : QString());
    if (c.pszChosenFile) {
        dlg.m_bFromFile = true;
        dlg.m_strFilePath = Work(c.pszChosenFile);
    }
    // A port path that cannot be opened makes the serial case fail in the port layer.
    SetSerialPortName(Work("no-such-tty").toStdString());
    dlg.show();
    // Queued before Start. If no question comes up, as in "nothing to send", the answer is simply
    // not used.
    m_ui.AnswerBox(c.nAnswer);
    Click(dlg, "IDC_DOWN_START");
    // The serial refusal arrives asynchronously from the worker, so the test waits for Start to be
    // enabled again before reading the boxes.
    if (c.nDevice == kDeviceSerial) {
        // The port layer's refusal comes from the worker; the dialog stays.
        EXPECT_TRUE(QTest::qWaitFor(
                [&] { return Child<QPushButton>(dlg, "IDC_DOWN_START")->isEnabled(); }, kWaitMs));
    }
    // "?" stands for the question; a text ending in '*' is matched as a prefix.
    const QStringList shown = m_ui.BoxTexts();
    ASSERT_EQ(shown.size(), c.boxes.size()) << c.pszCase << ": " << shown.join(" | ").toStdString();
    for (int i = 0; i < shown.size(); ++i) {
        const QString& want = c.boxes[i];
        // For example, "Cannot open *" becomes "Cannot open " via chopped(1), and the shown text
        // only has to start with it.
        if (want == "?")
            EXPECT_EQ(shown[i], question);
        else if (want.endsWith('*'))
            EXPECT_TRUE(shown[i].startsWith(want.chopped(1))) << shown[i].toStdString();
        else
            EXPECT_EQ(shown[i], want);
    }
    EXPECT_TRUE(dlg.isVisible()) << c.pszCase;
    EXPECT_TRUE(Child<QPushButton>(dlg, "IDC_DOWN_START")->isEnabled());
    // Clears the override so later tests use the default USB root.
    unsetenv("VELMORA_USB_ROOT");
}

// The test expects "nothing to send" to fail before any question and "declined" to stop after it.
// In "file gone" the open error replaces the FTP refusal, so the file is checked before the
// transport.
INSTANTIATE_TEST_SUITE_P(
        Cases, DownloadRefusalTest,
        testing::Values(DownloadRefusal{"nothing to send",
                                        kDeviceUsb,
                                        false,
                                        nullptr,
                                        IDYES,
                                        {"Please open or select your DB file first."}},
                        DownloadRefusal{"declined", kDeviceUsb, true, nullptr, IDNO, {"?"}},
                        DownloadRefusal{"FTP",
                                        kDeviceFtp,
                                        true,
                                        nullptr,
                                        IDYES,
                                        {"?", "Sorry, FTP Service is not available now."}},
                        DownloadRefusal{"USB absent",
                                        kDeviceUsb,
                                        true,
                                        nullptr,
                                        IDYES,
                                        {"?", "USB is not connected. Try again!"}},
                        DownloadRefusal{"serial port absent",
                                        kDeviceSerial,
                                        true,
                                        nullptr,
                                        IDYES,
                                        {"?", "Open fail! You can't open serial port.*"}},
                        DownloadRefusal{"file gone",
                                        kDeviceFtp,
                                        false,
                                        "missing.dat",
                                        IDYES,
                                        {"?", "Cannot open *"}}),
        [](const testing::TestParamInfo<DownloadRefusal>& info) {
            // Turns each case name into a valid test name, e.g. "serial port absent" becomes
            // "serial_port_absent".
            std::string s = info.param.pszCase;
            for (char& ch : s)
                if (!isalnum(static_cast<unsigned char>(ch)))
                    ch = '_';
            return s;
        });

// --- Upload: refusals -----------------------------------------------------------

TEST_F(TransferDialogTest, UploadRefusalsLeaveNothingBehind)
{
    // Stays zero-filled throughout, since no refusal may write a result.
    char szResult[kUploadResultLen] = {};
    CUploadDlg dlg(nullptr, szResult);
    dlg.show();
    auto* pFolder = Child<QLineEdit>(dlg, "IDC_UP_FOLDER");
    // "Open after" starts checked.
    EXPECT_TRUE(Child<QCheckBox>(dlg, "IDC_UP_OPEN_AFTER")->isChecked());

    // With an empty folder, the refusal comes before any device is tried.
    g_nDevice = kDeviceUsb;
    Click(dlg, "IDC_UP_START");
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{"Please select the folder first."});

    m_ui.Clear();
    g_nDevice = kDeviceFtp;
    pFolder->setText(Work(""));
    Click(dlg, "IDC_UP_START");
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{"Sorry, FTP Service is not available now."});

    m_ui.Clear();
    g_nDevice = kDeviceSerial;
    // A folder that does not exist is refused with the generic file error, before the serial port
    // is touched.
    pFolder->setText(Work("no/such/folder"));
    Click(dlg, "IDC_UP_START");
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{"Can't open file."});

    // A path that would not fit the caller's buffer is refused, not cut.
    m_ui.Clear();
    // Appends segments until the path's local 8-bit length reaches kUploadResultLen. Each suffix
    // is the current length, so the folder names never repeat.
    QString deep = Work("");
    while (deep.toLocal8Bit().size() < kUploadResultLen)
        deep += QStringLiteral("/long-folder-name-%1").arg(deep.size());
    ASSERT_TRUE(QDir().mkpath(deep));
    pFolder->setText(deep);
    Click(dlg, "IDC_UP_START");
    ASSERT_EQ(m_ui.BoxTexts().size(), 1);
    EXPECT_TRUE(m_ui.BoxTexts()[0].startsWith("The path of the file to fetch is too long"));
    // The refusal must come before any file is created in that folder.
    EXPECT_TRUE(QDir(deep).entryList(QDir::Files).isEmpty());

    // USB without a receiver: nothing reserved is left behind.
    m_ui.Clear();
    g_nDevice = kDeviceUsb;
    // The override applies only to this Start. It is cleared right after, before the checks.
    setenv("VELMORA_USB_ROOT", Work("no-receiver").toLocal8Bit().constData(), 1);
    pFolder->setText(Work(""));
    Click(dlg, "IDC_UP_START");
    unsetenv("VELMORA_USB_ROOT");
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{"USB is not connected. Try again!"});
    // No db.dat placeholder is kept once the USB check fails.
    EXPECT_FALSE(QFile::exists(Work("db.dat")));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(szResult[0], '\0');
}

TEST_F(TransferDialogTest, UploadBrowseAndOpenAfterChoice)
{
    char szResult[kUploadResultLen] = {};
    CUploadDlg dlg(nullptr, szResult);
    // The answer is consumed by the folder picker that Browse opens.
    m_ui.AnswerFileDialog(Work(""));
    Click(dlg, "IDC_UP_BROWSE");
    ASSERT_EQ(m_ui.FileDialogs().size(), 1u);
    EXPECT_EQ(m_ui.FileDialogs()[0].kind, framework::FileDialogKind::Folder);
    // The caption is checked verbatim, spelling included.
    EXPECT_EQ(m_ui.FileDialogs()[0].caption, "Selecte the folder to save file.");
    EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_UP_FOLDER")->text(), Work(""));

    // A choice that is no folder of the file system: the error box with its
    // own caption, and the folder stays.
    m_ui.Clear();
    // A path that is not an existing folder triggers the error box rather than being copied into
    // the field.
    m_ui.AnswerFileDialog(Work("no/such/folder"));
    Click(dlg, "IDC_UP_BROWSE");
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, "Can not return a path for the selected item!");
    EXPECT_EQ(m_ui.Boxes()[0].caption, "Error Message");
    EXPECT_EQ(m_ui.Boxes()[0].icon, framework::MbIcon::Error);
    EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_UP_FOLDER")->text(), Work(""));

    // The check box takes the typed folder too.
    Child<QLineEdit>(dlg, "IDC_UP_FOLDER")->setText(Work("typed"));
    Child<QCheckBox>(dlg, "IDC_UP_OPEN_AFTER")->click();
    EXPECT_FALSE(dlg.m_bOpenAfter);
    EXPECT_EQ(dlg.m_strFolder, Work("typed"));
}

// The real box: the caption given, above every other window; other boxes
// keep the application's title.
TEST(MessageBoxCaption, ABoxWithItsOwnCaptionStaysOnTop)
{
    // Sets the caption that boxes without one of their own use.
    framework::MessageBoxes::SetCaption(QStringLiteral("Zonteq Velmora 1.2.1"));
    struct Seen {
        QString caption;
        bool bTopmost = false;
    };
    // A zero-delay single shot fires once the box's modal loop is running. It records the title
    // and the on-top flag, then presses OK so Show returns.
    const auto pressWhenShown = [](Seen* pSeen) {
        QTimer::singleShot(0, [pSeen] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(pBox, nullptr);
            pSeen->caption = pBox->windowTitle();
            pSeen->bTopmost = pBox->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            pBox->button(QMessageBox::Ok)->click();
        });
    };
    Seen own;
    pressWhenShown(&own);
    // The final true, together with an explicit caption, asks for the box that stays on top.
    EXPECT_EQ(framework::MessageBoxes::Show(
                      QStringLiteral("Can not return a path for the selected item!"),
                      framework::MbButtons::Ok, framework::MbIcon::Error,
                      QStringLiteral("Error Message"), true),
              IDOK);
    EXPECT_EQ(own.caption, "Error Message");
    EXPECT_TRUE(own.bTopmost);

    Seen plain;
    pressWhenShown(&plain);
    // Without a caption argument, the box uses the one set above and is not kept on top.
    EXPECT_EQ(framework::MessageBoxes::Show(QStringLiteral("Can't open file.")), IDOK);
    EXPECT_EQ(plain.caption, "Zonteq Velmora 1.2.1");
    EXPECT_FALSE(plain.bTopmost);
}

// --- Real transfers with the simulated receiver -----------------------------------

TEST_F(TransferDialogTest, UsbDownloadMovesTheProgressBarAndKeepsTheInterfaceResponsive)
{
    StartSim();
    g_nDevice = kDeviceUsb;
    // 1 MiB of pattern bytes, large enough for several progress steps.
    const auto bytes = PatternBytes(1 << 20);
    WriteBytes(WorkDir() / "a.dat.bak", bytes);

    CDownloadDlg dlg(nullptr, Work("a.dat.bak"));
    dlg.show();
    std::set<int> values;
    auto* pProgress = Child<QProgressBar>(dlg, "IDC_DOWN_PROGRESS");
    // Collects distinct progress values. At least three of them show the bar moving rather than
    // jumping straight to the end.
    QObject::connect(pProgress, &QProgressBar::valueChanged, [&](int n) { values.insert(n); });
    int nTicks = 0;
    // A zero-interval timer fires only when the GUI thread handles events, so nTicks above zero
    // proves the worker did not block it.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++nTicks; });
    ticker.start(0);
    // The first answer is for the delete question, the second for the completion notice.
    m_ui.AnswerBox(IDYES);
    m_ui.AnswerBox(IDOK);
    Click(dlg, "IDC_DOWN_START");
    // Start is disabled as soon as the transfer begins.
    EXPECT_FALSE(Child<QPushButton>(dlg, "IDC_DOWN_START")->isEnabled());
    ASSERT_TRUE(WaitEnded(dlg));
    ticker.stop();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ReadBytes(StbDir() / "edit_db.dat"), bytes);
    EXPECT_GE(values.size(), 3u);
    EXPECT_EQ(pProgress->value(), 100);
    EXPECT_GT(nTicks, 0);  // events were handled while the worker ran
    ASSERT_GE(m_ui.BoxTexts().size(), 2);
    EXPECT_EQ(m_ui.BoxTexts().last(), "DB download is completed! Please restart the STB!");
}

TEST_F(TransferDialogTest, UsbUploadFillsTheResultBuffer)
{
    StartSim();
    g_nDevice = kDeviceUsb;
    const auto bytes = PatternBytes(300000, 7);
    WriteBytes(StbDir() / "db.dat", bytes);
    // With db.dat already present, the upload is expected to choose the next free name, db1.dat.
    WriteBytes(WorkDir() / "db.dat", {1, 2, 3});  // taken: the next name is db1.dat

    char szResult[kUploadResultLen] = {};
    CUploadDlg dlg(nullptr, szResult);
    dlg.show();
    Child<QLineEdit>(dlg, "IDC_UP_FOLDER")->setText(Work(""));
    m_ui.AnswerBox(IDOK);
    Click(dlg, "IDC_UP_START");
    ASSERT_TRUE(WaitEnded(dlg));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // cleanPath gives a canonical form of the path, matching how the dialog reports it in the
    // buffer.
    EXPECT_EQ(QString::fromLocal8Bit(szResult), QDir::cleanPath(Work("db1.dat")));
    EXPECT_EQ(ReadBytes(WorkDir() / "db1.dat"), bytes);
}

TEST_F(TransferDialogTest, CancelDuringAUsbUploadWaitsForTheWorkerAndLeavesNoFile)
{
    StbSimOptions options;
    StartSim(options);
    g_nDevice = kDeviceUsb;
    // 8 MiB lengthens the transfer so the Cancel click lands while data is still moving.
    WriteBytes(StbDir() / "db.dat", PatternBytes(8 << 20, 3));

    char szResult[kUploadResultLen] = {};
    CUploadDlg dlg(nullptr, szResult);
    dlg.show();
    Child<QLineEdit>(dlg, "IDC_UP_FOLDER")->setText(Work(""));
    auto* pProgress = Child<QProgressBar>(dlg, "IDC_UP_PROGRESS");
    Click(dlg, "IDC_UP_START");
    // Waits for the first progress, or for the dialog to end on its own.
    ASSERT_TRUE(
            QTest::qWaitFor([&] { return pProgress->value() > 0 || !dlg.isVisible(); }, kWaitMs));
    if (!dlg.isVisible())
        GTEST_SKIP() << "the transfer ended before Cancel could be pressed";
    Click(dlg, "IDCANCEL");
    ASSERT_TRUE(WaitEnded(dlg));
    // Under load the last chunk may already be in when Cancel is pressed:
    // then the transfer stands whole, otherwise nothing is left.
    if (dlg.result() == QDialog::Accepted) {
        EXPECT_EQ(QString::fromLocal8Bit(szResult), QDir::cleanPath(Work("db.dat")));
        EXPECT_EQ(ReadBytes(WorkDir() / "db.dat"), PatternBytes(8 << 20, 3));
        return;
    }
    // On the cancelled path the buffer stays empty and the work folder holds no file at all.
    EXPECT_EQ(szResult[0], '\0');
    EXPECT_TRUE(QDir(Work("")).entryList(QDir::Files).isEmpty())
            << QDir(Work("")).entryList(QDir::Files).join(",").toStdString();
}

}  // namespace
