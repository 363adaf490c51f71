#pragma once
// velmora-transfer run as a child process, with its output collected, for
// end-to-end tests.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class CTransferProcess {
public:
    // The velmora-transfer next to the test programs.
    static std::string ProgramPath();

    explicit CTransferProcess(const std::vector<std::string>& args);
    ~CTransferProcess();

    CTransferProcess(const CTransferProcess&) = delete;
    CTransferProcess& operator=(const CTransferProcess&) = delete;

    // Runs until the program ends or nTimeoutMs pass (then it is killed).
    // onErrLine sees each stderr line as it arrives. False on time-out.
    bool Wait(int nTimeoutMs, const std::function<void(const std::string&)>& onErrLine = {});

    void Interrupt();  // Ctrl-C
    int ExitCode() const { return m_nExitCode; }
    const std::string& Out() const { return m_strOut; }
    const std::string& Err() const { return m_strErr; }
    // The last non-empty line of stdout.
    std::string LastOutLine() const;

private:
    pid_t m_pid = -1;
    int m_fdOut = -1;
    int m_fdErr = -1;
    int m_nExitCode = -1;
    std::string m_strOut;
    std::string m_strErr;
};
