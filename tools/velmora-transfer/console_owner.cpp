#include "console_owner.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace {
volatile std::sig_atomic_t g_bInterrupted = 0;

// The first Ctrl-C asks the transfer to cancel (the serial side answers with
// its abort sequence, USB stops within a tenth of a second); a second Ctrl-C
// ends the program at once.
extern "C" void OnInterrupt(int nSignal)
{
    if (g_bInterrupted) {
        std::signal(nSignal, SIG_DFL);
        std::raise(nSignal);
        return;
    }
    g_bInterrupted = 1;
}

std::string Bytes(double dBytes)
{
    char sz[32];
    if (dBytes < 1024)
        std::snprintf(sz, sizeof sz, "%.0f B", dBytes);
    else if (dBytes < 1024 * 1024)
        std::snprintf(sz, sizeof sz, "%.1f KiB", dBytes / 1024);
    else
        std::snprintf(sz, sizeof sz, "%.1f MiB", dBytes / (1024 * 1024));
    return sz;
}

std::string Duration(double dSeconds)
{
    const long n = static_cast<long>(dSeconds + 0.5);
    char sz[32];
    if (n >= 3600)
        std::snprintf(sz, sizeof sz, "%ld:%02ld:%02ld", n / 3600, n / 60 % 60, n % 60);
    else
        std::snprintf(sz, sizeof sz, "%ld:%02ld", n / 60, n % 60);
    return sz;
}

}  // namespace

bool ConsoleOwner::IsCancelled() const
{
    return g_bInterrupted != 0;
}

ConsoleOwner::~ConsoleOwner()
{
    EndLine();
}

void ConsoleOwner::SetProgress(int nPercent)
{
    if (nPercent == m_nLastPercent)
        return;
    m_nLastPercent = nPercent;
    if (m_style == ProgressStyle::Plain)
        std::fprintf(stderr, "progress %d%%\n", nPercent);
    else if (m_style == ProgressStyle::Line)
        DrawLine(nPercent);
}

// " 42%  440.0 KiB / 1.0 MiB  98.5 KiB/s  0:06 left", redrawn with \r at most
// ten times a second. Rate and time left count from the first report, so
// the connection set-up before the data does not make them look slow.
void ConsoleOwner::DrawLine(int nPercent)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    if (!m_start) {
        m_start = now;
        m_nStartPercent = nPercent;
    } else if (nPercent < 100 && now - m_lastDraw < std::chrono::milliseconds(100)) {
        return;
    }
    m_lastDraw = now;

    const double dElapsed = std::chrono::duration<double>(now - *m_start).count();
    const double dTotal = static_cast<double>(m_nProgressTotal);
    const int nGained = nPercent - m_nStartPercent;
    std::string strLine;
    char szPercent[8];
    std::snprintf(szPercent, sizeof szPercent, "%3d%%", nPercent);
    strLine = szPercent;
    if (m_nProgressTotal > 0)
        strLine += "  " + Bytes(dTotal * nPercent / 100) + " / " + Bytes(dTotal);
    const bool bMeasured = nGained > 0 && (dElapsed >= 0.2 || (nPercent >= 100 && dElapsed > 0));
    if (m_nProgressTotal > 0)
        strLine += "  " + (bMeasured ? Bytes(dTotal * nGained / 100 / dElapsed) : "--") + "/s";
    if (nPercent >= 100)
        strLine += "  " + Duration(dElapsed) + " in all";
    else
        strLine += "  " + (bMeasured ? Duration(dElapsed * (100 - nPercent) / nGained) : "--:--") +
                   " left";

    // Spaces wipe what a longer earlier line left behind.
    const std::size_t nWidth = strLine.size();
    if (nWidth < m_nLineWidth)
        strLine.append(m_nLineWidth - nWidth, ' ');
    m_nLineWidth = nWidth;
    std::fprintf(stderr, "\r%s", strLine.c_str());
    std::fflush(stderr);
    m_bLineOpen = true;
}

void ConsoleOwner::EndLine()
{
    if (!m_bLineOpen)
        return;
    std::fputc('\n', stderr);
    m_bLineOpen = false;
}

void ConsoleOwner::ShowMessage(const std::string& strText)
{
    EndLine();
    std::fprintf(stderr, "%s\n", strText.c_str());
}

void ConsoleOwner::InstallInterruptHandler()
{
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocking read returns so the cancel flag is seen soon.
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void ConsoleOwner::RequestCancel()
{
    g_bInterrupted = 1;
}
