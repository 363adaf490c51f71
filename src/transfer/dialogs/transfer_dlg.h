#pragma once
// CTransferDlg: what the Download and Upload dialogs share — the owner a
// transfer worker reports to, and the one worker thread behind Start.
//
// Threads: a worker runs on its own std::jthread and never touches a widget.
// Progress is queued to the dialog's thread; a message is shown there while
// the worker waits for the user to close it, as a message box would block;
// the end the worker asks for is applied once the worker has returned. The
// cancel flag is atomic. The dialog never goes away while its worker runs:
// Cancel (or closing the window) sets the flag, then the dialog waits —
// still handling events — until the worker has finished, and ends with
// Cancel. Start is disabled while a worker runs.

#include "transfer/transfer_owner.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

class QProgressBar;
class QPushButton;

class CTransferDlg : public QDialog, public ITransferOwner {
    Q_OBJECT
public:
    ~CTransferDlg() override;

    // ITransferOwner, called by the worker (and by the USB start steps on
    // this dialog's thread).
    bool IsCancelled() const override { return m_bCancel.load(); }
    void SetProgress(int nPercent) override;
    uint32_t GetFileSize() const override { return m_nFileSize.load(); }
    void ShowMessage(const std::string& strText) override;
    void EndDialog(TransferEnd end) override;

    bool IsWorkerRunning() const { return m_bWorkerRunning; }

    // Cancel(&C): the cancel flag, then the end of the dialog once no worker
    // runs any more.
    void reject() override;

protected:
    explicit CTransferDlg(QWidget* pParent);

    // The dialog's progress bar and Start button (set by the derived dialog).
    void SetControls(QProgressBar* pProgress, QPushButton* pStart);

    // Runs job on the worker thread. When it returns, the end it asked for
    // (EndDialog) is applied; without one the dialog stays open and usable.
    void StartWorker(std::function<void()> job);

    void ClearCancel() { m_bCancel = false; }
    void SetFileSize(uint32_t nSize) { m_nFileSize = nSize; }

    // Shows a message from the dialog's own thread.
    static void Message(const QString& text);

private:
    void OnWorkerFinished();
    void WaitForWorker();

    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pStart = nullptr;
    std::atomic<bool> m_bCancel{false};
    std::atomic<uint32_t> m_nFileSize{0};
    std::jthread m_worker;
    std::atomic<bool> m_bThreadDone{true};
    bool m_bWorkerRunning = false;
    bool m_bDestroying = false;
    bool m_bCancelPending = false;
    std::optional<TransferEnd> m_end;  // asked for by the worker
};
