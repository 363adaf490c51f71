#pragma once
// The caller's side of the USB driver endpoint: opening a device or pipe
// path, the I/O control requests and the pipe reads and writes. A handle is
// a connection to one of the endpoint's sockets.

#include "usblib/usb_request.h"

#include <cstdint>
#include <functional>

using UsbHandle = int;
inline constexpr UsbHandle kInvalidUsbHandle = -1;

// Every read and write on the endpoint gives up when nothing has moved for
// this long: $VELMORA_USB_TIMEOUT_MS when set (tests), else 5000 ms. A silent
// endpoint then fails the request as the driver would.
int UsbIoTimeoutMs();

// While a scope lives, the endpoint calls of its thread look at the check
// between short waits and give up when it returns true: a transfer worker
// passes the owner's cancel flag, so Cancel is seen even during a stall.
class UsbCancelScope {
public:
    explicit UsbCancelScope(std::function<bool()> isCancelled);
    ~UsbCancelScope();
    UsbCancelScope(const UsbCancelScope&) = delete;
    UsbCancelScope& operator=(const UsbCancelScope&) = delete;

private:
    std::function<bool()> m_isCancelled;
    const std::function<bool()>* m_pPrevious;
};
// True when the calling thread's cancel check says so.
bool UsbIsCancelled();

// Opens a device or pipe path for reading and writing.
UsbHandle UsbOpenPath(const char* pszPath);
void UsbCloseHandle(UsbHandle hHandle);

// Issues an I/O control request. With kIoctlUsbWrite, pRequest->length bytes
// at pRequest->buffer are sent; with kIoctlUsbRead, the reply fills up to
// pRequest->length bytes there; kIoctlResetPipe takes no request (null).
// *pnReturned receives the byte count the driver reports.
bool UsbIoControl(UsbHandle hHandle, uint32_t nCode, const UsbRequest* pRequest,
                  uint32_t* pnReturned);

// One synchronous pipe write or read.
bool UsbPipeWrite(UsbHandle hPipe, const void* pData, uint32_t nSize, uint32_t* pnWritten);
bool UsbPipeRead(UsbHandle hPipe, void* pData, uint32_t nSize, uint32_t* pnRead);

// Bytes this module has sent to and received from the endpoint, frames
// included (for transfer statistics).
struct UsbTraffic {
    uint64_t nBytesOut = 0;
    uint64_t nBytesIn = 0;
};
UsbTraffic GetUsbTraffic();
