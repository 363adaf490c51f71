/*
 * Drives a ZMODEM session over a byte port, typing shell commands at the receiver's console to
 * start its rz or sz and then sending the file list or receiving one file. Outgoing bytes collect
 * in a 4096-byte buffer, and ReadByte flushes it before every wait, so a frame is on the line
 * before its answer is awaited. Every step shares m_nError: readers set it and return, and the
 * loops above decide which errors to clear and retry, bounded by counters. Header fields, the
 * current byte, the data buffer and the file position are shared members that Reset clears at the
 * start of each direction.
 */
#include "transfer/zmodem.h"

#include "transfer/serial_link.h"
#include "transfer/transfer_owner.h"
#include "transfer/zmodem_crc.h"
#include "transfer/zmodem_file.h"

#include <algorithm>

namespace {

// Lower case only, matching ReadHexByte, which rejects upper-case digits as bad hex.
constexpr char kHexDigits[] = "0123456789abcdef";

// Shell commands typed at the receiver's console.
constexpr std::string_view kRemoveText = "rm edit_db.dat\n";
constexpr std::string_view kReceiveText = "rz\r";
constexpr std::string_view kSendText = "sz db.dat\r";
constexpr std::string_view kExitText = "exit\r";
// Typed at the end of every SendToTarget that got past the start; kExitText is typed only after a
// user cancel.
constexpr std::string_view kExitOkText = "exit 0\r\n";

// Errors that mean one header was missed or damaged, not that the session broke; callers clear
// these and ask again, while any other code ends their loop.
bool IsRecoverableHeaderError(uint32_t nError)
{
    return nError == ZM_ERR_TIMEOUT || nError == ZM_ERR_CRC16 || nError == ZM_ERR_CRC32 ||
           nError == ZM_ERR_BAD_HEX;
}

}  // namespace

// The link is handed m_nError itself, the field every step below checks.
CZmodem::CZmodem(ITransferOwner* pOwner, IBytePort* pPort)
    : m_pOwner(pOwner)
    , m_pPort(pPort)
    , m_pLink(std::make_unique<CSerialLink>(pPort, &m_nError))
    , m_pFile(std::make_unique<CZmodemFile>())
{
    // Emit flushes at 4096 bytes, so the buffer does not grow past this reservation.
    m_output.reserve(4096);
}

CZmodem::~CZmodem() = default;

int CReceiverCapabilities::Remember(uint8_t nCapabilities)
{
    int nExpected = -1;
    // Stores only while the field still holds -1: from -1, Remember(0x23) returns 0x23 and a later
    // Remember(0x01) still returns 0x23.
    m_nCapabilities.compare_exchange_strong(nExpected, nCapabilities);
    return m_nCapabilities.load();
}

CReceiverCapabilities& CReceiverCapabilities::ForProcess()
{
    // One instance for the process, created on first call; a function-local static is initialised
    // once even with several threads.
    static CReceiverCapabilities s_memory;
    return s_memory;
}

bool CZmodem::IsCancelled() const
{
    return m_pOwner->IsCancelled();
}

// Little-endian: data bytes 0x10, 0x27, 0, 0 give 10000.
uint32_t CZmodem::GetHeaderPosition() const
{
    return static_cast<uint32_t>(m_aHeaderData[0]) | static_cast<uint32_t>(m_aHeaderData[1]) << 8 |
           static_cast<uint32_t>(m_aHeaderData[2]) << 16 |
           static_cast<uint32_t>(m_aHeaderData[3]) << 24;
}

std::chrono::duration<double> CZmodem::GetDataPhase() const
{
    // Zero when no data moved since Reset, or when the end mark is older than the start, as an end
    // left from an earlier session is.
    if (!m_bDataStarted || m_tDataEnd < m_tDataStart)
        return std::chrono::duration<double>(0);
    return m_tDataEnd - m_tDataStart;
}

// Only the first call after Reset counts; later repositions pass here again without moving the
// start.
void CZmodem::MarkDataStart()
{
    if (!m_bDataStarted) {
        m_bDataStarted = true;
        m_tDataStart = std::chrono::steady_clock::now();
    }
}

// Called after each data subpacket, so the last call sets the end.
void CZmodem::MarkDataEnd()
{
    if (m_bDataStarted)
        m_tDataEnd = std::chrono::steady_clock::now();
}

// ---------------------------------------------------------------------------
// Output: the bytes of a frame are collected and written in one go.

void CZmodem::Emit(uint8_t b)
{
    // Kept for NeedsEscape, whose CR rule looks at the byte that went out just before.
    m_nLastEmitted = b;
    m_output.push_back(b);
    // Long frames go out in 4096-byte pieces instead of growing the buffer.
    if (m_output.size() >= 4096)
        FlushOutput();
}

void CZmodem::FlushOutput()
{
    if (m_output.empty())
        return;
    m_pLink->WriteAll(m_output.data(), static_cast<int>(m_output.size()));
    m_output.clear();
}

void CZmodem::WriteText(std::string_view text)
{
    // Pending frame bytes must leave before the text, or the two would arrive out of order.
    FlushOutput();
    m_pLink->WriteAll(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

void CZmodem::WriteAbortSequence()
{
    // Ten CAN end the peer's ZMODEM program; ten backspaces erase whatever it
    // left on the shell's command line.
    uint8_t aAbort[21];
    std::fill_n(aAbort, 10, static_cast<uint8_t>(0x18));
    std::fill_n(aAbort + 10, 10, static_cast<uint8_t>(0x08));
    aAbort[20] = 0x00;
    // Anything still collected goes first, so the abort is the last thing the peer sees.
    FlushOutput();
    m_pLink->WriteAll(aAbort, sizeof aAbort);
}

// ---------------------------------------------------------------------------
// Byte level

void CZmodem::ReadByte()
{
    // A pending frame must be on the line before we wait for the answer.
    FlushOutput();
    // Once an error is set no read happens and m_nCurByte keeps its old value, so every later step
    // falls through to its caller.
    if (m_nError != 0)
        return;
    uint8_t b = 0;
    // Quick is used only inside PollHeader, which checks for a waiting header between data
    // subpackets without holding up the stream.
    int n = m_readMode == ReadMode::Patient ? m_pLink->ReadWithRetry(&b, 1)
                                            : m_pLink->ReadOnce(&b, 1);
    // When no byte came, m_nCurByte keeps the previous one; callers go by m_nError, not the byte.
    if (n == 1)
        m_nCurByte = b;
}

void CZmodem::ReadZdleByte()
{
    m_bSpecial = false;
    ReadByte();
    if (m_nError != 0 || m_nCurByte != ZDLE)
        return;
    ReadByte();
    if (m_nError != 0)
        return;
    uint8_t x = m_nCurByte;
    // An escaped byte is sent XORed with 0x40 and restored by clearing that bit: ZDLE then 0x4D
    // gives 0x0D, ZDLE then 0xCD gives 0x8D.
    if ((x & 0x60) == 0x40)
        m_nCurByte = static_cast<uint8_t>(x & 0xBF);
    else
        m_bSpecial = true;  // a subpacket terminator, kept as it came
}

// Two lower-case digits, high nibble first: "3f" gives 0x3F; anything else sets ZM_ERR_BAD_HEX and
// returns 0.
uint8_t CZmodem::ReadHexByte()
{
    uint8_t nValue = 0;
    for (int i = 0; i < 2; ++i) {
        ReadByte();
        if (m_nError != 0)
            return 0;
        uint8_t c = m_nCurByte;
        uint8_t nNibble;
        if (c >= '0' && c <= '9')
            nNibble = static_cast<uint8_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            nNibble = static_cast<uint8_t>(c - 'a' + 10);
        else {
            m_nError = ZM_ERR_BAD_HEX;
            return 0;
        }
        // After the first digit the value holds its nibble, shifted into the high half by the
        // second pass.
        nValue = static_cast<uint8_t>(nValue << 4 | nNibble);
    }
    return nValue;
}

void CZmodem::SendRaw(uint8_t b)
{
    m_nCurByte = b;
    Emit(b);
}

bool CZmodem::NeedsEscape(uint8_t b) const
{
    // Escape-all covers every byte with bits 0x60 clear, that is 0x00 to 0x1F and 0x80 to 0x9F;
    // Reset turns it on until a receiver's ZRINIT says otherwise.
    if (m_bEscapeAll)
        return (b & 0x60) == 0;
    // What ZMODEM always escapes: ZDLE, DLE and XON/XOFF with their high-bit
    // forms, and CR after '@' (which some modems take as a command).
    switch (b) {
    case ZDLE:
    case 0x10:
    case 0x11:
    case 0x13:
    case 0x90:
    case 0x91:
    case 0x93:
    case 0x98:
        return true;
    case 0x0D:
    case 0x8D:
        // Either parity of '@'; after an escape pair the last emitted byte is the second byte of
        // the pair, not the '@'.
        return (m_nLastEmitted & 0x7F) == '@';
    default:
        return false;
    }
}

// m_nCurByte holds the byte itself, not its escaped form.
void CZmodem::SendEscaped(uint8_t b)
{
    m_nCurByte = b;
    if (NeedsEscape(b)) {
        Emit(ZDLE);
        // For example 0x11 goes out as ZDLE, 0x51.
        Emit(static_cast<uint8_t>(b ^ 0x40));
    } else {
        Emit(b);
    }
}

// 0x3F goes out as '3' then 'f'.
void CZmodem::SendHexByte(uint8_t b)
{
    Emit(static_cast<uint8_t>(kHexDigits[b >> 4]));
    if (m_nError == 0)
        Emit(static_cast<uint8_t>(kHexDigits[b & 0x0F]));
}

// ---------------------------------------------------------------------------
// Headers

void CZmodem::SetHeader(uint8_t nFormat, uint8_t nType, uint8_t p0, uint8_t p1, uint8_t p2,
                        uint8_t p3)
{
    m_nHeaderFormat = nFormat;
    m_nHeaderType = nType;
    m_aHeaderData[0] = p0;
    m_aHeaderData[1] = p1;
    m_aHeaderData[2] = p2;
    m_aHeaderData[3] = p3;
}

void CZmodem::SetHeaderPosition(uint8_t nFormat, uint8_t nType, uint32_t nPosition)
{
    // 10000 is split into 0x10, 0x27, 0, 0, the order GetHeaderPosition puts back together.
    SetHeader(nFormat, nType, static_cast<uint8_t>(nPosition), static_cast<uint8_t>(nPosition >> 8),
              static_cast<uint8_t>(nPosition >> 16), static_cast<uint8_t>(nPosition >> 24));
}

void CZmodem::SendHeader()
{
    // The CRC covers the type and the four data bytes in this order, as the readers below check
    // it.
    uint8_t aFields[5] = {m_nHeaderType, m_aHeaderData[0], m_aHeaderData[1], m_aHeaderData[2],
                          m_aHeaderData[3]};
    switch (m_nHeaderFormat) {
    // Fourteen hex digits (five fields and a two-byte CRC) follow the marker, then CR, LF and XON.
    case ZHEX: {
        SendRaw(ZPAD);
        SendRaw(ZPAD);
        SendRaw(ZDLE);
        SendRaw(ZHEX);
        for (uint8_t b : aFields)
            SendHexByte(b);
        // CRC-16 goes high byte first in both hex and binary headers, as ReadHexHeader and
        // ReadBinHeader expect.
        uint16_t nCrc = ZmCrc16(aFields, sizeof aFields);
        SendHexByte(static_cast<uint8_t>(nCrc >> 8));
        SendHexByte(static_cast<uint8_t>(nCrc));
        SendRaw(0x0D);
        SendRaw(0x0A);
        SendRaw(XON);
        break;
    }
    case ZBIN: {
        SendRaw(ZPAD);
        SendRaw(ZDLE);
        SendRaw(ZBIN);
        for (uint8_t b : aFields)
            SendEscaped(b);
        uint16_t nCrc = ZmCrc16(aFields, sizeof aFields);
        SendEscaped(static_cast<uint8_t>(nCrc >> 8));
        SendEscaped(static_cast<uint8_t>(nCrc));
        break;
    }
    case ZBIN32: {
        SendRaw(ZPAD);
        SendRaw(ZDLE);
        SendRaw(ZBIN32);
        for (uint8_t b : aFields)
            SendEscaped(b);
        // CRC-32 is sent complemented and low byte first, the order ReadBin32Header rebuilds.
        uint32_t nCrc = ~ZmCrc32(aFields, sizeof aFields);
        for (int i = 0; i < 4; ++i)
            SendEscaped(static_cast<uint8_t>(nCrc >> (8 * i)));
        break;
    }
    // An unknown format sends nothing; the flush below still runs.
    default:
        break;
    }
    // A header never waits in the buffer: the peer is to see it at once.
    FlushOutput();
}

void CZmodem::SendHexHeader(uint8_t nType, uint32_t nPosition)
{
    SetHeaderPosition(ZHEX, nType, nPosition);
    SendHeader();
}

void CZmodem::SendZrinit()
{
    // The receive capabilities travel in the last data byte, the one SendToTarget reads from a
    // peer's ZRINIT.
    SetHeader(ZHEX, ZRINIT, 0, 0, 0, kOwnReceiveCapabilities);
    SendHeader();
}

void CZmodem::SendZrpos(uint32_t nPosition)
{
    // Whatever the sender streamed after the damage is worthless now.
    m_pLink->Purge();
    // The ask carries the position our file has reached, so the sender resumes right after the
    // last good subpacket.
    SendHexHeader(ZRPOS, nPosition);
}

// Skips everything up to a ZPAD run followed by ZDLE, then reads the header in the format its next
// byte names. Ends with m_bHeaderReceived set or with m_nError set; a CRC or hex error from a
// header read ends the search too.
void CZmodem::GetHeader()
{
    m_bHeaderReceived = false;
    int nLooked = 0;
    // Every byte looked at counts, so a line of pure noise ends as a time-out after
    // kMaxHeaderSearch bytes.
    auto readCounted = [&] {
        ReadByte();
        // Endless noise without a header is treated like a silent line.
        if (m_nError == 0 && ++nLooked > kMaxHeaderSearch)
            m_nError = ZM_ERR_TIMEOUT;
    };

    readCounted();
    // Each turn starts from m_nCurByte, which may already be the ZPAD that broke off the last
    // attempt.
    while (m_nError == 0 && !m_bHeaderReceived) {
        while (m_nError == 0 && m_nCurByte != ZPAD)
            readCounted();
        if (m_nError != 0)
            break;
        // The pads are counted because only the hex format needs two of them.
        int nPads = 1;
        readCounted();
        while (m_nError == 0 && m_nCurByte == ZPAD) {
            ++nPads;
            readCounted();
        }
        // Pads not followed by ZDLE were noise; the search starts again from the byte that ended
        // them.
        if (m_nError != 0 || m_nCurByte != ZDLE)
            continue;
        readCounted();
        if (m_nError != 0)
            break;
        // The format byte; an unknown one sends the search on, as does a ZHEX after a single pad.
        switch (m_nCurByte) {
        case ZBIN:
            m_nHeaderFormat = ZBIN;
            ReadBinHeader();
            break;
        case ZBIN32:
            m_nHeaderFormat = ZBIN32;
            ReadBin32Header();
            break;
        case ZHEX:
            // A hex header always starts with two ZPADs; one is line noise.
            if (nPads >= 2) {
                m_nHeaderFormat = ZHEX;
                ReadHexHeader();
            }
            break;
        // No header was read, so the loop keeps looking.
        default:
            break;
        }
    }
}

void CZmodem::ReadHexHeader()
{
    // Type, four data bytes and the two CRC bytes, each as two hex digits.
    uint8_t aValues[7];
    for (uint8_t& v : aValues) {
        v = ReadHexByte();
        if (m_nError != 0)
            return;
    }
    // The CRC is over the first five values only and compared with the last two, high byte first.
    uint16_t nCrc = ZmCrc16(aValues, 5);
    if (nCrc != (aValues[5] << 8 | aValues[6])) {
        m_nError = ZM_ERR_CRC16;
        return;
    }
    m_nHeaderType = aValues[0];
    std::copy_n(aValues + 1, 4, m_aHeaderData);
    m_bHeaderReceived = true;
}

void CZmodem::ReadBinHeader()
{
    // As for hex, but each byte comes through ZDLE decoding instead of as digits.
    uint8_t aValues[7];
    for (uint8_t& v : aValues) {
        ReadZdleByte();
        if (m_nError != 0)
            return;
        v = m_nCurByte;
    }
    uint16_t nCrc = ZmCrc16(aValues, 5);
    if (nCrc != (aValues[5] << 8 | aValues[6])) {
        m_nError = ZM_ERR_CRC16;
        return;
    }
    m_nHeaderType = aValues[0];
    std::copy_n(aValues + 1, 4, m_aHeaderData);
    m_bHeaderReceived = true;
}

void CZmodem::ReadBin32Header()
{
    // Five fields and four CRC bytes.
    uint8_t aValues[9];
    for (uint8_t& v : aValues) {
        ReadZdleByte();
        if (m_nError != 0)
            return;
        v = m_nCurByte;
    }
    // The received CRC is little-endian and compared with the complemented CRC-32 of the fields.
    uint32_t nCrc = ~ZmCrc32(aValues, 5);
    uint32_t nReceived =
            static_cast<uint32_t>(aValues[5]) | static_cast<uint32_t>(aValues[6]) << 8 |
            static_cast<uint32_t>(aValues[7]) << 16 | static_cast<uint32_t>(aValues[8]) << 24;
    if (nCrc != nReceived) {
        m_nError = ZM_ERR_CRC32;
        return;
    }
    m_nHeaderType = aValues[0];
    std::copy_n(aValues + 1, 4, m_aHeaderData);
    m_bHeaderReceived = true;
}

// The mode goes back to Patient afterwards, so only this call reads without waiting.
void CZmodem::PollHeader()
{
    m_readMode = ReadMode::Quick;
    GetHeader();
    m_readMode = ReadMode::Patient;
}

// ---------------------------------------------------------------------------
// Subpackets

void CZmodem::ReportProgress(uint32_t nTotal)
{
    if (nTotal == 0)
        return;
    // 64-bit so that large positions do not wrap: 50,000,000 of 80,000,000 gives 5,000,000,000
    // before the division and 62 after; a position past the total shows as 100.
    uint64_t nPercent = static_cast<uint64_t>(m_nPosition) * 100 / nTotal;
    m_pOwner->SetProgress(static_cast<int>(std::min<uint64_t>(nPercent, 100)));
}

void CZmodem::SendSubpacket(const uint8_t* pData, int nLength, uint8_t nEnd)
{
    // CRC-16 starts from 0 and CRC-32 from all ones; both run over the raw bytes before escaping,
    // then take in the end byte.
    uint16_t nCrc16 = 0;
    uint32_t nCrc32 = 0xFFFFFFFFu;
    for (int i = 0; i < nLength; ++i) {
        SendEscaped(pData[i]);
        if (m_bUseCrc32)
            nCrc32 = ZmCrc32Update(nCrc32, pData[i]);
        else
            nCrc16 = ZmCrc16Update(nCrc16, pData[i]);
    }
    // The end marker goes out unescaped behind ZDLE, which is how ReadZdleByte tells it from data.
    SendRaw(ZDLE);
    SendRaw(nEnd);
    if (m_bUseCrc32) {
        // Complemented and sent low byte first, as ReceiveDataSubpacket reads it.
        nCrc32 = ~ZmCrc32Update(nCrc32, nEnd);
        for (int i = 0; i < 4; ++i)
            SendEscaped(static_cast<uint8_t>(nCrc32 >> (8 * i)));
    } else {
        nCrc16 = ZmCrc16Update(nCrc16, nEnd);
        SendEscaped(static_cast<uint8_t>(nCrc16 >> 8));
        SendEscaped(static_cast<uint8_t>(nCrc16));
    }
}

void CZmodem::SendDataSubpacket()
{
    // ZCRCG while more data follows, ZCRCE once the file's end is reached. At the end, Stream
    // sends one more subpacket with length 0 and ZCRCE before moving to End.
    SendSubpacket(m_aBuffer, m_nBlockLength, m_bDataFlag ? ZCRCG : ZCRCE);
    FlushOutput();
    // The position advances only by what was actually sent, so ZEOF ends up carrying the file's
    // end offset.
    m_nPosition += static_cast<uint32_t>(m_nBlockLength);
    if (!IsCancelled())
        ReportProgress(m_pOwner->GetFileSize());
}

void CZmodem::SendFileInfo(const uint8_t* pText, int nLength)
{
    // ZCRCW asks the receiver to answer before anything more is sent.
    SendSubpacket(pText, nLength, ZCRCW);
    SendRaw(XON);
    FlushOutput();
}

void CZmodem::ReceiveDataSubpacket()
{
    // The CRC kind follows the header that opened the data, so m_nHeaderFormat must still hold
    // that header's format when this runs.
    const bool bCrc32 = m_nHeaderFormat == ZBIN32;
    m_nFillCount = 0;
    uint16_t nCrc16 = 0;
    uint32_t nCrc32 = 0xFFFFFFFFu;
    for (;;) {
        if (bCrc32 && IsCancelled())
            return;
        ReadZdleByte();
        if (m_nError != 0)
            break;
        if (!m_bSpecial) {
            // A subpacket longer than the buffer is treated as damage rather than written past its
            // end.
            if (m_nFillCount >= kBufferSize) {
                m_nError = ZM_ERR_OVERFLOW;
                break;
            }
            m_aBuffer[m_nFillCount++] = m_nCurByte;
            if (bCrc32)
                nCrc32 = ZmCrc32Update(nCrc32, m_nCurByte);
            else
                nCrc16 = ZmCrc16Update(nCrc16, m_nCurByte);
            continue;
        }

        const uint8_t nEnd = m_nCurByte;
        m_nLastEnd = nEnd;
        // ZCRCG and ZCRCQ: the frame goes on; ZCRCE and ZCRCW: a header follows.
        if (nEnd != ZCRCG && nEnd != ZCRCQ)
            m_bDataFlag = false;
        // The end byte is part of the CRC, as in SendSubpacket.
        if (bCrc32) {
            nCrc32 = ~ZmCrc32Update(nCrc32, nEnd);
            uint32_t nReceived = 0;
            // Four bytes, low byte first, each through ZDLE decoding.
            for (int i = 0; i < 4 && m_nError == 0; ++i) {
                ReadZdleByte();
                nReceived |= static_cast<uint32_t>(m_nCurByte) << (8 * i);
            }
            if (m_nError == 0 && nReceived != nCrc32)
                m_nError = ZM_ERR_CRC32;
        } else {
            nCrc16 = ZmCrc16Update(nCrc16, nEnd);
            ReadZdleByte();
            uint16_t nReceived = static_cast<uint16_t>(m_nCurByte << 8);
            ReadZdleByte();
            nReceived = static_cast<uint16_t>(nReceived | m_nCurByte);
            if (m_nError == 0 && nReceived != nCrc16)
                m_nError = ZM_ERR_CRC16;
        }
        if (m_nError == 0) {
            // The position moves only for a subpacket whose CRC checked; a damaged one leaves it
            // where the re-request should start.
            m_nPosition += static_cast<uint32_t>(m_nFillCount);
            if (bCrc32 && m_pFile->GetExpectedSize() > 0 && !IsCancelled())
                ReportProgress(static_cast<uint32_t>(m_pFile->GetExpectedSize()));
        }
        break;
    }
    // Any error drops back to header mode, so the caller's next step is to ask for data again.
    if (m_nError != 0)
        m_bDataFlag = false;
}

void CZmodem::SendOverAndOut()
{
    // The closing "OO" after both sides have exchanged ZFIN.
    SendRaw('O');
    SendRaw('O');
    FlushOutput();
}

void CZmodem::ReadOverAndOut()
{
    ReadByte();
    ReadByte();
    // A missing "OO" is not a failure: only a time-out is forgiven, any other error stays.
    if (m_nError == ZM_ERR_TIMEOUT)
        m_nError = 0;
}

void CZmodem::Reset()
{
    // Output still collected goes out before the state it belongs to is cleared.
    FlushOutput();
    m_nCurByte = 0;
    m_bSpecial = false;
    m_readMode = ReadMode::Patient;
    m_bHeaderReceived = false;
    SetHeader(0, 0, 0, 0, 0, 0);
    m_bDataFlag = false;
    std::fill_n(m_aBuffer, kBufferSize, static_cast<uint8_t>(0));
    m_nFillCount = 0;
    m_nPosition = 0;
    m_nBlockLength = 0;
    // CRC-16 and escape-all until the receiver's ZRINIT says otherwise.
    m_bUseCrc32 = false;
    m_bEscapeAll = true;
    m_nLastEnd = 0;
    m_pFile->Reset();
    m_bDataStarted = false;
    m_nLocalFileError = 0;
}

// Reads up to kMaxUncounted queued headers without waiting and returns the position of the last
// ZRPOS among them, or nAsked when there is none: asked 1024 with ZRPOS 2048 queued gives 2048.
// Other headers are read and dropped.
uint32_t CZmodem::DrainRepositions(uint32_t nAsked)
{
    for (int i = 0; i < kMaxUncounted; ++i) {
        PollHeader();
        if (m_nError == ZM_ERR_TIMEOUT) {
            m_nError = 0;  // nothing more queued
            break;
        }
        if (IsRecoverableHeaderError(m_nError)) {
            m_nError = 0;  // a request garbled on the way; the receiver asks again
            continue;
        }
        if (m_nError != 0)
            break;
        // A later request replaces an earlier one; only the newest position matters.
        if (m_nHeaderType == ZRPOS)
            nAsked = GetHeaderPosition();
    }
    return nAsked;
}

void CZmodem::FailLocalFile()
{
    int nError = m_pFile->LastError();
    // m_nError takes the same nonzero errno value, which stops every loop that checks it.
    m_nLocalFileError = nError != 0 ? nError : 5 /* EIO */;
    m_nError = static_cast<uint32_t>(m_nLocalFileError);
}

void CZmodem::MarkReceiverAnswer()
{
    // The counts at the last sign of a receiver; ReceiverGone measures from here.
    m_nAnsweredAt = m_pLink->BytesRead();
    m_nSentAtAnswer = m_pLink->BytesWritten();
}

bool CZmodem::ReceiverGone()
{
    // Headers that only a sender sends can be our own stream echoed back.
    if (m_bHeaderReceived && m_nError == 0 && m_nHeaderType != ZDATA && m_nHeaderType != ZFILE &&
        m_nHeaderType != ZEOF && m_nHeaderType != ZRQINIT)
        MarkReceiverAnswer();
    // More than kMaxJunk bytes read without a receiver's header means the other end is not a
    // ZMODEM receiver any more.
    if (m_pLink->BytesRead() - m_nAnsweredAt > kMaxJunk) {
        m_nError = ZM_ERR_NO_RECEIVER;
        return true;
    }
    // Stray text now and then (a console's log lines) is no sign, only a
    // steady flow is: the count starts again every so often.
    if (m_pLink->BytesWritten() - m_nSentAtAnswer > kJunkWindow)
        MarkReceiverAnswer();
    return false;
}

bool CZmodem::CountUncounted(int& nUncounted)
{
    // Returns true while below the limit; the kMaxUncounted-th call sets ZM_ERR_NO_PROGRESS and
    // returns false.
    if (++nUncounted < kMaxUncounted)
        return true;
    m_nError = ZM_ERR_NO_PROGRESS;
    return false;
}

// ---------------------------------------------------------------------------
// Send transfer

bool CZmodem::SendToTarget(const std::vector<std::string>* pFiles)
{
    // Typed before Reset and before the empty-list check, so it goes out even when there is
    // nothing to send.
    WriteText(kRemoveText);
    m_pPort->Sleep(200);
    Reset();
    m_pFileList = pFiles;
    // With nothing to send, rz is never started.
    if (pFiles == nullptr || pFiles->empty())
        return false;

    // Input left over from the shell is dropped before rz is started, so its answer is not read
    // among older bytes.
    m_pLink->Purge();
    WriteText(kReceiveText);

    bool bStarted = false;
    bool bFilesSent = false;
    bool bPeerCancel = false;
    int nCounter = 0;
    int nUncounted = 0;
    // Up to 100 counted rounds of ZRQINIT; the loop ends as soon as SendFileList has run.
    while (m_nError == 0 && !bStarted && nCounter < 100 && !IsCancelled()) {
        SetHeader(ZHEX, ZRQINIT, 0, 0, 0, 0);
        SendHeader();
        GetHeader();
        if (m_nError != 0) {
            // Recoverable header errors are forgiven only while fewer than ten have been counted;
            // after that, or on any other error, the error stays and ends the loop.
            if (IsRecoverableHeaderError(m_nError) && nCounter < 10) {
                m_nError = 0;
                ++nCounter;
            }
            continue;
        }
        switch (m_nHeaderType) {
        case ZRINIT: {
            // CRC-32 follows the first value the capabilities object was given, while escaping
            // follows this receiver's header.
            const int nCaps = m_pCapabilities->Remember(m_aHeaderData[3]);
            m_bUseCrc32 = (nCaps & CANFC32) != 0;
            // Escape what this receiver asks for, no more.
            m_bEscapeAll = (m_aHeaderData[3] & ESCCTL) != 0;
            bFilesSent = SendFileList();
            bStarted = true;
            break;
        }
        // The challenge's four data bytes go back unchanged in a ZACK; repeated challenges count
        // toward kMaxUncounted.
        case ZCHALLENGE:
            SetHeader(ZHEX, ZACK, m_aHeaderData[0], m_aHeaderData[1], m_aHeaderData[2],
                      m_aHeaderData[3]);
            SendHeader();
            CountUncounted(nUncounted);
            break;
        case ZCAN:
            m_nError = ZM_ERR_PEER_CANCEL;
            bPeerCancel = true;
            break;
        default:
            ++nCounter;
            break;
        }
    }

    // A user cancel ends the receiver's rz with the abort sequence, then leaves the shell; no ZFIN
    // is sent.
    if (IsCancelled()) {
        WriteAbortSequence();
        m_pPort->Sleep(200);
        WriteText(kExitText);
        return false;
    }

    bool bFinished = false;
    if (m_nError == 0) {
        int nFin = 0;
        // One ZFIN and up to ten resends, eleven in all, each after a header that was not ZFIN or
        // did not arrive.
        SendHexHeader(ZFIN, 0);
        for (;;) {
            GetHeader();
            if (m_nError == 0 && m_nHeaderType == ZFIN) {
                bFinished = true;
                break;
            }
            // After the tenth resend the last error, if any, stays in m_nError.
            if (nFin >= 10)
                break;
            m_nError = 0;
            SendHexHeader(ZFIN, 0);
            ++nFin;
        }
        // "OO" only after the receiver answered ZFIN.
        if (bFinished)
            SendOverAndOut();
    }

    m_pPort->Sleep(5000);
    WriteText(kExitOkText);
    // True only when the receiver answered, every step of the file list returned true, the peer
    // did not cancel and both sides exchanged ZFIN.
    return bStarted && bFilesSent && !bPeerCancel && bFinished;
}

bool CZmodem::SendFileList()
{
    bool bResult = true;
    for (const std::string& strPath : *m_pFileList) {
        if (m_nError != 0)
            break;
        if (IsCancelled())
            return false;
        // The message is shown here, from the worker thread, through the owner.
        if (!m_pFile->OpenForSend(strPath)) {
            m_pOwner->ShowMessage("File Opened failed!");
            return false;
        }
        m_nPosition = 0;
        int nCounter = 0;
        int nUncounted = 0;
        int nSilent = 0;
        bool bAnnounced = false;
        bool bDone = false;
        // Up to ten counted rounds per file; silence counts only once every kSilencesPerCount
        // reads.
        while (m_nError == 0 && nCounter < 10 && !bDone) {
            if (IsCancelled()) {
                m_pFile->Close();
                return false;
            }
            if (!bAnnounced) {
                // The ZFILE header uses the binary format matching the CRC chosen at ZRINIT,
                // followed by the file-information subpacket.
                SetHeader(m_bUseCrc32 ? ZBIN32 : ZBIN, ZFILE, 0, 0, 0, 0);
                SendHeader();
                uint8_t aInfo[64];
                int nLength = m_pFile->BuildFileInfo(aInfo, sizeof aInfo);
                SendFileInfo(aInfo, nLength);
                bAnnounced = true;
            }
            GetHeader();
            if (m_nError != 0) {
                // A header garbled on the way is as good as none: the
                // receiver answers the offer again.
                if (m_nError == ZM_ERR_TIMEOUT) {
                    // Silence counts once every kSilencesPerCount reads.
                    // Offering again into it would cross the receiver's
                    // answer (a second ZFILE where it expects data).
                    m_nError = 0;
                    if (++nSilent % kSilencesPerCount == 0)
                        ++nCounter;
                    continue;
                }
                // A garbled answer: the receiver will answer again.
                if (IsRecoverableHeaderError(m_nError))
                    m_nError = 0;
                ++nCounter;
                continue;
            }
            switch (m_nHeaderType) {
            case ZRINIT:
                // Right after the offer it is the answer to a start-up
                // ZRQINIT still on its way (offering again would cross the
                // receiver's answer); after seconds of silence it is the
                // receiver asking again because the offer never arrived.
                if (nSilent >= kSilencesPerCount)
                    bAnnounced = false;
                nSilent = 0;
                ++nCounter;
                break;
            case ZRPOS:
                // The receiver may ask to resume anywhere: the data must come
                // from where it asks, not from the start of the file.
                m_nPosition = GetHeaderPosition();
                if (m_nPosition > static_cast<uint32_t>(m_pFile->GetSize())) {
                    // No data lies there: the receiver has lost its way.
                    m_nError = ZM_ERR_BAD_POSITION;
                    bResult = false;
                } else if (!m_pFile->Seek(m_nPosition)) {
                    m_nError = ZM_ERR_FILE_READ;
                    bResult = false;
                } else {
                    bResult = SendFileData();
                }
                bDone = true;
                break;
            // The receiver rejected the offer: it goes out again on the next turn, bounded by
            // kMaxUncounted.
            case ZNAK:
                bAnnounced = false;
                CountUncounted(nUncounted);
                break;
            case ZSKIP:
                // The receiver refused the file: it did not get it.
                bResult = false;
                bDone = true;
                break;
            default:
                CountUncounted(nUncounted);
                break;
            }
        }
        // Each file is closed whatever ended its loop.
        m_pFile->Close();
        // A file the receiver never took is not a file sent.
        if (!bDone)
            bResult = false;
    }
    return bResult;
}

bool CZmodem::SendFileData()
{
    // Read sends a ZDATA header for the first block; Stream sends subpackets and checks for
    // requests between them; Reposition seeks to the requested offset; End sends ZEOF; Await waits
    // for the answer. A reposition leads back to Read and a new ZDATA header.
    enum class State { Read, Stream, Reposition, End, Await };
    State state = State::Read;
    int nCounter = 0;
    // Repositions that do not go beyond the furthest point asked for so far.
    uint32_t nFurthest = m_nPosition;
    int nStalls = 0;
    // Where the stream was last restarted at the receiver's request.
    bool bRestarted = false;
    uint32_t nRestartAt = 0;
    int nGarbled = 0;
    // Silent waits for the answer to ZEOF.
    int nSilent = 0;
    int nResends = 0;
    // The receiver counts as having answered at the start, so ReceiverGone measures from here.
    MarkReceiverAnswer();

    for (;;) {
        if (IsCancelled())
            return false;
        if (m_nError != 0)
            return false;
        switch (state) {
        case State::Read: {
            m_bDataFlag = true;
            int n = m_pFile->ReadBlock(m_aBuffer, m_nBlockSize);
            if (n < 0) {
                m_nError = ZM_ERR_FILE_READ;
                break;
            }
            m_nBlockLength = n;
            // A reposition to the file's end leaves nothing to read: ZEOF goes out with no data
            // header.
            if (n == 0) {
                m_bDataFlag = false;
                state = State::End;
                break;
            }
            MarkDataStart();
            // The ZDATA header carries the offset of the first byte that follows.
            SetHeaderPosition(m_bUseCrc32 ? ZBIN32 : ZBIN, ZDATA, m_nPosition);
            SendHeader();
            state = State::Stream;
            break;
        }
        case State::Stream: {
            // The block read on the previous turn goes out, then the next one is read ahead below.
            SendDataSubpacket();
            MarkDataEnd();
            PollHeader();
            // ReceiverGone sets its own error, which ends the loop on the next turn.
            if (ReceiverGone())
                break;
            // Nothing waiting, or a request garbled on the way (the receiver
            // will ask again): keep streaming, for a bounded number of
            // garbled ones in a row.
            if (m_nError == ZM_ERR_TIMEOUT)
                m_nError = 0;
            if (IsRecoverableHeaderError(m_nError) && ++nGarbled < kMaxUncounted)
                m_nError = 0;
            if (m_nError != 0)
                break;
            // A header read in one piece ends a run of garbled ones.
            if (m_bHeaderReceived)
                nGarbled = 0;
            if (m_bHeaderReceived && m_nHeaderType == ZRPOS) {
                // Requests already queued belong to the same damage: the
                // latest one says where the receiver now wants the data.
                const uint32_t nAsked = DrainRepositions(GetHeaderPosition());
                if (m_nError != 0)
                    break;
                // A ZRPOS for the offset just restarted at, arriving while less than kResyncWindow
                // bytes have gone out since, is taken as a repeat of the request already served:
                // restarted at 4096 and now at 5120, a ZRPOS for 4096 is ignored when 1024 is
                // below the window.
                const bool bEcho = bRestarted && nAsked == nRestartAt &&
                                   m_nPosition - nRestartAt < kResyncWindow;
                if (!bEcho) {
                    // The requested offset is kept in the header data, where Reposition reads it.
                    SetHeaderPosition(ZHEX, ZRPOS, nAsked);
                    state = State::Reposition;
                    break;
                }
            }
            // The empty ZCRCE subpacket has gone, so ZEOF is next.
            if (!m_bDataFlag) {
                state = State::End;
                break;
            }
            // A read error here stops the transfer on the next turn.
            int n = m_pFile->ReadBlock(m_aBuffer, m_nBlockSize);
            if (n < 0) {
                m_nError = ZM_ERR_FILE_READ;
                break;
            }
            m_nBlockLength = n;
            if (n == 0)
                m_bDataFlag = false;
            break;
        }
        case State::Reposition: {
            m_nPosition = GetHeaderPosition();
            if (m_nPosition > static_cast<uint32_t>(m_pFile->GetSize())) {
                m_nError = ZM_ERR_BAD_POSITION;
                break;
            }
            bRestarted = true;
            nRestartAt = m_nPosition;
            if (m_nPosition == 0)
                ++nCounter;
            else
                nCounter = 0;
            // Each request that does not go beyond the furthest offset asked for counts as a
            // stall: with the furthest at 8192, a ZRPOS for 4096 is a stall, one for 12288 moves
            // the furthest and clears the count.
            if (m_nPosition > nFurthest) {
                nFurthest = m_nPosition;
                nStalls = 0;
            } else if (++nStalls >= kMaxUncounted) {
                m_nError = ZM_ERR_NO_PROGRESS;
                break;
            }
            if (!m_pFile->Seek(m_nPosition)) {
                m_nError = ZM_ERR_FILE_READ;
                break;
            }
            // Back to Read, which sends a new ZDATA header for the new offset.
            state = State::Read;
            break;
        }
        case State::End:
            // ZEOF carries the offset reached, which after a full pass is the file's size.
            SendHexHeader(ZEOF, m_nPosition);
            nCounter = 0;
            nSilent = 0;
            state = State::Await;
            break;
        case State::Await:
            GetHeader();
            if (ReceiverGone())
                break;
            if (m_nError == 0) {
                // ZRINIT or ZFIN after ZEOF means the receiver has taken the file.
                if (m_nHeaderType == ZRINIT || m_nHeaderType == ZFIN) {
                    MarkDataEnd();
                    return true;
                }
                // The receiver could not store the file.
                if (m_nHeaderType == ZFERR)
                    return false;
                // Reposition reads the offset from this header's data.
                if (m_nHeaderType == ZRPOS) {
                    state = State::Reposition;
                    break;
                }
            }
            // On a line that has damaged data, the end of it may have been
            // lost on the way, or a request for it taken for an echo of one
            // already answered; otherwise ZEOF itself may have been. The
            // receiver then waits for what is not coming and asks again only
            // after its own long time-out (lrzsz: 10 s), which a busy machine
            // can stretch past our patience. After a while of silence the
            // data goes out again from where the receiver last asked for it,
            // or, when it never asked again, ZEOF does.
            if (m_nError == ZM_ERR_TIMEOUT && ++nSilent >= kSilencesBeforeResend &&
                nResends < kMaxResends) {
                ++nResends;
                m_nError = 0;
                // The last restart offset is put in the header data as if the receiver had asked
                // again, and Reposition sends the data from there.
                if (bRestarted) {
                    SetHeaderPosition(ZHEX, ZRPOS, nRestartAt);
                    state = State::Reposition;
                } else {
                    state = State::End;
                }
                break;
            }
            // A header that arrived breaks the run of silent waits.
            if (m_nError != ZM_ERR_TIMEOUT)
                nSilent = 0;
            // Up to 100 turns without an accepting answer; at the hundredth a pending error stays,
            // and an unhelpful but clean header becomes ZM_ERR_NO_PROGRESS.
            if (++nCounter < 100)
                m_nError = 0;
            else if (m_nError == 0)
                m_nError = ZM_ERR_NO_PROGRESS;
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Receive transfer

bool CZmodem::ReceiveFromTarget(std::vector<std::string>* pResult, const std::string& strTargetPath)
{
    Reset();
    std::vector<std::string> localResult;
    // With no list from the caller a local one takes the result, so the success test below still
    // works.
    m_pResultList = pResult ? pResult : &localResult;
    // Success is judged by entries added in this session, not by what the list held before.
    const size_t nResultsBefore = m_pResultList->size();
    if (!strTargetPath.empty())
        m_pFile->SetTargetPath(strTargetPath);

    // Old input is dropped before sz is started, so its first header is not read among shell
    // output.
    m_pLink->Purge();
    WriteText(kSendText);

    bool bDone = false;
    // Each outer turn receives one file; the session ends on the sender's ZFIN, an error or a
    // cancel.
    while (!bDone && m_nError == 0 && !IsCancelled()) {
        int nCounter = 0;
        int nUncounted = 0;
        bool bFileDone = false;
        while (!bFileDone && m_nError == 0 && !IsCancelled()) {
            GetHeader();
            if (m_nError != 0) {
                // Up to ten recoverable header errors are answered with ZRINIT; after that the
                // error stays and ends both loops.
                if (IsRecoverableHeaderError(m_nError) && nCounter < 10) {
                    m_nError = 0;
                    SendZrinit();
                    ++nCounter;
                }
                continue;
            }
            switch (m_nHeaderType) {
            // ZFIN is answered with ZFIN, then the sender's "OO" is read.
            case ZFIN:
                SendHexHeader(ZFIN, 0);
                ReadOverAndOut();
                bFileDone = bDone = true;
                break;
            // Each ZRQINIT is answered with ZRINIT, up to ten; the eleventh fails the session.
            case ZRQINIT:
                if (nCounter < 10) {
                    SendZrinit();
                    ++nCounter;
                } else {
                    m_nError = ZM_ERR_TOO_MANY_ZRQINIT;
                }
                break;
            // The file-information subpacket follows the ZFILE header; a name or size in it is
            // only used when its CRC checked.
            case ZFILE:
                ReceiveDataSubpacket();
                if (IsCancelled())
                    break;
                if (m_nError == 0)
                    m_pFile->ParseFileInfo(m_aBuffer, m_nFillCount);
                // A CRC-32 failure on the file information asks for the offer again with ZRINIT,
                // up to 100 times.
                if (m_nError == ZM_ERR_CRC32 && nCounter < 100) {
                    m_nError = 0;
                    SendZrinit();
                    ++nCounter;
                    break;
                }
                if (m_nError != 0)
                    break;
                ReceiveFile();
                // The path is recorded only when the file came through without error or cancel.
                if (m_nError == 0 && !IsCancelled())
                    m_pResultList->push_back(m_pFile->GetPath());
                bFileDone = true;
                break;
            default:
                CountUncounted(nUncounted);
                break;
            }
        }
    }

    const bool bGotFile = m_pResultList->size() > nResultsBefore;
    // Cleared so it never points at the local list after return.
    m_pResultList = nullptr;
    // A user cancel closes the local file, ends the sender's sz with the abort sequence and leaves
    // the shell.
    if (IsCancelled()) {
        m_pFile->Close();
        WriteAbortSequence();
        m_pPort->Sleep(200);
        WriteText(kExitText);
        m_pPort->Sleep(200);
        return false;
    }
    // Success needs both a clean end and a file delivered in this session.
    m_pPort->Sleep(100);
    // A session that ended without delivering a file fetched nothing.
    return m_nError == 0 && bGotFile;
}

void CZmodem::ReceiveFile()
{
    // A local file that cannot be opened stops the session with its errno as the error.
    if (!m_pFile->OpenTarget()) {
        FailLocalFile();
        return;
    }
    m_nPosition = 0;
    // Asks for the file from offset 0: no partial file is resumed.
    SendZrpos(0);

    int nCounter = 0;
    int nUncounted = 0;
    for (;;) {
        if (IsCancelled())
            return;
        GetHeader();
        if (m_nError != 0) {
            // A missed or damaged header asks again for the current offset, up to 100 times; any
            // other error ends the file.
            if ((m_nError == ZM_ERR_TIMEOUT || m_nError == ZM_ERR_CRC16 ||
                 m_nError == ZM_ERR_CRC32) &&
                nCounter < 100) {
                m_nError = 0;
                SendZrpos(m_nPosition);
                ++nCounter;
                continue;
            }
            return;
        }
        // A repeated ZFILE means the sender missed our ZRPOS, which goes out again.
        if (m_nHeaderType == ZFILE) {
            if (nCounter < 100) {
                SendZrpos(m_nPosition);
                ++nCounter;
            } else {
                m_nError = ZM_ERR_TOO_MANY_ZFILE;
                return;
            }
        } else if (m_nHeaderType == ZDATA && GetHeaderPosition() == m_nPosition) {
            // Data for any other place would land in the wrong part of the file.
            ReceiveFileData();
            return;
        } else if (!CountUncounted(nUncounted)) {
            return;
        }
    }
}

void CZmodem::ReceiveFileData()
{
    // GetHeader has just read the ZDATA header, so subpackets follow.
    m_bDataFlag = true;
    MarkDataStart();
    int nCounter = 0;
    int nUncounted = 0;
    bool bEnd = false;
    while (!bEnd && m_nError == 0) {
        if (IsCancelled())
            return;
        // True while subpackets are arriving; ReceiveDataSubpacket clears it at ZCRCE, ZCRCW or an
        // error, and the loop then waits for a header.
        if (m_bDataFlag) {
            ReceiveDataSubpacket();
            if (IsCancelled())
                return;
            if (m_nError == 0) {
                // Each subpacket is written as soon as its CRC checks; a failed write stops the
                // session with the local errno.
                if (!m_pFile->WriteBlock(m_aBuffer, m_nFillCount)) {
                    FailLocalFile();
                    break;
                }
                nCounter = 0;
                // Empty subpackets bring nothing new; too many in a row end the file with
                // ZM_ERR_NO_PROGRESS.
                if (m_nFillCount > 0)
                    nUncounted = 0;
                else
                    CountUncounted(nUncounted);
                // The sender waits for this (ZCRCW) or counts on it (ZCRCQ).
                if (m_nLastEnd == ZCRCW || m_nLastEnd == ZCRCQ) {
                    // The data header's format still decides the CRC of the
                    // subpackets that follow a ZCRCQ.
                    const uint8_t nFormat = m_nHeaderFormat;
                    // SendHexHeader sets the format to ZHEX, hence the save and restore around it.
                    SendHexHeader(ZACK, m_nPosition);
                    m_nHeaderFormat = nFormat;
                }
            }
        } else {
            GetHeader();
            if (m_nError == 0) {
                // ZDATA for our offset resumes the data; one for any other offset is counted and
                // ignored.
                if (m_nHeaderType == ZDATA && GetHeaderPosition() == m_nPosition) {
                    m_bDataFlag = true;
                } else if (m_nHeaderType == ZEOF && GetHeaderPosition() == m_nPosition) {
                    MarkDataEnd();
                    if (!m_pFile->CommitTarget())
                        FailLocalFile();
                    else
                        SendZrinit();  // the sender waits for it before ZFIN
                    bEnd = true;
                } else {
                    CountUncounted(nUncounted);
                }
            }
        }
        // A time-out, overflow or CRC error drops to header mode and asks for the current offset
        // again, at most ten in a row; a good subpacket resets the count. A CRC error at 8192
        // sends ZRPOS 8192, after input already queued is dropped.
        if ((m_nError == ZM_ERR_TIMEOUT || m_nError == ZM_ERR_OVERFLOW ||
             m_nError == ZM_ERR_CRC16 || m_nError == ZM_ERR_CRC32) &&
            nCounter < 10) {
            m_nError = 0;
            m_bDataFlag = false;
            SendZrpos(m_nPosition);
            ++nCounter;
        }
    }
}
