#pragma once
// A transfer owner for tests: records progress, messages and every end the
// transfer asked for, in order; can raise the cancel flag at once or when
// progress reaches a given percentage. Safe to drive from a worker thread
// while the test reads it.

#include "transfer/transfer_owner.h"

#include <mutex>
#include <string>
#include <vector>

class CRecordingOwner : public ITransferOwner {
public:
    explicit CRecordingOwner(uint32_t nFileSize = 0) : m_nFileSize(nFileSize) {}

    bool IsCancelled() const override
    {
        std::lock_guard lock(m_mutex);
        return m_bCancel;
    }
    void SetProgress(int nPercent) override
    {
        std::lock_guard lock(m_mutex);
        m_progress.push_back(nPercent);
        if (m_nCancelAtPercent >= 0 && nPercent >= m_nCancelAtPercent)
            m_bCancel = true;
    }
    uint32_t GetFileSize() const override
    {
        std::lock_guard lock(m_mutex);
        return m_nFileSize;
    }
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
    void FinishUpload() override { EndDialog(OpenAfter() ? TransferEnd::Ok : TransferEnd::Cancel); }

    void Cancel()
    {
        std::lock_guard lock(m_mutex);
        m_bCancel = true;
    }
    void CancelAtPercent(int nPercent)
    {
        std::lock_guard lock(m_mutex);
        m_nCancelAtPercent = nPercent;
    }
    void SetFileSize(uint32_t nSize)
    {
        std::lock_guard lock(m_mutex);
        m_nFileSize = nSize;
    }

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
    mutable std::mutex m_mutex;
    uint32_t m_nFileSize;
    bool m_bCancel = false;
    int m_nCancelAtPercent = -1;
    std::vector<int> m_progress;
    std::vector<std::string> m_messages;
    std::vector<TransferEnd> m_ends;
    bool m_bOpenAfter = true;
};
