#pragma once
// The two USB workers: the file moves in chunks of up to 8192 bytes, each
// announced by a ChunkCommand through the driver's write request and then
// written to PIPE03 (download) or read from PIPE02 (upload). The caller runs
// them on a worker thread after the Start steps of usb_transfer_start.h.
//
// Both return 1 when they ran to their end (the owner's dialog has been
// ended) and 0 when they gave up at an open step (the dialog stays open).
// pbTransferred, when given, tells whether the whole file moved.

#include "transfer/transfer_owner.h"
#include "transfer/usb_upload_job.h"

#include <string>

// Sends strFilePath; progress is measured against owner.GetFileSize().
int UsbDownloadThread(ITransferOwner& owner, const std::string& strFilePath,
                      bool* pbTransferred = nullptr);

// Fetches job.nSize bytes into job.strFilePath, then runs the owner's
// finish step (after clearing its open-after choice on failure).
int UsbUploadThread(const UsbUploadJob& job, bool* pbTransferred = nullptr);
