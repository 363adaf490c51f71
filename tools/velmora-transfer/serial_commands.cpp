// Serial transfers of velmora-transfer: the editor's serial workers without
// the dialog. The port is opened, one ZMODEM engine runs one transfer, the
// final message goes to the owner and the port is closed.
#include "console_owner.h"
#include "transfer/serial_link.h"
#include "transfer/serial_port.h"
#include "transfer/zmodem.h"
#include "transfer/zmodem_file.h"
#include "transfer_commands.h"

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

// Payload size comes from the caller; the wire counts are the link's byte totals in each
// direction, so they include ZMODEM framing and retries.
void FillStats(CZmodem& engine, uint64_t nPayload, TransferStats& stats)
{
    stats.nPayloadBytes = nPayload;
    stats.nWireBytesOut = engine.Link().BytesWritten();
    stats.nWireBytesIn = engine.Link().BytesRead();
    stats.dataPhase = engine.GetDataPhase();
}

}  // namespace

bool SerialDownload(const std::string& strPort, const std::string& strFile, ConsoleOwner& owner,
                    TransferStats& stats)
{
    SetSerialPortName(strPort);
    // OpenSerialPort takes no port name, so the name must be set just before it.
    std::unique_ptr<IBytePort> port = OpenSerialPort(owner);
    if (!port)
        return false;

    bool bOk;
    {
        // The engine holds only the raw pointer from port.get(), so this inner scope destroys it
        // before port.reset() closes the port.
        CZmodem engine(&owner, port.get());
        std::vector<std::string> files{strFile};
        bOk = engine.SendToTarget(&files);
        owner.ShowMessage(bOk ? "DB serial download is completed!"
                              : "DB serial download is Failed!");
        // A completed send reports the owner's file size; a failed one reports the engine
        // position, the bytes reached before stopping.
        FillStats(engine, bOk ? owner.GetFileSize() : engine.GetPosition(), stats);
    }
    port.reset();
    // After a cancel the dialog is not ended here.
    if (!owner.IsCancelled())
        owner.EndDialog(TransferEnd::Ok);
    return bOk;
}

bool SerialUpload(const std::string& strPort, const std::string& strTargetPath, ConsoleOwner& owner,
                  TransferStats& stats, std::string& strWrittenPath)
{
    SetSerialPortName(strPort);
    std::unique_ptr<IBytePort> port = OpenSerialPort(owner);
    if (!port)
        return false;

    bool bOk;
    {
        CZmodem engine(&owner, port.get());
        std::vector<std::string> written;
        bOk = engine.ReceiveFromTarget(&written, strTargetPath);
        // A receive that succeeds but names no file still counts as a failure.
        if (bOk && !written.empty()) {
            strWrittenPath = written.front();
            owner.ShowMessage("DB serial upload is completed!");
        } else {
            bOk = false;
            owner.ClearOpenAfter();
            owner.ShowMessage("DB serial upload is Failed!");
        }
        // The payload falls back to the engine position unless the written file can be stat'ed
        // after a success, in which case its size on disk is used.
        uint64_t nPayload = engine.GetPosition();
        struct stat st {};
        if (bOk && ::stat(strWrittenPath.c_str(), &st) == 0)
            nPayload = static_cast<uint64_t>(st.st_size);
        FillStats(engine, nPayload, stats);
    }
    port.reset();
    if (!owner.IsCancelled())
        owner.FinishUpload();
    return bOk;
}
