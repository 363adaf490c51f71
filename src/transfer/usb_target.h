#pragma once
// The program's view of the receiver's USB device: is it there, and the
// bulk pipes of its driver. Uses the program's own device path buffer
// (g_szDevicePath of usblib/device_discovery.h).

#include "usblib/usb_endpoint.h"

inline constexpr const char* kPipeToTarget = "PIPE03";    // download data
inline constexpr const char* kPipeFromTarget = "PIPE02";  // upload data

// 1 when a device can be opened (it is closed at once), 0 otherwise; the
// device path buffer then holds that device's path.
int IsTargetPresent();

// Opens the device path followed by "/" and the pipe name; the device path
// buffer holds the pipe path afterwards.
UsbHandle OpenTargetPipe(const char* pszPipeName);
