#include "transfer/usb_transfer_start.h"

#include "usblib/quillon.h"
#include "usblib/transfer_header.h"
#include "usblib/usb_request.h"

#include <array>

namespace {
constexpr const char* kNotConnected = "USB is not connected. Try again!";
}

bool UsbCheckConnection(ITransferOwner& owner)
{
    if (GetFirmVer() == 0) {
        owner.ShowMessage(kNotConnected);
        return false;
    }
    return true;
}

bool UsbAnnounceDownload(ITransferOwner& owner, uint32_t nFileSize)
{
    std::array<unsigned char, kTransferHeaderSize> header{};
    SaveHeader(header.data(), "edit_db.dat", nFileSize);
    // -1 (no device) and -2 (refused) are as much a failure as 0.
    if (USBWrite(kRequestDownloadHeader, kTransferHeaderSize, header.data()) <= 0) {
        owner.ShowMessage(kNotConnected);
        return false;
    }
    return true;
}

bool UsbPrepareUpload(ITransferOwner& owner, const std::string& strTargetPath, UsbUploadJob& job)
{
    std::array<unsigned char, 4> size{};
    // Fewer than four bytes would leave the size half made up.
    if (USBRead(kRequestDbSize, size.size(), size.data()) < static_cast<int>(size.size())) {
        owner.ShowMessage("Can not get file size from STB!");
        return false;
    }
    uint32_t nSize = static_cast<uint32_t>(size[0]) << 24 | static_cast<uint32_t>(size[1]) << 16 |
                     static_cast<uint32_t>(size[2]) << 8 | size[3];

    std::array<unsigned char, kTransferHeaderSize> header{};
    SaveHeader(header.data(), "db.dat", nSize);
    if (USBWrite(kRequestUploadHeader, kTransferHeaderSize, header.data()) <= 0) {
        owner.ShowMessage(kNotConnected);
        return false;
    }

    job.nSize = static_cast<int32_t>(nSize);
    job.strFilePath = strTargetPath;
    job.pOwner = &owner;
    return true;
}
