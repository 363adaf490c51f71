#pragma once
// The endpoint's own half of the framing and its sockets: what a server of
// the USB driver endpoint (velmora-stb-sim, a bridge) needs and Quillon and
// the program never do. Frame I/O is shared with the caller's half
// (UsbSendAll, UsbRecvAll of usb_frame.h).

#include "usblib/usb_frame.h"

#include <string>

UsbRequestFrame DecodeRequestFrame(const uint8_t in[kUsbRequestFrameHeaderSize]);
void EncodeReplyFrame(const UsbReplyFrame& frame, uint8_t out[kUsbReplyFrameHeaderSize]);

// Listening socket bound at the path (which must not exist yet), or -1.
int UsbListenSocket(const std::string& strPath, int nBacklog);

// A socket file at the path that nobody listens on: connecting to it is
// refused, as with an endpoint whose server has died. Returns false on error.
bool UsbCreateDeadSocket(const std::string& strPath);
