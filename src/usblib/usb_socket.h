#pragma once
// Unix stream sockets by path, for the endpoint's `device` and pipe sockets.
// Paths longer than a socket address can hold are reached through the
// folder's descriptor (/proc/self/fd/N/name), so a deep VELMORA_USB_ROOT works.

#include <string>

// Connected socket, or -1 (errno set) when nobody listens at the path.
int UsbConnectSocket(const std::string& strPath);

// Listening socket bound at the path (which must not exist yet), or -1.
int UsbListenSocket(const std::string& strPath, int nBacklog);

// A socket file at the path that nobody listens on: connecting to it is
// refused, as with an endpoint whose server has died. Returns false on error.
bool UsbCreateDeadSocket(const std::string& strPath);
