/*
 * Checks CSerialLink over a CMemoryPort whose clock is virtual, so waits cost no real time and
 * NowMs shows how long a read kept looking. The link reads through the port into a buffer of its
 * own. It reports failures by storing a code in the error word it was given, and it counts the
 * bytes that pass each way. The tests cover reads that take only what is queued, reads that retry
 * within a window, writes that finish in pieces, and purging.
 */
#include "memory_port.h"
#include "transfer/serial_link.h"
#include "transfer/zmodem.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

class SerialLinkTest : public testing::Test {
protected:
    CMemoryPort m_port;
    // Error word the link stores its failure codes in; 0 means no failure so far.
    uint32_t m_nError = 0;
    // Declared after m_port and m_nError, so both already exist when the link takes their
    // addresses, because members are built in declaration order.
    CSerialLink m_link{&m_port, &m_nError};
};

// Feeds bytes at a given virtual time, so a read that looks repeatedly finds
// them only from then on.
class LatePeer : public CMemoryPort::IPeer {
public:
    LatePeer(uint64_t nAtMs, std::vector<uint8_t> bytes) : m_nAtMs(nAtMs), m_bytes(std::move(bytes))
    {}
    void OnWrite(CMemoryPort&, const uint8_t*, size_t) override {}
    // Called each time a reader looks at an idle line; feeds the bytes once the clock reaches
    // m_nAtMs, then clears them so they arrive only once.
    void OnIdle(CMemoryPort& port) override
    {
        ++nLooks;
        if (!m_bytes.empty() && port.NowMs() >= m_nAtMs) {
            port.Feed(m_bytes.data(), m_bytes.size());
            m_bytes.clear();
        }
    }
    // Counts OnIdle calls; a patient read makes one per pause between attempts, not one per
    // attempt.
    int nLooks = 0;

private:
    uint64_t m_nAtMs;
    std::vector<uint8_t> m_bytes;
};

TEST_F(SerialLinkTest, ReadAvailableTakesAtMostWhatIsQueuedAndNeverWaits)
{
    std::vector<uint8_t> queued(50);
    std::iota(queued.begin(), queued.end(), 0);
    m_port.Feed(queued.data(), queued.size());

    uint8_t buf[100] = {};
    EXPECT_EQ(m_link.ReadAvailable(buf, 1), 1);
    EXPECT_EQ(buf[0], 0);
    // 49 is what remained of the 50 queued bytes, although 100 were asked for.
    EXPECT_EQ(m_link.ReadAvailable(buf, 100), 49);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[48], 49);

    // Nothing queued: 0 at once, and that alone is no error.
    EXPECT_EQ(m_link.ReadAvailable(buf, 100), 0);
    EXPECT_EQ(m_nError, 0u);
    EXPECT_EQ(m_port.NowMs(), 0u);

    // What arrives in several pieces is read across them.
    m_port.Feed("abc");
    EXPECT_EQ(m_link.ReadAvailable(buf, 2), 2);
    m_port.Feed("def");
    EXPECT_EQ(m_link.ReadAvailable(buf, 10), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "cdef");
    // 1 + 49 + 2 + 4 = 56 bytes taken in all.
    EXPECT_EQ(m_link.BytesRead(), 56u);
}

TEST_F(SerialLinkTest, SilentLineTimesOutAfterElevenLooksOrOne)
{
    // ~0ull is a time the clock never reaches, so this peer never feeds anything.
    LatePeer silent(~0ull, {});
    m_port.SetPeer(&silent);
    uint8_t b = 0;

    EXPECT_EQ(m_link.ReadWithRetry(&b, 1), 0);
    EXPECT_EQ(m_nError, ZM_ERR_TIMEOUT);
    EXPECT_EQ(silent.nLooks, 10);     // 11 attempts, 10 pauses between them
    EXPECT_EQ(m_port.NowMs(), 100u);  // about 100 ms in all

    m_nError = 0;
    EXPECT_EQ(m_link.ReadOnce(&b, 1), 0);
    EXPECT_EQ(m_nError, ZM_ERR_TIMEOUT);
    EXPECT_EQ(m_port.NowMs(), 100u);  // one look, no pause
}

TEST_F(SerialLinkTest, PatientReadTakesAByteThatArrivesWithinTheWindow)
{
    // 60 ms lies inside the 100 ms that ReadWithRetry spends looking, so a later look finds the
    // byte.
    LatePeer late(60, {0x42});
    m_port.SetPeer(&late);
    uint8_t b = 0;
    EXPECT_EQ(m_link.ReadWithRetry(&b, 1), 1);
    EXPECT_EQ(b, 0x42);
    EXPECT_EQ(m_nError, 0u);

    // 101 ms past the current time is just beyond the 100 ms window, so every look comes up empty.
    LatePeer tooLate(m_port.NowMs() + 101, {0x43});
    m_port.SetPeer(&tooLate);
    EXPECT_EQ(m_link.ReadWithRetry(&b, 1), 0);
    EXPECT_EQ(m_nError, ZM_ERR_TIMEOUT);
}

TEST_F(SerialLinkTest, FailedReadCountsAsTimeOut)
{
    m_port.Feed("x");
    // The byte is queued, but the failing port read makes ReadAvailable return 0 and record a
    // time-out.
    m_port.SetReadFailure(true);
    uint8_t b = 0;
    EXPECT_EQ(m_link.ReadAvailable(&b, 1), 0);
    EXPECT_EQ(m_nError, ZM_ERR_TIMEOUT);
}

TEST_F(SerialLinkTest, WriteAllFinishesAWriteTakenInPiecesAndReportsAFailure)
{
    std::vector<uint8_t> data(1000);
    std::iota(data.begin(), data.end(), 0);
    m_port.SetWriteChunk(7);
    EXPECT_EQ(m_link.WriteAll(data.data(), 1000), 1000);
    EXPECT_EQ(m_port.Output(), data);
    // 1000 bytes at 7 per port write take 142 full writes (994 bytes) plus one write of 6, so 143.
    EXPECT_EQ(m_port.Writes().size(), 143u);
    EXPECT_EQ(m_nError, 0u);
    EXPECT_EQ(m_link.BytesWritten(), 1000u);

    m_port.SetWriteError(32);  // EPIPE
    EXPECT_EQ(m_link.WriteAll(data.data(), 10), 0);
    // The port's error code is stored unchanged, and nothing counts as written.
    EXPECT_EQ(m_nError, 32u);
}

TEST_F(SerialLinkTest, PurgeDropsWhatTheLinkHadAlreadyTaken)
{
    m_port.Feed("0123456789");
    uint8_t b = 0;
    EXPECT_EQ(m_link.ReadAvailable(&b, 1), 1);  // the rest now sits in the link
    // Purge empties the link's own buffer and also purges the port once.
    EXPECT_TRUE(m_link.Purge());
    EXPECT_EQ(m_port.PurgeCount(), 1);
    EXPECT_EQ(m_link.ReadAvailable(&b, 1), 0);
    m_port.Feed("Z");
    EXPECT_EQ(m_link.ReadAvailable(&b, 1), 1);
    EXPECT_EQ(b, 'Z');
}

}  // namespace
