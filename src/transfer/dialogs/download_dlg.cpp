/*
 * Runs the Download to Target dialog: the check box and File(&F) decide which file goes, and
 * OnStart turns that choice into one send. OnStart checks in a fixed order: there is a file to
 * send, the user confirms, the USB link answers, the working copy is checkpointed, and MeasureFile
 * records the size through SetFileSize. Only then, for USB, is the size announced to the receiver
 * and a worker started on a copy of the path. Serial starts its worker at once, and FTP only says
 * it is unavailable.
 */
#include "transfer/dialogs/download_dlg.h"

#include "db/db_globals.h"
#include "db/working_copy.h"
#include "framework/file_dialogs.h"
#include "framework/message_boxes.h"
#include "res/resource_ids.h"
#include "transfer/serial_transfer.h"

#include "transfer/usb_bulk_transfer.h"
#include "transfer/usb_transfer_start.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdint>
#include <limits>

using framework::MbButtons;
using framework::MbIcon;
using framework::MessageBoxes;

CDownloadDlg::CDownloadDlg(QWidget* pParent, const QString& strDocPath)
    : CTransferDlg(pParent), m_strDocPath(strDocPath)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_DOWNLOAD_DLG));
    setWindowTitle(QStringLiteral("Download to Target"));
    // Without an open database there is nothing else to send.
    m_bFromFile = strDocPath.isEmpty();

    m_pFromFile = new QCheckBox(QStringLiteral("Download from file(&D)"), this);
    m_pFromFile->setObjectName(VELMORA_OBJECT_NAME(IDC_DOWN_FROM_FILE));
    m_pFromFile->setChecked(m_bFromFile);
    connect(m_pFromFile, &QCheckBox::clicked, this, &CDownloadDlg::OnFromFile);

    m_pLocalGroup = new QGroupBox(QStringLiteral("Local file"), this);
    m_pLocalGroup->setObjectName(VELMORA_OBJECT_NAME(IDC_DOWN_LOCAL_GROUP));
    m_pPath = new QLineEdit(m_pLocalGroup);
    m_pPath->setObjectName(VELMORA_OBJECT_NAME(IDC_DOWN_FILE_PATH));
    m_pPath->setReadOnly(true);  // only File(&F) sets the path
    m_pPath->setMinimumWidth(320);
    m_pFileButton = new QPushButton(QStringLiteral("File(&F)"), m_pLocalGroup);
    m_pFileButton->setObjectName(VELMORA_OBJECT_NAME(IDC_DOWN_FILE_BUTTON));
    m_pFileButton->setAutoDefault(false);
    connect(m_pFileButton, &QPushButton::clicked, this, &CDownloadDlg::OnFile);
    auto* pGroupLayout = new QHBoxLayout(m_pLocalGroup);
    pGroupLayout->addWidget(m_pPath, 1);
    pGroupLayout->addWidget(m_pFileButton);

    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(VELMORA_OBJECT_NAME(IDC_DOWN_PROGRESS));
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);

    m_pStart = new QPushButton(QStringLiteral("Start(&S)"), this);
    m_pStart->setObjectName(VELMORA_OBJECT_NAME(IDC_DOWN_START));
    m_pStart->setDefault(true);
    connect(m_pStart, &QPushButton::clicked, this, &CDownloadDlg::OnStart);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel(&C)"), this);
    pCancel->setObjectName(VELMORA_OBJECT_NAME(IDCANCEL));
    pCancel->setAutoDefault(false);
    connect(pCancel, &QPushButton::clicked, this, &CDownloadDlg::reject);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pStart);
    pButtons->addWidget(pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pFromFile);
    pLayout->addWidget(m_pLocalGroup);
    pLayout->addWidget(new QLabel(QStringLiteral("Download Progress"), this));
    pLayout->addWidget(m_pProgress);
    pLayout->addLayout(pButtons);

    // The base dialog is handed the progress bar and Start button here, after both exist.
    SetControls(m_pProgress, m_pStart);
    // Applies the initial m_bFromFile, so the local-file group starts disabled whenever a database
    // is open.
    UpdateEnabling();
}

void CDownloadDlg::UpdateEnabling()
{
    m_pLocalGroup->setEnabled(m_bFromFile);
    m_pPath->setEnabled(m_bFromFile);
    m_pFileButton->setEnabled(m_bFromFile);
}

void CDownloadDlg::OnFromFile()
{
    // The flag follows the box, and the chosen path is kept, so clearing and setting the box again
    // reuses it.
    m_bFromFile = m_pFromFile->isChecked();
    UpdateEnabling();
}

void CDownloadDlg::OnFile()
{
    const QString path = framework::FileDialogs::GetOpenFileName(
            this, QString(), QStringLiteral("DB File(*.dat) (*.dat);;All Files(*.*) (*)"));
    // A cancelled file dialog returns an empty path and leaves the earlier choice, if any, in
    // place.
    if (path.isEmpty())
        return;
    m_strFilePath = path;
    m_pPath->setText(m_strFilePath);
}

bool CDownloadDlg::MeasureFile()
{
    QFile file(m_strFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        Message(QStringLiteral("Cannot open %1.\n%2").arg(m_strFilePath, file.errorString()));
        return false;
    }
    const qint64 nSize = file.size();
    // SetFileSize takes a 32-bit count: a file of 4294967295 bytes still passes, and one of
    // 4294967296 is refused here.
    if (nSize > static_cast<qint64>(std::numeric_limits<uint32_t>::max())) {
        Message(QStringLiteral("%1 is too large to send to the receiver.").arg(m_strFilePath));
        return false;
    }
    SetFileSize(static_cast<uint32_t>(nSize));
    return true;
}

void CDownloadDlg::OnStart()
{
    // A second Start while the worker is moving a file does nothing.
    if (IsWorkerRunning())
        return;
    // Nothing to send: no open database and no chosen file, or the box set
    // without a file chosen yet.
    if ((m_strDocPath.isEmpty() && m_strFilePath.isEmpty()) ||
        (m_bFromFile && m_strFilePath.isEmpty())) {
        Message(QStringLiteral("Please open or select your DB file first."));
        return;
    }
    if (MessageBoxes::Show(QStringLiteral("If you download this DB file, then the existing DB in "
                                          "the STB will be deleted. is deleted. Are you sure to "
                                          "continue?"),
                           MbButtons::YesNo, MbIcon::Question) != IDYES)
        return;
    // The USB link is tested before the working copy is checkpointed, so a missing receiver stops
    // the send before the open database is touched.
    if (g_nDevice == kDeviceUsb && !UsbCheckConnection(*this))
        return;
    if (!m_bFromFile) {
        m_strFilePath = m_strDocPath;
        // The working copy's file is sent as it is: edits a WAL log still
        // holds go into it first, or the receiver would get stale data.
        DbFileError error;
        // CheckpointWorkingDb runs only while a database is open; an empty reason is reported as a
        // change still in progress.
        if (g_db && !CheckpointWorkingDb(&error)) {
            Message(QStringLiteral("The open DB cannot be prepared for sending.\n%1")
                            .arg(QString::fromStdString(
                                    error.strReason.empty()
                                            ? std::string("A change is still in progress.")
                                            : error.strReason)));
            return;
        }
    }
    // Runs after m_strFilePath is final, because the size it stores is the one UsbAnnounceDownload
    // is given below.
    if (!MeasureFile())
        return;

    // The worker lambda captures this std::string by value, so the path it uses is a copy taken
    // here.
    const std::string strPath = m_strFilePath.toStdString();
    m_pProgress->setValue(0);
    switch (g_nDevice) {
    case kDeviceUsb:
        // A failed announcement returns before ClearCancel, so no worker starts and the bar stays
        // at 0.
        if (!UsbAnnounceDownload(*this, GetFileSize()))
            return;
        ClearCancel();
        StartWorker([this, strPath] { UsbDownloadThread(*this, strPath); });
        break;
    case kDeviceSerial:
        ClearCancel();
        StartWorker([this, strPath] { SerialDownloadThread(*this, strPath); });
        break;
    // FTP only shows a message; the measured file is not sent.
    case kDeviceFtp:
        Message(QStringLiteral("Sorry, FTP Service is not available now."));
        break;
    default:
        break;
    }
}
