#pragma once
// Quillon: the receiver's USB access library. Four exports with C linkage;
// each opens the receiver's device, issues one request and closes it again.
// Callers own every buffer; nothing is kept after a call returns.

#include <stdint.h>

#if defined(QUILLON_BUILDING)
#define QUILLON_API __attribute__((visibility("default")))
#else
#define QUILLON_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// 1 when the receiver answered the firmware request, 0 otherwise.
QUILLON_API int GetFirmVer(void);

// Writes the 263-byte transfer header for a file called pszName of nSize
// bytes into pHeader.
QUILLON_API void SaveHeader(void* pHeader, const char* pszName, uint32_t nSize);

// Reads nLength bytes for the given request code into pBuffer. Returns the
// byte count, -1 when no receiver can be opened, -2 when the request fails.
QUILLON_API int USBRead(uint32_t nRequest, uint32_t nLength, void* pBuffer);

// Sends nLength bytes from pBuffer with the given request code. Same results.
QUILLON_API int USBWrite(uint32_t nRequest, uint32_t nLength, const void* pBuffer);

#ifdef __cplusplus
}
#endif
