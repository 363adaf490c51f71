/*
 * Checks for the receiver's USB device by opening and closing it, and opens a driver pipe by
 * writing "/" and the pipe name after the device path in the shared buffer.
 */
#include "transfer/usb_target.h"

#include "usblib/device_discovery.h"

#include <cstring>

int IsTargetPresent()
{
    UsbHandle hDevice = OpenTargetDevice();
    if (hDevice == kInvalidUsbHandle)
        return 0;
    UsbCloseHandle(hDevice);
    return 1;
}

UsbHandle OpenTargetPipe(const char* pszPipeName)
{
    // Called first so the buffer holds the bare device path before the suffix goes on.
    if (IsTargetPresent() == 0)
        return kInvalidUsbHandle;
    size_t nPath = std::strlen(g_szDevicePath);
    size_t nName = std::strlen(pszPipeName);
    // Device path and suffix together must fit the buffer.
    if (nPath + 1 + nName >= kDevicePathSize)
        return kInvalidUsbHandle;
    g_szDevicePath[nPath] = '/';
    std::memcpy(g_szDevicePath + nPath + 1, pszPipeName, nName + 1);
    return UsbOpenPath(g_szDevicePath);
}
