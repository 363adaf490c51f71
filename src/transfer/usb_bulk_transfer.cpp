#include "transfer/usb_bulk_transfer.h"

#include "fileio/file_io.h"
#include "fileio/replacement_file.h"
#include "transfer/chunk_command.h"
#include "transfer/upload_target.h"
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

bool SendChunkCommand(UsbHandle hDevice, ChunkCommand command, uint32_t nRequest)
{
    UsbRequest request{0, sizeof(command.bytes), command.bytes, nRequest};
    uint32_t nReturned = 0;
    return UsbIoControl(hDevice, kIoctlUsbWrite, &request, &nReturned);
}

// After a failed pipe operation. A pipe that did not answer at all (time-out
// or Cancel) is left alone: its connection is out of step, and asking it
// once more would only wait as long again.
void ResetPipe(UsbHandle hPipe, int nError)
{
    if (nError == ETIMEDOUT || nError == ECANCELED)
        return;
    uint32_t nReturned = 0;
    UsbIoControl(hPipe, kIoctlResetPipe, nullptr, &nReturned);
}

int Percent(uint64_t nDone, uint64_t nTotal)
{
    // 64-bit so that files above 42 MB do not wrap; a file that grew after
    // it was measured must not divide by zero.
    if (nTotal == 0)
        return 100;
    return static_cast<int>(std::min<uint64_t>(nDone * 100 / nTotal, 100));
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

    // Every wait on the endpoint looks at Cancel too, so a stalled receiver
    // cannot keep the user waiting.
    UsbCancelScope cancelScope([&owner] { return owner.IsCancelled(); });
    const uint64_t nTotal = owner.GetFileSize();
    std::vector<uint8_t> chunk(kUsbChunkSize);
    uint64_t nPosition = 0;
    bool bFailed = false;
    bool bCancelled = false;
    const char* pszFailure = nullptr;
    for (;;) {
        if (owner.IsCancelled()) {
            bFailed = bCancelled = true;
            break;
        }
        ssize_t nCount = fileio::ReadAll(fd, chunk.data(), chunk.size());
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
        errno = 0;
        // A short write loses the rest of the chunk: a failure like any other.
        if (!UsbPipeWrite(hPipe, chunk.data(), nChunk, &nWritten) || nWritten != nChunk) {
            ResetPipe(hPipe, errno);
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
    // A request that gave up because of Cancel is a cancel, not a failure.
    if (bFailed && owner.IsCancelled())
        bCancelled = true;

    if (pbTransferred != nullptr)
        *pbTransferred = !bFailed;
    // Cancel has ended the dialog already; nothing more to say.
    if (bCancelled)
        return 1;
    owner.ShowMessage(bFailed ? pszFailure : "DB download is completed! Please restart the STB!");
    owner.EndDialog(TransferEnd::Ok);
    return 1;
}

int UsbUploadThread(const UsbUploadJob& job, bool* pbTransferred)
{
    if (pbTransferred != nullptr)
        *pbTransferred = false;
    ITransferOwner& owner = *job.pOwner;

    // The target was reserved at Start; the data goes to a replacement file
    // beside it, which takes the target's place only once all of it is there.
    if (::access(job.strFilePath.c_str(), W_OK) != 0)
        return 0;
    CReplacementFile file;
    if (!file.Open(job.strFilePath)) {
        owner.ShowMessage(LocalWriteFailureText(job.strFilePath, file.LastError()));
        ReleaseUploadTarget(job.strFilePath);
        return 0;
    }
    UsbHandle hPipe = OpenTargetPipe(kPipeFromTarget);
    if (hPipe == kInvalidUsbHandle) {
        file.Abandon();
        ReleaseUploadTarget(job.strFilePath);
        owner.ShowMessage("Open driver failed! Can't write to PIPE02.");
        return 0;
    }
    UsbHandle hDevice = OpenTargetDevice();
    if (hDevice == kInvalidUsbHandle) {
        UsbCloseHandle(hPipe);
        file.Abandon();
        ReleaseUploadTarget(job.strFilePath);
        owner.ShowMessage("Open device handle failed! Can't write to PIPE02.");
        return 0;
    }

    UsbCancelScope cancelScope([&owner] { return owner.IsCancelled(); });
    const uint32_t nSize = job.nSize;
    uint32_t nRemain = nSize;
    std::vector<uint8_t> chunk(kUsbChunkSize);
    bool bFailed = false;
    bool bCancelled = false;
    std::string strFailure;
    while (nRemain > 0) {
        if (owner.IsCancelled()) {
            bFailed = bCancelled = true;
            break;
        }
        const uint32_t nChunk = std::min(nRemain, kUsbChunkSize);
        if (!SendChunkCommand(hDevice, MakeUploadChunkCommand(), kRequestChunkFromTarget)) {
            bFailed = true;
            strFailure = "Requesting data transfer on PIPE02 failed!";
            break;
        }
        uint32_t nRead = 0;
        // A read that brings nothing would leave the remainder as it is and
        // ask again for ever: the receiver has stopped sending.
        errno = 0;
        if (!UsbPipeRead(hPipe, chunk.data(), nChunk, &nRead) || nRead == 0 || nRead > nChunk) {
            ResetPipe(hPipe, errno);
            bFailed = true;
            strFailure = "Reading PIPE02 failed!";
            break;
        }
        nRemain -= nRead;
        if (!file.Write(chunk.data(), nRead)) {
            bFailed = true;
            strFailure = LocalWriteFailureText(job.strFilePath, file.LastError());
            break;
        }
        owner.SetProgress(Percent(nSize - nRemain, nSize));
    }

    UsbCloseHandle(hDevice);
    UsbCloseHandle(hPipe);
    if (bFailed && owner.IsCancelled())
        bCancelled = true;
    if (!bFailed && !file.Commit()) {
        bFailed = true;
        strFailure = LocalWriteFailureText(job.strFilePath, file.LastError());
    }
    if (bFailed) {
        // Nothing half-fetched stays behind, not even the reserved name.
        file.Abandon();
        ReleaseUploadTarget(job.strFilePath);
    }

    if (pbTransferred != nullptr)
        *pbTransferred = !bFailed;
    if (bFailed)
        owner.ClearOpenAfter();
    // Cancel has ended the dialog already.
    if (bCancelled)
        return 1;
    if (!strFailure.empty())
        owner.ShowMessage(strFailure);
    owner.FinishUpload();
    return 1;
}
