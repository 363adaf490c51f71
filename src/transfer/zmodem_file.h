#pragma once
// The file side of a ZMODEM transfer: the local file being sent, or the
// local file being received.
//
// A received file is written to a temporary file beside the target and
// renamed over the target only once the sender has confirmed its end, so a
// failed or cancelled upload never leaves partial data under the target's
// name and never replaces anything.

#include "fileio/replacement_file.h"

#include <cstdint>
#include <string>

class CZmodemFile {
public:
    // The name the receiver stores a sent file under, whatever it is called here.
    static constexpr const char* kSendName = "edit_db.dat";

    CZmodemFile() = default;
    virtual ~CZmodemFile();

    CZmodemFile(const CZmodemFile&) = delete;
    CZmodemFile& operator=(const CZmodemFile&) = delete;

    // --- Send side
    // Opens the file for reading, records path and size. Files of 2 GiB and
    // more cannot be described by the protocol's positions and are refused.
    bool OpenForSend(const std::string& strPath);
    // Bytes read into the buffer; 0 at the end of the file, -1 on failure.
    int ReadBlock(uint8_t* pBuffer, int nMax);
    bool Seek(uint32_t nPosition);
    // "edit_db.dat", NUL, the size in decimal, NUL; returns the length.
    int BuildFileInfo(uint8_t* pBuffer, int nCapacity) const;
    int32_t GetSize() const { return m_nSize; }

    // --- Receive side
    void SetTargetPath(const std::string& strPath) { m_strTargetPath = strPath; }
    // Name up to the first NUL; the size is the decimal digits after it.
    void ParseFileInfo(const uint8_t* pBuffer, int nCount);
    // The target must exist and be writable; data goes to a temporary file
    // beside it. False with LastError() set otherwise.
    bool OpenTarget();
    // Appends at the end of what has been written.
    bool WriteBlock(const uint8_t* pBuffer, int nCount);
    // The whole file has arrived: flush it and put it in the target's place.
    bool CommitTarget();
    const std::string& GetPath() const { return m_strPath; }
    const std::string& GetReceivedName() const { return m_strReceivedName; }
    int32_t GetExpectedSize() const { return m_nExpectedSize; }

    // --- Both sides
    // Closes the open file; a received file that was not committed is discarded.
    void Close();
    // Close, and forget names and sizes.
    void Reset();
    int LastError() const { return m_nLastError; }

private:
    int m_fd = -1;  // file being sent
    bool m_bReceiving = false;
    CReplacementFile m_received;  // where received data goes until the commit
    std::string m_strPath;        // file being sent, or target being written
    std::string m_strTargetPath;
    std::string m_strReceivedName;
    int32_t m_nSize = 0;
    int32_t m_nExpectedSize = 0;
    int m_nLastError = 0;
};
