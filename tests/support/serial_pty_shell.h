#pragma once
// The receiver's console for interop tests: `busybox sh` on the far end of a
// socat pty, in its own folder, with lrzsz's programs on its PATH as rz and
// sz. The console runs inside a wrapper that notes when it ends (the file
// "console-ended" holding its exit status) and then keeps a shell on the
// line, so a test can tell that "exit" reached a shell.

#include <filesystem>
#include <string>
#include <sys/types.h>

class CPtyShell {
public:
    // dir: the shell's folder (created); tty: where socat links the pty.
    CPtyShell(const std::filesystem::path& dir, const std::filesystem::path& tty);
    ~CPtyShell();

    CPtyShell(const CPtyShell&) = delete;
    CPtyShell& operator=(const CPtyShell&) = delete;

    // False (with the reason) when socat, busybox or lrzsz is missing or
    // the pty did not appear.
    bool Ready() const { return m_strError.empty(); }
    const std::string& Error() const { return m_strError; }
    const std::filesystem::path& Tty() const { return m_tty; }
    const std::filesystem::path& Dir() const { return m_dir; }

    // Waits (bounded) for the console shell to end; its exit status text.
    bool WaitConsoleEnded(int nTimeoutMs, std::string* pStatus = nullptr) const;

    // Types a command at the console until a shell carries it out (bounded):
    // true once some shell on the line, the console or the one after it,
    // takes commands again.
    bool WaitUsable(int nTimeoutMs) const;

    // Kills (SIGKILL) the console's own processes named strName (rz, sz)
    // running in the console's folder; how many were killed.
    int KillProgram(const std::string& strName) const;

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_tty;
    std::filesystem::path m_tools;
    pid_t m_pid = -1;
    std::string m_strError;
};

// Finds a program on PATH; empty when missing.
std::string FindProgram(const std::string& strName);
