#pragma once
// Running the project's programs from USB tests: with extra environment,
// output captured in files (no pipe to fill up), bounded in time.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct UsbProcessResult {
    int nExitCode = -1;  // -1 when it did not exit normally (or timed out)
    bool bTimedOut = false;
    std::string strStdout;
    std::string strStderr;
};

using UsbEnv = std::vector<std::pair<std::string, std::string>>;

// Starts argv[0] (a path) with the environment plus env; output goes to
// files in strOutDir named after nTag. Returns the pid, or -1.
pid_t UsbSpawn(const std::vector<std::string>& argv, const UsbEnv& env,
               const std::string& strOutDir, const std::string& strTag);

// Waits for pid (killing it after the timeout) and collects its output.
UsbProcessResult UsbWait(pid_t pid, const std::string& strOutDir, const std::string& strTag,
                         std::chrono::seconds timeout = std::chrono::seconds(60));

UsbProcessResult UsbRun(const std::vector<std::string>& argv, const UsbEnv& env,
                        const std::string& strOutDir,
                        std::chrono::seconds timeout = std::chrono::seconds(60));
