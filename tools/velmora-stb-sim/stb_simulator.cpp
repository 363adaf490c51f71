/*
 * Simulates a receiver on the driver's socket endpoint, answering requests over socket files in a
 * device folder under ROOT and the interface class folder. Setup creates the folders and listening
 * sockets. Run polls a wake pipe, the listeners and the open connections, and Serve reads one
 * request frame at a time and dispatches it. Device ioctls go to ControlRequest, writes on PIPE03
 * to PipeWrite and reads on PIPE02 to PipeRead. A download needs a header announcing edit_db.dat,
 * then repeated chunk commands, each followed by one pipe write of exactly that size. An upload
 * needs a db.dat header, then chunk commands, each arming one pipe read. Every open, close and
 * request becomes an event that is logged and kept under m_mutex, where other threads read it
 * through Events, WaitUntil and the counters.
 */
#include "stb_simulator.h"

#include "usblib/device_discovery.h"
#include "usblib/transfer_header.h"
#include "usblib/usb_frame.h"
#include "usblib/usb_request.h"
#include "usblib/usb_server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The single byte answered to kRequestFirmVer.
constexpr uint8_t kFirmwareVersion = 0x01;
constexpr const char* kDeviceSocket = "device";
// Named from the target's side: the host reads PIPE02 (upload data) and writes PIPE03 (download
// data), which is how Serve routes reads and writes.
constexpr const char* kPipeFromTarget = "PIPE02";
constexpr const char* kPipeToTarget = "PIPE03";

bool Contains(const std::vector<uint32_t>& values, uint32_t n)
{
    return std::find(values.begin(), values.end(), n) != values.end();
}

// Two lowercase digits per byte, high nibble first: {0x0A, 0xFF} gives "0aff".
std::string Hex(const std::vector<uint8_t>& data)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : data) {
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

}  // namespace

CStbSimulator::CStbSimulator(StbSimOptions options) : m_options(std::move(options)) {}

// Stop joins a thread started by Start, and that thread's Run has already closed and removed
// everything. Only a simulator that was set up but never served still needs tidying here.
CStbSimulator::~CStbSimulator()
{
    Stop();
    if (m_bSetUp && !m_thread.joinable()) {
        // Set up but never run: nothing else will tidy up.
        CloseAll();
        RemoveFolders();
    }
    // The wake pipe is closed last, once no thread can still be polling it.
    for (int fd : m_wakePipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

// Idempotent once it succeeds. On any failure, fail() closes what was opened and removes the
// folders created so far, and the error text carries errno's message.
bool CStbSimulator::Setup(std::string* pstrError)
{
    auto fail = [&](const std::string& strWhat) {
        if (pstrError != nullptr)
            *pstrError = strWhat + ": " + std::strerror(errno);
        CloseAll();
        RemoveFolders();
        return false;
    };
    if (m_bSetUp)
        return true;
    // Non-blocking, so RequestStop's write never blocks even when called from a signal handler.
    // Run never reads the byte, so once written the pipe stays readable and every later poll
    // returns at once.
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail("pipe");

    std::string strRoot = m_options.strRoot;
    // Trailing slashes are trimmed but a lone "/" is kept: "/tmp/usb//" becomes "/tmp/usb".
    while (strRoot.size() > 1 && strRoot.back() == '/')
        strRoot.pop_back();
    m_strClassDir = strRoot + "/" + kUsbInterfaceClass;
    std::error_code ec;
    // Succeeds when the class folder already exists, so several simulators can share one ROOT.
    fs::create_directories(m_strClassDir, ec);
    if (ec) {
        errno = ec.value();
        return fail(m_strClassDir);
    }
    m_strDeviceDir = m_strClassDir + "/" + m_options.strName;
    // Plain mkdir fails on an existing folder, so two simulators with the same name never share
    // one.
    if (::mkdir(m_strDeviceDir.c_str(), 0755) != 0) {
        std::string strDir = m_strDeviceDir;
        m_strDeviceDir.clear();  // not ours to remove
        return fail(strDir);
    }
    if (m_options.bStaleFirst) {
        // Sorts before ours; its sockets have no server behind them.
        m_strStaleDir = m_strClassDir + "/0-stale-" + m_options.strName;
        if (::mkdir(m_strStaleDir.c_str(), 0755) != 0) {
            std::string strDir = m_strStaleDir;
            m_strStaleDir.clear();
            return fail(strDir);
        }
        for (const char* pszSocket : {kDeviceSocket, kPipeFromTarget, kPipeToTarget}) {
            if (!UsbCreateDeadSocket(m_strStaleDir + "/" + pszSocket))
                return fail(m_strStaleDir + "/" + pszSocket);
        }
    }
    // A pipe named in missingPipes gets no socket file at all. A device limit of 0 gets a socket
    // file with nobody listening. Every other socket gets a listener.
    for (const char* pszSocket : {kDeviceSocket, kPipeFromTarget, kPipeToTarget}) {
        const auto& missing = m_options.missingPipes;
        if (std::find(missing.begin(), missing.end(), pszSocket) != missing.end())
            continue;
        if (std::strcmp(pszSocket, kDeviceSocket) == 0 && m_options.nMaxDeviceOpens == 0) {
            if (!UsbCreateDeadSocket(m_strDeviceDir + "/" + pszSocket))
                return fail(m_strDeviceDir + "/" + pszSocket);
            continue;
        }
        // With a limit on device opens, one pending connection at most: the
        // limit can then be enforced before anyone else gets through.
        const bool bLimited =
                std::strcmp(pszSocket, kDeviceSocket) == 0 && m_options.nMaxDeviceOpens >= 0;
        int fd = UsbListenSocket(m_strDeviceDir + "/" + pszSocket, bLimited ? 0 : 64);
        if (fd < 0)
            return fail(m_strDeviceDir + "/" + pszSocket);
        // Listeners are appended in this order and only ever removed afterwards. Run relies on
        // their pollfd entries coming right after the wake pipe.
        m_listeners.push_back({fd, pszSocket});
    }
    m_bSetUp = true;
    return true;
}

bool CStbSimulator::Start(std::string* pstrError)
{
    if (!Setup(pstrError))
        return false;
    // Setup returns at once when already done, so Setup followed by Start is fine.
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CStbSimulator::Stop()
{
    if (m_thread.joinable()) {
        RequestStop();
        m_thread.join();
    }
}

// Only calls write, so main's signal handler can use it. Before Setup creates the pipe it does
// nothing.
void CStbSimulator::RequestStop()
{
    if (m_wakePipe[1] >= 0) {
        char c = 0;
        [[maybe_unused]] ssize_t n = ::write(m_wakePipe[1], &c, 1);
    }
}

// The pollfd list is rebuilt on each pass because Accept and Serve add, close and remove
// descriptors. Index 0 is the wake pipe, 1..listeners are the listeners and the rest are
// connections. The timeout is infinite.
void CStbSimulator::Run()
{
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({m_wakePipe[0], POLLIN, 0});
        for (const Listener& listener : m_listeners)
            fds.push_back({listener.fd, POLLIN, 0});
        for (const Connection& connection : m_connections)
            fds.push_back({connection.fd, POLLIN, 0});
        int n = ::poll(fds.data(), fds.size(), -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Any poll error other than EINTR ends serving as a stop request would.
            break;
        }
        if (fds[0].revents != 0)
            break;

        // Note who is ready first: serving may close or add descriptors.
        std::vector<int> readyListeners;
        std::vector<int> readyConnections;
        // i <= m_listeners.size() tells listeners from connections. This holds because nothing
        // between poll and here changes either list.
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            if (i <= m_listeners.size())
                readyListeners.push_back(fds[i].fd);
            else
                readyConnections.push_back(fds[i].fd);
        }
        // Serve can close everything through Vanish, so each ready connection is looked up again
        // by fd rather than held as an iterator. A false return from Serve means the peer hung up
        // or sent a bad frame, and the connection is closed and erased.
        for (int fd : readyConnections) {
            auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                   [fd](const Connection& c) { return c.fd == fd; });
            if (it == m_connections.end())
                continue;
            if (!Serve(*it)) {
                it = std::find_if(m_connections.begin(), m_connections.end(),
                                  [fd](const Connection& c) { return c.fd == fd; });
                if (it != m_connections.end()) {
                    CloseConnection(*it);
                    m_connections.erase(it);
                }
            }
        }
        // A listener may have gone meanwhile (Vanish, or the last allowed device open), so it too
        // is found by fd.
        for (int fd : readyListeners) {
            auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                                   [fd](const Listener& l) { return l.fd == fd; });
            if (it != m_listeners.end())
                Accept(*it);
        }
    }
    // On stop, a download still in progress is abandoned, not committed.
    CloseAll();
    DiscardDownload();
    RemoveFolders();
}

// With nMaxDeviceOpens 2, the first accept sees 0 + 1 < 2 and stays open. The second sees 1 + 1 >=
// 2, so it is the last, and the listener is shut down and dropped. With a limit of 1, the first
// accept is already the last.
void CStbSimulator::Accept(Listener& listener)
{
    const std::string strSocket = listener.strSocket;
    const bool bDevice = strSocket == kDeviceSocket;
    const bool bLastDeviceOpen = bDevice && m_options.nMaxDeviceOpens >= 0 &&
                                 m_nDeviceOpens + 1 >= m_options.nMaxDeviceOpens;
    if (bLastDeviceOpen) {
        // The device listener has a backlog of one, so the connection about
        // to be accepted is the last one allowed. Shut down, the listener
        // still hands that one out but refuses whoever connects from now on
        // or waits for room in the backlog; the socket file stays, as with
        // a driver that stopped answering.
        ::shutdown(listener.fd, SHUT_RDWR);
    }
    int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (bLastDeviceOpen) {
        ::close(listener.fd);
        // Erased by index taken from the reference, which is invalid afterwards; only the copy
        // strSocket is used below.
        m_listeners.erase(m_listeners.begin() + (&listener - m_listeners.data()));
    }
    if (fd < 0)
        return;
    if (bDevice)
        ++m_nDeviceOpens;
    Connection connection{fd, m_nNextId++, strSocket};
    m_connections.push_back(connection);
    {
        // m_nOpen is read by other threads (OpenConnections, WaitUntil), hence the lock.
        std::lock_guard lock(m_mutex);
        ++m_nOpen;
    }
    StbSimEvent event;
    event.nConnection = connection.nId;
    event.strSocket = connection.strSocket;
    event.strOp = "open";
    event.bOk = true;
    Record(std::move(event));
}

// Closes and records, but leaves the entry in m_connections; the caller erases it or clears the
// list.
void CStbSimulator::CloseConnection(Connection& connection)
{
    ::close(connection.fd);
    {
        std::lock_guard lock(m_mutex);
        --m_nOpen;
    }
    StbSimEvent event;
    event.nConnection = connection.nId;
    event.strSocket = connection.strSocket;
    event.strOp = "close";
    event.bOk = true;
    Record(std::move(event));
}

void CStbSimulator::CloseAll()
{
    for (Connection& connection : m_connections)
        CloseConnection(connection);
    m_connections.clear();
    for (Listener& listener : m_listeners)
        ::close(listener.fd);
    m_listeners.clear();
}

// Paths are cleared afterwards, so calling it again, as Run and the destructor may, does nothing.
// rmdir fails harmlessly while another device folder remains.
void CStbSimulator::RemoveFolders()
{
    std::error_code ec;
    if (!m_strDeviceDir.empty())
        fs::remove_all(m_strDeviceDir, ec);
    if (!m_strStaleDir.empty())
        fs::remove_all(m_strStaleDir, ec);
    // The class folder goes too once no other device is in it.
    if (!m_strClassDir.empty())
        ::rmdir(m_strClassDir.c_str());
    m_strDeviceDir.clear();
    m_strStaleDir.clear();
    m_strClassDir.clear();
}

// Like a receiver unplugged mid-transfer: every socket and folder disappears and a partial
// edit_db.dat is discarded. Run keeps polling only the wake pipe until stopped.
void CStbSimulator::Vanish()
{
    CloseAll();
    DiscardDownload();
    RemoveFolders();
    StbSimEvent event;
    event.strOp = "vanish";
    event.bOk = true;
    Record(std::move(event));
}

// Writes one line per event, conn, socket ("-" when none), op, code, request, length, status and
// count, flushed at once so a reader tailing the log sees it. Notifying after the lock is released
// wakes WaitUntil callers to re-check.
void CStbSimulator::Record(StbSimEvent event)
{
    if (m_options.pLog != nullptr) {
        std::string strLine = "velmora-stb-sim: conn=" + std::to_string(event.nConnection) +
                              " socket=" + (event.strSocket.empty() ? "-" : event.strSocket) +
                              " op=" + event.strOp;
        char szNumbers[128];
        std::snprintf(szNumbers, sizeof(szNumbers),
                      " code=0x%08x request=0x%x length=%u status=%s count=%u", event.nCode,
                      event.nRequest, event.nLength, event.bOk ? "ok" : "failed", event.nCount);
        strLine += szNumbers;
        // Short control data (chunk commands, sizes) in full; headers are long.
        if (!event.data.empty() && event.data.size() <= 16)
            strLine += " data=" + Hex(event.data);
        std::fprintf(m_options.pLog, "%s\n", strLine.c_str());
        std::fflush(m_options.pLog);
    }
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    m_changed.notify_all();
}

// Returns false to have the connection closed: short read, hang-up, oversized lengths or a failed
// send. Returns true to keep the connection open, including when the request goes unanswered.
bool CStbSimulator::Serve(Connection& connection)
{
    uint8_t header[kUsbRequestFrameHeaderSize];
    if (!UsbRecvAll(connection.fd, header, sizeof(header)))
        return false;
    UsbRequestFrame frame = DecodeRequestFrame(header);
    // Oversized lengths drop the connection before anything is allocated for them.
    if (frame.nInLength > kUsbFrameMaxData || frame.nOutLength > kUsbFrameMaxData)
        return false;
    std::vector<uint8_t> in(frame.nInLength);
    if (!in.empty() && !UsbRecvAll(connection.fd, in.data(), in.size()))
        return false;
    // Once m_bStalled is set, every later request on every connection is swallowed.
    if (m_options.bSilent || m_bStalled) {
        // A receiver that hangs: the request is taken and never answered.
        StbSimEvent event;
        event.nConnection = connection.nId;
        event.strSocket = connection.strSocket;
        event.strOp = "unanswered";
        event.nCode = frame.nCode;
        Record(std::move(event));
        return true;
    }

    StbSimEvent event;
    event.nConnection = connection.nId;
    event.strSocket = connection.strSocket;
    event.nCode = frame.nCode;
    Reply reply;
    // A write on any socket but PIPE03, or a read on any but PIPE02, keeps the default Reply, the
    // same value ControlRequest returns as its refusal.
    if (frame.nOperation == kUsbOpIoControl) {
        event.strOp = "ioctl";
        reply = ControlRequest(connection, frame.nCode, in, frame.nOutLength, event);
    } else if (frame.nOperation == kUsbOpWrite) {
        event.strOp = "write";
        event.nLength = frame.nInLength;
        if (connection.strSocket == kPipeToTarget)
            reply = PipeWrite(in);
    } else if (frame.nOperation == kUsbOpRead) {
        event.strOp = "read";
        event.nLength = frame.nOutLength;
        if (connection.strSocket == kPipeFromTarget)
            reply = PipeRead(frame.nOutLength);
    } else {
        event.strOp = "unknown";
    }
    // Never more data than the caller said it could take.
    if (reply.out.size() > frame.nOutLength)
        reply.out.resize(frame.nOutLength);

    event.bOk = reply.nStatus == kUsbStatusOk;
    event.nCount = reply.nCount;
    // Only chunk commands that succeeded count towards the stall and vanish limits.
    const bool bChunk =
            event.strOp == "ioctl" && event.bOk &&
            (event.nRequest == kRequestChunkToTarget || event.nRequest == kRequestChunkFromTarget);
    // Logged before the reply leaves, so that whoever got the reply finds
    // the request in the log.
    Record(std::move(event));
    std::vector<uint8_t> out(kUsbReplyFrameHeaderSize);
    EncodeReplyFrame({reply.nStatus, reply.nCount, static_cast<uint32_t>(reply.out.size())},
                     out.data());
    out.insert(out.end(), reply.out.begin(), reply.out.end());
    bool bSent = UsbSendAll(connection.fd, out.data(), out.size());

    // Counted after the reply is sent, so the chunk command that reaches a limit is still
    // answered. With nVanishAfterChunks 3, the third successful chunk command gets its reply, then
    // everything vanishes.
    if (bChunk)
        ++m_nChunkCommands;
    if (bChunk && m_options.nStallAfterChunks >= 0 &&
        m_nChunkCommands >= m_options.nStallAfterChunks)
        m_bStalled = true;
    if (bChunk && m_options.nVanishAfterChunks >= 0 &&
        m_nChunkCommands >= m_options.nVanishAfterChunks) {
        Vanish();
        return true;  // the connection is gone already
    }
    return bSent;
}

// The device record holds four little-endian words (reserved, length, buffer, request) followed by
// the data. A write must carry exactly length bytes of data. A read must carry none and ask for
// exactly length bytes back.
CStbSimulator::Reply CStbSimulator::ControlRequest(const Connection& connection, uint32_t nCode,
                                                   const std::vector<uint8_t>& in,
                                                   uint32_t nOutLength, StbSimEvent& event)
{
    Reply refused;
    if (Contains(m_options.refuseCodes, nCode))
        return refused;

    // A PIPE03 reset forgets the announced chunk size. A PIPE02 reset disarms the pending read.
    if (connection.strSocket != kDeviceSocket) {
        // The pipes know only the reset, which drops what was announced.
        if (nCode != kIoctlResetPipe || !in.empty())
            return refused;
        if (connection.strSocket == kPipeToTarget)
            m_pendingWrite.reset();
        else
            m_bReadArmed = false;
        return {kUsbStatusOk, 0, {}};
    }
    if (nCode != kIoctlUsbRead && nCode != kIoctlUsbWrite)
        return refused;
    if (in.size() < kUsbRequestRecordSize)
        return refused;
    const uint32_t nReserved = GetLe32(in.data());
    const uint32_t nLength = GetLe32(in.data() + 4);
    const uint32_t nBuffer = GetLe32(in.data() + 8);
    const uint32_t nRequest = GetLe32(in.data() + 12);
    event.nRequest = nRequest;
    event.nLength = nLength;
    std::vector<uint8_t> data(in.begin() + kUsbRequestRecordSize, in.end());
    if (nCode == kIoctlUsbWrite)
        event.data = data;

    // The record must be what the driver's callers send.
    if (nReserved != 0 || nBuffer != 0)
        return refused;
    if (nCode == kIoctlUsbWrite && data.size() != nLength)
        return refused;
    if (nCode == kIoctlUsbRead && (!data.empty() || nOutLength != nLength))
        return refused;
    if (Contains(m_options.refuseRequests, nRequest))
        return refused;
    // Accepted with an empty reply and count 0, before any check of the request itself.
    if (Contains(m_options.zeroCountRequests, nRequest))
        return {kUsbStatusOk, 0, {}};

    if (nCode == kIoctlUsbRead) {
        std::vector<uint8_t> out;
        if (nRequest == kRequestFirmVer) {
            out = {kFirmwareVersion};
        } else if (nRequest == kRequestDbSize && m_options.announcedDbSize) {
            const uint32_t nSize = *m_options.announcedDbSize;
            out = {static_cast<uint8_t>(nSize >> 24), static_cast<uint8_t>(nSize >> 16),
                   static_cast<uint8_t>(nSize >> 8), static_cast<uint8_t>(nSize)};
        } else if (nRequest == kRequestDbSize) {
            struct stat st {};
            std::string strDb = m_options.strDir + "/db.dat";
            // Refused when db.dat is missing, is not a regular file, or does not fit 32 bits.
            if (::stat(strDb.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
                st.st_size > 0xFFFFFFFFLL)
                return refused;
            const auto nSize = static_cast<uint32_t>(st.st_size);
            out = {static_cast<uint8_t>(nSize >> 24), static_cast<uint8_t>(nSize >> 16),
                   static_cast<uint8_t>(nSize >> 8), static_cast<uint8_t>(nSize)};
        } else {
            return refused;
        }
        // A shorter request gets the leading bytes: a length of 2 for 0x00012345 returns 00 01.
        if (out.size() > nLength)
            out.resize(nLength);
        const auto nCount = static_cast<uint32_t>(out.size());
        return {kUsbStatusOk, nCount, std::move(out)};
    }

    switch (nRequest) {
    case kRequestDownloadHeader:
    case kRequestUploadHeader:
        return HeaderWrite(nRequest, data);
    case kRequestChunkToTarget: {
        if (data.size() != 6 || !m_bDownloadActive || m_pendingWrite)
            return refused;
        // The chunk size sits little-endian in bytes 3 and 4 and every other byte is zero:
        // {0,0,0,0x00,0x10,0} gives 4096. It must be non-zero and no more than the bytes still
        // owed. Only one chunk may be pending at a time.
        const uint32_t nChunk = data[3] | static_cast<uint32_t>(data[4]) << 8;
        if (data[0] != 0 || data[1] != 0 || data[2] != 0 || data[5] != 0 || nChunk == 0 ||
            nChunk > m_nDownloadSize - m_nDownloadReceived)
            return refused;
        m_pendingWrite = nChunk;
        return {kUsbStatusOk, 6, {}};
    }
    case kRequestChunkFromTarget:
        // Six zero bytes, valid only during an upload. Each such command arms exactly one pipe
        // read.
        if (data.size() != 6 || !m_bUploadActive ||
            std::any_of(data.begin(), data.end(), [](uint8_t b) { return b != 0; }))
            return refused;
        m_bReadArmed = true;
        return {kUsbStatusOk, 6, {}};
    default:
        return refused;
    }
}

// The header holds a NUL-terminated name within its first kTransferHeaderNameSize bytes and the
// fixed bytes 3, 1, 0 at 260..262. The size is big-endian at kTransferHeaderSizeOffset. The reply
// count is the header's full size.
CStbSimulator::Reply CStbSimulator::HeaderWrite(uint32_t nRequest, const std::vector<uint8_t>& data)
{
    Reply refused;
    if (data.size() != kTransferHeaderSize)
        return refused;
    const auto* pName = data.data();
    const auto* pEnd = static_cast<const uint8_t*>(std::memchr(pName, 0, kTransferHeaderNameSize));
    if (pEnd == nullptr || data[260] != 3 || data[261] != 1 || data[262] != 0)
        return refused;
    std::string strName(pName, pEnd);
    const uint8_t* pSize = data.data() + kTransferHeaderSizeOffset;
    const uint32_t nSize = static_cast<uint32_t>(pSize[0]) << 24 |
                           static_cast<uint32_t>(pSize[1]) << 16 |
                           static_cast<uint32_t>(pSize[2]) << 8 | pSize[3];
    const auto nCount = static_cast<uint32_t>(data.size());

    if (nRequest == kRequestDownloadHeader) {
        if (strName != "edit_db.dat")
            return refused;
        // A new announcement drops a transfer that never finished.
        DiscardDownload();
        if (!m_download.Open(m_options.strDir + "/edit_db.dat"))
            return refused;
        m_nDownloadSize = nSize;
        m_nDownloadReceived = 0;
        m_bDownloadActive = true;
        m_pendingWrite.reset();
        // An announced size of 0 is complete at once and committed here.
        FinishDownloadIfComplete();
        return {kUsbStatusOk, nCount, {}};
    }

    if (strName != "db.dat")
        return refused;
    // The whole of db.dat is read now; changes to the file after the announcement are not seen by
    // this upload.
    std::ifstream file(m_options.strDir + "/db.dat", std::ios::binary | std::ios::ate);
    if (!file)
        return refused;
    const std::streamoff nFileSize = file.tellg();
    file.seekg(0);
    m_upload.resize(static_cast<size_t>(std::max<std::streamoff>(nFileSize, 0)));
    if (!file.read(reinterpret_cast<char*>(m_upload.data()),
                   static_cast<std::streamsize>(m_upload.size())))
        return refused;
    m_nUploadOffset = 0;
    m_bUploadActive = true;
    // A new announcement restarts the upload from offset 0 and needs a fresh chunk command before
    // any read.
    m_bReadArmed = false;
    return {kUsbStatusOk, nCount, {}};
}

CStbSimulator::Reply CStbSimulator::PipeWrite(const std::vector<uint8_t>& in)
{
    if (m_options.bFailPipeOps)
        return {kUsbStatusDeviceError, 0, {}};
    // Data nobody announced, or not what was announced, is refused.
    if (!m_bDownloadActive || !m_pendingWrite || in.size() != *m_pendingWrite)
        return {};
    // The pending size is dropped before writing, so after a failed write the host must announce a
    // new chunk.
    m_pendingWrite.reset();
    if (!m_download.Write(in.data(), in.size())) {
        DiscardDownload();
        return {kUsbStatusDeviceError, 0, {}};
    }
    m_nDownloadReceived += static_cast<uint32_t>(in.size());
    FinishDownloadIfComplete();
    return {kUsbStatusOk, static_cast<uint32_t>(in.size()), {}};
}

// Each armed read takes up to nOutLength bytes from the current offset. A 10000-byte db.dat read
// in 4096-byte reads gives 4096, 4096 and 1808 bytes, and the upload then ends.
CStbSimulator::Reply CStbSimulator::PipeRead(uint32_t nOutLength)
{
    if (m_options.bFailPipeOps)
        return {kUsbStatusDeviceError, 0, {}};
    if (m_options.bEmptyPipeRead)
        return {kUsbStatusOk, 0, {}};
    if (!m_bUploadActive || !m_bReadArmed)
        return {};
    m_bReadArmed = false;
    const size_t nCount = std::min<size_t>(nOutLength, m_upload.size() - m_nUploadOffset);
    std::vector<uint8_t> out(m_upload.begin() + static_cast<std::ptrdiff_t>(m_nUploadOffset),
                             m_upload.begin() +
                                     static_cast<std::ptrdiff_t>(m_nUploadOffset + nCount));
    m_nUploadOffset += nCount;
    if (m_nUploadOffset == m_upload.size())
        m_bUploadActive = false;
    return {kUsbStatusOk, static_cast<uint32_t>(nCount), std::move(out)};
}

// Commits only when received bytes equal the announced size; PipeWrite and the chunk check keep it
// from ever going past.
void CStbSimulator::FinishDownloadIfComplete()
{
    if (!m_bDownloadActive || m_nDownloadReceived != m_nDownloadSize)
        return;
    // Complete: the new edit_db.dat replaces the old one in one step.
    m_download.Commit();
    m_bDownloadActive = false;
}

void CStbSimulator::DiscardDownload()
{
    m_download.Abandon();
    m_bDownloadActive = false;
    m_pendingWrite.reset();
}

int CStbSimulator::OpenConnections() const
{
    std::lock_guard lock(m_mutex);
    return m_nOpen;
}

// Counts every open ever recorded on that socket, including connections since closed.
int CStbSimulator::TotalConnections(const std::string& strSocket) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
            std::count_if(m_events.begin(), m_events.end(), [&](const StbSimEvent& e) {
                return e.strOp == "open" && e.strSocket == strSocket;
            }));
}

std::vector<StbSimEvent> CStbSimulator::Events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

// The predicate runs under m_mutex with the events and the open count, is re-checked after each
// Record, and false means the timeout passed with it still false.
bool CStbSimulator::WaitUntil(const std::function<bool(const std::vector<StbSimEvent>&, int)>& pred,
                              std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return pred(m_events, m_nOpen); });
}

// True once every accepted connection has been closed, or false after the timeout.
bool CStbSimulator::WaitIdle(std::chrono::milliseconds timeout) const
{
    return WaitUntil([](const std::vector<StbSimEvent>&, int nOpen) { return nOpen == 0; },
                     timeout);
}
