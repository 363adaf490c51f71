#pragma once
// CReplacementFile: writes a new version of a file so that the file's name
// always holds either the old contents or the complete new ones.
//
// Open creates a temporary file with a short name in the target's folder
// (same file system, so the final rename is atomic). The data is written
// through Write, or by anyone else who opens TempPath() (SQLite's backup
// API, for instance). Commit flushes the temporary file, renames it over
// the target and flushes the folder; Abandon (and the destructor) removes
// it, leaving the target as it was. A symbolic link as the target is
// followed, so the file it names is replaced and the link stays.

#include <string>
#include <sys/types.h>

class CReplacementFile {
public:
    CReplacementFile() = default;
    ~CReplacementFile();

    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    // Creates the temporary file beside strTarget. An existing target must
    // be a writable regular file; the replacement keeps its permissions
    // (a new file gets the usual ones, 0666 less the umask). False with
    // LastError() set otherwise.
    bool Open(const std::string& strTarget);

    bool IsOpen() const { return !m_strTemp.empty(); }
    // Descriptor of the temporary file (open for reading and writing).
    int Fd() const { return m_fd; }
    const std::string& TempPath() const { return m_strTemp; }
    // The file that Commit replaces (a link as the target resolved).
    const std::string& TargetPath() const { return m_strTarget; }

    // Appends the bytes. False with LastError() set; the file stays open so
    // that the caller can Abandon it.
    bool Write(const void* pData, size_t nSize);

    // Permissions the replacement gets at Commit instead of the default.
    void SetMode(mode_t mode);

    // Makes the new contents durable and puts them under the target's name.
    // On failure the temporary file is removed and the target is untouched.
    bool Commit();

    // Removes the temporary file; the target is left as it was.
    void Abandon();

    // errno of the last failure (0: none).
    int LastError() const { return m_nLastError; }

private:
    bool Fail(int nError);

    int m_fd = -1;
    std::string m_strTarget;
    std::string m_strTemp;
    bool m_bHasMode = false;
    mode_t m_mode = 0;
    int m_nLastError = 0;
};
