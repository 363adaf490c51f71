/*
 * Sets up the application. The constructor maps About. InitInstance loads stored settings,
 * registers the document template with factories for the document and main frame, processes the
 * command line, and shows the frame maximized.
 */
#include "shell/velmora_app.h"

#include "framework/names_codec.h"
#include "framework/run_modal.h"
#include "res/resource_ids.h"
#include "shell/about_dlg.h"
#include "shell/main_frame.h"
#include "shell/velmora_doc.h"
#include "transfer/dialogs/serial_setting_dlg.h"

namespace {

// Document template string 128: window title, document name (none, so new
// documents are "Untitled"), file-new name, filter, extension, type id, type
// name.
constexpr const char* kDocTemplate = "Zonteq Velmora 1.2.1\n\nVelmo\nDB Edit Files "
                                     "(*.dat)\n.dat\nVelmora.Document\nVelmo Document";

// Returns field n of the template string. split keeps empty parts, so index 3 gives the filter and
// 4 the extension, and an index past the end gives an empty string.
QString TemplateField(int n)
{
    return QString::fromLatin1(kDocTemplate).split(u'\n').value(n);
}

}  // namespace

CVelmoraApp::CVelmoraApp() : Application(QStringLiteral("Zonteq Velmora 1.2.1"))
{
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
}

bool CVelmoraApp::InitInstance(const QStringList& args, bool bShow)
{
    SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"));
    LoadStdProfileSettings(4);
    framework::NamesCodec::LoadStored();
    CSerialSettingDlg::RestoreStoredPort();
    SetDocTemplate({TemplateField(0), TemplateField(3), TemplateField(4),
                    [] { return std::make_unique<CVelmoraDoc>(); },
                    [](framework::Document* doc) { return std::make_unique<CMainFrame>(doc); }});
    if (!ProcessShellCommand(args))
        return false;
    if (bShow)
        MainFrame()->showMaximized();
    return true;
}

void CVelmoraApp::OnAppAbout()
{
    CAboutDlg dlg(GetMainFrame());
    framework::RunModal(dlg);
}

// This cast, like the one in Doc, relies on the template's factories, which create only CMainFrame
// and CVelmoraDoc.
CMainFrame* CVelmoraApp::MainFrame() const
{
    return static_cast<CMainFrame*>(GetMainFrame());
}

CVelmoraDoc* CVelmoraApp::Doc() const
{
    return static_cast<CVelmoraDoc*>(GetDocument());
}
