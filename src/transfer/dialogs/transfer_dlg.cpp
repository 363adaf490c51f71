#include "transfer/dialogs/transfer_dlg.h"

#include "framework/message_boxes.h"
#include "res/resource_ids.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <algorithm>

CTransferDlg::CTransferDlg(QWidget* pParent) : QDialog(pParent) {}

CTransferDlg::~CTransferDlg()
{
    // Normally the dialog ended only after its worker; this is the last
    // guard for a dialog destroyed some other way.
    m_bDestroying = true;
    m_bCancel = true;
    if (m_worker.joinable())
        WaitForWorker();
}

void CTransferDlg::SetControls(QProgressBar* pProgress, QPushButton* pStart)
{
    m_pProgress = pProgress;
    m_pStart = pStart;
}

void CTransferDlg::Message(const QString& text)
{
    framework::MessageBoxes::Show(text);
}

void CTransferDlg::SetProgress(int nPercent)
{
    const int nValue = std::clamp(nPercent, 0, 100);
    QMetaObject::invokeMethod(
            this,
            [this, nValue] {
                if (m_pProgress)
                    m_pProgress->setValue(nValue);
            },
            Qt::QueuedConnection);
}

void CTransferDlg::ShowMessage(const std::string& strText)
{
    const QString text = QString::fromStdString(strText);
    if (QThread::currentThread() == thread())
        Message(text);
    else
        QMetaObject::invokeMethod(
                this, [text] { Message(text); }, Qt::BlockingQueuedConnection);
}

void CTransferDlg::EndDialog(TransferEnd end)
{
    if (QThread::currentThread() == thread()) {
        m_end = end;
        if (!m_bWorkerRunning)
            done(end == TransferEnd::Ok ? IDOK : IDCANCEL);
        return;
    }
    QMetaObject::invokeMethod(
            this, [this, end] { m_end = end; }, Qt::QueuedConnection);
}

void CTransferDlg::StartWorker(std::function<void()> job)
{
    m_end.reset();
    m_bWorkerRunning = true;
    if (m_pStart)
        m_pStart->setEnabled(false);
    m_bThreadDone = false;
    m_worker = std::jthread([this, job = std::move(job)] {
        job();
        m_bThreadDone = true;
        // Queued after everything the job queued, so its end request is in.
        QMetaObject::invokeMethod(
                this, [this] { OnWorkerFinished(); }, Qt::QueuedConnection);
    });
}

void CTransferDlg::OnWorkerFinished()
{
    if (m_bDestroying)
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_bWorkerRunning = false;
    if (m_pStart)
        m_pStart->setEnabled(true);
    // A worker that finished its job before it saw the flag has done the
    // transfer: that end stands, whatever the late Cancel asked.
    if (m_bCancelPending && !(m_end && *m_end == TransferEnd::Ok)) {
        m_end.reset();
        QDialog::reject();
        return;
    }
    m_bCancelPending = false;
    if (m_end) {
        const TransferEnd end = *m_end;
        m_end.reset();
        done(end == TransferEnd::Ok ? IDOK : IDCANCEL);
    }
}

void CTransferDlg::WaitForWorker()
{
    // The worker may be waiting for a message box on this thread, so the
    // wait keeps handling events instead of blocking in join().
    while (!m_bThreadDone) {
        QEventLoop loop;
        loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (m_worker.joinable())
        m_worker.join();
}

void CTransferDlg::reject()
{
    m_bCancel = true;
    if (!m_bWorkerRunning) {
        QDialog::reject();
        return;
    }
    // Ends with Cancel as soon as the worker has noticed the flag.
    m_bCancelPending = true;
    if (m_pStart)
        m_pStart->setEnabled(false);
}
