#pragma once
// The command line's stand-in for the transfer dialogs: progress and
// messages on stderr, Ctrl-C as the Cancel button.

#include "transfer/transfer_owner.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

// How progress shows on stderr: a line redrawn in place (for a terminal),
// one "progress N%" line per step (for scripts and tests), or not at all.
enum class ProgressStyle { None, Line, Plain };

class ConsoleOwner : public ITransferOwner {
public:
    explicit ConsoleOwner(uint32_t nFileSize = 0, ProgressStyle style = ProgressStyle::None)
        : m_nFileSize(nFileSize), m_nProgressTotal(nFileSize), m_style(style)
    {}
    ~ConsoleOwner() override;
    ConsoleOwner(const ConsoleOwner&) = delete;
    ConsoleOwner& operator=(const ConsoleOwner&) = delete;

    bool IsCancelled() const override;
    void SetProgress(int nPercent) override;
    uint32_t GetFileSize() const override { return m_nFileSize; }
    void ShowMessage(const std::string& strText) override;
    void EndDialog(TransferEnd end) override { m_end = end; }
    void ClearOpenAfter() override { m_bOpenAfter = false; }
    void FinishUpload() override { m_end = m_bOpenAfter ? TransferEnd::Ok : TransferEnd::Cancel; }

    void SetFileSize(uint32_t nFileSize) { m_nFileSize = nFileSize; }
    // The byte count the progress line shows (an upload learns it late).
    void SetProgressTotal(uint64_t nBytes) { m_nProgressTotal = nBytes; }
    std::optional<TransferEnd> End() const { return m_end; }
    bool OpenAfter() const { return m_bOpenAfter; }

    // Routes SIGINT (Ctrl-C) to the cancel flag.
    static void InstallInterruptHandler();
    static void RequestCancel();

private:
    void DrawLine(int nPercent);
    void EndLine();

    uint32_t m_nFileSize;
    uint64_t m_nProgressTotal;
    ProgressStyle m_style;
    int m_nLastPercent = -1;
    bool m_bOpenAfter = true;
    std::optional<TransferEnd> m_end;

    // The redrawn line: when and at what percentage it started, when it was
    // last drawn, how wide it was, and whether the cursor still sits on it.
    std::optional<std::chrono::steady_clock::time_point> m_start;
    int m_nStartPercent = 0;
    std::chrono::steady_clock::time_point m_lastDraw;
    std::size_t m_nLineWidth = 0;
    bool m_bLineOpen = false;
};
