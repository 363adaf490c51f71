/*
 * Runs the USB Start steps that talk to the receiver before any worker thread runs. A zero from
 * GetFirmVer counts as no connection. A download sends a header naming edit_db.dat with the local
 * size. An upload reads the receiver's four-byte size, refuses one above kMaxUploadSize or beyond
 * the folder's free space, sends a db.dat header and fills the UsbUploadJob; each of its failures
 * gives the reserved empty target back.
 */
#include "transfer/usb_transfer_start.h"

#include "usblib/quillon.h"
#include "usblib/transfer_header.h"
#include "usblib/usb_request.h"

#include "transfer/upload_target.h"

#include <array>
#include <sys/statvfs.h>

namespace {
constexpr const char* kNotConnected = "USB is not connected. Try again!";

std::string FolderOf(const std::string& strPath)
{
    std::string::size_type nSlash = strPath.rfind('/');
    // "dir/db.dat" gives "dir", "/db.dat" gives "/", and a bare "db.dat" gives ".".
    return nSlash == std::string::npos ? "." : nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

// Whether the size the receiver announced can be fetched at all: a receiver
// database is far smaller than kMaxUploadSize, and the file must fit on the
// disk (with the replacement file beside the reserved name).
bool CheckUploadSize(ITransferOwner& owner, const std::string& strTargetPath, uint32_t nSize)
{
    if (nSize > kMaxUploadSize) {
        owner.ShowMessage("The STB reports a DB file of " + std::to_string(nSize) +
                          " bytes, more than an STB database can be. Nothing was transferred.");
        return false;
    }
    struct statvfs fs {};
    if (::statvfs(FolderOf(strTargetPath).c_str(), &fs) == 0) {
        // Blocks free to an unprivileged user times the fragment size; when statvfs itself fails,
        // the space check is skipped and the size passes.
        const uint64_t nFree = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
        if (nFree < nSize) {
            owner.ShowMessage("Not enough free disk space for the STB's DB file (" +
                              std::to_string(nSize) + " bytes) in " + FolderOf(strTargetPath) +
                              ".");
            return false;
        }
    }
    return true;
}
}  // namespace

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
    // The header names the file the receiver is to store, whatever the local file is called.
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
        ReleaseUploadTarget(strTargetPath);
        return false;
    }
    // Big-endian: bytes 00 01 02 03 give 0x00010203, that is 66051.
    uint32_t nSize = static_cast<uint32_t>(size[0]) << 24 | static_cast<uint32_t>(size[1]) << 16 |
                     static_cast<uint32_t>(size[2]) << 8 | size[3];
    if (!CheckUploadSize(owner, strTargetPath, nSize)) {
        ReleaseUploadTarget(strTargetPath);
        return false;
    }

    std::array<unsigned char, kTransferHeaderSize> header{};
    SaveHeader(header.data(), "db.dat", nSize);
    if (USBWrite(kRequestUploadHeader, kTransferHeaderSize, header.data()) <= 0) {
        owner.ShowMessage(kNotConnected);
        ReleaseUploadTarget(strTargetPath);
        return false;
    }

    // The job is filled only once every step has passed, so a failed Start never hands the worker
    // a half-made job.
    job.nSize = nSize;
    job.strFilePath = strTargetPath;
    job.pOwner = &owner;
    return true;
}
