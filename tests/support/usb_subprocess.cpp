/*
 * Spawns a program with posix_spawn, merging its environment with overrides and redirecting stdout
 * and stderr to tagged files. It then polls waitpid until exit or a deadline and reads those files
 * back. UsbRun pairs the two steps with a fresh tag per call.
 */
#include "usb_subprocess.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::string ReadText(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

pid_t UsbSpawn(const std::vector<std::string>& argv, const UsbEnv& env,
               const std::string& strOutDir, const std::string& strTag)
{
    std::vector<std::string> envStrings;
    for (char** p = environ; *p != nullptr; ++p) {
        std::string strEntry = *p;
        bool bOverridden = false;
        // An inherited entry is dropped when it starts with NAME= for any override, so each
        // overridden name appears once, with the override's value; for example, PATH=/x replaces
        // the inherited PATH.
        for (const auto& [name, value] : env)
            bOverridden |= strEntry.compare(0, name.size() + 1, name + "=") == 0;
        if (!bOverridden)
            envStrings.push_back(strEntry);
    }
    for (const auto& [name, value] : env)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    // argv is copied because posix_spawn takes non-const char pointers, and the copies must
    // outlive the spawn call.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& s : args)
        argp.push_back(s.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string strOut = strOutDir + "/" + strTag + ".stdout";
    std::string strErr = strOutDir + "/" + strTag + ".stderr";
    // stdin reads /dev/null; both output files are created or truncated with mode 0644, so a
    // reused tag overwrites the earlier run's output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, strErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    // argv[0] is used as a path as it stands; posix_spawn does not search PATH.
    int nError = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return nError == 0 ? pid : -1;
}

UsbProcessResult UsbWait(pid_t pid, const std::string& strOutDir, const std::string& strTag,
                         std::chrono::seconds timeout)
{
    UsbProcessResult result;
    if (pid <= 0)
        return result;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int nStatus = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &nStatus, WNOHANG);
        if (r == pid)
            break;
        // A waitpid error, such as an unknown pid, returns the empty result without reading any
        // output.
        if (r < 0)
            return result;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &nStatus, 0);
            result.bTimedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A timeout or a signal death leaves nExitCode at -1, even though the killed child was reaped.
    if (!result.bTimedOut && WIFEXITED(nStatus))
        result.nExitCode = WEXITSTATUS(nStatus);
    result.strStdout = ReadText(strOutDir + "/" + strTag + ".stdout");
    result.strStderr = ReadText(strOutDir + "/" + strTag + ".stderr");
    return result;
}

UsbProcessResult UsbRun(const std::vector<std::string>& argv, const UsbEnv& env,
                        const std::string& strOutDir, std::chrono::seconds timeout)
{
    // The atomic counter gives concurrent callers distinct tags: run1, run2 and so on.
    static std::atomic<int> nRun{0};
    std::string strTag = "run" + std::to_string(++nRun);
    return UsbWait(UsbSpawn(argv, env, strOutDir, strTag), strOutDir, strTag, timeout);
}
