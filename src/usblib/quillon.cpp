/*
 * Implements the library's C exports. Each call finds the first device interface that can be
 * opened, issues one request over it and closes the handle, so no state survives between calls.
 */
#include "usblib/quillon.h"

#include "usblib/device_discovery.h"
#include "usblib/transfer_header.h"
#include "usblib/usb_endpoint.h"
#include "usblib/usb_request.h"

#include <cstring>

extern "C" {

QUILLON_API int GetFirmVer(void)
{
    UsbHandle hDevice = OpenTargetDevice();
    unsigned char nVersion = 0;
    // Asks for one byte under the firmware request code; only whether the exchange succeeded is
    // reported.
    UsbRequest request{0, 1, &nVersion, kRequestFirmVer};
    uint32_t nReturned = 0;
    // A missing device makes the request fail like a refused one.
    bool bOk = UsbIoControl(hDevice, kIoctlUsbRead, &request, &nReturned);
    UsbCloseHandle(hDevice);
    return bOk ? 1 : 0;
}

QUILLON_API void SaveHeader(void* pHeader, const char* pszName, uint32_t nSize)
{
    // Work on a copy: the name may live in the caller's header space. A name
    // longer than the field is cut so that the terminator always fits.
    char szName[kTransferHeaderNameSize] = {};
    // The zeroed copy holds at most 255 name bytes, so it is always terminated.
    std::strncpy(szName, pszName, sizeof(szName) - 1);

    auto* p = static_cast<unsigned char*>(pHeader);
    std::memset(p, 0, kTransferHeaderNameSize);
    // The field is cleared first so that every byte after the terminator is zero. pHeader must
    // hold kTransferHeaderSize bytes.
    std::memcpy(p, szName, std::strlen(szName) + 1);
    // The size goes most significant byte first: 0x00012345 is stored as 00 01 23 45.
    p[kTransferHeaderSizeOffset] = static_cast<unsigned char>(nSize >> 24);
    p[kTransferHeaderSizeOffset + 1] = static_cast<unsigned char>(nSize >> 16);
    p[kTransferHeaderSizeOffset + 2] = static_cast<unsigned char>(nSize >> 8);
    p[kTransferHeaderSizeOffset + 3] = static_cast<unsigned char>(nSize);
    p[260] = 3;
    p[261] = 1;
    p[262] = 0;
}

QUILLON_API int USBRead(uint32_t nRequest, uint32_t nLength, void* pBuffer)
{
    UsbHandle hDevice = OpenTargetDevice();
    if (hDevice == kInvalidUsbHandle)
        return -1;
    UsbRequest request{0, nLength, pBuffer, nRequest};
    uint32_t nReturned = 0;
    bool bOk = UsbIoControl(hDevice, kIoctlUsbRead, &request, &nReturned);
    UsbCloseHandle(hDevice);
    // After a successful read, nReturned is the byte count the reply reported, which the endpoint
    // has already checked against the bytes it received.
    return bOk ? static_cast<int>(nReturned) : -2;
}

QUILLON_API int USBWrite(uint32_t nRequest, uint32_t nLength, const void* pBuffer)
{
    UsbHandle hDevice = OpenTargetDevice();
    if (hDevice == kInvalidUsbHandle)
        return -1;
    UsbRequest request{0, nLength, const_cast<void*>(pBuffer), nRequest};
    uint32_t nReturned = 0;
    bool bOk = UsbIoControl(hDevice, kIoctlUsbWrite, &request, &nReturned);
    UsbCloseHandle(hDevice);
    return bOk ? static_cast<int>(nReturned) : -2;
}

}  // extern "C"
