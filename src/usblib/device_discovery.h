#pragma once
// Finding and opening the receiver's USB device. Quillon and the program
// each compile this unit in, and each has its own device path buffer.
//
// The driver's interface class is a folder under $VELMORA_USB_ROOT (default
// /run/velmora-usb); each present device interface is a member folder in it,
// taken in name order, and the device path is that member folder.

#include "usblib/usb_endpoint.h"

#include <string>
#include <vector>

inline constexpr const char* kUsbInterfaceClass = "{21817EDD-EDAD-48E7-9BCF-990370C5401F}";
inline constexpr const char* kUsbDefaultRoot = "/run/velmora-usb";
inline constexpr size_t kDevicePathSize = 256;

// Device path of the interface opened last (NUL-terminated), process-wide
// per module; unsynchronized, used by one transfer at a time.
extern char g_szDevicePath[kDevicePathSize];

// The present interfaces of the class at the moment of the query.
struct UsbDeviceInfoSet {
    std::string strClassDir;
    std::vector<std::string> members;  // in name order
};

// Fills the device path buffer with the interface's path and opens it.
UsbHandle OpenDeviceInterface(const UsbDeviceInfoSet& infoSet, size_t nMember);

// The first interface of the class that can be opened, or kInvalidUsbHandle.
UsbHandle OpenTargetDevice();

// $VELMORA_USB_ROOT/{class}: where the interfaces of the class appear.
std::string UsbInterfaceClassDir();
