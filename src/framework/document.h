#pragma once
// Document: the data side of the document/view model. The application keeps
// exactly one (single-document program); views attach to it when they are
// created and detach when they are destroyed.
//
// The four hooks are called by framework::Application (New, Open, the
// recent-file list, the command line), by this class's own File Save /
// Save As / Close commands, and by the frame when the main window closes:
//
//   OnNewDocument   File New and start-up; the base clears the path.
//   OnOpenDocument  File Open after the save prompt; the base only checks
//                   that the file can be read (and says so when it cannot).
//   OnSaveDocument  File Save / Save As with the chosen path; return false
//                   (after telling the user) when nothing was written.
//   SaveModified    the save prompt before New, Open, Close and quitting;
//                   return false to cancel the operation that asked.
//   IsModified      whether there are unsaved changes (the frame shows "*").
//
// Views below the shell (the editors) reach the application's document only
// through this class, so it also carries the hooks they need:
//
//   UpdateAllViews(sender, hint)  every other view's OnUpdate(sender, hint)
//   ApplyStoredSettings()         restore the settings kept in the profile
//                                 (the channel list runs it in its initial
//                                 update); the base does nothing
//   CloseFromScreen(reload)       File Close as a screen runs it
//
// The document's path is the file the framework saves to (File Save); its
// title is what the frame shows before " - <application title>".

#include "framework/command_target.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace framework {

class View;

class Document : public QObject, public CommandTarget {
    Q_OBJECT
public:
    Document();
    ~Document() override;

    // --- Hooks -----------------------------------------------------------
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& path);
    virtual bool OnSaveDocument(const QString& path);
    virtual bool SaveModified();
    virtual bool IsModified() const;
    // Releases what the document holds (File Close, closing the program).
    virtual void DeleteContents();

    // --- Hooks for the views ------------------------------------------------
    virtual void ApplyStoredSettings();

    // File Close run by a screen whose own view is active: the save prompt,
    // DeleteContents(), reloadScreen() (the screen reloads its views), the
    // title "No Title", then OnNewDocument(). The path is cleared; the title
    // stays "No Title".
    void CloseFromScreen(const std::function<void()>& reloadScreen);

    // --- Views -------------------------------------------------------------
    void UpdateAllViews(View* pSender, int nHint = 0);
    const std::vector<View*>& Views() const { return m_views; }

    // --- Path and title ------------------------------------------------------
    const QString& GetPathName() const { return m_strPathName; }
    // Sets the path, the title (the file's name) and, when asked, the
    // recent-file list entry.
    void SetPathName(const QString& path, bool bAddToRecent = true);
    void ClearPathName() { m_strPathName.clear(); }
    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);

    // --- Framework commands (File Save, Save As, Close) -----------------------
    // File Save: saves to the path when that file exists and is writable,
    // otherwise asks for a name as Save As does.
    bool DoFileSave();
    // Save As when path is empty (asks for a name with the save dialog);
    // records the new path when bReplace.
    bool DoSave(const QString& path, bool bReplace = true);
    // File Close with no screen to handle it (the navigation bar or an inner
    // pane is active): the same close as a screen's, every view reloaded.
    void OnFileClose();
    // Asked by the frame before the main window closes.
    virtual bool CanCloseFrame();
    // The document is closing with the main window: release its contents.
    virtual void OnCloseDocument();

    // The save dialog's filter and default extension (".dat").
    void SetFileFilter(const QString& filter, const QString& defaultExt);

signals:
    void titleChanged(const QString& title);

private:
    friend class View;
    void AddView(View* pView);
    void RemoveView(View* pView);

    std::vector<View*> m_views;
    QString m_strPathName;
    QString m_strTitle;
    QString m_strFilter;
    QString m_strDefaultExt;
};

}  // namespace framework
