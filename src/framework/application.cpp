/*
 * Runs a single-document application: one document and one frame, made on the first open by the
 * DocTemplate's factories and reused for every later file. The constructor maps the menu commands;
 * New, Open and the recent files all end in OpenDocumentFile, which asks the current document to
 * save its changes before loading another. A failure while the first document is being set up
 * tears the frame and document down again.
 */
#include "framework/application.h"

#include "framework/document.h"
#include "framework/file_dialogs.h"
#include "framework/frame.h"
#include "framework/message_boxes.h"
#include "framework/profile.h"
#include "res/resource_ids.h"

#include <QDir>
#include <QFileInfo>

namespace framework {
namespace {

Application* g_pApp = nullptr;

// An empty path matches nothing. Existing files are compared after resolving links, others by
// their cleaned absolute paths, so a/../b.dat matches b.dat.
bool SamePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

}  // namespace

Application::Application(const QString& appTitle) : m_strAppTitle(appTitle)
{
    g_pApp = this;
    MessageBoxes::SetCaption(appTitle);
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4, [this](int id) { OnOpenRecentFile(id); });
    MapCommand(ID_APP_EXIT, [this] { OnAppExit(); });
}

Application::~Application()
{
    ExitInstance();
    if (g_pApp == this)
        g_pApp = nullptr;
}

Application* Application::Get()
{
    return g_pApp;
}

void Application::SetRegistryKey(const QString& organization)
{
    Profile::SetRegistryKey(organization, m_strAppTitle);
}

void Application::LoadStdProfileSettings(int nMaxMRU)
{
    m_pRecentFiles = std::make_unique<RecentFileList>(nMaxMRU);
    m_pRecentFiles->Load();
}

void Application::SetDocTemplate(DocTemplate docTemplate)
{
    m_template = std::move(docTemplate);
}

QString Application::FileDialogFilter() const
{
    return m_template.filter + QStringLiteral(";;All Files (*)");
}

bool Application::ProcessShellCommand(const QStringList& args)
{
    // Takes the first argument that is not an option; with none, starts an untitled document.
    for (const QString& arg : args)
        if (!arg.startsWith(u'-'))
            return OpenDocumentFile(arg) != nullptr;
    return OpenDocumentFile(QString()) != nullptr;
}

Document* Application::OpenDocumentFile(const QString& path)
{
    // Opening the file already shown only brings the window forward, with no reload and no save
    // prompt.
    if (!path.isEmpty() && m_pDocument && SamePath(m_pDocument->GetPathName(), path)) {
        if (m_pFrame) {
            m_pFrame->raise();
            m_pFrame->activateWindow();
        }
        return m_pDocument.get();
    }

    bool bCreated = false;
    if (m_pDocument) {
        // A refused save prompt cancels the open and keeps the current document.
        if (!m_pDocument->SaveModified())
            return nullptr;
    } else {
        if (!m_template.createDocument || !m_template.createFrame)
            return nullptr;
        m_pDocument = m_template.createDocument();
        m_pDocument->SetFileFilter(FileDialogFilter(), m_template.defaultExt);
        m_pFrame = m_template.createFrame(m_pDocument.get());
        m_pFrame->SetAppTitle(m_template.windowTitle);
        bCreated = true;
        if (!m_pFrame->Create()) {
            // A frame that fails to create takes the new document with it, so the next open starts
            // from scratch.
            ExitInstance();
            return nullptr;
        }
    }

    if (path.isEmpty()) {
        m_pDocument->SetTitle(QStringLiteral("Untitled"));
        if (!m_pDocument->OnNewDocument()) {
            // Only a document made by this call is torn down; one that was already open keeps its
            // frame.
            if (bCreated)
                ExitInstance();
            return nullptr;
        }
    } else {
        if (!m_pDocument->OnOpenDocument(path)) {
            if (bCreated)
                ExitInstance();
            return nullptr;
        }
        // The path is set only after a successful load.
        m_pDocument->SetPathName(path);
    }
    m_pFrame->InitialUpdateFrame();
    return m_pDocument.get();
}

void Application::AddToRecentFileList(const QString& path)
{
    if (m_pRecentFiles)
        m_pRecentFiles->Add(path);
}

void Application::OnFileNew()
{
    OpenDocumentFile(QString());
}

void Application::OnFileOpen()
{
    QString path = FileDialogs::GetOpenFileName(m_pFrame.get(), QStringLiteral("Open"),
                                                FileDialogFilter());
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void Application::OnOpenRecentFile(int id)
{
    if (!m_pRecentFiles)
        return;
    // The command ids are consecutive, so ID_FILE_MRU_FILE1 gives index 0; value() returns an
    // empty path past the end of the list.
    int index = id - ID_FILE_MRU_FILE1;
    QString path = m_pRecentFiles->Files().value(index);
    if (path.isEmpty())
        return;
    // A file that fails to open drops out of the list.
    if (!OpenDocumentFile(path))
        m_pRecentFiles->Remove(index);
}

void Application::OnAppExit()
{
    if (m_pFrame)
        m_pFrame->close();
}

void Application::ExitInstance()
{
    // Views detach from the document as the frame goes, so the frame first.
    m_pFrame.reset();
    m_pDocument.reset();
}

}  // namespace framework
