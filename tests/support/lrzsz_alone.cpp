/*
 * Runs lrzsz's sz or rz as a child whose stdin and stdout are the tty at strTty, after typing the
 * matching command for the far shell on that same tty. The parent polls every 10 ms until the
 * child exits or the time limit passes, and then reports completion, timeout and elapsed seconds.
 * RunSzAlone and RunRzAlone only choose the far command, the working folder and the program's
 * argument. FindProgram locates the binary.
 */
#include "lrzsz_alone.h"

#include "serial_pty_shell.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

LrzszRun Run(const std::string& strTty, const std::string& strCommand, const std::string& strDir,
             const std::string& strProgram, const std::string& strArg, int nTimeoutMs)
{
    LrzszRun run;
    const std::string strPath = FindProgram(strProgram);
    // With no program found, the run returns with its defaults, so bCompleted is false.
    if (strPath.empty())
        return run;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        int fd = ::open(strTty.c_str(), O_RDWR | O_NOCTTY);
        // In the child, exit status 126 marks a failed open, write or chdir, and 127 marks a
        // failed exec; each leaves bCompleted false.
        if (fd < 0)
            ::_exit(126);
        termios tio{};
        if (::tcgetattr(fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd, TCSANOW, &tio);
        }
        // The far shell starts its side; ours follows at once, as sz and rz
        // expect when started by hand.
        if (::write(fd, strCommand.data(), strCommand.size()) < 0)
            ::_exit(126);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::close(fd);
        if (::chdir(strDir.c_str()) != 0)
            ::_exit(126);
        int fdNull = ::open("/dev/null", O_WRONLY);
        if (fdNull >= 0)
            ::dup2(fdNull, 2);
        // With no argument the program gets -y. Otherwise it gets the file name, taken relative to
        // the folder just entered.
        if (strArg.empty())
            ::execl(strPath.c_str(), strProgram.c_str(), "-y", static_cast<char*>(nullptr));
        else
            ::execl(strPath.c_str(), strProgram.c_str(), strArg.c_str(),
                    static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int nStatus = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &nStatus, WNOHANG);
        if (r == pid)
            break;
        auto nMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - t0)
                           .count();
        // Past the limit the child is killed and reaped so no zombie remains. bTimedOut keeps
        // bCompleted false whatever status SIGKILL left.
        if (nMs > nTimeoutMs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &nStatus, 0);
            run.bTimedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Timing starts before the fork, so it includes typing the far command.
    run.dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.bCompleted = !run.bTimedOut && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    return run;
}

}  // namespace

LrzszRun RunSzAlone(const std::string& strTty, const std::string& strFile, int nTimeoutMs)
{
    std::filesystem::path file(strFile);
    // For example, strFile /tmp/x/db.dat makes sz run in /tmp/x with the argument db.dat, so the
    // far rz stores db.dat.
    return Run(strTty, "rz\r", file.parent_path().string(), "sz", file.filename().string(),
               nTimeoutMs);
}

LrzszRun RunRzAlone(const std::string& strTty, const std::string& strDir, int nTimeoutMs)
{
    return Run(strTty, "sz db.dat\r", strDir, "rz", "", nTimeoutMs);
}
