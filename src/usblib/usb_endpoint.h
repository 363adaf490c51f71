#pragma once
// The caller's side of the USB driver endpoint: opening a device or pipe
// path, the I/O control requests and the pipe reads and writes. A handle is
// a connection to one of the endpoint's sockets.

#include "usblib/usb_request.h"

#include <cstdint>

using UsbHandle = int;
inline constexpr UsbHandle kInvalidUsbHandle = -1;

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
