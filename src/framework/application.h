#pragma once
// Application: the program object of a single-document program. It keeps
// the one document and the main frame, creating both on the first New or
// Open, carries out the command line, and handles the application's own
// commands: File New, File Open, the recent-file list and Exit.
//
// Start-up, as a derived application does it:
//
//   SetRegistryKey("Local AppWizard-Generated Applications");  // + title
//   LoadStdProfileSettings(4);                                 // recent files
//   SetDocTemplate({title, filter, ".dat", makeDocument, makeFrame});
//   if (!ProcessShellCommand(args)) return false;   // New, or open a file
//   GetMainFrame()->showMaximized();
//
// New and Open run, in this order: the document's save prompt
// (SaveModified), OnNewDocument / OnOpenDocument, and on success the new
// path and title and every view's OnInitialUpdate (Frame::InitialUpdateFrame).
// Opening the file that is already open only brings the window forward.
// When the very first New or Open fails the frame and document are
// destroyed again and ProcessShellCommand returns false.

#include "framework/command_target.h"
#include "framework/recent_file_list.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace framework {

class Document;
class Frame;

struct DocTemplate {
    QString windowTitle;  // "Zonteq Velmora 1.2.1": after " - " in the title
    QString filter;       // "DB Edit Files (*.dat)"
    QString defaultExt;   // ".dat"
    std::function<std::unique_ptr<Document>()> createDocument;
    std::function<std::unique_ptr<Frame>(Document*)> createFrame;
};

class Application : public CommandTarget {
public:
    explicit Application(const QString& appTitle);
    ~Application() override;

    static Application* Get();

    const QString& AppTitle() const { return m_strAppTitle; }

    // The settings store's key: (organization, application title).
    void SetRegistryKey(const QString& organization);
    void LoadStdProfileSettings(int nMaxMRU = 4);
    void SetDocTemplate(DocTemplate docTemplate);
    const DocTemplate& GetDocTemplate() const { return m_template; }

    // No argument: a new document; the first argument: that file opened.
    bool ProcessShellCommand(const QStringList& args);

    // An empty path makes a new document. Null when it failed.
    Document* OpenDocumentFile(const QString& path);

    Document* GetDocument() const { return m_pDocument.get(); }
    Frame* GetMainFrame() const { return m_pFrame.get(); }

    RecentFileList* GetRecentFileList() const { return m_pRecentFiles.get(); }
    void AddToRecentFileList(const QString& path);

    // Open and save dialog filter: the template's filter and "All Files".
    QString FileDialogFilter() const;

    // Commands (also reachable through the command table).
    void OnFileNew();
    void OnFileOpen();
    void OnOpenRecentFile(int id);
    void OnAppExit();

    // Destroys the frame and the document (the end of the program).
    void ExitInstance();

private:
    QString m_strAppTitle;
    DocTemplate m_template;
    std::unique_ptr<Document> m_pDocument;
    std::unique_ptr<Frame> m_pFrame;
    std::unique_ptr<RecentFileList> m_pRecentFiles;
};

}  // namespace framework
