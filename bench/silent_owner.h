#pragma once
// A transfer owner that records nothing and never cancels, so a benchmark
// measures the transfer and not its owner.

#include "transfer/transfer_owner.h"

#include <cstdint>
#include <string>

class CSilentOwner : public ITransferOwner {
public:
    explicit CSilentOwner(uint32_t nSize = 0) : m_nSize(nSize) {}
    bool IsCancelled() const override { return false; }
    void SetProgress(int) override {}
    uint32_t GetFileSize() const override { return m_nSize; }
    void ShowMessage(const std::string&) override {}
    void EndDialog(TransferEnd) override {}

private:
    uint32_t m_nSize;
};
