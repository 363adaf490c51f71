#pragma once
// What the USB upload worker is given: filled by the upload preparation
// before the worker starts, read-only afterwards.

#include <cstdint>
#include <string>

class ITransferOwner;

struct UsbUploadJob {
    uint32_t nSize = 0;       // size of the receiver's file
    std::string strFilePath;  // local target file (exists, empty)
    ITransferOwner* pOwner = nullptr;
};
