#include "transfer/usb_bulk_transfer.h"

#include "transfer/chunk_command.h"
#include "transfer/usb_target.h"
#include "usblib/device_discovery.h"
#include "usblib/usb_endpoint.h"
#include "usblib/usb_request.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads up to nSize bytes (less only at the end of the file); -1 on error.
ssize_t ReadBlock(int fd, uint8_t* p, size_t nSize)
{
    size_t nDone = 0;
    while (nDone < nSize) {
        ssize_t n = ::read(fd, p + nDone, nSize - nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        nDone += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(nDone);
}

bool WriteAll(int fd, const uint8_t* p, size_t nSize)
{
    while (nSize > 0) {
        ssize_t n = ::write(fd, p, nSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        nSize -= static_cast<size_t>(n);
    }
    return true;
}

bool SendChunkCommand(UsbHandle hDevice, ChunkCommand command, uint32_t nRequest)
{
    UsbRequest request{0, sizeof(command.bytes), command.bytes, nRequest};
    uint32_t nReturned = 0;
    return UsbIoControl(hDevice, kIoctlUsbWrite, &request, &nReturned);
}

void ResetPipe(UsbHandle hPipe)
{
    uint32_t nReturned = 0;
    UsbIoControl(hPipe, kIoctlResetPipe, nullptr, &nReturned);
}

int Percent(uint64_t nDone, uint64_t nTotal)
{
    // 64-bit so that files above 42 MB do not wrap; a file that grew after
    // it was measured must not divide by zero.
    if (nTotal == 0)
        return 100;
    return static_cast<int>(nDone * 100 / nTotal);
}

}  // namespace

int UsbDownloadThread(ITransferOwner& owner, const std::string& strFilePath, bool* pbTransferred)
{
    if (pbTransferred != nullptr)
        *pbTransferred = false;

    int fd = ::open(strFilePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        owner.ShowMessage("File Opened failed!");
        return 0;
    }
    UsbHandle hPipe = OpenTargetPipe(kPipeToTarget);
    if (hPipe == kInvalidUsbHandle) {
        ::close(fd);
        owner.ShowMessage("Open driver failed! Can't write to PIPE03.");
        return 0;
    }
    UsbHandle hDevice = OpenTargetDevice();
    if (hDevice == kInvalidUsbHandle) {
        UsbCloseHandle(hPipe);
        ::close(fd);
        owner.ShowMessage("Open device handle failed! Can't write to PIPE03.");
        return 0;
    }

    const uint64_t nTotal = owner.GetFileSize();
    std::vector<uint8_t> chunk(kUsbChunkSize);
    uint64_t nPosition = 0;
    bool bFailed = false;
    const char* pszFailure = nullptr;
    for (;;) {
        ssize_t nCount = ReadBlock(fd, chunk.data(), chunk.size());
        if (nCount < 0) {
            // A file that cannot be read to its end was not sent.
            bFailed = true;
            pszFailure = "File Opened failed!";
            break;
        }
        if (nCount == 0)
            break;
        const auto nChunk = static_cast<uint32_t>(nCount);
        if (!SendChunkCommand(hDevice, MakeDownloadChunkCommand(static_cast<uint16_t>(nChunk)),
                              kRequestChunkToTarget)) {
            bFailed = true;
            pszFailure = "Requesting data transfer on PIPE03 failed!";
            break;
        }
        uint32_t nWritten = 0;
        // A short write loses the rest of the chunk: a failure like any other.
        if (!UsbPipeWrite(hPipe, chunk.data(), nChunk, &nWritten) || nWritten != nChunk) {
            ResetPipe(hPipe);
            bFailed = true;
            pszFailure = "Writing PIPE03 failed!";
            break;
        }
        nPosition += nChunk;
        owner.SetProgress(Percent(nPosition, nTotal));
    }

    UsbCloseHandle(hDevice);
    UsbCloseHandle(hPipe);
    ::close(fd);

    if (bFailed)
        owner.ShowMessage(pszFailure);
    else
        owner.ShowMessage("DB download is completed! Please restart the STB!");
    if (pbTransferred != nullptr)
        *pbTransferred = !bFailed;
    owner.EndDialog(TransferEnd::Ok);
    return 1;
}

int UsbUploadThread(const UsbUploadJob& job, bool* pbTransferred)
{
    if (pbTransferred != nullptr)
        *pbTransferred = false;
    ITransferOwner& owner = *job.pOwner;

    // The target exists already: neither created nor truncated here.
    int fd = ::open(job.strFilePath.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    UsbHandle hPipe = OpenTargetPipe(kPipeFromTarget);
    if (hPipe == kInvalidUsbHandle) {
        ::close(fd);
        owner.ShowMessage("Open driver failed! Can't write to PIPE02.");
        return 0;
    }
    UsbHandle hDevice = OpenTargetDevice();
    if (hDevice == kInvalidUsbHandle) {
        UsbCloseHandle(hPipe);
        ::close(fd);
        owner.ShowMessage("Open device handle failed! Can't write to PIPE02.");
        return 0;
    }

    const int32_t nSize = job.nSize;
    int32_t nRemain = nSize;
    std::vector<uint8_t> chunk(kUsbChunkSize);
    bool bFailed = false;
    const char* pszFailure = nullptr;
    while (nRemain > 0) {
        const auto nChunk = std::min(static_cast<uint32_t>(nRemain), kUsbChunkSize);
        if (!SendChunkCommand(hDevice, MakeUploadChunkCommand(), kRequestChunkFromTarget)) {
            bFailed = true;
            pszFailure = "Requesting data transfer on PIPE02 failed!";
            break;
        }
        uint32_t nRead = 0;
        // A read that brings nothing would leave the remainder as it is and
        // ask again for ever: the receiver has stopped sending.
        if (!UsbPipeRead(hPipe, chunk.data(), nChunk, &nRead) || nRead == 0) {
            ResetPipe(hPipe);
            bFailed = true;
            pszFailure = "Reading PIPE02 failed!";
            break;
        }
        nRemain -= static_cast<int32_t>(nRead);
        if (!WriteAll(fd, chunk.data(), nRead)) {
            // The disk refused the data: the file is incomplete.
            bFailed = true;
            break;
        }
        owner.SetProgress(
                Percent(static_cast<uint64_t>(nSize - nRemain), static_cast<uint64_t>(nSize)));
    }

    UsbCloseHandle(hDevice);
    UsbCloseHandle(hPipe);
    if (::close(fd) != 0)
        bFailed = true;

    if (pszFailure != nullptr)
        owner.ShowMessage(pszFailure);
    if (bFailed)
        owner.ClearOpenAfter();
    if (pbTransferred != nullptr)
        *pbTransferred = !bFailed;
    owner.FinishUpload();
    return 1;
}
