/*
 * Implements the document's default hooks, which accept everything and change nothing, and the
 * framework logic that calls them: Save and Save As, the close-from-screen sequence and the view
 * list. A save goes DoFileSave, DoSave, OnSaveDocument, then SetPathName, which also sets the
 * title and the recent-file entry. Title changes are announced through titleChanged. Views
 * register through the friend View, and UpdateAllViews calls every one of them except the sender.
 */
#include "framework/document.h"

#include "framework/application.h"
#include "framework/file_dialogs.h"
#include "framework/frame.h"
#include "framework/message_boxes.h"
#include "framework/view.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

#include "res/resource_ids.h"

namespace framework {

Document::Document()
{
    // Mapped in the base constructor, so a derived document that maps the same ids later overrides
    // these handlers.
    MapCommand(ID_FILE_SAVE, [this] { DoFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this] { DoSave(QString()); });
    MapCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
}

Document::~Document()
{
    // Views normally go first (they belong to the frame); any left over
    // must not call back into a dead document.
    m_views.clear();
}

bool Document::OnNewDocument()
{
    m_strPathName.clear();
    return true;
}

bool Document::OnOpenDocument(const QString& path)
{
    QFile file(path);
    // Only tests that the file can be read; the QFile closes when it goes out of scope, so a
    // derived OnOpenDocument must still read the file itself.
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBoxes::Show(QStringLiteral("Cannot open %1.\n%2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()),
                           MbButtons::Ok, MbIcon::Warning);
        return false;
    }
    return true;
}

bool Document::OnSaveDocument(const QString&)
{
    return true;
}

bool Document::SaveModified()
{
    return true;
}

bool Document::IsModified() const
{
    return false;
}

void Document::DeleteContents() {}

void Document::ApplyStoredSettings() {}

void Document::CloseFromScreen(const std::function<void()>& reloadScreen)
{
    // A cancelled save prompt stops the close: contents, title and path stay as they were.
    if (!SaveModified())
        return;
    DeleteContents();
    if (reloadScreen)
        reloadScreen();
    // The title is set before OnNewDocument, which in the base clears only the path.
    SetTitle(QStringLiteral("No Title"));
    OnNewDocument();
}

void Document::AddView(View* pView)
{
    m_views.push_back(pView);
}

void Document::RemoveView(View* pView)
{
    // Erase-remove drops every occurrence of the view; a view not in the list leaves it unchanged.
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
}

void Document::UpdateAllViews(View* pSender, int nHint)
{
    // A view's OnUpdate may create or destroy views: walk a guarded copy.
    std::vector<QPointer<View>> views(m_views.begin(), m_views.end());
    for (const QPointer<View>& view : views)
        if (view && view != pSender)
            view->OnUpdate(pSender, nHint);
}

void Document::SetPathName(const QString& path, bool bAddToRecent)
{
    QFileInfo info(path);
    // Relative paths are made absolute and cleaned: "data/../a.dat" in /work becomes
    // "/work/a.dat", and the title becomes "a.dat".
    m_strPathName = QDir::cleanPath(info.absoluteFilePath());
    SetTitle(info.fileName());
    if (bAddToRecent)
        if (Application* app = Application::Get())
            app->AddToRecentFileList(m_strPathName);
}

void Document::SetTitle(const QString& title)
{
    m_strTitle = title;
    emit titleChanged(m_strTitle);
}

void Document::SetFileFilter(const QString& filter, const QString& defaultExt)
{
    m_strFilter = filter;
    m_strDefaultExt = defaultExt;
}

bool Document::DoFileSave()
{
    QFileInfo info(m_strPathName);
    // A missing or read-only file turns File Save into Save As, so the user picks a name instead
    // of meeting a write failure.
    if (m_strPathName.isEmpty() || !info.exists() || !info.isWritable())
        return DoSave(QString());
    return DoSave(m_strPathName);
}

bool Document::DoSave(const QString& path, bool bReplace)
{
    QString newName = path;
    if (newName.isEmpty()) {
        QString initial = m_strPathName;
        if (initial.isEmpty()) {
            // An untitled document offers its title as the name, with '/' removed so it cannot
            // name a folder, and gets the default extension when it has none: "Run 3" with ".dat"
            // gives "Run 3.dat".
            initial = m_strTitle;
            initial.remove(u'/');
            if (!m_strDefaultExt.isEmpty() && QFileInfo(initial).suffix().isEmpty())
                initial += m_strDefaultExt;
        }
        newName = FileDialogs::GetSaveFileName(GetMainFrame(), QStringLiteral("Save As"),
                                               m_strFilter, m_strDefaultExt, initial);
        // An empty name from the dialog saves nothing and returns false.
        if (newName.isEmpty())
            return false;
    }
    // A failed save leaves whatever was at newName alone (OnSaveDocument
    // never writes a partial file there) and keeps the old path.
    if (!OnSaveDocument(newName))
        return false;
    // With bReplace false the file is written but the document keeps its old path and title.
    if (bReplace)
        SetPathName(newName);
    return true;
}

void Document::OnFileClose()
{
    // Closing the document never ends the program, whichever view is active.
    CloseFromScreen([] {
        // With no main frame the views are not reloaded, but the document is still reset.
        if (Frame* frame = GetMainFrame())
            frame->InitialUpdateFrame();
    });
}

bool Document::CanCloseFrame()
{
    return SaveModified();
}

void Document::OnCloseDocument()
{
    DeleteContents();
}

}  // namespace framework
