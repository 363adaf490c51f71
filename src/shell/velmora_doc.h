#pragma once
// CVelmoraDoc: the program's one document. It owns the database connection
// g_db while a file is open: the file the user opens is copied to a working
// copy beside it (<file>.bak, see db/working_copy.h), g_db is opened on that
// copy, its schema revision must be the one the active target expects, and
// every edit goes into the working copy. Save writes what g_db sees over a
// file; after Save As to another file the document is that file (its own
// working copy), so File Save, the save prompt and the title all mean it.
//
// The document is always wholly one file or cleanly no database: an open
// that fails before the new file is accepted leaves the open one as it was.
//
// The document also carries the settings commands of the Tools menu (active
// target 32797-32799, transmission device 32803-32804), which set g_nTarget,
// g_pszExpectedRevision and g_nDevice, show the choice in status-bar panes
// 1 and 2 and keep it in the settings store (section "VelmoraSetting",
// values "Target" and "Device": the command ids).
//
// Editors reach the two things they need from here through
// framework::Document: ApplyStoredSettings() (the channel list's initial
// update) and CloseFromScreen() (File Close on a screen).

#include "db/channel_db.h"
#include "framework/document.h"

#include <QString>

class CVelmoraView;

class CVelmoraDoc : public framework::Document {
    Q_OBJECT
public:
    CVelmoraDoc();
    ~CVelmoraDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    // Yes / No / Cancel; Cancel (and a failed save) abandons the operation
    // that asked.
    bool SaveModified() override;
    bool IsModified() const override;
    void DeleteContents() override;  // closes g_db

    // Reads "Target" (default 32799, Veyra400) and "Device" (default 32804,
    // USB) from the settings store and applies them as if chosen.
    void ApplyStoredSettings() override;

    // Edit Undo / Redo: the last step of the undo log (db/undo_log.h) taken
    // back or made again; every view reloads, and the modified flag is clear
    // exactly at the state last saved or opened. The history ends with the
    // working copy: at open, Save As and close; it survives Save.
    void OnEditUndo();
    void OnEditRedo();

    void OnSetTarget(int nID);
    void OnSetDevice(int nID);

    // Transfers and the serial port (velmora_doc_transfer.cpp).
    void OnDbDownload();
    void OnDbUpload();
    void OnSerialSetting();

    int m_nTargetCmd = 0;   // command id of the active target
    int m_nDeviceCmd = 0;   // command id of the transmission device
    QString m_strWorkPath;  // working copy: m_strFilePath + ".bak"
    QString m_strFilePath;  // the file the user opened
    CChannelDb m_db;

private:
    // The channel list whose order is not the file's, if one is shown.
    CVelmoraView* ChannelListWithUnsavedOrder() const;
    // Before a save or the save prompt: while the channel list's order is
    // not the file's, asks whether to Renumber first. IDYES renumbered,
    // IDNO go on without, IDCANCEL stop (also when Renumber failed).
    int AskRenumberFirst();
    void MapTransferCommands();
    // Makes path's working copy the open database (paths set) and tells the
    // user when that fails (the open database then stays as it was).
    bool OpenWorkingCopy(const QString& path, const QString& strFailure);
    void CloseDatabase();
    void UndoOrRedo(bool bUndo);
    // Saves the open database over strTarget; tells the user when it fails.
    bool SaveTo(const QString& strTarget);
};
