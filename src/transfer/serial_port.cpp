#include "transfer/serial_port.h"

#include "transfer/termios_port.h"
#include "transfer/transfer_owner.h"

#include <mutex>

const uint32_t SerialBaudRate = 115200;

namespace {

// Written by the settings dialog and read by a transfer worker; the two never
// overlap, but the lock costs nothing and keeps the text consistent.
std::mutex g_portNameLock;
std::string g_strPortName = "COM1";

constexpr const char* kOpenFailText = "Open fail! You can't open serial port.";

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
    if (strName.size() == 4 && strName.compare(0, 3, "COM") == 0 && strName[3] >= '1' &&
        strName[3] <= '4')
        return "/dev/ttyS" + std::string(1, static_cast<char>(strName[3] - 1));
    return {};
}

std::unique_ptr<IBytePort> OpenSerialPort(ITransferOwner& owner)
{
    std::string strDevice = SerialDevicePath(GetSerialPortName());
    std::unique_ptr<CTermiosPort> port(strDevice.empty() ? nullptr : CTermiosPort::Open(strDevice));
    if (!port) {
        owner.ShowMessage(kOpenFailText);
        return {};
    }
    port->Purge();
    if (!port->ConfigureRaw(SerialBaudRate)) {
        owner.ShowMessage(kOpenFailText);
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
