#pragma once
// The ZMODEM engine of serial transfers: framing (ZDLE escaping, hex, ZBIN
// and ZBIN32 headers, data subpackets with CRC-16 or CRC-32), the send
// transfer to the receiver's "rz" and the receive transfer from its "sz".
//
// One engine per transfer, used by one worker thread. Failure is reported
// through one error code that every loop tests; a loop retries only the
// codes it names, a fixed number of times.

#include "transfer/byte_port.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CSerialLink;
class CZmodemFile;
class ITransferOwner;

// Header lead-in, escape, formats, subpacket terminators.
inline constexpr uint8_t ZPAD = 0x2A;
inline constexpr uint8_t ZDLE = 0x18;
inline constexpr uint8_t ZBIN = 'A';
inline constexpr uint8_t ZHEX = 'B';
inline constexpr uint8_t ZBIN32 = 'C';
inline constexpr uint8_t ZCRCE = 'h';
inline constexpr uint8_t ZCRCG = 'i';
inline constexpr uint8_t ZCRCQ = 'j';
inline constexpr uint8_t ZCRCW = 'k';
inline constexpr uint8_t XON = 0x11;

// Frame types.
inline constexpr uint8_t ZRQINIT = 0;
inline constexpr uint8_t ZRINIT = 1;
inline constexpr uint8_t ZACK = 3;
inline constexpr uint8_t ZFILE = 4;
inline constexpr uint8_t ZSKIP = 5;
inline constexpr uint8_t ZNAK = 6;
inline constexpr uint8_t ZFIN = 8;
inline constexpr uint8_t ZRPOS = 9;
inline constexpr uint8_t ZDATA = 10;
inline constexpr uint8_t ZEOF = 11;
inline constexpr uint8_t ZFERR = 12;
inline constexpr uint8_t ZCHALLENGE = 14;
inline constexpr uint8_t ZCAN = 16;

// ZRINIT capability bits; ours are CANFDX | CANOVIO | CANFC32.
inline constexpr uint8_t CANFDX = 0x01;
inline constexpr uint8_t CANOVIO = 0x02;
inline constexpr uint8_t CANFC32 = 0x20;
// The receiver needs every control character escaped.
inline constexpr uint8_t ESCCTL = 0x40;
inline constexpr uint8_t kOwnReceiveCapabilities = CANFDX | CANOVIO | CANFC32;

// Engine error codes (bit 29: application-defined). Any other non-zero value
// is the platform's error code of a failed write or file operation.
inline constexpr uint32_t ZM_ERR_TOO_MANY_ZRQINIT = 0x20000001;
inline constexpr uint32_t ZM_ERR_TOO_MANY_ZFILE = 0x20000002;
inline constexpr uint32_t ZM_ERR_CRC16 = 0x20000004;
inline constexpr uint32_t ZM_ERR_OVERFLOW = 0x20000005;
inline constexpr uint32_t ZM_ERR_CRC32 = 0x20000006;
inline constexpr uint32_t ZM_ERR_BAD_HEX = 0x20000008;
inline constexpr uint32_t ZM_ERR_TIMEOUT = 0x20000009;
inline constexpr uint32_t ZM_ERR_PEER_CANCEL = 0x2000000A;
inline constexpr uint32_t ZM_ERR_FILE_READ = 0x2000000C;
// The peer keeps the exchange going without moving it forward (headers that
// are answered or ignored without counting, repositions to where it already
// was, empty subpackets). Ends a loop that would otherwise never end.
inline constexpr uint32_t ZM_ERR_NO_PROGRESS = 0x20000010;
// The receiver asked for data from outside the file.
inline constexpr uint32_t ZM_ERR_BAD_POSITION = 0x20000011;
// What comes back while sending is not a receiver's answers: its program has
// died and the shell is echoing the stream.
inline constexpr uint32_t ZM_ERR_NO_RECEIVER = 0x20000012;

// The capability byte of the first receiver a send transfer meets; kept for
// the run of the program and used by every later send transfer. Engines use
// the process-wide memory; a test gives an engine a memory of its own.
class CReceiverCapabilities {
public:
    // The byte remembered, or -1 when no receiver has been met yet.
    int Get() const { return m_nCapabilities.load(); }
    // Remembers nCapabilities unless a byte is remembered already; returns
    // the byte that holds from now on.
    int Remember(uint8_t nCapabilities);

    static CReceiverCapabilities& ForProcess();

private:
    std::atomic<int> m_nCapabilities{-1};
};

class CZmodem {
public:
    static constexpr int kBufferSize = 1024;
    // Bytes looked at while searching for one header before giving up as
    // though the line were silent.
    static constexpr int kMaxHeaderSearch = 128 * 1024;
    // Headers a loop answers or ignores without counting, in a row.
    static constexpr int kMaxUncounted = 100;
    // After restarting the stream at a position, more requests for that same
    // position are echoes of the damage already answered (sent before our
    // restart reached the receiver) until this much new data has gone out.
    static constexpr uint32_t kResyncWindow = 16 * 1024;
    // Bytes a sender takes in without one receiver's header among them
    // before it concludes that no receiver is there any more. A live
    // receiver sends nothing but headers while data flows, a few dozen bytes
    // each, so even a badly garbled line stays far below this; a shell
    // echoing the stream passes it within a fraction of a second.
    static constexpr uint64_t kMaxJunk = 8 * 1024;
    // ... within this much sent (stray console text is no sign).
    static constexpr uint64_t kJunkWindow = 64 * 1024;
    // Silent waits (about 0.1 s each) for the answer to ZEOF after which the
    // data goes out again from where the receiver last asked for it (or ZEOF
    // again when it never asked), and how often that is done for one file.
    static constexpr int kSilencesBeforeResend = 20;
    static constexpr int kMaxResends = 3;
    // Patient reads (about 0.1 s each) that make one counted attempt while
    // a file offer waits for its answer: a receiver on a busy machine can
    // be slow to answer, and one whose answer was lost asks again after its
    // own time-out (lrzsz: 10 s).
    static constexpr int kSilencesPerCount = 18;

    enum class ReadMode { Patient, Quick };

    CZmodem(ITransferOwner* pOwner, IBytePort* pPort);
    virtual ~CZmodem();

    CZmodem(const CZmodem&) = delete;
    CZmodem& operator=(const CZmodem&) = delete;

    // --- Transfers
    // Types the shell commands and sends the (one) file as "edit_db.dat".
    bool SendToTarget(const std::vector<std::string>* pFiles);
    bool SendFileList();
    bool SendFileData();
    // Types "sz db.dat" and receives into strTargetPath; each file received
    // completely is appended to *pResult. True only when the sender ended
    // the session and at least one file arrived.
    bool ReceiveFromTarget(std::vector<std::string>* pResult, const std::string& strTargetPath);
    void ReceiveFile();
    void ReceiveFileData();
    void ReadOverAndOut();

    // --- Byte level
    void ReadByte();
    void ReadZdleByte();
    uint8_t ReadHexByte();
    void SendRaw(uint8_t b);
    void SendEscaped(uint8_t b);
    void SendHexByte(uint8_t b);

    // --- Frame level
    void SendHeader();
    void GetHeader();
    void PollHeader();
    void SendDataSubpacket();
    void ReceiveDataSubpacket();
    void SendFileInfo(const uint8_t* pText, int nLength);
    void SendOverAndOut();
    void Reset();
    // Frame operations collect their bytes and write them at the frame's end
    // (or before the next read); this writes what single-byte sends collected.
    void FlushOutput();

    // Sets the header fields (P0..P3 from a position, least significant first).
    void SetHeader(uint8_t nFormat, uint8_t nType, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3);
    void SetHeaderPosition(uint8_t nFormat, uint8_t nType, uint32_t nPosition);

    // --- State
    uint32_t GetError() const { return m_nError; }
    // errno of a local file that could not be created or written during a
    // receive (0: none); the transfer failed because of it.
    int GetLocalFileError() const { return m_nLocalFileError; }
    void SetError(uint32_t nError) { m_nError = nError; }
    uint8_t GetCurrentByte() const { return m_nCurByte; }
    bool IsSpecial() const { return m_bSpecial; }
    ReadMode GetReadMode() const { return m_readMode; }
    bool IsHeaderReceived() const { return m_bHeaderReceived; }
    uint8_t GetHeaderFormat() const { return m_nHeaderFormat; }
    uint8_t GetHeaderType() const { return m_nHeaderType; }
    const uint8_t* GetHeaderData() const { return m_aHeaderData; }
    uint32_t GetHeaderPosition() const;
    bool GetDataFlag() const { return m_bDataFlag; }
    void SetDataFlag(bool bSet) { m_bDataFlag = bSet; }
    uint8_t* GetBuffer() { return m_aBuffer; }
    int GetFillCount() const { return m_nFillCount; }
    uint32_t GetPosition() const { return m_nPosition; }
    void SetPosition(uint32_t nPosition) { m_nPosition = nPosition; }
    int GetBlockLength() const { return m_nBlockLength; }
    void SetBlockLength(int nLength) { m_nBlockLength = nLength; }
    bool GetUseCrc32() const { return m_bUseCrc32; }
    void SetUseCrc32(bool bSet) { m_bUseCrc32 = bSet; }
    // Escape every control character (until a receiver's ZRINIT says it
    // needs only what ZMODEM always escapes), or only those.
    bool GetEscapeAll() const { return m_bEscapeAll; }
    void SetEscapeAll(bool bSet) { m_bEscapeAll = bSet; }
    // Terminator of the last subpacket received.
    uint8_t GetLastSubpacketEnd() const { return m_nLastEnd; }
    int GetBlockSize() const { return m_nBlockSize; }

    CSerialLink& Link() { return *m_pLink; }
    CZmodemFile& File() { return *m_pFile; }

    // From the first data header to the confirmed end of the file's data
    // (zero when no data moved); for statistics.
    std::chrono::duration<double> GetDataPhase() const;

    // Where the first receiver's capability byte is kept (the process-wide
    // memory unless a test gives another).
    void SetReceiverCapabilities(CReceiverCapabilities* pMemory) { m_pCapabilities = pMemory; }

private:
    bool IsCancelled() const;
    void Emit(uint8_t b);
    void WriteText(std::string_view text);
    void WriteAbortSequence();
    void SendHexHeader(uint8_t nType, uint32_t nPosition);
    void SendZrinit();
    void SendZrpos(uint32_t nPosition);
    void SendSubpacket(const uint8_t* pData, int nLength, uint8_t nEnd);
    void ReadHexHeader();
    void ReadBinHeader();
    void ReadBin32Header();
    void ReportProgress(uint32_t nTotal);
    bool CountUncounted(int& nUncounted);
    bool NeedsEscape(uint8_t b) const;
    uint32_t DrainRepositions(uint32_t nAsked);
    void MarkDataStart();
    void MarkDataEnd();
    void FailLocalFile();
    void MarkReceiverAnswer();
    bool ReceiverGone();

    ITransferOwner* m_pOwner;
    IBytePort* m_pPort;
    std::unique_ptr<CSerialLink> m_pLink;
    std::unique_ptr<CZmodemFile> m_pFile;
    CReceiverCapabilities* m_pCapabilities = &CReceiverCapabilities::ForProcess();
    const std::vector<std::string>* m_pFileList = nullptr;
    std::vector<std::string>* m_pResultList = nullptr;

    uint8_t m_nCurByte = 0;
    bool m_bSpecial = false;
    ReadMode m_readMode = ReadMode::Patient;
    bool m_bHeaderReceived = false;
    uint8_t m_nHeaderFormat = 0;
    uint8_t m_nHeaderType = 0;
    uint8_t m_aHeaderData[4] = {};
    bool m_bDataFlag = false;
    uint8_t m_aBuffer[kBufferSize] = {};
    int m_nFillCount = 0;
    uint32_t m_nPosition = 0;
    int m_nBlockLength = 0;
    bool m_bUseCrc32 = false;
    bool m_bEscapeAll = true;
    uint8_t m_nLastEmitted = 0;
    uint8_t m_nLastEnd = 0;
    int m_nBlockSize = kBufferSize;
    uint32_t m_nError = 0;
    int m_nLocalFileError = 0;
    // Bytes read up to the last header that came from a receiver.
    uint64_t m_nAnsweredAt = 0;
    uint64_t m_nSentAtAnswer = 0;

    // Bytes of the frame being sent; one write per frame.
    std::vector<uint8_t> m_output;

    bool m_bDataStarted = false;
    std::chrono::steady_clock::time_point m_tDataStart{};
    std::chrono::steady_clock::time_point m_tDataEnd{};
};
