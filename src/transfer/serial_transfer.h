#pragma once
// The two serial workers: open the port, run one ZMODEM transfer, show its
// final message through the owner, release the port and end the owner's
// dialog (unless the user cancelled, which has ended it already).
//
// They run on a worker thread started by the Download or Upload dialog (or
// on velmora-transfer's main thread); everything they tell goes through the
// owner. Both return 1 when they ran to their end and 0 when the port could
// not be opened (the port layer has said so; the dialog stays open).

#include "transfer/transfer_owner.h"
#include "transfer/transfer_stats.h"

#include <string>

// Sends strFilePath to the receiver as its edit_db.dat. *pbTransferred
// (when given) tells whether the receiver confirmed the whole file.
int SerialDownloadThread(ITransferOwner& owner, const std::string& strFilePath,
                         bool* pbTransferred = nullptr, TransferStats* pStats = nullptr);

// Fetches the receiver's db.dat into strFilePath, the empty file reserved at
// Start; on success strFilePath becomes the path of the file written. A
// failed upload leaves no file: not the data, not the reservation.
int SerialUploadThread(ITransferOwner& owner, std::string& strFilePath,
                       bool* pbTransferred = nullptr, TransferStats* pStats = nullptr);
