// The send transfer (serial download) against a scripted receiver on an
// in-memory line: shell commands, the frames of whole exchanges, and how
// the sender copes with receivers that refuse, fall silent or misbehave.
#include "memory_port.h"
#include "recording_owner.h"
#include "transfer/zmodem.h"
#include "zmodem_fake_receiver.h"
#include "zmodem_wire.h"

#include <gtest/gtest.h>

#include <optional>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using zmtest::Bytes;
using zmtest::CFakeReceiver;
using zmtest::CountFrames;
using zmtest::Frame;
using zmtest::HexHeader;
using Lines = std::vector<std::string>;

class ZmodemSendTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("velmora-zmsend-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string WriteFile(const Bytes& content, const std::string& strName = "channels.dat")
    {
        fs::path path = m_dir / strName;
        std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(content.data()),
                       static_cast<std::streamsize>(content.size()));
        return path.string();
    }

    // One download of the file at strPath to the receiver; the line is kept
    // in m_port for checks.
    bool Send(CFakeReceiver& receiver, const std::string& strPath, CRecordingOwner& owner)
    {
        m_port = CMemoryPort();
        m_port.SetPeer(&receiver);
        CZmodem engine(&owner, &m_port);
        // Each test is a run of its own: no receiver met before it.
        engine.SetReceiverCapabilities(&*m_capabilities);
        std::vector<std::string> files{strPath};
        bool bOk = engine.SendToTarget(&files);
        m_nError = engine.GetError();
        return bOk;
    }

    // The whole exchange as the receiver saw it, one line per frame.
    static Lines Exchange(const CFakeReceiver& receiver)
    {
        return zmtest::Describe(receiver.Frames());
    }

    // Virtual time of the first write holding the given text.
    uint64_t TimeOf(const std::string& strText) const
    {
        for (const auto& w : m_port.Writes())
            if (zmtest::ToText(w.bytes).find(strText) != std::string::npos)
                return w.nAtMs;
        ADD_FAILURE() << "never written: " << strText;
        return 0;
    }

    fs::path m_dir;
    CMemoryPort m_port;
    std::optional<CReceiverCapabilities> m_capabilities{std::in_place};
    uint32_t m_nError = 0;
};

TEST_F(ZmodemSendTest, WholeExchangesForTypicalSizes)
{
    const Lines start = {"T:rm edit_db.dat\nrz\r", "ZRQINIT/B", "ZFILE/C", "sub:"};
    const Lines finish = {"ZFIN/B", "T:OOexit 0\r\n"};
    struct Case {
        size_t nSize;
        Lines data;
    };
    const Case cases[] = {
            {0, {"ZEOF/B@0"}},
            {1, {"ZDATA/C@0", "sub:1/i", "sub:0/h", "ZEOF/B@1"}},
            {1500, {"ZDATA/C@0", "sub:1024/i", "sub:476/i", "sub:0/h", "ZEOF/B@1500"}},
            {2048, {"ZDATA/C@0", "sub:1024/i", "sub:1024/i", "sub:0/h", "ZEOF/B@2048"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nSize);
        Bytes content = zmtest::RandomBytes(c.nSize, static_cast<uint32_t>(c.nSize) + 1);
        CFakeReceiver receiver;
        CRecordingOwner owner(static_cast<uint32_t>(c.nSize));
        EXPECT_TRUE(Send(receiver, WriteFile(content), owner));

        Lines expected = start;
        expected[3] = "sub:" + std::to_string(13 + std::to_string(c.nSize).size()) + "/k";
        expected.insert(expected.end(), c.data.begin(), c.data.end());
        expected.insert(expected.end(), finish.begin(), finish.end());
        EXPECT_EQ(Exchange(receiver), expected);
        EXPECT_EQ(receiver.Stored(), content);
        std::string strInfo = std::string("edit_db.dat") + '\0' + std::to_string(c.nSize) + '\0';
        EXPECT_EQ(zmtest::ToText(receiver.FileInfo()), strInfo);
        if (c.nSize > 0) {
            EXPECT_EQ(owner.Progress().back(), 100);
        }

        // Every hex header ends in CR LF XON, the file information in XON.
        for (const Frame& f : receiver.Frames()) {
            if (f.kind == Frame::Kind::Header && f.format == 'B') {
                EXPECT_TRUE(f.bHexTrailer);
            }
            if (f.kind == Frame::Kind::Subpacket && f.end == 'k') {
                EXPECT_TRUE(f.bXonAfter);
            }
        }

        // The shell gets time between its commands; the line is purged before rz.
        EXPECT_GE(TimeOf("rz\r") - TimeOf("rm edit_db.dat\n"), 200u);
        EXPECT_EQ(m_port.PurgeCount(), 1);
        EXPECT_GE(TimeOf("exit 0\r\n") - TimeOf("OO"), 5000u);
    }
}

TEST_F(ZmodemSendTest, FileInformationAlwaysNamesEditDbDat)
{
    CFakeReceiver receiver;
    CRecordingOwner owner(123456);
    EXPECT_TRUE(
            Send(receiver, WriteFile(zmtest::RandomBytes(123456, 3), "my channels.dat"), owner));
    std::string strInfo = std::string("edit_db.dat") + '\0' + "123456" + '\0';
    EXPECT_EQ(strInfo.size(), 19u);
    EXPECT_EQ(zmtest::ToText(receiver.FileInfo()), strInfo);
}

TEST_F(ZmodemSendTest, RepositionResendsFromTheAskedPosition)
{
    Bytes content = zmtest::RandomBytes(3000, 9);
    struct Case {
        std::map<int, uint32_t> rpos;
        Lines data;
    };
    const Case cases[] = {
            {{{1, 1024}},
             {"ZDATA/C@0", "sub:1024/i", "ZDATA/C@1024", "sub:1024/i", "sub:952/i", "sub:0/h",
              "ZEOF/B@3000"}},
            {{{2, 100}},
             {"ZDATA/C@0", "sub:1024/i", "sub:1024/i", "ZDATA/C@100", "sub:1024/i", "sub:1024/i",
              "sub:852/i", "sub:0/h", "ZEOF/B@3000"}},
            // Asked again from the start after the last (empty) subpacket.
            {{{4, 0}},
             {"ZDATA/C@0", "sub:1024/i", "sub:1024/i", "sub:952/i", "sub:0/h", "ZDATA/C@0",
              "sub:1024/i", "sub:1024/i", "sub:952/i", "sub:0/h", "ZEOF/B@3000"}},
    };
    for (const Case& c : cases) {
        CFakeReceiver::Options options;
        options.rposAfterSubpacket = c.rpos;
        CFakeReceiver receiver(options);
        CRecordingOwner owner(3000);
        EXPECT_TRUE(Send(receiver, WriteFile(content), owner));
        Lines lines = Exchange(receiver);
        Lines data(lines.begin() + 4, lines.end() - 2);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(receiver.Stored(), content);
    }
}

TEST_F(ZmodemSendTest, AReceiverAskingToResumeGetsTheRestOfTheFile)
{
    Bytes content = zmtest::RandomBytes(2500, 4);
    CFakeReceiver::Options options;
    options.nStartAt = 1024;
    CFakeReceiver receiver(options);
    CRecordingOwner owner(2500);
    EXPECT_TRUE(Send(receiver, WriteFile(content), owner));
    Lines lines = Exchange(receiver);
    EXPECT_EQ(Lines(lines.begin() + 4, lines.end() - 2),
              (Lines{"ZDATA/C@1024", "sub:1024/i", "sub:452/i", "sub:0/h", "ZEOF/B@2500"}));
    EXPECT_TRUE(
            std::equal(content.begin() + 1024, content.end(), receiver.Stored().begin() + 1024));
}

TEST_F(ZmodemSendTest, Crc16ReceiverMetFirstSetsCrc16ForTheRun)
{
    Bytes content = zmtest::RandomBytes(1500, 5);
    for (uint8_t nCaps : {uint8_t(0x03), uint8_t(0x23)}) {
        CFakeReceiver::Options options;
        options.nCapabilities = nCaps;
        CFakeReceiver receiver(options);
        CRecordingOwner owner(1500);
        EXPECT_TRUE(Send(receiver, WriteFile(content), owner));
        Lines lines = Exchange(receiver);
        // The second receiver offers CRC-32 but the first one's choice holds.
        EXPECT_EQ(Lines(lines.begin() + 2, lines.begin() + 5),
                  (Lines{"ZFILE/A", "sub:17/k", "ZDATA/A@0"}));
        for (const Frame& f : receiver.Frames())
            if (f.kind == Frame::Kind::Subpacket) {
                EXPECT_FALSE(f.bCrc32);
                EXPECT_TRUE(f.bCrcOk);
            }
        EXPECT_EQ(receiver.Stored(), content);
    }
}

TEST_F(ZmodemSendTest, HowTheReceiverAnswersTheEndOfTheFile)
{
    struct Case {
        const char* name;
        uint8_t nAnswer;
        bool bOk;
    };
    const Case cases[] = {
            {"ZRINIT", ZRINIT, true},
            {"ZFIN", ZFIN, true},
            {"ZFERR: the receiver could not store it", ZFERR, false},
    };
    for (const Case& c : cases) {
        CFakeReceiver::Options options;
        options.answerEof = [&] { return HexHeader(c.nAnswer, 0); };
        CFakeReceiver receiver(options);
        CRecordingOwner owner(2000);
        EXPECT_EQ(Send(receiver, WriteFile(zmtest::RandomBytes(2000, 1)), owner), c.bOk) << c.name;
    }
}

TEST_F(ZmodemSendTest, AFileTheReceiverDoesNotTakeIsNotSent)
{
    struct Case {
        const char* name;
        std::function<Bytes(const Frame&)> answer;
        int nOffers;
        bool bOk;
    };
    int nNaks = 0;
    // An offer met by silence or a ZRINIT is waited for, not repeated (a
    // second offer would cross the receiver's answer): ten attempts in all,
    // two seconds of silence counting as one.
    const Case cases[] = {
            {"skipped", [](const Frame&) { return HexHeader(ZSKIP, 0); }, 1, false},
            {"never answered", [](const Frame&) { return Bytes{}; }, 1, false},
            {"ZRINIT instead",
             [](const Frame&) {
                 return HexHeader(ZRINIT, Bytes{0, 0, 0, 0x23});
             },
             1, false},
            {"refused once",
             [&](const Frame&) { return nNaks++ == 0 ? HexHeader(ZNAK, 0) : HexHeader(ZRPOS, 0); },
             2, true},
    };
    for (const Case& c : cases) {
        CFakeReceiver::Options options;
        options.answerFile = c.answer;
        CFakeReceiver receiver(options);
        CRecordingOwner owner(100);
        EXPECT_EQ(Send(receiver, WriteFile(zmtest::RandomBytes(100, 2)), owner), c.bOk) << c.name;
        Lines lines = Exchange(receiver);
        EXPECT_EQ(CountFrames(lines, "ZFILE"), c.nOffers) << c.name;
        EXPECT_EQ(CountFrames(lines, "ZDATA"), c.bOk ? 1 : 0) << c.name;
        // The session itself still ends properly.
        EXPECT_EQ(lines.back(), "T:OOexit 0\r\n") << c.name;
    }
}

TEST_F(ZmodemSendTest, StartUpWithoutAWillingReceiver)
{
    const std::string strPath = WriteFile(zmtest::RandomBytes(10, 1));

    // Silent: ZRQINIT goes out 11 times, then the shell is left.
    {
        CFakeReceiver::Options options;
        options.bAnswerZrqinit = false;
        CFakeReceiver receiver(options);
        CRecordingOwner owner(10);
        EXPECT_FALSE(Send(receiver, strPath, owner));
        Lines lines = Exchange(receiver);
        EXPECT_EQ(CountFrames(lines, "ZRQINIT"), 11);
        EXPECT_EQ(CountFrames(lines, "ZFILE") + CountFrames(lines, "ZFIN"), 0);
        EXPECT_EQ(lines.back(), "T:exit 0\r\n");
        EXPECT_EQ(m_nError, ZM_ERR_TIMEOUT);
    }
    // ZCAN: no ZFIN, the shell is left after the long pause.
    {
        CFakeReceiver::Options options;
        options.intercept = [](CFakeReceiver& rx, CMemoryPort& port, const Frame& f) {
            if (!f.IsHeader(ZRQINIT))
                return false;
            rx.Answer(port, HexHeader(ZCAN, 0));
            return true;
        };
        CFakeReceiver receiver(options);
        CRecordingOwner owner(10);
        EXPECT_FALSE(Send(receiver, strPath, owner));
        EXPECT_EQ(m_nError, ZM_ERR_PEER_CANCEL);
        Lines lines = Exchange(receiver);
        EXPECT_EQ(CountFrames(lines, "ZFIN"), 0);
        EXPECT_EQ(lines.back(), "T:exit 0\r\n");
        EXPECT_GE(m_port.Writes().back().nAtMs - TimeOf("rz\r"), 5000u);
    }
    // ZCHALLENGE is answered with ZACK carrying its data, then all goes on.
    {
        bool bChallenged = false;
        CFakeReceiver::Options options;
        options.intercept = [&](CFakeReceiver& rx, CMemoryPort& port, const Frame& f) {
            if (!f.IsHeader(ZRQINIT) || bChallenged)
                return false;
            bChallenged = true;
            rx.Answer(port, HexHeader(ZCHALLENGE, 0x04030201));
            return true;
        };
        CFakeReceiver receiver(options);
        CRecordingOwner owner(10);
        EXPECT_TRUE(Send(receiver, strPath, owner));
        auto it = std::find_if(receiver.Frames().begin(), receiver.Frames().end(),
                               [](const Frame& f) { return f.IsHeader(ZACK); });
        ASSERT_NE(it, receiver.Frames().end());
        EXPECT_EQ(it->Position(), 0x04030201u);
    }
}

TEST_F(ZmodemSendTest, SessionEndWithoutZfinBackFails)
{
    CFakeReceiver::Options options;
    options.bAnswerZfin = false;
    CFakeReceiver receiver(options);
    CRecordingOwner owner(10);
    EXPECT_FALSE(Send(receiver, WriteFile(zmtest::RandomBytes(10, 1)), owner));
    Lines lines = Exchange(receiver);
    EXPECT_EQ(CountFrames(lines, "ZFIN"), 11);
    EXPECT_EQ(lines.back(), "T:exit 0\r\n");  // no "OO"
}

// A receiver that never asked for data again gets ZEOF again after a while
// without an answer (ZEOF may have been lost), three times at most; then 100
// patient waits and the send fails.
TEST_F(ZmodemSendTest, UnansweredEndOfFileIsResentThenAwaitedAHundredTimes)
{
    CFakeReceiver::Options options;
    options.answerEof = [] { return Bytes{}; };
    CFakeReceiver receiver(options);
    CRecordingOwner owner(10);
    EXPECT_FALSE(Send(receiver, WriteFile(zmtest::RandomBytes(10, 1)), owner));
    Lines lines = Exchange(receiver);
    EXPECT_EQ(CountFrames(lines, "ZDATA"), 1);
    EXPECT_EQ(CountFrames(lines, "ZEOF"), 1 + CZmodem::kMaxResends);
    EXPECT_EQ(CountFrames(lines, "ZFIN"), 0);
    // 100 patient waits of about 100 ms each after the last one.
    const uint64_t nWaits = CZmodem::kMaxResends * CZmodem::kSilencesBeforeResend + 100u;
    EXPECT_GE(TimeOf("exit 0\r\n") - TimeOf("rz\r"), nWaits * 100u);
}

// The data resent at the receiver's request is damaged again and the
// receiver asks for the same place at once, which the sender takes for an
// echo of the request it has answered. The receiver, like lrzsz's rz, then
// ignores the end of the file at the wrong place and waits: after a while
// of silence the data goes out again from where it asked, and the file
// completes.
TEST_F(ZmodemSendTest, RequestTakenForAnEchoIsAnsweredAfterASilence)
{
    const Bytes content = zmtest::RandomBytes(3000, 5);
    bool bArmed = false;
    bool bDamaged = false;
    bool bDiscarding = false;
    CFakeReceiver::Options options;
    options.rposAfterSubpacket = {{1, 1024}};
    options.intercept = [&](CFakeReceiver& rx, CMemoryPort& port, const Frame& f) {
        const auto nHave = static_cast<uint32_t>(rx.Stored().size());
        if (f.kind == Frame::Kind::Subpacket) {
            if (bArmed) {
                bArmed = false;
                bDamaged = bDiscarding = true;
                rx.Answer(port, HexHeader(ZRPOS, nHave), true);
                return true;
            }
            return bDiscarding;
        }
        if (f.IsHeader(ZEOF))
            return f.Position() != nHave;
        if (f.IsHeader(ZDATA) && f.Position() == nHave) {
            bArmed = !bDamaged && nHave == 1024;
            bDiscarding = false;
        }
        return false;
    };
    CFakeReceiver receiver(options);
    CRecordingOwner owner(3000);
    EXPECT_TRUE(Send(receiver, WriteFile(content), owner));
    EXPECT_EQ(receiver.Stored(), content);
    EXPECT_EQ(CountFrames(Exchange(receiver), "ZDATA/C@1024"), 2);
}

TEST_F(ZmodemSendTest, CancelSendsTheAbortSequenceAndLeavesTheShell)
{
    CFakeReceiver receiver;
    CRecordingOwner owner(100000);
    owner.CancelAtPercent(30);
    EXPECT_FALSE(Send(receiver, WriteFile(zmtest::RandomBytes(100000, 8)), owner));

    const auto& writes = m_port.Writes();
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[writes.size() - 2].bytes, zmtest::AbortSequence());
    EXPECT_EQ(zmtest::ToText(writes.back().bytes), "exit\r");
    EXPECT_GE(writes.back().nAtMs - writes[writes.size() - 2].nAtMs, 200u);
    Lines lines = Exchange(receiver);
    EXPECT_EQ(CountFrames(lines, "ZEOF") + CountFrames(lines, "ZFIN"), 0);
    EXPECT_LE(owner.Progress().back(), 40);
}

TEST_F(ZmodemSendTest, NothingToSendOrUnreadableFile)
{
    CFakeReceiver receiver;
    CRecordingOwner owner;
    m_port.SetPeer(&receiver);
    {
        CZmodem engine(&owner, &m_port);
        std::vector<std::string> none;
        EXPECT_FALSE(engine.SendToTarget(&none));
        EXPECT_FALSE(engine.SendToTarget(nullptr));
    }
    EXPECT_EQ(zmtest::ToText(m_port.Output()), "rm edit_db.dat\nrm edit_db.dat\n");

    EXPECT_FALSE(Send(receiver, (m_dir / "missing.dat").string(), owner));
    EXPECT_EQ(owner.Messages(), std::vector<std::string>{"File Opened failed!"});
}

TEST_F(ZmodemSendTest, FailedWriteEndsTheTransfer)
{
    CFakeReceiver::Options options;
    options.intercept = [](CFakeReceiver&, CMemoryPort& port, const Frame& f) {
        if (f.IsHeader(ZDATA))
            port.SetWriteError(5);
        return false;
    };
    CFakeReceiver receiver(options);
    CRecordingOwner owner(5000);
    EXPECT_FALSE(Send(receiver, WriteFile(zmtest::RandomBytes(5000, 1)), owner));
    EXPECT_EQ(m_nError, 5u);
}

TEST_F(ZmodemSendTest, ReceiverThatNeverLetsTheFileFinishIsLeft)
{
    struct Case {
        const char* name;
        std::function<bool(CFakeReceiver&, CMemoryPort&, const Frame&)> intercept;
    };
    const Case cases[] = {
            {"asks for the start after every subpacket",
             [](CFakeReceiver& rx, CMemoryPort& port, const Frame& f) {
                 if (f.kind != Frame::Kind::Subpacket || f.end == 'k')
                     return false;
                 rx.Answer(port, HexHeader(ZRPOS, 0), f.end == 'i');
                 return true;
             }},
            {"answers every end of file with the same reposition",
             [](CFakeReceiver& rx, CMemoryPort& port, const Frame& f) {
                 if (!f.IsHeader(ZEOF))
                     return false;
                 rx.Answer(port, HexHeader(ZRPOS, 1024));
                 return true;
             }},
            {"refuses every offer",
             [](CFakeReceiver& rx, CMemoryPort& port, const Frame& f) {
                 if (f.kind != Frame::Kind::Subpacket || f.end != 'k')
                     return false;
                 rx.Answer(port, HexHeader(ZNAK, 0));
                 return true;
             }},
            {"challenges for ever",
             [](CFakeReceiver& rx, CMemoryPort& port, const Frame& f) {
                 if (!f.IsHeader(ZRQINIT))
                     return false;
                 rx.Answer(port, HexHeader(ZCHALLENGE, 1));
                 return true;
             }},
    };
    for (const Case& c : cases) {
        CFakeReceiver::Options options;
        options.intercept = c.intercept;
        CFakeReceiver receiver(options);
        CRecordingOwner owner(3000);
        EXPECT_FALSE(Send(receiver, WriteFile(zmtest::RandomBytes(3000, 1)), owner)) << c.name;
        EXPECT_EQ(m_nError, ZM_ERR_NO_PROGRESS) << c.name;
        // Bounded: a request repeated within the resync window is taken as
        // an echo, so each fruitless round sends the rest of the file.
        EXPECT_LT(receiver.Frames().size(), 5000u) << c.name;
    }
}

}  // namespace

namespace {

// A receiver on a noisy line asks for the same place several times before
// the sender's answer reaches it. The sender takes the queued requests as
// one, restarts once, and a request from outside the file fails the send.
TEST_F(ZmodemSendTest, RepeatedRequestsRestartOnceAndRequestsOutsideTheFileFail)
{
    const Bytes content = zmtest::RandomBytes(6000, 9);
    bool bAsked = false;
    CFakeReceiver::Options options;
    options.intercept = [&](CFakeReceiver& rx, CMemoryPort& port, const Frame& f) {
        if (bAsked || f.kind != Frame::Kind::Subpacket || f.end != 'i' || f.data.size() != 1024)
            return false;
        bAsked = true;
        // Three requests for 1024 queued at once, the middle one garbled on
        // the way.
        Bytes garbled = HexHeader(ZRPOS, 1024);
        garbled[6] = '1';
        rx.Answer(port, zmtest::Concat({HexHeader(ZRPOS, 1024), garbled, HexHeader(ZRPOS, 1024)}),
                  true);
        return true;
    };
    CFakeReceiver receiver(options);
    CRecordingOwner owner(6000);
    EXPECT_TRUE(Send(receiver, WriteFile(content), owner));
    EXPECT_EQ(receiver.Stored(), content);
    EXPECT_EQ(CountFrames(Exchange(receiver), "ZDATA/C@1024"), 1);

    for (uint32_t nOutside : {6001u, 1000000u}) {
        SCOPED_TRACE(nOutside);
        CFakeReceiver::Options lost;
        lost.nStartAt = nOutside;
        CFakeReceiver far(lost);
        CRecordingOwner farOwner(6000);
        EXPECT_FALSE(Send(far, WriteFile(content), farOwner));
        EXPECT_EQ(m_nError, ZM_ERR_BAD_POSITION);
        EXPECT_EQ(CountFrames(Exchange(far), "ZEOF"), 0);
    }
}

// Escaping follows the receiver's ZRINIT: without ESCCTL only what ZMODEM
// always escapes (ZDLE, DLE, XON, XOFF and their high-bit forms, CR after
// '@'); with it every control character, as before any ZRINIT.
TEST_F(ZmodemSendTest, EscapesWhatTheReceiverAsksFor)
{
    const Bytes content = {0x00, 0x01, 0x0D, 0x18, 0x10, 0x11, 0x13, 0x7F, 0x80,
                           0x8D, 0x90, 0x91, 0x93, 0x98, '@',  0x0D, 0xC0, 0x8D};
    struct Case {
        uint8_t nCapabilities;
        Bytes escaped;  // the data bytes as the subpacket carries them
    };
    const Bytes minimal = {0x00, 0x01, 0x0D, ZDLE, 0x58, ZDLE, 0x50, ZDLE, 0x51, ZDLE,
                           0x53, 0x7F, 0x80, 0x8D, ZDLE, 0xD0, ZDLE, 0xD1, ZDLE, 0xD3,
                           ZDLE, 0xD8, '@',  ZDLE, 0x4D, 0xC0, ZDLE, 0xCD};
    const Case cases[] = {{0x23, minimal}, {0x63, zmtest::Escaped(content)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.nCapabilities));
        m_capabilities.emplace();  // a new run: no receiver met yet
        CFakeReceiver::Options options;
        options.nCapabilities = c.nCapabilities;
        CFakeReceiver receiver(options);
        CRecordingOwner owner(static_cast<uint32_t>(content.size()));
        ASSERT_TRUE(Send(receiver, WriteFile(content), owner));
        EXPECT_EQ(receiver.Stored(), content);
        const Bytes wire = m_port.Output();
        EXPECT_NE(std::search(wire.begin(), wire.end(), c.escaped.begin(), c.escaped.end()),
                  wire.end());
    }
}

}  // namespace

namespace {

// The receiver's program dies in the middle of the stream and its shell
// echoes whatever arrives. A live receiver sends nothing but headers while
// data flows, so the sender leaves within a few KiB of echo instead of
// pushing the rest of the file into the shell and waiting out every
// time-out after it; the fixed 5 s before "exit 0" is all that follows.
class CDyingReceiver : public CMemoryPort::IPeer {
public:
    explicit CDyingReceiver(int nDieAfter) : m_nDieAfter(nDieAfter)
    {
        CFakeReceiver::Options options;
        options.intercept = [this](CFakeReceiver&, CMemoryPort&, const Frame& f) {
            if (f.kind == Frame::Kind::Subpacket && f.end == 'i' && ++m_nSubpackets == m_nDieAfter)
                m_bDead = true;
            return false;
        };
        m_receiver.emplace(options);
    }

    void OnWrite(CMemoryPort& port, const uint8_t* pData, size_t nCount) override
    {
        if (m_bDead) {
            m_nAfterDeath += nCount;
            port.Feed(pData, nCount);  // the shell's echo
            return;
        }
        m_receiver->OnWrite(port, pData, nCount);
    }

    size_t AfterDeath() const { return m_nAfterDeath; }

private:
    int m_nDieAfter;
    int m_nSubpackets = 0;
    bool m_bDead = false;
    size_t m_nAfterDeath = 0;
    std::optional<CFakeReceiver> m_receiver;
};

TEST_F(ZmodemSendTest, ReceiverThatDiesMidStreamIsLeftAtOnce)
{
    CDyingReceiver receiver(20);
    CRecordingOwner owner(1 << 20);
    m_port = CMemoryPort();
    m_port.SetPeer(&receiver);
    CZmodem engine(&owner, &m_port);
    engine.SetReceiverCapabilities(&*m_capabilities);
    std::vector<std::string> files{WriteFile(zmtest::RandomBytes(1 << 20, 4))};
    EXPECT_FALSE(engine.SendToTarget(&files));
    EXPECT_EQ(engine.GetError(), ZM_ERR_NO_RECEIVER);
    // A few subpackets beyond the echo bound, not the rest of the megabyte.
    EXPECT_LT(receiver.AfterDeath(), 32u * 1024u);
    const std::string strTail = zmtest::ToText(m_port.Writes().back().bytes);
    EXPECT_EQ(strTail, "exit 0\r\n");
    EXPECT_LE(m_port.Writes().back().nAtMs - m_port.Writes()[m_port.Writes().size() - 2].nAtMs,
              5000u + 100u);
}

}  // namespace
