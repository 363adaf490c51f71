/*
 * Runs velmora-transfer as a forked child with stdout and stderr on pipes and stdin on /dev/null.
 * Wait drains both pipes into m_strOut and m_strErr, passing whole stderr lines to a callback,
 * then reaps the child, killing it once the deadline passes. The destructor kills and reaps a
 * child that Wait has not reaped.
 */
#include "serial_transfer_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

std::string CTransferProcess::ProgramPath()
{
    // VELMORA_BUILD_BIN, when set and non-empty, takes precedence over the folder of the running
    // test binary.
    const char* pszBin = std::getenv("VELMORA_BUILD_BIN");
    if (pszBin && *pszBin)
        return std::string(pszBin) + "/velmora-transfer";
    // Programs and tests are built into one folder.
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "velmora-transfer").string();
}

CTransferProcess::CTransferProcess(const std::vector<std::string>& args)
{
    int out[2], err[2];
    // With O_CLOEXEC the exec'd program keeps only the dup2 copies on 1 and 2; if either pipe
    // fails, no child starts and m_pid stays -1.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return;
    std::string strProgram = ProgramPath();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("velmora-transfer"));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        int fdNull = ::open("/dev/null", O_RDONLY);
        if (fdNull >= 0)
            ::dup2(fdNull, 0);
        ::execv(strProgram.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Only the read ends remain in the parent, so they reach end of file when the child exits.
    m_fdOut = out[0];
    m_fdErr = err[0];
}

CTransferProcess::~CTransferProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_fdOut >= 0)
        ::close(m_fdOut);
    if (m_fdErr >= 0)
        ::close(m_fdErr);
}

void CTransferProcess::Interrupt()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGINT);
}

bool CTransferProcess::Wait(int nTimeoutMs,
                            const std::function<void(const std::string&)>& onErrLine)
{
    using Clock = std::chrono::steady_clock;
    const auto tEnd = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    size_t nLineStart = 0;
    while (m_fdOut >= 0 || m_fdErr >= 0) {
        auto nLeft =
                std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - Clock::now()).count();
        if (nLeft <= 0)
            break;
        struct pollfd pfds[2] = {{m_fdOut, POLLIN, 0}, {m_fdErr, POLLIN, 0}};
        // Polls in slices of at most 100 ms, so the deadline is rechecked even while the child
        // stays silent.
        int r = ::poll(pfds, 2, static_cast<int>(std::min<long long>(nLeft, 100)));
        if (r < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? m_fdOut : m_fdErr;
            if (fd < 0 || !(pfds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(fd);
                fd = -1;
                continue;
            }
            (i == 0 ? m_strOut : m_strErr).append(buf, static_cast<size_t>(n));
        }
        if (onErrLine) {
            size_t nl;
            // nLineStart marks how far m_strErr has been split, so each complete line reaches the
            // callback once and a partial line waits for its newline.
            while ((nl = m_strErr.find('\n', nLineStart)) != std::string::npos) {
                onErrLine(m_strErr.substr(nLineStart, nl - nLineStart));
                nLineStart = nl + 1;
            }
        }
    }
    if (m_pid <= 0)
        return false;
    for (;;) {
        int nStatus = 0;
        pid_t r = ::waitpid(m_pid, &nStatus, WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            // Signal deaths map to 128 plus the signal number, e.g. SIGKILL (9) gives 137.
            m_nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
            return true;
        }
        // The same deadline bounds reaping; a child still running at that point is killed and Wait
        // returns false.
        if (Clock::now() >= tEnd) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            return false;
        }
        ::usleep(10000);
    }
}

std::string CTransferProcess::LastOutLine() const
{
    // Trailing newlines are dropped first, so output "a\nb\n\n" gives "b".
    std::string s = m_strOut;
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}
