#include "shell/velmora_doc.h"

#include "db/db_globals.h"
#include "db/undo_log.h"
#include "db/working_copy.h"
#include "editors/channels/velmora_view.h"
#include "framework/frame.h"
#include "framework/message_boxes.h"
#include "framework/profile.h"
#include "res/resource_ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <string>

using framework::MbButtons;
using framework::MbIcon;
using framework::MessageBoxes;

namespace {

constexpr const char* kSettingSection = "VelmoraSetting";
const QString kOpenFailed = QStringLiteral("File open failed reading DB");
const QString kRenumberFirst =
        QStringLiteral("The channel order in the list is not saved yet.\nRenumber before saving?");

void SendStatusText(int nPane, const char* pszText)
{
    if (framework::Frame* frame = framework::GetMainFrame())
        frame->OnSetPaneText(nPane, QString::fromLatin1(pszText));
}

std::string Native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString Shown(const std::string& strPath)
{
    return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(strPath)));
}

// The system's reason, on a line of its own.
QString WithReason(const QString& text, const DbFileError& error)
{
    if (error.strReason.empty())
        return text;
    return text + QStringLiteral("\n") + QString::fromLocal8Bit(error.strReason.c_str());
}

// What the user is told when a file cannot become the open database.
// strFailure is the program's own message for a failure of the system.
void ShowOpenError(const DbFileError& error, const QString& strFailure)
{
    const QString file = Shown(error.strPath);
    QString text;
    switch (error.problem) {
    case DbFileProblem::NotADatabase:
        text = QStringLiteral("File open failed: %1 is not a database.").arg(file);
        break;
    case DbFileProblem::Damaged:
        text = QStringLiteral("File open failed: %1 is damaged.").arg(file);
        break;
    case DbFileProblem::InUse:
        text = QStringLiteral("%1 is already open in another Velmora window.").arg(file);
        break;
    case DbFileProblem::UnsafeWorkingCopy:
        text = QStringLiteral("File open failed: the working copy %1 is a link or another "
                              "user's file. It was left as it is.")
                       .arg(file);
        break;
    default:
        text = WithReason(strFailure, error);
        break;
    }
    MessageBoxes::Show(text);
}

bool SamePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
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
    MapTransferCommands();
    MapCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); });
    MapUpdate(ID_EDIT_UNDO, [](framework::CmdUI& ui) { ui.Enable(g_db && UndoLogCanUndo()); });
    MapCommand(ID_EDIT_REDO, [this] { OnEditRedo(); });
    MapUpdate(ID_EDIT_REDO, [](framework::CmdUI& ui) { ui.Enable(g_db && UndoLogCanRedo()); });
    // One user action is one undo step, however many statements it runs;
    // the main frame says where an action begins.
    UndoLogGroupByAction(true);
    // FTP (32805) and FTP Setting (32795) have no handler and are shown
    // disabled.
}

CVelmoraDoc::~CVelmoraDoc()
{
    CloseDatabase();
    UndoLogGroupByAction(false);
}

void CVelmoraDoc::CloseDatabase()
{
    CloseWorkingDb();
    m_strWorkPath.clear();
    m_strFilePath.clear();
}

void CVelmoraDoc::DeleteContents()
{
    CloseDatabase();
}

bool CVelmoraDoc::IsModified() const
{
    return g_bModified != 0 && g_db != nullptr;
}

// --- Open ------------------------------------------------------------------------

bool CVelmoraDoc::OpenWorkingCopy(const QString& path, const QString& strFailure)
{
    CWorkingCopy copy;
    DbFileError error;
    if (!copy.Make(Native(path), &error)) {
        ShowOpenError(error, strFailure);
        return false;
    }
    g_bModified = 0;
    InstallWorkingCopy(std::move(copy));
    m_strFilePath = path;
    m_strWorkPath = path + QStringLiteral(".bak");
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

    // Until the new file's working copy is made and checked, the open
    // database stays wholly what it was.
    const QString strPrevious = m_strFilePath;
    if (!OpenWorkingCopy(path, kOpenFailed))
        return false;

    if (m_db.ReadSchemaRevision() == 0) {
        g_bChannelSdt = ChannelSdtForRevision(g_pszExpectedRevision);
        return true;
    }

    QString text = QStringLiteral(
            "Invalid DB Version file. It must use %s. Confirm the Target Check, please.");
    text.replace(QStringLiteral("%s"), QString::fromLatin1(g_pszExpectedRevision));
    MessageBoxes::Show(text);
    CloseDatabase();

    // Back to the file that was open, from a fresh copy: changes in its
    // working copy that were never saved are dropped.
    if (!strPrevious.isEmpty())
        OpenWorkingCopy(strPrevious, kOpenFailed);
    if (!g_db) {
        ClearPathName();
        SetTitle(QStringLiteral("Untitled"));
    }
    // Every view shows what is open now, not what it showed before.
    if (framework::Frame* frame = framework::GetMainFrame())
        frame->InitialUpdateFrame();
    return false;
}

// --- Save ------------------------------------------------------------------------

bool CVelmoraDoc::SaveTo(const QString& strTarget)
{
    DbFileError error;
    QString strWhy;
    if (!g_db) {
        strWhy = QStringLiteral("No DB is open.");
    } else if (SamePath(strTarget, m_strFilePath)) {
        if (SaveWorkingDb(Native(strTarget), &error)) {
            g_bModified = 0;
            UndoLogMarkSaved();
            return true;
        }
    } else {
        // Another file becomes the document: its working copy is taken
        // before the file is written, so that no other window owns it.
        CWorkingCopy next;
        if (next.Lock(Native(strTarget), &error) && SaveWorkingDb(Native(strTarget), &error)) {
            g_bModified = 0;
            if (next.Fill(&error)) {
                InstallWorkingCopy(std::move(next));
                m_strWorkPath = strTarget + QStringLiteral(".bak");
            } else {
                // Saved, but its working copy could not be made: the edits
                // go on in the old working copy, and are saved to the new file.
                ShowOpenError(error, kOpenFailed);
                UndoLogMarkSaved();
            }
            m_strFilePath = strTarget;
            return true;
        }
    }
    if (strWhy.isEmpty()) {
        switch (error.problem) {
        case DbFileProblem::InUse:
            strWhy = QStringLiteral("It is open in another Velmora window.");
            break;
        case DbFileProblem::UnsafeWorkingCopy:
            strWhy = QStringLiteral("Its working copy %1 is a link or another user's file.")
                             .arg(Shown(error.strPath));
            break;
        case DbFileProblem::Inconsistent:
            strWhy = QStringLiteral("The open DB is not in a consistent state.");
            break;
        case DbFileProblem::SameFile:
            strWhy = QStringLiteral("It is the working copy of the open DB.");
            break;
        case DbFileProblem::NoDatabase:
            strWhy = QStringLiteral("No DB is open.");
            break;
        default:
            break;
        }
        if (!error.strReason.empty())
            strWhy += (strWhy.isEmpty() ? QString() : QStringLiteral(" ")) +
                      QString::fromLocal8Bit(error.strReason.c_str());
    }
    MessageBoxes::Show(QStringLiteral("The DB could not be saved to %1.\n%2")
                               .arg(QDir::toNativeSeparators(strTarget), strWhy),
                       MbButtons::Ok, MbIcon::Warning);
    return false;
}

CVelmoraView* CVelmoraDoc::ChannelListWithUnsavedOrder() const
{
    if (!g_db)
        return nullptr;
    for (framework::View* pView : Views()) {
        auto* pList = qobject_cast<CVelmoraView*>(pView);
        if (pList && pList->IsOrderUnsaved())
            return pList;
    }
    return nullptr;
}

int CVelmoraDoc::AskRenumberFirst()
{
    CVelmoraView* pList = ChannelListWithUnsavedOrder();
    if (!pList)
        return IDNO;
    const int nAnswer =
            MessageBoxes::Show(kRenumberFirst, MbButtons::YesNoCancel, MbIcon::Question);
    if (nAnswer != IDYES)
        return nAnswer == IDNO ? IDNO : IDCANCEL;
    pList->OnRenumber();
    // A Renumber that failed has told the user; nothing more happens.
    return pList->IsOrderUnsaved() ? IDCANCEL : IDYES;
}

bool CVelmoraDoc::OnSaveDocument(const QString& path)
{
    // An order that lives only in the channel list is written first when
    // the user says so.
    if (AskRenumberFirst() == IDCANCEL)
        return false;
    // A failed save is reported and leaves the changes marked as unsaved;
    // the framework then keeps the old path and title.
    return SaveTo(path);
}

bool CVelmoraDoc::SaveModified()
{
    if (AskRenumberFirst() == IDCANCEL)
        return false;
    if (!g_bModified || !g_db)
        return true;
    switch (MessageBoxes::Show(QStringLiteral("Do you want to save the changed DB contents?"),
                               MbButtons::YesNoCancel)) {
    case IDYES:
        // A save that failed keeps the program where it is: the edits live
        // only in the working copy, which the next open makes afresh.
        if (!SaveTo(m_strFilePath))
            return false;
        break;
    case IDNO:
        g_bModified = 0;
        break;
    default:
        return false;
    }
    return true;
}

// --- Undo and Redo --------------------------------------------------------------------

void CVelmoraDoc::OnEditUndo()
{
    UndoOrRedo(true);
}

void CVelmoraDoc::OnEditRedo()
{
    UndoOrRedo(false);
}

void CVelmoraDoc::UndoOrRedo(bool bUndo)
{
    if (!g_db)
        return;
    const int rc = bUndo ? UndoLogUndo() : UndoLogRedo();
    if (rc < 0) {
        // Nothing has changed: the step is run whole or not at all.
        MessageBoxes::Show(bUndo ? QStringLiteral("The last change could not be undone.")
                                 : QStringLiteral("The change could not be made again."),
                           MbButtons::Ok, MbIcon::Warning);
        return;
    }
    if (rc > 0)
        return;
    // Back at the saved state nothing is left to save.
    g_bModified = UndoLogAtSaved() ? 0 : 1;
    // Every view shows what the file holds now, as after an open.
    if (framework::Frame* frame = framework::GetMainFrame())
        frame->InitialUpdateFrame();
}

// --- New ---------------------------------------------------------------------------

bool CVelmoraDoc::OnNewDocument()
{
    CloseDatabase();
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
