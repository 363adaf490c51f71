/*
 * ITransferOwner for USB tests that can be read from another thread: one mutex guards the
 * progress, message and end lists and the open-after flag, and each getter returns a copy taken
 * under the lock, so a test thread can read while the transfer writes. It never reports
 * cancellation.
 */
#pragma once
// An ITransferOwner that records what a USB transfer told it, in order.

#include "transfer/transfer_owner.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

class UsbRecordingOwner : public ITransferOwner {
public:
    explicit UsbRecordingOwner(uint32_t nFileSize = 0) : m_nFileSize(nFileSize) {}

    bool IsCancelled() const override { return false; }
    void SetProgress(int nPercent) override
    {
        std::lock_guard lock(m_mutex);
        m_progress.push_back(nPercent);
    }
    uint32_t GetFileSize() const override { return m_nFileSize; }
    void ShowMessage(const std::string& strText) override
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(strText);
    }
    void EndDialog(TransferEnd end) override
    {
        std::lock_guard lock(m_mutex);
        m_ends.push_back(end);
    }
    void ClearOpenAfter() override
    {
        std::lock_guard lock(m_mutex);
        m_bOpenAfter = false;
    }
    // FinishUpload is recorded through EndDialog: Ok unless ClearOpenAfter was called first, in
    // which case Cancel.
    void FinishUpload() override { EndDialog(m_bOpenAfter ? TransferEnd::Ok : TransferEnd::Cancel); }

    std::vector<int> Progress() const
    {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }
    std::vector<std::string> Messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    // Every end the transfer asked for (one at most, if it behaves).
    std::vector<TransferEnd> Ends() const
    {
        std::lock_guard lock(m_mutex);
        return m_ends;
    }
    bool OpenAfter() const
    {
        std::lock_guard lock(m_mutex);
        return m_bOpenAfter;
    }

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    uint32_t m_nFileSize;
    std::vector<int> m_progress;
    std::vector<std::string> m_messages;
    std::vector<TransferEnd> m_ends;
    // Starts true; only ClearOpenAfter clears it, and nothing sets it again.
    bool m_bOpenAfter = true;
};
