#pragma once
// A relay between velmora-transfer and the receiver's console: it offers a
// fresh pty to the near end and copies bytes to and from the far tty, slowed
// to a set rate and, past a grace count, dropping or flipping bytes at set
// rates.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class CFaultRelay {
public:
    struct Options {
        double dDropRate = 0;        // per byte
        double dFlipRate = 0;        // per byte: one bit flipped
        size_t nGraceBytes = 0;      // per direction, passed untouched first
        size_t nBytesPerSecond = 0;  // per direction; 0: as fast as possible
        uint32_t nSeed = 1;
    };

    CFaultRelay(const std::string& strFarTty, Options options);
    ~CFaultRelay();

    CFaultRelay(const CFaultRelay&) = delete;
    CFaultRelay& operator=(const CFaultRelay&) = delete;

    bool Ready() const { return m_bReady; }
    // The pty path velmora-transfer opens.
    const std::string& NearPath() const { return m_strNearPath; }
    uint64_t Damaged() const { return m_nDamaged; }
    // Bytes taken from the near end (what velmora-transfer wrote) and from
    // the far end (what the console wrote), damaged ones included.
    uint64_t FromNear() const { return m_nFromNear; }
    uint64_t FromFar() const { return m_nFromFar; }

private:
    void Run();

    Options m_options;
    int m_fdNearMaster = -1;
    int m_fdFar = -1;
    std::string m_strNearPath;
    bool m_bReady = false;
    std::atomic<bool> m_bStop{false};
    std::atomic<uint64_t> m_nDamaged{0};
    std::atomic<uint64_t> m_nFromNear{0};
    std::atomic<uint64_t> m_nFromFar{0};
    std::thread m_thread;
};
