/*
 * Worker bodies for serial download and upload that also report whether the transfer worked, along
 * with its statistics. Each opens the port, runs the ZMODEM engine in an inner scope, shows the
 * result and fills the stats while the engine still exists. It then closes the port and, unless
 * cancelled, ends the dialog or calls FinishUpload. *pbTransferred is set false first, so an early
 * return leaves it false.
 */
#include "transfer/serial_transfer.h"

#include "transfer/serial_link.h"
#include "transfer/serial_port.h"
#include "transfer/upload_target.h"
#include "transfer/zmodem.h"

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

// Wire counts come from the link's own byte counters, so they include protocol bytes that
// nPayloadBytes does not.
void FillStats(CZmodem& engine, uint64_t nPayload, TransferStats* pStats)
{
    if (pStats == nullptr)
        return;
    pStats->nPayloadBytes = nPayload;
    pStats->nWireBytesOut = engine.Link().BytesWritten();
    pStats->nWireBytesIn = engine.Link().BytesRead();
    pStats->dataPhase = engine.GetDataPhase();
}

}  // namespace

int SerialDownloadThread(ITransferOwner& owner, const std::string& strFilePath, bool* pbTransferred,
                         TransferStats* pStats)
{
    if (pbTransferred != nullptr)
        *pbTransferred = false;
    std::unique_ptr<IBytePort> port = OpenSerialPort(owner);
    if (!port)
        return 0;

    bool bOk;
    {
        CZmodem engine(&owner, port.get());
        std::vector<std::string> files{strFilePath};
        bOk = engine.SendToTarget(&files);
        owner.ShowMessage(bOk ? "DB serial download is completed!"
                              : "DB serial download is Failed!");
        // A success counts the owner's file size as payload; a failure counts how far the engine
        // got.
        FillStats(engine, bOk ? owner.GetFileSize() : engine.GetPosition(), pStats);
    }
    port.reset();
    if (pbTransferred != nullptr)
        *pbTransferred = bOk;
    if (!owner.IsCancelled())
        owner.EndDialog(TransferEnd::Ok);
    return 1;
}

int SerialUploadThread(ITransferOwner& owner, std::string& strFilePath, bool* pbTransferred,
                       TransferStats* pStats)
{
    if (pbTransferred != nullptr)
        *pbTransferred = false;
    // strFilePath is overwritten with the name actually written, so the reserved name is kept here
    // to release on failure.
    const std::string strReserved = strFilePath;
    std::unique_ptr<IBytePort> port = OpenSerialPort(owner);
    if (!port) {
        ReleaseUploadTarget(strReserved);
        return 0;
    }

    bool bOk;
    {
        CZmodem engine(&owner, port.get());
        std::vector<std::string> written;
        // An engine success that wrote no file still counts as a failure.
        bOk = engine.ReceiveFromTarget(&written, strFilePath) && !written.empty();
        if (bOk) {
            strFilePath = written.front();
            owner.ShowMessage("DB serial upload is completed!");
        } else {
            owner.ClearOpenAfter();
            ReleaseUploadTarget(strReserved);
            // Why the file could not be stored is the user's to know.
            if (engine.GetLocalFileError() != 0)
                owner.ShowMessage(LocalWriteFailureText(strReserved, engine.GetLocalFileError()));
            owner.ShowMessage("DB serial upload is Failed!");
        }
        uint64_t nPayload = engine.GetPosition();
        struct stat st {};
        // After success the payload is the size of the file on disk; if stat fails, the engine's
        // position stands.
        if (bOk && ::stat(strFilePath.c_str(), &st) == 0)
            nPayload = static_cast<uint64_t>(st.st_size);
        FillStats(engine, nPayload, pStats);
    }
    port.reset();
    if (pbTransferred != nullptr)
        *pbTransferred = bOk;
    if (!owner.IsCancelled())
        owner.FinishUpload();
    return 1;
}
