/*
 * Two worker bodies that each run one ZMODEM transfer over the serial port and report to the
 * owner. Each opens the port, runs the engine in an inner scope so it is gone before the port is
 * closed, and shows a completed or failed message. It then closes the port in order and, unless
 * cancelled, ends the dialog (download) or calls FinishUpload (upload). A 0 result means the port
 * never opened, and the owner has already been shown why.
 */
#include "transfer/dialogs/serial_threads_tmp.h"

#include "transfer/serial_port.h"
#include "transfer/zmodem.h"

#include <memory>
#include <vector>

int SerialDownloadThread(ITransferOwner& owner, const std::string& strFile)
{
    std::unique_ptr<IBytePort> port = OpenSerialPort(owner);
    if (!port)
        return 0;
    {
        CZmodem engine(&owner, port.get());
        std::vector<std::string> files{strFile};
        const bool bOk = engine.SendToTarget(&files);
        owner.ShowMessage(bOk ? "DB serial download is completed!"
                              : "DB serial download is Failed!");
    }
    CloseSerialPort(std::move(port));
    if (!owner.IsCancelled())
        owner.EndDialog(TransferEnd::Ok);
    return 1;
}

int SerialUploadThread(ITransferOwner& owner, const std::string& strTargetPath,
                       std::string* pstrWritten)
{
    std::unique_ptr<IBytePort> port = OpenSerialPort(owner);
    if (!port)
        return 0;
    {
        CZmodem engine(&owner, port.get());
        std::vector<std::string> written;
        const bool bOk = engine.ReceiveFromTarget(&written, strTargetPath);
        if (bOk && !written.empty()) {
            *pstrWritten = written.front();
            owner.ShowMessage("DB serial upload is completed!");
        } else {
            owner.ClearOpenAfter();
            owner.ShowMessage("DB serial upload is Failed!");
        }
    }
    CloseSerialPort(std::move(port));
    if (!owner.IsCancelled())
        owner.FinishUpload();
    return 1;
}
