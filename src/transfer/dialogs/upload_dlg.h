#pragma once
// CUploadDlg ("Upload from Target"): fetches the receiver's database into a
// folder, as the first of db.dat, db1.dat, ... that is free or empty. When
// "Open Upload DB file(&O)" is set and the transfer worked, the dialog ends
// with OK and the caller's result buffer holds the fetched file's path.

#include "transfer/dialogs/transfer_dlg.h"

#include <QString>

#include <mutex>
#include <string>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The caller's buffer for the fetched file's path, in characters with the
// terminating zero: a longer path is refused before anything is fetched.
constexpr int kUploadResultLen = 256;

class CUploadDlg : public CTransferDlg {
    Q_OBJECT
public:
    CUploadDlg(QWidget* pParent, char* pszResult);

    // ITransferOwner, from the worker.
    void ClearOpenAfter() override;
    void FinishUpload() override;

    bool m_bOpenAfter = true;
    QString m_strFolder;
    QString m_strFileName;
    QString m_strFilePath;

private:
    void OnBrowse();
    void OnOpenAfter();
    void OnStart();
    void SetWrittenPath(const std::string& strPath);

    char* m_pszResult;
    std::string m_strWritten;  // the serial worker's written file
    std::mutex m_mutex;        // the open-after choice and the path, shared with the worker
    QLineEdit* m_pFolder = nullptr;
    QCheckBox* m_pOpenAfter = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pStart = nullptr;
};
