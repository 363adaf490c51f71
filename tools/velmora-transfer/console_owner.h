#pragma once
// The command line's stand-in for the transfer dialogs: progress and
// messages on stderr, Ctrl-C as the Cancel button.

#include "transfer/transfer_owner.h"

#include <atomic>
#include <cstdint>
#include <optional>

class ConsoleOwner : public ITransferOwner {
public:
    explicit ConsoleOwner(uint32_t nFileSize = 0) : m_nFileSize(nFileSize) {}

    bool IsCancelled() const override;
    void SetProgress(int nPercent) override;
    uint32_t GetFileSize() const override { return m_nFileSize; }
    void ShowMessage(const std::string& strText) override;
    void EndDialog(TransferEnd end) override { m_end = end; }
    void ClearOpenAfter() override { m_bOpenAfter = false; }
    void FinishUpload() override { m_end = m_bOpenAfter ? TransferEnd::Ok : TransferEnd::Cancel; }

    void SetFileSize(uint32_t nFileSize) { m_nFileSize = nFileSize; }
    std::optional<TransferEnd> End() const { return m_end; }
    bool OpenAfter() const { return m_bOpenAfter; }

    // Routes SIGINT (Ctrl-C) to the cancel flag.
    static void InstallInterruptHandler();
    static void RequestCancel();

private:
    uint32_t m_nFileSize;
    int m_nLastPercent = -1;
    bool m_bOpenAfter = true;
    std::optional<TransferEnd> m_end;
};
