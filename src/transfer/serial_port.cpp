/*
 * Holds the process-wide port name, maps it to a device, and opens and closes the port for a
 * serial transfer. OpenSerialPort reads the name, maps it, opens and configures the device. On any
 * failure it shows the owner one message built from errno; after a failed configuration the opened
 * port goes through CloseSerialPort.
 */
#include "transfer/serial_port.h"

#include "transfer/termios_port.h"
#include "transfer/transfer_owner.h"

#include <cerrno>
#include <cstring>
#include <mutex>

const uint32_t SerialBaudRate = 115200;

namespace {

// Written by the settings dialog and read by a transfer worker; the two never
// overlap, but the lock costs nothing and keeps the text consistent.
std::mutex g_portNameLock;
std::string g_strPortName = "COM1";

constexpr const char* kOpenFailText = "Open fail! You can't open serial port.";

// Why a port could not be used, in the user's words, naming the device.
std::string PortFailureReason(const std::string& strName, const std::string& strDevice, int nError)
{
    // An empty device means the name mapped to nothing, so nError is not read and the message
    // names the port as given.
    if (strDevice.empty())
        return strName + ": no such port (COM1 to COM4, or a device path).";
    switch (nError) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return strDevice + ": no such device.";
    case EACCES:
    case EPERM:
        return strDevice + ": permission denied; join the dialout group.";
    case EBUSY:
        return strDevice + ": busy; another program is using it.";
    case ENOTTY:
    case EINVAL:
        return strDevice + ": not a serial port.";
    default:
        return strDevice + ": " + std::strerror(nError) + ".";
    }
}

// The specified message first, then what went wrong: one box.
void ShowOpenFailure(ITransferOwner& owner, const std::string& strName,
                     const std::string& strDevice, int nError)
{
    owner.ShowMessage(std::string(kOpenFailText) + "\n" +
                      PortFailureReason(strName, strDevice, nError));
}

}  // namespace

std::string GetSerialPortName()
{
    std::lock_guard lock(g_portNameLock);
    return g_strPortName;
}

void SetSerialPortName(const std::string& strName)
{
    std::lock_guard lock(g_portNameLock);
    g_strPortName = strName;
}

std::string SerialDevicePath(const std::string& strName)
{
    if (!strName.empty() && strName.front() == '/')
        return strName;
    // For example, "COM3" gives '3' - 1 = '2', so /dev/ttyS2; "COM5" or "com1" map to nothing.
    if (strName.size() == 4 && strName.compare(0, 3, "COM") == 0 && strName[3] >= '1' &&
        strName[3] <= '4')
        return "/dev/ttyS" + std::string(1, static_cast<char>(strName[3] - 1));
    return {};
}

std::unique_ptr<IBytePort> OpenSerialPort(ITransferOwner& owner)
{
    const std::string strName = GetSerialPortName();
    const std::string strDevice = SerialDevicePath(strName);
    std::unique_ptr<CTermiosPort> port(strDevice.empty() ? nullptr : CTermiosPort::Open(strDevice));
    if (!port) {
        // errno is read right after the failing call, before anything else can change it.
        ShowOpenFailure(owner, strName, strDevice, errno);
        return {};
    }
    // Both directions are flushed before the line is configured, so bytes left from earlier use do
    // not reach the transfer.
    port->Purge();
    if (!port->ConfigureRaw(SerialBaudRate)) {
        ShowOpenFailure(owner, strName, strDevice, errno);
        CloseSerialPort(std::move(port));
        return {};
    }
    return port;
}

void CloseSerialPort(std::unique_ptr<IBytePort> port)
{
    if (!port)
        return;
    port->Sleep(2);
    port->DropDtr();
    port->Purge();
    port.reset();
}
