/*
 * Test double for ITransferOwner: every reported percentage and message is appended to public
 * vectors, and the last requested end is kept in an optional for later checks.
 */
#pragma once
// A transfer owner for tests: records progress and messages, and can raise
// the cancel flag once progress reaches a given percentage.

#include "transfer/transfer_owner.h"

#include <optional>
#include <string>
#include <vector>

class CTestTransferOwner : public ITransferOwner {
public:
    explicit CTestTransferOwner(uint32_t nFileSize = 0) : m_nFileSize(nFileSize) {}

    bool IsCancelled() const override { return m_bCancel; }
    void SetProgress(int nPercent) override
    {
        progress.push_back(nPercent);
        // A negative threshold means disarmed; once raised the flag never drops, so with 50 armed,
        // reports of 30, 60 and 20 make IsCancelled true from 60 on.
        if (m_nCancelAtPercent >= 0 && nPercent >= m_nCancelAtPercent)
            m_bCancel = true;
    }
    uint32_t GetFileSize() const override { return m_nFileSize; }
    void ShowMessage(const std::string& strText) override { messages.push_back(strText); }
    void EndDialog(TransferEnd end) override { this->end = end; }

    void Cancel() { m_bCancel = true; }
    void CancelAtPercent(int nPercent) { m_nCancelAtPercent = nPercent; }
    void SetFileSize(uint32_t nSize) { m_nFileSize = nSize; }

    std::vector<int> progress;
    std::vector<std::string> messages;
    std::optional<TransferEnd> end;

private:
    uint32_t m_nFileSize;
    bool m_bCancel = false;
    int m_nCancelAtPercent = -1;
};
