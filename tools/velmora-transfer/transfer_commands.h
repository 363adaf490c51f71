#pragma once
// The four transfers velmora-transfer offers. Each returns true on success;
// progress and the final message go through the owner.

#include <chrono>
#include <cstdint>
#include <string>

class ConsoleOwner;

struct TransferStats {
    uint64_t nPayloadBytes = 0;                  // bytes of the file moved
    uint64_t nWireBytesOut = 0;                  // bytes written to the line or the pipes
    uint64_t nWireBytesIn = 0;                   // bytes read from the line or the pipes
    std::chrono::duration<double> dataPhase{0};  // from first to last data byte
};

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
