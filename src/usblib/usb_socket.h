#pragma once
// Connecting to the endpoint's `device` and pipe sockets by path.

#include <string>

// Connected socket, or -1 (errno set) when nobody listens at the path. A
// listener whose queue is full is waited for at most nTimeoutMs.
int UsbConnectSocket(const std::string& strPath, int nTimeoutMs);
