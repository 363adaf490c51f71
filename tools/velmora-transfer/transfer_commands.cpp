// Transfers of velmora-transfer: the Start steps of the dialogs, then the
// library's workers, run here on the calling thread.
#include "transfer_commands.h"
#include "console_owner.h"
#include "transfer/serial_port.h"
#include "transfer/serial_transfer.h"
#include "transfer/usb_bulk_transfer.h"
#include "transfer/usb_transfer_start.h"
#include "transfer/usb_upload_job.h"
#include "usblib/usb_endpoint.h"

#include <chrono>

namespace {

// Bytes the program itself moved over the endpoint (chunk commands and pipe
// data; Quillon's short requests are its own).
class TrafficMeter {
public:
    // Snapshots the cumulative USB counters and the start time, so that Finish reports only what
    // moved after construction.
    TrafficMeter() : m_start(GetUsbTraffic()), m_startTime(std::chrono::steady_clock::now()) {}
    void Finish(TransferStats& stats) const
    {
        UsbTraffic now = GetUsbTraffic();
        // These are differences of two running totals; e.g. 5000 bytes out before and 9096 after
        // gives 4096.
        stats.nWireBytesOut = now.nBytesOut - m_start.nBytesOut;
        stats.nWireBytesIn = now.nBytesIn - m_start.nBytesIn;
        // Measures wall time from construction to Finish, which is why each meter is built only
        // after the setup steps.
        stats.dataPhase = std::chrono::steady_clock::now() - m_startTime;
    }

private:
    UsbTraffic m_start;
    std::chrono::steady_clock::time_point m_startTime;
};

}  // namespace

bool UsbDownload(const std::string& strFile, ConsoleOwner& owner, TransferStats& stats)
{
    if (!UsbCheckConnection(owner))
        return false;
    // The announcement passes the owner's file size before any data moves.
    if (!UsbAnnounceDownload(owner, owner.GetFileSize()))
        return false;

    TrafficMeter meter;
    bool bTransferred = false;
    // This worker is called directly and returns only when the transfer has ended, with
    // bTransferred set on success.
    UsbDownloadThread(owner, strFile, &bTransferred);
    meter.Finish(stats);
    // On failure the payload count is left as it was and only the wire counts and time are set.
    if (bTransferred)
        stats.nPayloadBytes = owner.GetFileSize();
    return bTransferred;
}

bool UsbUpload(const std::string& strTargetPath, ConsoleOwner& owner, TransferStats& stats,
               std::string& strWrittenPath)
{
    if (!UsbCheckConnection(owner))
        return false;
    UsbUploadJob job;
    if (!UsbPrepareUpload(owner, strTargetPath, job))
        return false;
    // The progress total is set from the prepared job size before the transfer starts.
    owner.SetProgressTotal(job.nSize);

    TrafficMeter meter;
    bool bTransferred = false;
    UsbUploadThread(job, &bTransferred);
    meter.Finish(stats);
    // On failure the meter has already filled the wire counts and time, but neither the payload
    // nor strWrittenPath is set.
    if (!bTransferred)
        return false;
    stats.nPayloadBytes = job.nSize;
    strWrittenPath = strTargetPath;
    return true;
}

bool SerialDownload(const std::string& strPort, const std::string& strFile, ConsoleOwner& owner,
                    TransferStats& stats)
{
    SetSerialPortName(strPort);
    bool bOk = false;
    // The worker fills stats itself, so nothing is measured here.
    SerialDownloadThread(owner, strFile, &bOk, &stats);
    return bOk;
}

bool SerialUpload(const std::string& strPort, const std::string& strTargetPath, ConsoleOwner& owner,
                  TransferStats& stats, std::string& strWrittenPath)
{
    SetSerialPortName(strPort);
    // The worker receives a copy it may change, and the caller's path is set only on success.
    std::string strPath = strTargetPath;
    bool bOk = false;
    SerialUploadThread(owner, strPath, &bOk, &stats);
    if (bOk)
        strWrittenPath = strPath;
    return bOk;
}
