/*
 * Carries USB requests to the device's socket: each call sends one request frame, with any input
 * after its header, and reads one reply frame whose output must fit what the request allowed.
 * Totals of bytes sent and received are kept process-wide. The I/O timeout is read again from the
 * environment on every use. A thread-local predicate, installed by nested UsbCancelScope objects,
 * lets UsbIsCancelled answer for the current thread.
 */
#include "usblib/usb_endpoint.h"

#include "usblib/usb_frame.h"
#include "usblib/usb_socket.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<uint64_t> g_nBytesOut{0};
std::atomic<uint64_t> g_nBytesIn{0};
thread_local const std::function<bool()>* t_pIsCancelled = nullptr;

constexpr int kDefaultIoTimeoutMs = 5000;

bool Send(int fd, const void* pData, size_t nSize)
{
    if (!UsbSendAll(fd, pData, nSize, UsbIoTimeoutMs()))
        return false;
    // Bytes are counted only after a complete send, so the totals never include a partial frame.
    g_nBytesOut += nSize;
    return true;
}

bool Recv(int fd, void* pData, size_t nSize)
{
    if (!UsbRecvAll(fd, pData, nSize, UsbIoTimeoutMs()))
        return false;
    g_nBytesIn += nSize;
    return true;
}

// One request frame out, one reply frame in. The reply's output goes to
// pOut (at most nOutSpace bytes); a reply that offers more is a broken peer.
bool Exchange(UsbHandle h, const UsbRequestFrame& request, const void* pIn1, uint32_t nIn1,
              const void* pIn2, uint32_t nIn2, void* pOut, uint32_t* pnCount)
{
    if (h < 0)
        return false;
    uint8_t header[kUsbRequestFrameHeaderSize];
    EncodeRequestFrame(request, header);
    // Header and input in one send keeps a frame in one segment for small requests.
    std::vector<uint8_t> frame(header, header + sizeof(header));
    if (nIn1 > 0)
        frame.insert(frame.end(), static_cast<const uint8_t*>(pIn1),
                     static_cast<const uint8_t*>(pIn1) + nIn1);
    if (nIn2 > 0)
        frame.insert(frame.end(), static_cast<const uint8_t*>(pIn2),
                     static_cast<const uint8_t*>(pIn2) + nIn2);
    if (!Send(h, frame.data(), frame.size()))
        return false;

    uint8_t replyHeader[kUsbReplyFrameHeaderSize];
    if (!Recv(h, replyHeader, sizeof(replyHeader)))
        return false;
    UsbReplyFrame reply = DecodeReplyFrame(replyHeader);
    // This is checked before the output is read, so a reply can never write more than the
    // request's nOutLength bytes into the caller's buffer.
    if (reply.nOutLength > request.nOutLength)
        return false;
    // The output is read even when the status later turns out bad, so pOut may hold a failed
    // reply's bytes.
    if (reply.nOutLength > 0 && !Recv(h, pOut, reply.nOutLength))
        return false;
    if (reply.nStatus != kUsbStatusOk)
        return false;
    // What a read reports must be what arrived, or the caller would trust
    // bytes nobody wrote.
    if (request.nOutLength > 0 && reply.nCount != reply.nOutLength)
        return false;
    *pnCount = reply.nCount;
    return true;
}

}  // namespace

int UsbIoTimeoutMs()
{
    // Read at every call, like VELMORA_USB_ROOT.
    const char* psz = std::getenv("VELMORA_USB_TIMEOUT_MS");
    if (psz != nullptr && *psz != '\0') {
        char* pEnd = nullptr;
        long n = std::strtol(psz, &pEnd, 10);
        // Only a whole decimal number from 1 to 3600000 counts; "250ms" or "0" falls back to 5000.
        if (*pEnd == '\0' && n > 0 && n <= 3600000)
            return static_cast<int>(n);
    }
    return kDefaultIoTimeoutMs;
}

UsbCancelScope::UsbCancelScope(std::function<bool()> isCancelled)
    : m_isCancelled(std::move(isCancelled)), m_pPrevious(t_pIsCancelled)
{
    t_pIsCancelled = &m_isCancelled;
}

UsbCancelScope::~UsbCancelScope()
{
    t_pIsCancelled = m_pPrevious;
}

bool UsbIsCancelled()
{
    return t_pIsCancelled != nullptr && (*t_pIsCancelled)();
}

UsbHandle UsbOpenPath(const char* pszPath)
{
    if (pszPath == nullptr || *pszPath == '\0')
        return kInvalidUsbHandle;
    int fd = UsbConnectSocket(pszPath, UsbIoTimeoutMs());
    return fd < 0 ? kInvalidUsbHandle : fd;
}

void UsbCloseHandle(UsbHandle hHandle)
{
    if (hHandle >= 0)
        ::close(hHandle);
}

bool UsbIoControl(UsbHandle hHandle, uint32_t nCode, const UsbRequest* pRequest,
                  uint32_t* pnReturned)
{
    uint32_t nCount = 0;
    bool bOk = false;
    if (pRequest == nullptr) {
        bOk = Exchange(hHandle, {kUsbOpIoControl, nCode, 0, 0}, nullptr, 0, nullptr, 0, nullptr,
                       &nCount);
    } else {
        // The record and any write data must fit in one frame, and a non-empty request needs a
        // buffer.
        if (pRequest->length > kUsbFrameMaxData - kUsbRequestRecordSize ||
            (pRequest->length > 0 && pRequest->buffer == nullptr))
            return false;
        // The record travels with its buffer field 0: an address means
        // nothing on the far side.
        uint8_t record[kUsbRequestRecordSize];
        PutLe32(record, pRequest->reserved);
        PutLe32(record + 4, pRequest->length);
        PutLe32(record + 8, 0);
        PutLe32(record + 12, pRequest->request);
        bool bRead = nCode == kIoctlUsbRead;
        // A read sends only the record and expects length bytes back into the buffer. A write
        // sends the record plus its data and expects no output, so a 100-byte write declares the
        // record size plus 100 as input and 0 as output.
        uint32_t nData = bRead ? 0 : pRequest->length;
        UsbRequestFrame frame{kUsbOpIoControl, nCode, kUsbRequestRecordSize + nData,
                              bRead ? pRequest->length : 0};
        bOk = Exchange(hHandle, frame, record, sizeof(record), pRequest->buffer, nData,
                       pRequest->buffer, &nCount);
    }
    if (bOk && pnReturned != nullptr)
        *pnReturned = nCount;
    return bOk;
}

bool UsbPipeWrite(UsbHandle hPipe, const void* pData, uint32_t nSize, uint32_t* pnWritten)
{
    // A pipe write larger than one frame's data limit is refused whole rather than split.
    if (nSize > kUsbFrameMaxData)
        return false;
    uint32_t nCount = 0;
    if (!Exchange(hPipe, {kUsbOpWrite, 0, nSize, 0}, pData, nSize, nullptr, 0, nullptr, &nCount))
        return false;
    if (pnWritten != nullptr)
        *pnWritten = nCount;
    return true;
}

bool UsbPipeRead(UsbHandle hPipe, void* pData, uint32_t nSize, uint32_t* pnRead)
{
    if (nSize > kUsbFrameMaxData)
        return false;
    uint32_t nCount = 0;
    if (!Exchange(hPipe, {kUsbOpRead, 0, 0, nSize}, nullptr, 0, nullptr, 0, pData, &nCount))
        return false;
    if (pnRead != nullptr)
        *pnRead = nCount;
    return true;
}

UsbTraffic GetUsbTraffic()
{
    // Each total is loaded separately, so the pair may come from slightly different moments.
    return {g_nBytesOut.load(), g_nBytesIn.load()};
}
