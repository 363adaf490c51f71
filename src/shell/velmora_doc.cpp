#include "shell/velmora_doc.h"

#include "db/db_globals.h"
#include "db/statement_cache.h"
#include "framework/copy_file_atomically.h"
#include "framework/frame.h"
#include "framework/message_boxes.h"
#include "framework/profile.h"
#include "res/resource_ids.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

using framework::MbButtons;
using framework::MbIcon;
using framework::MessageBoxes;

namespace {

constexpr const char* kSettingSection = "VelmoraSetting";

void SendStatusText(int nPane, const char* pszText)
{
    if (framework::Frame* frame = framework::GetMainFrame())
        frame->OnSetPaneText(nPane, QString::fromLatin1(pszText));
}

}  // namespace

CVelmoraDoc::CVelmoraDoc()
{
    MapCommandRange(ID_TARGET_CORVID200, ID_TARGET_VEYRA400, [this](int id) { OnSetTarget(id); });
    MapUpdateRange(ID_TARGET_CORVID200, ID_TARGET_VEYRA400,
                   [this](framework::CmdUI& ui) { ui.SetCheck(ui.Id() == m_nTargetCmd); });
    MapCommandRange(ID_DEVICE_SERIAL, ID_DEVICE_USB, [this](int id) { OnSetDevice(id); });
    MapUpdateRange(ID_DEVICE_SERIAL, ID_DEVICE_USB,
                   [this](framework::CmdUI& ui) { ui.SetCheck(ui.Id() == m_nDeviceCmd); });
    // FTP (32805), FTP Setting (32795) and, until its dialog exists, Serial
    // Setting (32771) have no handler and are shown disabled. The transfers
    // (57605, 57606) join with their dialogs.
}

CVelmoraDoc::~CVelmoraDoc()
{
    CloseDatabase();
}

void CVelmoraDoc::CloseDatabase()
{
    if (g_db) {
        DbReleaseStatements();
        sqlite3_close(g_db);
        g_db = nullptr;
    }
}

void CVelmoraDoc::DeleteContents()
{
    CloseDatabase();
}

// --- Open ------------------------------------------------------------------------

bool CVelmoraDoc::OpenWorkingCopy(const QString& path)
{
    const QString workPath = path + QStringLiteral(".bak");
    // The copy must succeed: opening whatever stale working copy happens to
    // lie there would show (and later save) data that is not the file's.
    const bool bCopied = framework::CopyFileAtomically(path, workPath);
    if (bCopied) {
        // The working copy is ours to edit even when the file is read-only.
        QFile::setPermissions(workPath, QFile::permissions(workPath) | QFile::WriteOwner);
    }
    g_bModified = 0;
    CloseDatabase();
    if (!bCopied)
        return false;
    // No create flag: a working copy that vanished is a failed open, not a
    // new empty database.
    if (sqlite3_open_v2(QFile::encodeName(workPath).constData(), &g_db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        CloseDatabase();
        return false;
    }
    return true;
}

bool CVelmoraDoc::OnOpenDocument(const QString& path)
{
    if (!Document::OnOpenDocument(path))
        return false;

    if (g_nTarget == kTargetNone) {
        MessageBoxes::Show(QStringLiteral("Select the Target, please!"));
        return false;
    }

    const QString strPrevious = m_strFilePath;
    m_strWorkPath = path + QStringLiteral(".bak");
    m_strFilePath = path;
    if (!OpenWorkingCopy(path)) {
        MessageBoxes::Show(QStringLiteral("File open failed reading DB"));
        return false;
    }

    if (m_db.ReadSchemaRevision() == 0) {
        g_bChannelSdt = ChannelSdtForRevision(g_pszExpectedRevision);
        return true;
    }

    QString text = QStringLiteral(
            "Invalid DB Version file. It must use %s. Confirm the Target Check, please.");
    text.replace(QStringLiteral("%s"), QString::fromLatin1(g_pszExpectedRevision));
    MessageBoxes::Show(text);
    CloseDatabase();

    if (strPrevious.isEmpty())
        return false;

    // Back to the file that was open, from a fresh copy: changes in its
    // working copy that were never saved are dropped.
    m_strWorkPath = strPrevious + QStringLiteral(".bak");
    m_strFilePath = strPrevious;
    if (!OpenWorkingCopy(strPrevious))
        MessageBoxes::Show(QStringLiteral("File open failed reading DB"));
    return false;
}

// --- Save ------------------------------------------------------------------------

bool CVelmoraDoc::CopyWorkingCopyTo(const QString& strTarget)
{
    QString error;
    if (m_strWorkPath.isEmpty())
        error = QStringLiteral("No DB is open.");
    else if (framework::CopyFileAtomically(m_strWorkPath, strTarget, &error))
        return true;
    MessageBoxes::Show(QStringLiteral("The DB could not be saved to %1.\n%2")
                               .arg(QDir::toNativeSeparators(strTarget), error),
                       MbButtons::Ok, MbIcon::Warning);
    return false;
}

bool CVelmoraDoc::OnSaveDocument(const QString& path)
{
    // A failed copy is reported and leaves the changes marked as unsaved;
    // the framework then keeps the old path and title.
    if (!CopyWorkingCopyTo(path))
        return false;
    g_bModified = 0;
    return true;
}

bool CVelmoraDoc::SaveModified()
{
    if (g_bModified && g_db) {
        if (MessageBoxes::Show(QStringLiteral("Do you want to save the changed DB contents?"),
                               MbButtons::YesNo) == IDYES)
            CopyWorkingCopyTo(m_strFilePath);
        g_bModified = 0;
    }
    // The operation that asked always goes on; after a failed copy the
    // changes are still in the working copy.
    return true;
}

// --- New ---------------------------------------------------------------------------

bool CVelmoraDoc::OnNewDocument()
{
    CloseDatabase();
    m_strWorkPath.clear();
    m_strFilePath.clear();
    return Document::OnNewDocument();
}

// --- Target and device --------------------------------------------------------------

void CVelmoraDoc::OnSetTarget(int nID)
{
    m_nTargetCmd = nID;
    // The target commands are consecutive, in the order of the target numbers.
    static_assert(ID_TARGET_VEYRA300 - ID_TARGET_CORVID200 == kTargetVeyra300 - kTargetCorvid200 &&
                  ID_TARGET_VEYRA400 - ID_TARGET_CORVID200 == kTargetVeyra400 - kTargetCorvid200);
    const int nTarget = nID >= ID_TARGET_CORVID200 && nID <= ID_TARGET_VEYRA400
                                ? kTargetCorvid200 + (nID - ID_TARGET_CORVID200)
                                : kTargetNone;
    SendStatusText(1, SetActiveTarget(nTarget).pszName);
    framework::Profile::WriteInt(kSettingSection, QStringLiteral("Target"), nID);
}

void CVelmoraDoc::OnSetDevice(int nID)
{
    m_nDeviceCmd = nID;
    const char* pszStatus = "Unknown";
    switch (nID) {
    case ID_DEVICE_SERIAL:
        g_nDevice = kDeviceSerial;
        pszStatus = "Serial";
        break;
    case ID_DEVICE_USB:
        g_nDevice = kDeviceUsb;
        pszStatus = "USB";
        break;
    case ID_DEVICE_FTP:
        g_nDevice = kDeviceFtp;
        pszStatus = "FTP";
        break;
    default:
        g_nDevice = kDeviceNone;
        break;
    }
    SendStatusText(2, pszStatus);
    framework::Profile::WriteInt(kSettingSection, QStringLiteral("Device"), nID);
}

void CVelmoraDoc::ApplyStoredSettings()
{
    OnSetTarget(framework::Profile::GetInt(kSettingSection, QStringLiteral("Target"),
                                           ID_TARGET_VEYRA400));
    OnSetDevice(
            framework::Profile::GetInt(kSettingSection, QStringLiteral("Device"), ID_DEVICE_USB));
}
