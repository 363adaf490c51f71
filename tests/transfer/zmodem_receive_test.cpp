// The receive transfer (serial upload) against a scripted sender on an
// in-memory line: what arrives in the target file, what the engine asks for
// when data is damaged, and that a failed transfer leaves the target alone.
#include "memory_port.h"
#include "recording_owner.h"
#include "transfer/zmodem.h"
#include "zmodem_fake_sender.h"
#include "zmodem_wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using zmtest::Bytes;
using zmtest::CFakeSender;
using zmtest::CountFrames;
using zmtest::Frame;
using zmtest::HexHeader;
using Lines = std::vector<std::string>;

class ZmodemReceiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep concurrent runs and different tests from sharing a
        // scratch directory.
        m_dir = fs::temp_directory_path() /
                ("velmora-zmrecv-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removing first clears whatever an earlier run with the same name left behind, so Files()
        // sees only what this test made.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The upload's target as the front ends leave it: created, empty.
    std::string FreshTarget()
    {
        // Wiping the directory again lets a looping test start each case with nothing but the
        // empty target, which Files() later relies on to show that no side file was left.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The temporary stream creates an empty file and closes it at the end of this statement,
        // before the engine opens it.
        std::ofstream(m_dir / "db.dat");
        return (m_dir / "db.dat").string();
    }

    bool Receive(CFakeSender& sender, CRecordingOwner& owner, const std::string& strTarget)
    {
        // A fresh port resets its recorded writes, purge count and virtual clock, so each case's
        // assertions see only its own exchange; SetPeer follows the assignment so the new port
        // talks to this sender.
        m_port = CMemoryPort();
        m_port.SetPeer(&sender);
        // Cleared first so a failed receive shows an empty result rather than the previous case's
        // path.
        m_result.clear();
        CZmodem engine(&owner, &m_port);
        bool bOk = engine.ReceiveFromTarget(&m_result, strTarget);
        // Read here while the engine, a local of this call, still exists.
        m_nError = engine.GetError();
        return bOk;
    }
    bool Receive(CFakeSender& sender, CRecordingOwner& owner)
    {
        // The usual form: receive into a newly created, empty db.dat.
        return Receive(sender, owner, FreshTarget());
    }

    Bytes Target() const
    {
        std::ifstream in(m_dir / "db.dat", std::ios::binary);
        // Reads the target as raw bytes; if the file cannot be opened, the stream yields nothing
        // and the result is empty.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        // Only the directory's own entries are listed, which is enough to show that no temporary
        // or partial file sits next to the target.
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path m_dir;
    // Kept as a member so a test can inspect the writes and the virtual clock after Receive
    // returns.
    CMemoryPort m_port;
    std::vector<std::string> m_result;
    // Engine error code from the last Receive; a test expects 0 when the engine reported none.
    uint32_t m_nError = 0;
};

TEST_F(ZmodemReceiveTest, ReceivesFilesOfAnySizeIntoTheTarget)
{
    struct Case {
        size_t nSize;
        bool bCrc32;
    };
    // The cases cover an empty file, a single byte, 2048 bytes, 3000 bytes, a long 100000-byte
    // stream and 3000 bytes from a CRC-16 sender.
    const Case cases[] = {{0, true},    {1, true},      {2048, true},
                          {3000, true}, {100000, true}, {3000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nSize << " bytes, crc32 " << c.bCrc32);
        CFakeSender::Options options;
        // The seed is the size plus 11, so the 1-byte case uses seed 12 and both 3000-byte cases
        // use seed 3011.
        options.content = zmtest::RandomBytes(c.nSize, static_cast<uint32_t>(c.nSize) + 11);
        options.bCrc32 = c.bCrc32;
        CFakeSender sender(options);
        CRecordingOwner owner;
        EXPECT_TRUE(Receive(sender, owner));
        EXPECT_EQ(Target(), options.content);
        // The result holds exactly one entry, the target's full path.
        EXPECT_EQ(m_result, std::vector<std::string>{(m_dir / "db.dat").string()});
        EXPECT_EQ(Files(), std::set<std::string>{"db.dat"});

        // The shell command, ZRINIT for ZRQINIT, the start of the data, ZRINIT
        // once the file has ended (after a quiet moment), ZFIN for ZFIN.
        EXPECT_EQ(zmtest::Describe(sender.Frames()),
                  (Lines{"T:sz db.dat\r", "ZRINIT/B", "ZRPOS/B@0", "ZRINIT/B", "ZFIN/B"}));
        const Frame& zrinit = sender.Frames()[1];
        // The first four bytes of the ZRINIT header data are checked exactly; the CRC-16 case
        // expects the same 0x23, so what the receiver announces does not depend on the sender.
        EXPECT_EQ(Bytes(zrinit.p, zrinit.p + 4), (Bytes{0, 0, 0, 0x23}));
        EXPECT_EQ(m_port.PurgeCount(), 2);  // before "sz", before ZRPOS
        // Progress is expected only from a CRC-32 sender with data, and its last report is 100;
        // the empty file and the CRC-16 case are expected to report nothing.
        if (c.bCrc32 && c.nSize > 0) {
            EXPECT_EQ(owner.Progress().back(), 100);
        } else {
            EXPECT_TRUE(owner.Progress().empty());
        }
    }
}

TEST_F(ZmodemReceiveTest, DamagedDataIsAskedForFromWhereTheGoodDataEnds)
{
    // damaged holds the 1-based numbers of the subpackets the sender corrupts; repositions lists
    // every ZRPOS position the sender saw, starting with the first ask at 0.
    struct Case {
        std::set<int> damaged;
        std::vector<uint32_t> repositions;
    };
    // 5000 bytes go out as 5 subpackets per stream; each stream numbers on.
    const Case cases[] = {
            {{1}, {0, 0}},
            {{2}, {0, 1024}},
            {{5}, {0, 4096}},
            {{2, 7}, {0, 1024, 2048}},
    };
    // For {2, 7}: subpacket 1 fills 0..1024 and 2 is damaged, so the next ZRPOS is 1024; the new
    // stream numbers on from 6 for 1024..2048, so 7 covers 2048..3072 and the next ask is 2048.
    // For {5}: four good subpackets give 4096.
    for (const Case& c : cases) {
        CFakeSender::Options options;
        options.content = zmtest::RandomBytes(5000, 21);
        options.damagedSubpackets = c.damaged;
        CFakeSender sender(options);
        CRecordingOwner owner;
        EXPECT_TRUE(Receive(sender, owner));
        EXPECT_EQ(sender.Repositions(), c.repositions);
        EXPECT_EQ(Target(), options.content);  // no gap, no overlap
    }
}

TEST_F(ZmodemReceiveTest, EndOfFileAtAnotherPositionIsIgnored)
{
    CFakeSender::Options options;
    options.content = zmtest::RandomBytes(3000, 5);
    // The sender ends the stream with a ZEOF naming 2000, although all 3000 bytes went out; the
    // receiver holds 3000 and must not end the file at 2000.
    options.firstEofAt = 2000;
    CFakeSender sender(options);
    CRecordingOwner owner;
    EXPECT_TRUE(Receive(sender, owner));
    // Nothing came after the ignored ZEOF; the quiet line makes us ask again.
    EXPECT_EQ(sender.Repositions(), (std::vector<uint32_t>{0, 3000}));
    EXPECT_EQ(Target(), options.content);
}

TEST_F(ZmodemReceiveTest, OfferWithoutZrqinitAndRepeatedOffers)
{
    CFakeSender::Options options;
    options.content = zmtest::RandomBytes(1500, 6);
    // In the first run the sender opens with its file offer instead of ZRQINIT.
    options.bStartWithZrqinit = false;
    CFakeSender sender(options);
    CRecordingOwner owner;
    EXPECT_TRUE(Receive(sender, owner));
    EXPECT_EQ(Target(), options.content);

    // An offer whose information arrives damaged is asked for again.
    bool bDamaged = false;
    // Only the first ZRINIT is hooked. It is answered with an offer whose name is corrupted, and
    // returning true keeps the fake from answering it itself; every later frame goes the normal
    // way.
    options.intercept = [&](CFakeSender& s, CMemoryPort& port, const Frame& f) {
        if (!f.IsHeader(ZRINIT) || bDamaged)
            return false;
        bDamaged = true;
        Bytes offer = s.Offer();
        // Ending one before std::end leaves the string literal's terminating NUL out of the
        // search.
        auto it = std::search(offer.begin(), offer.end(), std::begin("db.dat"),
                              std::end("db.dat") - 1);
        *it = 'e';  // the name arrives damaged
        port.Feed(offer.data(), offer.size());
        return true;
    };
    // ZRQINIT is needed here so that a ZRINIT goes out before any offer and the hook above can
    // fire.
    options.bStartWithZrqinit = true;
    CFakeSender again(options);
    EXPECT_TRUE(Receive(again, owner));
    EXPECT_EQ(Target(), options.content);
    // ZRINIT for ZRQINIT, for the damaged offer, at the end of the file.
    EXPECT_EQ(CountFrames(zmtest::Describe(again.Frames()), "ZRINIT"), 3);
}

TEST_F(ZmodemReceiveTest, SessionWithoutAFileIsNoUpload)
{
    CFakeSender::Options options;
    // The sender runs a session that contains no ZFILE.
    options.bOfferFile = false;
    CFakeSender sender(options);
    CRecordingOwner owner;
    EXPECT_FALSE(Receive(sender, owner));
    // A session with no file fails without an error code, which tells it apart from a broken
    // transfer.
    EXPECT_EQ(m_nError, 0u);
    EXPECT_TRUE(m_result.empty());
    // The session itself ended properly: ZFIN answered.
    EXPECT_EQ(zmtest::Describe(sender.Frames()), (Lines{"T:sz db.dat\r", "ZRINIT/B", "ZFIN/B"}));
    EXPECT_EQ(Target(), Bytes{});
}

TEST_F(ZmodemReceiveTest, CancelStopsAtOnceAndLeavesTheTargetAlone)
{
    CFakeSender::Options options;
    options.content = zmtest::RandomBytes(100000, 2);
    CFakeSender sender(options);
    CRecordingOwner owner;
    // The owner asks for cancellation once progress reaches 30 percent of the 100000 bytes.
    owner.CancelAtPercent(30);
    EXPECT_FALSE(Receive(sender, owner));

    const auto& writes = m_port.Writes();
    ASSERT_GE(writes.size(), 2u);
    // After the cancel, the abort sequence and then "exit" go out at least 200 ms apart on the
    // port's virtual clock, and the engine waits another 200 ms after exit before returning.
    EXPECT_EQ(writes[writes.size() - 2].bytes, zmtest::AbortSequence());
    EXPECT_EQ(zmtest::ToText(writes.back().bytes), "exit\r");
    EXPECT_GE(writes.back().nAtMs - writes[writes.size() - 2].nAtMs, 200u);
    EXPECT_GE(m_port.NowMs() - writes.back().nAtMs, 200u);
    EXPECT_TRUE(m_result.empty());
    // Bytes already received are not left in the target, and no other file remains beside it.
    EXPECT_EQ(Target(), Bytes{});
    EXPECT_EQ(Files(), std::set<std::string>{"db.dat"});
}

TEST_F(ZmodemReceiveTest, SenderFallingSilentMidFileFailsWithoutPartialData)
{
    CFakeSender::Options options;
    options.content = zmtest::RandomBytes(5000, 3);
    bool bStreamed = false;
    // Every ZRPOS is swallowed. Only the first gets an answer, a ZDATA header and two 1024-byte
    // subpackets ending in 'i', after which the sender says nothing more.
    options.intercept = [&](CFakeSender&, CMemoryPort& port, const Frame& f) {
        if (!f.IsHeader(ZRPOS))
            return false;
        if (!bStreamed) {
            bStreamed = true;
            Bytes part = zmtest::Concat({zmtest::Bin32Header(ZDATA, 0),
                                         zmtest::Subpacket(Bytes(options.content.begin(),
                                                                 options.content.begin() + 1024),
                                                           'i', true),
                                         zmtest::Subpacket(Bytes(options.content.begin() + 1024,
                                                                 options.content.begin() + 2048),
                                                           'i', true)});
            port.Feed(part.data(), part.size());
        }
        return true;
    };
    CFakeSender sender(options);
    CRecordingOwner owner;
    EXPECT_FALSE(Receive(sender, owner));
    EXPECT_EQ(m_nError, ZM_ERR_TIMEOUT);
    Lines lines = zmtest::Describe(sender.Frames());
    // The receiver holds 2048 bytes and asks for that place ten times before failing with a
    // time-out.
    EXPECT_EQ(CountFrames(lines, "ZRPOS/B@2048"), 10);
    EXPECT_TRUE(m_result.empty());
    // The 2048 bytes that did arrive are not written to the target.
    EXPECT_EQ(Target(), Bytes{});
    EXPECT_EQ(Files(), std::set<std::string>{"db.dat"});
}

TEST_F(ZmodemReceiveTest, RetryLimitsOfTheStartAndTheFile)
{
    // intercept replaces the sender's replies; nError is the expected engine error; counted and
    // nCount say how many frames of that kind the receiver sent before giving up.
    struct Case {
        const char* name;
        std::function<bool(CFakeSender&, CMemoryPort&, const Frame&)> intercept;
        uint32_t nError;
        const char* counted;
        int nCount;
    };
    auto feed = [](CMemoryPort& port, const Bytes& b) { port.Feed(b.data(), b.size()); };
    // Silence and endless ZRQINIT both end after 10 ZRINIT; endless offers and endless bad headers
    // both end after 101 ZRPOS.
    const Case cases[] = {
            {"silent sender", [](CFakeSender&, CMemoryPort&, const Frame&) { return true; },
             ZM_ERR_TIMEOUT, "ZRINIT", 10},
            {"ZRQINIT for ever",
             [&](CFakeSender&, CMemoryPort& port, const Frame& f) {
                 if (!f.IsHeader(ZRINIT))
                     return false;
                 // Every ZRINIT is met by yet another ZRQINIT.
                 feed(port, HexHeader(ZRQINIT, 0));
                 return true;
             },
             ZM_ERR_TOO_MANY_ZRQINIT, "ZRINIT", 10},
            {"ZFILE for ever",
             [&](CFakeSender& s, CMemoryPort& port, const Frame& f) {
                 if (!f.IsHeader(ZRPOS))
                     return false;
                 // Each ZRPOS is met by the offer again instead of data.
                 feed(port, s.Offer());
                 return true;
             },
             ZM_ERR_TOO_MANY_ZFILE, "ZRPOS", 101},
            {"garbled headers while waiting for data",
             [&](CFakeSender&, CMemoryPort& port, const Frame& f) {
                 if (!f.IsHeader(ZRPOS))
                     return false;
                 Bytes bad = zmtest::Bin32Header(ZDATA, 0);
                 // Flipping the low bit of one header byte leaves its CRC-32 wrong, so each of
                 // these headers is rejected.
                 bad[5] ^= 0x01;
                 feed(port, bad);
                 return true;
             },
             ZM_ERR_CRC32, "ZRPOS", 101},
    };
    for (const Case& c : cases) {
        CFakeSender::Options options;
        // A small file is enough, since every case fails before the data matters.
        options.content = zmtest::RandomBytes(100, 1);
        options.intercept = c.intercept;
        CFakeSender sender(options);
        CRecordingOwner owner;
        EXPECT_FALSE(Receive(sender, owner)) << c.name;
        EXPECT_EQ(m_nError, c.nError) << c.name;
        EXPECT_EQ(CountFrames(zmtest::Describe(sender.Frames()), c.counted), c.nCount) << c.name;
        EXPECT_EQ(Target(), Bytes{}) << c.name;
    }
}

TEST_F(ZmodemReceiveTest, OverflowingSubpacketIsAskedForAgain)
{
    CFakeSender::Options options;
    options.content = zmtest::RandomBytes(3000, 8);
    bool bFirst = true;
    options.intercept = [&](CFakeSender&, CMemoryPort& port, const Frame& f) {
        if (!f.IsHeader(ZRPOS) || !bFirst)
            return false;
        bFirst = false;
        // One byte more than a full 1024-byte subpacket; the receiver rejects it and asks for 0
        // again, and the fake's normal stream then delivers the file.
        Bytes big(options.content.begin(), options.content.begin() + 1025);
        Bytes wire =
                zmtest::Concat({zmtest::Bin32Header(ZDATA, 0), zmtest::Subpacket(big, 'i', true)});
        port.Feed(wire.data(), wire.size());
        return true;
    };
    CFakeSender sender(options);
    CRecordingOwner owner;
    EXPECT_TRUE(Receive(sender, owner));
    EXPECT_EQ(sender.Repositions(), (std::vector<uint32_t>{0}));  // the first ZRPOS was intercepted
    // Two ZRPOS at 0: the hooked first ask and the retry.
    EXPECT_EQ(CountFrames(zmtest::Describe(sender.Frames()), "ZRPOS/B@0"), 2);
    EXPECT_EQ(Target(), options.content);
}

TEST_F(ZmodemReceiveTest, DataForAnotherPlaceIsNeverWritten)
{
    CFakeSender::Options options;
    options.content = zmtest::RandomBytes(3000, 12);
    bool bFirst = true;
    options.intercept = [&](CFakeSender& s, CMemoryPort& port, const Frame& f) {
        if (!f.IsHeader(ZRPOS) || !bFirst)
            return false;
        bFirst = false;
        // The stream is well formed but starts at 1024 while the receiver holds 0 bytes.
        Bytes wrong = s.StreamFrom(1024);  // asked for 0, streams from 1024
        port.Feed(wrong.data(), wrong.size());
        return true;
    };
    CFakeSender sender(options);
    CRecordingOwner owner;
    EXPECT_TRUE(Receive(sender, owner));
    EXPECT_EQ(sender.Repositions(),
              (std::vector<uint32_t>{0}));  // asked again after the quiet line
    // Matching content shows that no byte of the stray stream landed at offset 0.
    EXPECT_EQ(Target(), options.content);
}

TEST_F(ZmodemReceiveTest, SendersThatNeverMoveOnAreLeft)
{
    auto feed = [](CMemoryPort& port, const Bytes& b) { port.Feed(b.data(), b.size()); };
    struct Case {
        const char* name;
        std::function<bool(CFakeSender&, CMemoryPort&, const Frame&)> intercept;
    };
    // Each case keeps the receiver busy with input that moves nothing forward; every one must end
    // in ZM_ERR_NO_PROGRESS rather than a time-out, with nothing written.
    const Case cases[] = {
            {"endless empty subpackets",
             [&](CFakeSender&, CMemoryPort& port, const Frame& f) {
                 if (!f.IsHeader(ZRPOS))
                     return false;
                 Bytes wire = zmtest::Bin32Header(ZDATA, 0);
                 // After one ZDATA at 0 come 500 empty subpackets; each is well framed but adds no
                 // bytes.
                 for (int i = 0; i < 500; ++i) {
                     Bytes sub = zmtest::Subpacket({}, 'i', true);
                     wire.insert(wire.end(), sub.begin(), sub.end());
                 }
                 feed(port, wire);
                 return true;
             }},
            {"data for another place, again and again",
             [&](CFakeSender&, CMemoryPort& port, const Frame& f) {
                 if (!f.IsHeader(ZRPOS))
                     return false;
                 Bytes wire;
                 for (int i = 0; i < 500; ++i) {
                     // 500 ZDATA headers for 4096 while the receiver is at 0, none of them
                     // followed by data.
                     Bytes h = zmtest::Bin32Header(ZDATA, 4096);
                     wire.insert(wire.end(), h.begin(), h.end());
                 }
                 feed(port, wire);
                 return true;
             }},
            {"headers that mean nothing here",
             [&](CFakeSender&, CMemoryPort& port, const Frame& f) {
                 if (!f.IsHeader(ZRINIT))
                     return false;
                 Bytes wire;
                 for (int i = 0; i < 500; ++i) {
                     // 500 ZACK headers answer the ZRINIT; none of them is a frame the receiver is
                     // waiting for.
                     Bytes h = HexHeader(ZACK, 0);
                     wire.insert(wire.end(), h.begin(), h.end());
                 }
                 feed(port, wire);
                 return true;
             }},
    };
    for (const Case& c : cases) {
        CFakeSender::Options options;
        options.content = zmtest::RandomBytes(3000, 1);
        options.intercept = c.intercept;
        CFakeSender sender(options);
        CRecordingOwner owner;
        EXPECT_FALSE(Receive(sender, owner)) << c.name;
        EXPECT_EQ(m_nError, ZM_ERR_NO_PROGRESS) << c.name;
        EXPECT_EQ(Target(), Bytes{}) << c.name;
    }
}

TEST_F(ZmodemReceiveTest, TargetThatIsNotThereIsNotCreated)
{
    CFakeSender::Options options;
    options.content = zmtest::RandomBytes(100, 1);
    CFakeSender sender(options);
    CRecordingOwner owner;
    // Resetting the directory makes sure the "gone" subdirectory does not exist.
    FreshTarget();
    std::string strMissing = (m_dir / "gone" / "db.dat").string();
    EXPECT_FALSE(Receive(sender, owner, strMissing));
    // Any nonzero error passes; what matters is that neither the missing directory nor the file is
    // created.
    EXPECT_NE(m_nError, 0u);
    EXPECT_FALSE(fs::exists(strMissing));
    EXPECT_TRUE(m_result.empty());
}

}  // namespace

namespace {

// A sender that synchronises as lrzsz's sz does after an error: a ZCRCW
// subpacket it waits on, a ZCRCQ it wants acknowledged without waiting. The
// receiver acknowledges both at their positions, and answers the end of
// the file at once instead of after a read time-out.
TEST_F(ZmodemReceiveTest, AcknowledgesWaitingSubpacketsAndAnswersTheEndAtOnce)
{
    // Split at 1024 and 2048 to match the three subpackets the hook sends.
    const Bytes content = zmtest::RandomBytes(3000, 7);
    const Bytes first(content.begin(), content.begin() + 1024);
    const Bytes second(content.begin() + 1024, content.begin() + 2048);
    const Bytes third(content.begin() + 2048, content.end());
    uint64_t nEofFedAt = 0;
    bool bEofFed = false;
    CFakeSender::Options options;
    options.content = content;
    // The hook plays the sender. ZRPOS 0 gets a ZCRCW subpacket; the ZACK at 1024 gets a ZCRCQ and
    // a closing ZCRCE; the ZACK at 2048 gets ZEOF for 3000; then come ZFIN and "OO". Any other
    // frame falls back to the fake's own handling.
    options.intercept = [&](CFakeSender&, CMemoryPort& port, const Frame& f) {
        auto feed = [&port](const Bytes& b) { port.Feed(b.data(), b.size()); };
        if (f.IsHeader(ZRPOS) && f.Position() == 0) {
            feed(zmtest::Concat(
                    {zmtest::Bin32Header(ZDATA, 0), zmtest::Subpacket(first, ZCRCW, true)}));
            return true;
        }
        if (f.IsHeader(ZACK) && f.Position() == 1024) {
            feed(zmtest::Concat({zmtest::Bin32Header(ZDATA, 1024),
                                 zmtest::Subpacket(second, ZCRCQ, true),
                                 zmtest::Subpacket(third, ZCRCE, true)}));
            return true;
        }
        if (f.IsHeader(ZACK) && f.Position() == 2048) {
            // Virtual time of the ZEOF, compared below with the ZRINIT that answers it.
            nEofFedAt = port.NowMs();
            bEofFed = true;
            feed(zmtest::HexHeader(ZEOF, 3000));
            return true;
        }
        if (f.IsHeader(ZRINIT) && bEofFed) {
            feed(zmtest::HexHeader(ZFIN));
            return true;
        }
        if (f.IsHeader(ZFIN) && bEofFed) {
            feed(zmtest::ToBytes("OO"));
            return true;
        }
        return false;
    };
    CFakeSender sender(options);
    CRecordingOwner owner;
    EXPECT_TRUE(Receive(sender, owner));
    EXPECT_EQ(Target(), content);
    Lines lines = zmtest::Describe(sender.Frames());
    std::vector<uint32_t> acks;
    // Collects the position of every ZACK, in the order they went out.
    for (const Frame& f : sender.Frames())
        if (f.IsHeader(ZACK))
            acks.push_back(f.Position());
    EXPECT_EQ(acks, (std::vector<uint32_t>{1024, 2048}));
    EXPECT_EQ(CountFrames(lines, "ZRPOS"), 1);  // only the first ask, no error
    // The ZRINIT that lets the sender finish follows ZEOF with no wait.
    ASSERT_TRUE(bEofFed);
    // Searching from the end finds the last ZRINIT, the one that answers ZEOF.
    const auto it = std::find_if(sender.Frames().rbegin(), sender.Frames().rend(),
                                 [](const Frame& f) { return f.IsHeader(ZRINIT); });
    ASSERT_NE(it, sender.Frames().rend());
    // Equal virtual times mean the receiver answered without waiting out a read time-out.
    EXPECT_EQ(it->nAtMs, nEofFedAt);
    EXPECT_EQ(CountFrames(lines, "ZRINIT"), 2);  // for ZRQINIT and for ZEOF
}

}  // namespace
