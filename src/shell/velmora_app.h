#pragma once
// CVelmoraApp: the program object. InitInstance sets the settings store's
// key ("Local AppWizard-Generated Applications" / "Zonteq Velmora 1.2.1"),
// loads the recent-file list (4 entries), registers the document template
// (CVelmoraDoc in a CMainFrame), carries out the command line (no argument:
// a new, empty document; a file: that file opened) and shows the main window
// maximised. It answers About (57664) with CAboutDlg.

#include "framework/application.h"

#include <QStringList>

class CMainFrame;
class CVelmoraDoc;

class CVelmoraApp : public framework::Application {
public:
    CVelmoraApp();

    // False when the program should end at once (the main window could not
    // be made, or the file on the command line could not be opened).
    bool InitInstance(const QStringList& args, bool bShow = true);

    void OnAppAbout();

    CMainFrame* MainFrame() const;
    CVelmoraDoc* Doc() const;
};
