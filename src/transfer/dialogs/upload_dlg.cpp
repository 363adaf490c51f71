/*
 * Builds the upload dialog and starts uploads from it. OnStart checks the folder and the device,
 * reserves a target name, refuses a path too long for the caller's buffer and starts a USB or
 * serial worker. The worker reports through ClearOpenAfter and FinishUpload, which decide whether
 * the dialog ends with OK and fill the result buffer. The open-after choice and the file path are
 * shared with the worker under m_mutex. m_strWritten is handed to the serial worker by reference
 * and holds the name it actually wrote when FinishUpload reads it.
 */
#include "transfer/dialogs/upload_dlg.h"

#include "db/db_globals.h"
#include "framework/file_dialogs.h"
#include "framework/message_boxes.h"
#include "res/resource_ids.h"
#include "transfer/serial_transfer.h"

#include "transfer/upload_target.h"
#include "transfer/usb_bulk_transfer.h"
#include "transfer/usb_transfer_start.h"
#include "transfer/usb_upload_job.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

using framework::MbButtons;
using framework::MbIcon;
using framework::MessageBoxes;

CUploadDlg::CUploadDlg(QWidget* pParent, char* pszResult)
    : CTransferDlg(pParent), m_pszResult(pszResult)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_UPLOAD_DLG));
    setWindowTitle(QStringLiteral("Upload from Target"));

    m_pFolder = new QLineEdit(this);
    m_pFolder->setObjectName(VELMORA_OBJECT_NAME(IDC_UP_FOLDER));
    m_pFolder->setMinimumWidth(320);
    auto* pBrowse = new QPushButton(QStringLiteral("Browse(&B)"), this);
    pBrowse->setObjectName(VELMORA_OBJECT_NAME(IDC_UP_BROWSE));
    pBrowse->setAutoDefault(false);
    connect(pBrowse, &QPushButton::clicked, this, &CUploadDlg::OnBrowse);

    m_pOpenAfter = new QCheckBox(QStringLiteral("Open Upload DB file(&O)"), this);
    m_pOpenAfter->setObjectName(VELMORA_OBJECT_NAME(IDC_UP_OPEN_AFTER));
    // The box starts from m_bOpenAfter, true by default, so an upload opens its file unless the
    // user clears it.
    m_pOpenAfter->setChecked(m_bOpenAfter);
    connect(m_pOpenAfter, &QCheckBox::clicked, this, &CUploadDlg::OnOpenAfter);

    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(VELMORA_OBJECT_NAME(IDC_UP_PROGRESS));
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);

    m_pStart = new QPushButton(QStringLiteral("Start(&S)"), this);
    m_pStart->setObjectName(VELMORA_OBJECT_NAME(IDC_UP_START));
    m_pStart->setDefault(true);
    connect(m_pStart, &QPushButton::clicked, this, &CUploadDlg::OnStart);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel(&C)"), this);
    pCancel->setObjectName(VELMORA_OBJECT_NAME(IDCANCEL));
    pCancel->setAutoDefault(false);
    connect(pCancel, &QPushButton::clicked, this, &CUploadDlg::reject);

    auto* pFolderRow = new QHBoxLayout;
    pFolderRow->addWidget(m_pFolder, 1);
    pFolderRow->addWidget(pBrowse);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pStart);
    pButtons->addWidget(pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(QStringLiteral("Local directory"), this));
    pLayout->addLayout(pFolderRow);
    pLayout->addWidget(m_pOpenAfter);
    pLayout->addWidget(new QLabel(QStringLiteral("Upload Progress"), this));
    pLayout->addWidget(m_pProgress);
    pLayout->addLayout(pButtons);

    // Hands this bar and Start button to the base, which queues progress onto the bar and disables
    // Start while a worker runs.
    SetControls(m_pProgress, m_pStart);
}

void CUploadDlg::OnBrowse()
{
    const QString folder = framework::FileDialogs::GetExistingDirectory(
            this, QStringLiteral("Selecte the folder to save file."));
    // An empty result means the folder dialog was dismissed; the folder chosen before stays.
    if (folder.isEmpty())
        return;
    if (!QFileInfo(folder).isDir()) {
        MessageBoxes::Show(QStringLiteral("Can not return a path for the selected item!"),
                           MbButtons::Ok, MbIcon::Error, QStringLiteral("Error Message"), true);
        return;
    }
    m_strFolder = folder;
    m_pFolder->setText(m_strFolder);
}

void CUploadDlg::OnOpenAfter()
{
    std::lock_guard lock(m_mutex);
    // The folder text is copied at the same time, under the lock that FinishUpload also takes.
    m_bOpenAfter = m_pOpenAfter->isChecked();
    m_strFolder = m_pFolder->text();
}

void CUploadDlg::ClearOpenAfter()
{
    std::lock_guard lock(m_mutex);
    m_bOpenAfter = false;
}

void CUploadDlg::SetWrittenPath(const std::string& strPath)
{
    std::lock_guard lock(m_mutex);
    m_strFilePath = QFile::decodeName(strPath.c_str());
}

void CUploadDlg::FinishUpload()
{
    bool bOpen;
    {
        std::lock_guard lock(m_mutex);
        // The serial worker names the file it wrote, on this same thread
        // just before.
        if (!m_strWritten.empty())
            m_strFilePath = QFile::decodeName(m_strWritten.c_str());
        bOpen = m_bOpenAfter && !IsCancelled();
        // Cancel came while the last bytes were arriving: the transfer ends
        // cancelled, and a cancelled transfer leaves no file behind.
        if (IsCancelled())
            QFile::remove(m_strFilePath);
        // Copies at most kUploadResultLen - 1 bytes, then terminates: for the 256-byte buffer, up
        // to 255 bytes and a zero at index 255.
        if (bOpen) {
            const QByteArray path = QFile::encodeName(m_strFilePath);
            // Checked at Start: the path always fits.
            const size_t n =
                    std::min<size_t>(static_cast<size_t>(path.size()), kUploadResultLen - 1);
            std::memcpy(m_pszResult, path.constData(), n);
            m_pszResult[n] = '\0';
        }
    }
    // Only an open-after success ends with OK. A good upload with the box cleared, a failure
    // (ClearOpenAfter) or a cancel all end with Cancel, so OK always means the buffer holds a
    // path.
    EndDialog(bOpen ? TransferEnd::Ok : TransferEnd::Cancel);
}

void CUploadDlg::OnStart()
{
    // A second Start while a worker runs is ignored; the base also disables the button then.
    if (IsWorkerRunning())
        return;
    // A folder typed into the edit counts as chosen.
    m_strFolder = m_pFolder->text();
    if (m_strFolder.isEmpty()) {
        Message(QStringLiteral("Please select the folder first."));
        return;
    }
    if (g_nDevice == kDeviceFtp) {
        Message(QStringLiteral("Sorry, FTP Service is not available now."));
        return;
    }
    // A device other than USB or serial does nothing here, and no message is shown.
    if (g_nDevice != kDeviceUsb && g_nDevice != kDeviceSerial)
        return;
    if (g_nDevice == kDeviceUsb && !UsbCheckConnection(*this))
        return;

    const std::string strTarget = ChooseUploadTarget(QFile::encodeName(m_strFolder).toStdString());
    // An empty name means no file could be chosen in the folder. Each later refusal releases the
    // name reserved here.
    if (strTarget.empty()) {
        Message(QStringLiteral("Can't open file."));
        return;
    }
    // The document takes the fetched file's path in a buffer of fixed size:
    // a path that would not fit is refused here, never cut.
    if (strTarget.size() >= static_cast<size_t>(kUploadResultLen)) {
        ReleaseUploadTarget(strTarget);
        // For example, a 300-character path is reported as 300 characters, with at most 255
        // allowed.
        Message(QStringLiteral("The path of the file to fetch is too long (%1 characters; at most "
                               "%2):\n%3\nChoose a folder with a shorter path.")
                        .arg(strTarget.size())
                        .arg(kUploadResultLen - 1)
                        .arg(QFile::decodeName(strTarget.c_str())));
        return;
    }
    // m_strFilePath is set under the lock because FinishUpload may read it from the worker.
    // m_strWritten gets the same path, which the serial worker overwrites with the name it wrote.
    SetWrittenPath(strTarget);
    m_strWritten = strTarget;
    m_strFileName = QFileInfo(m_strFilePath).fileName();
    m_pProgress->setValue(0);

    // The USB job is prepared here on the dialog's thread. A failed preparation releases the
    // reserved name and starts no worker.
    if (g_nDevice == kDeviceUsb) {
        auto job = std::make_shared<UsbUploadJob>();
        if (!UsbPrepareUpload(*this, strTarget, *job)) {
            ReleaseUploadTarget(strTarget);
            return;
        }
        // The cancel flag is cleared just before the worker starts, so a Cancel from an earlier
        // run does not stop this one.
        ClearCancel();
        StartWorker([job] { UsbUploadThread(*job); });
        return;
    }
    ClearCancel();
    // The serial worker opens the port itself and releases the reserved name if the transfer
    // fails.
    StartWorker([this] { SerialUploadThread(*this, m_strWritten); });
}
