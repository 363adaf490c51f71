#pragma once
// The USB steps of a transfer's Start, on the user-interface thread, through
// Quillon. Each shows its failure message through the owner and returns
// false when the Start action must end there.

#include "transfer/transfer_owner.h"
#include "transfer/usb_upload_job.h"

#include <cstdint>
#include <string>

// The largest database an upload fetches; a receiver that announces more is
// not telling the size of a database.
inline constexpr uint32_t kMaxUploadSize = 256u * 1024 * 1024;

// Both directions, before anything else: does the receiver answer?
bool UsbCheckConnection(ITransferOwner& owner);

// Download, once the file's size is known: announces edit_db.dat.
bool UsbAnnounceDownload(ITransferOwner& owner, uint32_t nFileSize);

// Upload, once the local target file exists: asks the receiver for the size
// of its db.dat, refuses a size above kMaxUploadSize or beyond the free disk
// space, announces it, and fills the job for UsbUploadThread. When it
// fails, the empty target it was given is removed again.
bool UsbPrepareUpload(ITransferOwner& owner, const std::string& strTargetPath, UsbUploadJob& job);
