// The document's transfer commands: DB Download to Target, DB Upload from
// Target and Serial Setting. They work whatever view is active.
#include "db/db_globals.h"
#include "framework/application.h"
#include "framework/message_boxes.h"
#include "framework/run_modal.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/velmora_doc.h"
#include "transfer/dialogs/download_dlg.h"
#include "transfer/dialogs/serial_setting_dlg.h"
#include "transfer/dialogs/upload_dlg.h"

#include <QFile>

namespace {

bool TargetAndDeviceChosen()
{
    if (g_nTarget == kTargetNone) {
        framework::MessageBoxes::Show(QStringLiteral("Select the Target, please!"));
        return false;
    }
    if (g_nDevice == kDeviceNone) {
        framework::MessageBoxes::Show(QStringLiteral("Select the Transmission Device, please!"));
        return false;
    }
    return true;
}

QWidget* DialogParent()
{
    auto* pApp = framework::Application::Get();
    return pApp ? pApp->GetMainFrame() : nullptr;
}

}  // namespace

void CVelmoraDoc::MapTransferCommands()
{
    MapCommand(ID_DB_DOWNLOAD, [this] { OnDbDownload(); });
    MapCommand(ID_DB_UPLOAD, [this] { OnDbUpload(); });
    MapCommand(ID_SERIAL_SETTING, [this] { OnSerialSetting(); });
}

void CVelmoraDoc::OnDbDownload()
{
    if (!TargetAndDeviceChosen())
        return;
    CDownloadDlg dlg(DialogParent(), g_db ? m_strWorkPath : QString());
    framework::RunModal(dlg);
}

void CVelmoraDoc::OnDbUpload()
{
    if (!TargetAndDeviceChosen())
        return;
    char szResult[kUploadResultLen] = {};
    CUploadDlg dlg(DialogParent(), szResult);
    if (framework::RunModal(dlg) != IDOK)
        return;
    // Opened the way File Open does, save prompt first: the edits of the
    // file open now are saved or dropped by the user's word, never silently.
    auto* pApp = framework::Application::Get();
    if (!pApp || !pApp->OpenDocumentFile(QFile::decodeName(szResult)))
        return;
    if (auto* pFrame = dynamic_cast<CMainFrame*>(pApp->GetMainFrame()))
        pFrame->SwitchView(0);
}

void CVelmoraDoc::OnSerialSetting()
{
    CSerialSettingDlg dlg(DialogParent());
    framework::RunModal(dlg);
}
