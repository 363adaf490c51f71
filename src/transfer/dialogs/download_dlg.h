#pragma once
// CDownloadDlg ("Download to Target"): sends a database file to the
// receiver. With "Download from file(&D)" clear it sends the open database's
// working copy (edits not saved yet included); with it set, the file chosen
// with "File(&F)". Start checks what it can on this thread (for USB it asks
// the receiver and announces the file), then one worker moves the file.

#include "transfer/dialogs/transfer_dlg.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

class CDownloadDlg : public CTransferDlg {
    Q_OBJECT
public:
    // strDocPath: the working copy of the open database, empty without one.
    CDownloadDlg(QWidget* pParent, const QString& strDocPath);

    bool m_bFromFile = false;
    QString m_strFilePath;  // the file to send
    QString m_strDocPath;

private:
    void UpdateEnabling();
    void OnFromFile();
    void OnFile();
    void OnStart();
    bool MeasureFile();

    QCheckBox* m_pFromFile = nullptr;
    QGroupBox* m_pLocalGroup = nullptr;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pFileButton = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pStart = nullptr;
};
