#pragma once
// The process-wide serial port setting and the opening and orderly release
// of the port a serial transfer runs over.

#include "transfer/byte_port.h"

#include <cstdint>
#include <memory>
#include <string>

class ITransferOwner;

// Fixed line rate of every serial transfer.
extern const uint32_t SerialBaudRate;

// The port serial transfers open: "COM1" (the start value) to "COM4", or a
// device path beginning with '/'. Kept in memory for the run only.
std::string GetSerialPortName();
void SetSerialPortName(const std::string& strName);

// The device a port name stands for: "COM1".."COM4" are /dev/ttyS0..3, a
// name beginning with '/' is a path as it is, anything else names nothing
// (empty result).
std::string SerialDevicePath(const std::string& strName);

// Opens the port named by GetSerialPortName() as a raw 8N1 line at
// SerialBaudRate with both directions flushed. On failure the owner is shown
// "Open fail! You can't open serial port." with a second line naming the
// device and the reason (no such device, permission denied, busy), and the
// result is empty.
std::unique_ptr<IBytePort> OpenSerialPort(ITransferOwner& owner);

// Orderly release: DTR dropped, both directions flushed, then closed. Does
// nothing for an empty handle. (After a transfer a plain reset() closes.)
void CloseSerialPort(std::unique_ptr<IBytePort> port);
