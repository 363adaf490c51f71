#pragma once
// Temporary: the serial workers until they live in the transfer library.
#include "transfer/transfer_owner.h"

#include <string>

int SerialDownloadThread(ITransferOwner& owner, const std::string& strFilePath);
int SerialUploadThread(ITransferOwner& owner, const std::string& strTargetPath,
                       std::string* pstrWritten);
