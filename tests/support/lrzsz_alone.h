#pragma once
// lrzsz's own sz or rz on the near end of a line, against the rz or sz that
// the receiver's console starts: the reference a transfer of ours is
// measured against (same line, same faults, same time limits).

#include <string>

struct LrzszRun {
    bool bCompleted = false;  // exit status 0
    bool bTimedOut = false;
    double dSeconds = 0;
};

// Download: types "rz\r" on the line at strTty, then runs `sz FILE` with the
// line as its terminal, from strFile's folder. strFile's name is what the
// far end stores.
LrzszRun RunSzAlone(const std::string& strTty, const std::string& strFile, int nTimeoutMs);

// Upload: types "sz db.dat\r", then runs `rz` in strDir with the line as its
// terminal.
LrzszRun RunRzAlone(const std::string& strTty, const std::string& strDir, int nTimeoutMs);
