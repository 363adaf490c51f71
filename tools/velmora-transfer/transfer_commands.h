#pragma once
// The four transfers velmora-transfer offers. Each returns true on success;
// progress and the final message go through the owner.

#include "transfer/transfer_stats.h"

#include <string>

class ConsoleOwner;

// Sends strFile to the receiver as its edit_db.dat.
bool SerialDownload(const std::string& strPort, const std::string& strFile, ConsoleOwner& owner,
                    TransferStats& stats);
bool UsbDownload(const std::string& strFile, ConsoleOwner& owner, TransferStats& stats);

// Fetches the receiver's db.dat into strTargetPath (already chosen and
// created empty). On success strWrittenPath is the file actually written.
bool SerialUpload(const std::string& strPort, const std::string& strTargetPath, ConsoleOwner& owner,
                  TransferStats& stats, std::string& strWrittenPath);
bool UsbUpload(const std::string& strTargetPath, ConsoleOwner& owner, TransferStats& stats,
               std::string& strWrittenPath);
