#include "console_owner.h"

#include <csignal>
#include <cstdio>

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
}  // namespace

bool ConsoleOwner::IsCancelled() const
{
    return g_bInterrupted != 0;
}

void ConsoleOwner::SetProgress(int nPercent)
{
    if (nPercent == m_nLastPercent)
        return;
    m_nLastPercent = nPercent;
    std::fprintf(stderr, "progress %d%%\n", nPercent);
}

void ConsoleOwner::ShowMessage(const std::string& strText)
{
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
