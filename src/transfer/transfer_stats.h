#pragma once
// What a transfer moved, for velmora-transfer --stats and the benchmarks.

#include <chrono>
#include <cstdint>

struct TransferStats {
    uint64_t nPayloadBytes = 0;                  // bytes of the file moved
    uint64_t nWireBytesOut = 0;                  // bytes written to the line or the pipes
    uint64_t nWireBytesIn = 0;                   // bytes read from the line or the pipes
    std::chrono::duration<double> dataPhase{0};  // from first to last data byte
};
