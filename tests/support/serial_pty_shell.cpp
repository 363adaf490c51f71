/*
 * Starts a console for transfer tests. socat creates a pty at the given path and runs busybox sh
 * on it inside the working folder, with PATH leading to a tools folder of links to rz, sz and
 * busybox. Marker files written by the shell show when the console takes input and when its inner
 * shell exited. The constructor sets m_strError on failure, and the destructor stops socat and
 * deletes the tools folder. KillProgram finds processes by name and working folder through /proc.
 */
#include "serial_pty_shell.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// socat and the shell start within this even on a machine with every core busy.
constexpr int kStartTimeoutMs = 60000;

bool WaitForFile(const fs::path& path, int nTimeoutMs)
{
    // WaitForFile polls every 10 ms and returns false only once the deadline has passed.
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() >= tEnd)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

std::string FindProgram(const std::string& strName)
{
    const char* pszPath = std::getenv("PATH");
    // With PATH unset, /usr/bin and /bin are searched. An empty PATH entry yields a path relative
    // to the current folder.
    std::stringstream dirs(pszPath ? pszPath : "/usr/bin:/bin");
    std::string strDir;
    while (std::getline(dirs, strDir, ':')) {
        fs::path candidate = fs::path(strDir) / strName;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    // These folders are also searched when PATH lacks them. An empty result means not found, which
    // every caller here tests.
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        fs::path candidate = fs::path(dir) / strName;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

CPtyShell::CPtyShell(const fs::path& dir, const fs::path& tty) : m_dir(dir), m_tty(tty)
{
    fs::create_directories(m_dir);
    std::string strSocat = FindProgram("socat");
    std::string strBusybox = FindProgram("busybox");
    // Debian names lrzsz's programs rz/sz or lrz/lsz depending on the release.
    std::string strRz = FindProgram("rz").empty() ? FindProgram("lrz") : FindProgram("rz");
    std::string strSz = FindProgram("sz").empty() ? FindProgram("lsz") : FindProgram("sz");
    if (strSocat.empty() || strBusybox.empty() || strRz.empty() || strSz.empty()) {
        m_strError = "socat, busybox and lrzsz are needed (scripts/deps.sh installs them)";
        return;
    }

    // The tools folder sits beside the shell's folder, out of its listing.
    m_tools = m_dir.parent_path() / (m_dir.filename().string() + "-tools");
    fs::create_directories(m_tools);
    // Existing links are removed first, because create_symlink throws when the name already
    // exists.
    fs::remove(m_tools / "rz");
    fs::remove(m_tools / "sz");
    fs::remove(m_tools / "busybox");
    fs::create_symlink(strRz, m_tools / "rz");
    fs::create_symlink(strSz, m_tools / "sz");
    fs::create_symlink(strBusybox, m_tools / "busybox");
    // An interactive shell runs $ENV just before it reads its first command:
    // the marker it leaves says the console takes typing.
    fs::path ready = m_tools / "console-ready";
    // The marker is removed first, so the later wait sees only this shell's marker.
    fs::remove(ready);
    std::ofstream(m_tools / "env.sh") << ": > " << ready.string() << "\n";
    fs::path script = m_tools / "console.sh";
    // The first shell is the interactive console. When it exits, its status goes to console-ended
    // for WaitConsoleEnded, and a second shell then keeps the pty served.
    std::ofstream(script) << "busybox sh\n"
                             "echo $? > "
                          << (m_dir / "console-ended").string()
                          << "\n"
                             "exec busybox sh\n";

    // The link side is raw without echo, so bytes pass unchanged. The EXEC side runs the script on
    // its own pty, with setsid and ctty making that pty the shell's controlling terminal.
    std::string strListen = "PTY,link=" + m_tty.string() + ",raw,echo=0";
    std::string strExec = "EXEC:busybox sh " + script.string() + ",pty,stderr,setsid,ctty";
    std::string strPath = m_tools.string() + ":/usr/bin:/bin";

    // The child sets PATH, prompt, HOME and ENV before exec, so socat and the shells it starts
    // inherit them. chdir starts them in m_dir.
    m_pid = ::fork();
    if (m_pid == 0) {
        if (::chdir(m_dir.c_str()) != 0)
            ::_exit(127);
        ::setenv("PATH", strPath.c_str(), 1);
        ::setenv("PS1", "$ ", 1);
        ::setenv("HOME", m_dir.c_str(), 1);
        ::setenv("ENV", (m_tools / "env.sh").c_str(), 1);
        ::execl(strSocat.c_str(), "socat", strListen.c_str(), strExec.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0) {
        m_strError = "fork failed";
        return;
    }
    // There are two waits. The link shows that socat is up, and the ready marker shows that the
    // shell has run env.sh.
    if (!WaitForFile(m_tty, kStartTimeoutMs)) {
        m_strError = "socat did not create " + m_tty.string();
        return;
    }
    if (!WaitForFile(ready, kStartTimeoutMs))
        m_strError = "the console shell did not start";
}

CPtyShell::~CPtyShell()
{
    // SIGTERM comes first and is polled for up to 300 × 10 ms = 3 s; then SIGKILL follows with a
    // blocking reap.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int nStatus = 0;
        for (int i = 0; i < 300; ++i) {
            if (::waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &nStatus, 0);
        }
    }
    std::error_code ec;
    // Only the tools folder is deleted. The error code keeps the destructor from throwing.
    if (!m_tools.empty())
        fs::remove_all(m_tools, ec);
}

bool CPtyShell::WaitConsoleEnded(int nTimeoutMs, std::string* pStatus) const
{
    fs::path marker = m_dir / "console-ended";
    // Polls every 20 ms. A marker that exists but holds no line yet counts as not ended.
    for (int waited = 0; waited <= nTimeoutMs; waited += 20) {
        std::ifstream in(marker);
        std::string strStatus;
        if (in && std::getline(in, strStatus)) {
            if (pStatus)
                *pStatus = strStatus;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool CPtyShell::WaitUsable(int nTimeoutMs) const
{
    fs::path probe = m_dir / "usable";
    // Each round types the command again and then watches for the probe for about 1 s (50 × 20
    // ms), so a console that missed a line gets another try.
    for (int waited = 0; waited <= nTimeoutMs; waited += 1000) {
        int fd = ::open(m_tty.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            const char command[] = "echo yes > usable\r";
            ssize_t n = ::write(fd, command, sizeof command - 1);
            (void)n;
            ::close(fd);
        }
        for (int i = 0; i < 50; ++i) {
            if (fs::exists(probe))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return false;
}

int CPtyShell::KillProgram(const std::string& strName) const
{
    int nKilled = 0;
    std::error_code ec;
    // cwd links hold resolved paths, so m_dir is canonicalised before the comparison.
    const fs::path dir = fs::canonical(m_dir, ec);
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string strPid = entry.path().filename().string();
        // Only numeric /proc entries are processes.
        if (strPid.empty() || strPid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string strComm;
        std::getline(std::ifstream(entry.path() / "comm"), strComm);
        if (strComm != strName)
            continue;
        std::error_code ecCwd;
        // A cwd that cannot be read gives an empty path, and that process is skipped.
        if (fs::read_symlink(entry.path() / "cwd", ecCwd) != dir)
            continue;
        // Only successful kills are counted.
        if (::kill(static_cast<pid_t>(std::stol(strPid)), SIGKILL) == 0)
            ++nKilled;
    }
    return nKilled;
}
