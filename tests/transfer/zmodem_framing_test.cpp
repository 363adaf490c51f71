// Framing of the ZMODEM engine, checked against the independent wire helpers
// of tests/support: escaping, headers of the three formats, subpackets.
#include "memory_port.h"
#include "recording_owner.h"
#include "transfer/zmodem.h"
#include "transfer/zmodem_file.h"
#include "zmodem_wire.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using zmtest::Bytes;
using zmtest::Concat;
using zmtest::ToBytes;

class ZmodemFramingTest : public testing::Test {
protected:
    // Queues bytes on the in-memory port for the engine's next reads; nothing is consumed until
    // the engine reads.
    void Feed(const Bytes& bytes) { m_port.Feed(bytes.data(), bytes.size()); }
    // What the engine wrote since the last call.
    Bytes Written()
    {
        // Output is taken only after FlushOutput, so whatever the engine has sent is on the port
        // before it is sliced.
        m_engine->FlushOutput();
        Bytes all = m_port.Output();
        // Returns only the bytes past the last mark and moves the mark. For example, with 10 bytes
        // on the port and m_nSeen at 4, this returns the last 6 and sets m_nSeen to 10.
        Bytes fresh(all.begin() + static_cast<std::ptrdiff_t>(m_nSeen), all.end());
        m_nSeen = all.size();
        return fresh;
    }
    void FreshEngine()
    {
        // The port and the mark are reset, but m_owner is kept, so progress recorded by earlier
        // engines stays in its list. The new engine points at the same m_port member, which now
        // holds the fresh port.
        m_port = CMemoryPort();
        m_nSeen = 0;
        m_engine = std::make_unique<CZmodem>(&m_owner, &m_port);
    }

    CMemoryPort m_port;
    CRecordingOwner m_owner;
    // Members are built in declaration order, so m_port and m_owner exist before this engine takes
    // their addresses.
    std::unique_ptr<CZmodem> m_engine = std::make_unique<CZmodem>(&m_owner, &m_port);
    size_t m_nSeen = 0;
};

TEST_F(ZmodemFramingTest, EscapesExactlyTheControlRangesAndTheirHighBitForms)
{
    // Each pair is an input byte and its exact wire form. An escaped byte is ZDLE (0x18) followed
    // by the byte with bit 0x40 flipped: 0x0D becomes 0x18 0x4D, and 0x8D becomes 0x18 0xCD. 0x7F,
    // 0x20, 0xA0 and 0xFF go out as themselves.
    const std::pair<uint8_t, Bytes> cases[] = {
            {0x18, {0x18, 0x58}}, {0x0D, {0x18, 0x4D}}, {0x8D, {0x18, 0xCD}}, {0x11, {0x18, 0x51}},
            {0x13, {0x18, 0x53}}, {0x91, {0x18, 0xD1}}, {0x93, {0x18, 0xD3}}, {0x00, {0x18, 0x40}},
            {0x7F, {0x7F}},       {0x20, {0x20}},       {0xA0, {0xA0}},       {0xFF, {0xFF}},
            {0x2A, {0x2A}},       {0x41, {0x41}},
    };
    for (const auto& [b, wire] : cases) {
        m_engine->SendEscaped(b);
        EXPECT_EQ(Written(), wire) << "byte " << int(b);
    }
    // Checks all 256 values: exactly 0x00–0x1F and 0x80–0x9F take two bytes, and every other value
    // takes one.
    for (int b = 0; b < 256; ++b) {
        m_engine->SendEscaped(static_cast<uint8_t>(b));
        bool bControl = b < 0x20 || (b >= 0x80 && b < 0xA0);
        EXPECT_EQ(Written().size(), bControl ? 2u : 1u) << "byte " << b;
    }
}

TEST_F(ZmodemFramingTest, DecodesEscapesAndTellsTerminatorsApart)
{
    struct Case {
        Bytes wire;
        uint8_t value;
        bool bSpecial;
    };
    // Each case gives the bytes fed, the decoded value and whether it counts as special. ZDLE
    // followed by 'h' to 'l' yields the letter itself, marked special (a subpacket terminator),
    // while bare XON, XOFF and 0x7F are plain data.
    const Case cases[] = {
            {{0x18, 0x58}, 0x18, false}, {{0x18, 0x4D}, 0x0D, false}, {{0x18, 0xCD}, 0x8D, false},
            {{0x18, 0x40}, 0x00, false}, {{0x18, 0xD1}, 0x91, false}, {{0x18, 'h'}, 'h', true},
            {{0x18, 'i'}, 'i', true},    {{0x18, 'j'}, 'j', true},    {{0x18, 'k'}, 'k', true},
            {{0x18, 'l'}, 'l', true},                            // not 0x7F
            {{0x11}, 0x11, false},       {{0x13}, 0x13, false},  // XON/XOFF are data
            {{0x7F}, 0x7F, false},       {{'A'}, 'A', false},
    };
    for (const Case& c : cases) {
        Feed(c.wire);
        m_engine->ReadZdleByte();
        EXPECT_EQ(m_engine->GetError(), 0u);
        EXPECT_EQ(m_engine->GetCurrentByte(), c.value) << int(c.wire.back());
        EXPECT_EQ(m_engine->IsSpecial(), c.bSpecial) << int(c.wire.back());
    }

    // Every byte the engine escapes comes back as itself.
    for (int b = 0; b < 256; ++b) {
        // Feeding the escaped form straight back must give the same byte, never marked special, so
        // the encoder and decoder agree on every value.
        m_engine->SendEscaped(static_cast<uint8_t>(b));
        Feed(Written());
        m_engine->ReadZdleByte();
        EXPECT_EQ(m_engine->GetCurrentByte(), b);
        EXPECT_FALSE(m_engine->IsSpecial());
    }

    // A ZDLE with nothing after it is a time-out; a read while an error is
    // set leaves the current byte and the line alone.
    Feed({0x18});
    // The port holds only the ZDLE, so the read of its second byte runs dry and reports a
    // time-out.
    m_engine->ReadZdleByte();
    EXPECT_EQ(m_engine->GetError(), ZM_ERR_TIMEOUT);
    Feed({'Q'});
    m_engine->ReadByte();
    EXPECT_EQ(m_engine->GetCurrentByte(), 0x18);
    EXPECT_EQ(m_port.Pending(), 1u);
}

TEST_F(ZmodemFramingTest, FixedHexHeadersAppearByteForByte)
{
    auto hex = [](const char* digits) {
        return Concat({{0x2A, 0x2A, 0x18, 0x42}, ToBytes(digits), {0x0D, 0x0A, 0x11}});
    };
    // Arguments are the format, the type, then four header bytes. The expected digits are two for
    // the type, eight for the four bytes and four for the CRC-16.
    m_engine->SetHeader(ZHEX, ZRINIT, 0, 0, 0, 0x23);
    m_engine->SendHeader();
    EXPECT_EQ(Written(), hex("0100000023be50"));

    m_engine->SetHeader(ZHEX, ZRQINIT, 0, 0, 0, 0);
    m_engine->SendHeader();
    EXPECT_EQ(Written(), hex("00000000000000"));

    m_engine->SetHeader(ZHEX, ZFIN, 0, 0, 0, 0);
    m_engine->SendHeader();
    EXPECT_EQ(Written(), hex("0800000000022d"));

    // A position goes out least significant byte first, in lower case.
    m_engine->SetHeaderPosition(ZHEX, ZRPOS, 0x00ABCDEF);
    m_engine->SendHeader();
    EXPECT_EQ(Written(), zmtest::HexHeader(ZRPOS, 0x00ABCDEF));
}

TEST_F(ZmodemFramingTest, BinaryHeadersCarryEscapedFieldsAndTheirCrc)
{
    // Every field byte needs escaping; so may the CRC bytes.
    const uint32_t nPosition = 0x93911318;
    for (uint8_t format : {ZBIN, ZBIN32}) {
        m_engine->SetHeaderPosition(format, ZDATA, nPosition);
        m_engine->SendHeader();
        Bytes wire = Written();
        Bytes expected = format == ZBIN ? zmtest::BinHeader(ZDATA, nPosition)
                                        : zmtest::Bin32Header(ZDATA, nPosition);
        EXPECT_EQ(wire, expected) << format;  // single ZPAD, nothing after the CRC

        // And the engine reads back what it wrote.
        Feed(wire);
        // Clears the header first, so the values checked below can only come from this GetHeader.
        m_engine->SetHeader(0, 0, 0, 0, 0, 0);
        m_engine->GetHeader();
        EXPECT_EQ(m_engine->GetError(), 0u);
        EXPECT_TRUE(m_engine->IsHeaderReceived());
        EXPECT_EQ(m_engine->GetHeaderFormat(), format);
        EXPECT_EQ(m_engine->GetHeaderType(), ZDATA);
        EXPECT_EQ(m_engine->GetHeaderPosition(), nPosition);
    }
}

TEST_F(ZmodemFramingTest, GetHeaderFindsHeadersInNoiseAndRejectsBadOnes)
{
    using zmtest::HexHeader;
    // Header bytes 0, 0, 0, 0x23 read back as the little-endian position 0x23000000, as the cases
    // below expect.
    Bytes zrinit = HexHeader(ZRINIT, Bytes{0, 0, 0, 0x23});
    Bytes badHexCrc = zrinit;
    // Four framing bytes precede the fourteen digits, so index 17 is the last CRC digit. Swapping
    // '0' and '1' keeps it valid hex but breaks the CRC.
    badHexCrc[17] = badHexCrc[17] == '0' ? '1' : '0';
    Bytes badBin = zmtest::BinHeader(ZRPOS, 77);
    badBin[4] ^= 0x01;
    Bytes badBin32 = zmtest::Bin32Header(ZRPOS, 77);
    badBin32[4] ^= 0x01;
    // Drops one leading ZPAD. The cases show a hex header with a single pad is skipped as noise,
    // while the binary formats are accepted with a single pad.
    Bytes singlePadHex(zrinit.begin() + 1, zrinit.end());

    struct Case {
        const char* name;
        Bytes wire;
        uint32_t nError;
        uint8_t nFormat;
        uint8_t nType;
        uint32_t nPosition;
    };
    // Each case gives the fed bytes, the expected error, format, type and position. 'Upper-case
    // hex' fails with ZM_ERR_BAD_HEX but still reports ZHEX. 'Unknown format' drops the frame
    // whose ZDLE is followed by 'Q' and finds the next header.
    const Case cases[] = {
            {"after shell noise", Concat({ToBytes("rz\r\nrz waiting to receive.*"), zrinit}), 0,
             ZHEX, ZRINIT, 0x23000000},
            {"many pads", Concat({ToBytes("***"), zrinit}), 0, ZHEX, ZRINIT, 0x23000000},
            {"pads then no ZDLE", Concat({ToBytes("**x"), HexHeader(ZFIN, 0)}), 0, ZHEX, ZFIN, 0},
            {"upper-case hex", HexHeader(ZRINIT, Bytes{0, 0, 0, 0x23}, true), ZM_ERR_BAD_HEX, ZHEX,
             0, 0},
            {"single pad hex is noise", Concat({singlePadHex, HexHeader(ZFIN, 0)}), 0, ZHEX, ZFIN,
             0},
            {"single pad hex alone", singlePadHex, ZM_ERR_TIMEOUT, 0, 0, 0},
            {"single pad ZBIN", zmtest::BinHeader(ZRPOS, 1024), 0, ZBIN, ZRPOS, 1024},
            {"single pad ZBIN32", zmtest::Bin32Header(ZDATA, 4096), 0, ZBIN32, ZDATA, 4096},
            {"hex CRC", badHexCrc, ZM_ERR_CRC16, ZHEX, 0, 0},
            {"ZBIN CRC", badBin, ZM_ERR_CRC16, ZBIN, 0, 0},
            {"ZBIN32 CRC", badBin32, ZM_ERR_CRC32, ZBIN32, 0, 0},
            {"unknown format", Concat({ToBytes("**\x18Q"), HexHeader(ZACK, 5)}), 0, ZHEX, ZACK, 5},
            {"silence", {}, ZM_ERR_TIMEOUT, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FreshEngine();
        Feed(c.wire);
        m_engine->GetHeader();
        EXPECT_EQ(m_engine->GetError(), c.nError) << c.name;
        // A header counts as received exactly when no error is set.
        EXPECT_EQ(m_engine->IsHeaderReceived(), c.nError == 0) << c.name;
        // A format of 0 means the case does not check the format: those are time-outs with no
        // frame start seen.
        if (c.nFormat) {
            EXPECT_EQ(m_engine->GetHeaderFormat(), c.nFormat) << c.name;
        }
        if (c.nError == 0) {
            EXPECT_EQ(m_engine->GetHeaderType(), c.nType) << c.name;
            EXPECT_EQ(m_engine->GetHeaderPosition(), c.nPosition) << c.name;
        }
    }

    // The CR LF XON after a hex header stays on the line and is skipped by
    // the next search.
    FreshEngine();
    // Two hex headers are sent back to back; each GetHeader must return the next one in order.
    Feed(Concat({HexHeader(ZRPOS, 10), HexHeader(ZRPOS, 20)}));
    m_engine->GetHeader();
    EXPECT_EQ(m_engine->GetHeaderPosition(), 10u);
    m_engine->GetHeader();
    EXPECT_EQ(m_engine->GetError(), 0u);
    EXPECT_EQ(m_engine->GetHeaderPosition(), 20u);
}

TEST_F(ZmodemFramingTest, PatientAndQuickHeaderReads)
{
    // On an empty port the patient read waits; the port's clock then reads 100 ms.
    m_engine->GetHeader();
    EXPECT_EQ(m_engine->GetError(), ZM_ERR_TIMEOUT);
    EXPECT_EQ(m_port.NowMs(), 100u);

    // The error is cleared first, because a read made while an error is set does nothing, as
    // checked earlier.
    m_engine->SetError(0);
    m_engine->PollHeader();
    EXPECT_EQ(m_engine->GetError(), ZM_ERR_TIMEOUT);
    // PollHeader on an empty line still reports a time-out but leaves the read mode Patient
    // afterwards.
    EXPECT_EQ(m_port.NowMs(), 100u);  // took only what was there
    EXPECT_EQ(m_engine->GetReadMode(), CZmodem::ReadMode::Patient);

    m_engine->SetError(0);
    Feed(zmtest::HexHeader(ZRPOS, 3));
    m_engine->PollHeader();
    EXPECT_EQ(m_engine->GetError(), 0u);
    EXPECT_EQ(m_engine->GetHeaderType(), ZRPOS);
}

TEST_F(ZmodemFramingTest, EndlessNoiseEndsTheSearchLikeASilentLine)
{
    // 300 KiB of noise with no pad in it. The search ends with a time-out while more than 100 KiB
    // is still unread.
    Bytes noise(300 * 1024, 'x');
    Feed(noise);
    m_engine->GetHeader();
    EXPECT_EQ(m_engine->GetError(), ZM_ERR_TIMEOUT);
    EXPECT_GT(m_port.Pending(), 100u * 1024);  // gave up long before the end

    // All pads with no ZDLE after them must end the search the same way.
    Bytes pads(300 * 1024, '*');
    FreshEngine();
    Feed(pads);
    m_engine->GetHeader();
    EXPECT_EQ(m_engine->GetError(), ZM_ERR_TIMEOUT);
}

TEST_F(ZmodemFramingTest, SentSubpacketsEndAndCheckAsTheReceiverExpects)
{
    // After 4 bytes sent from position 100, the position is 104, and 104 of 400 gives 26 percent
    // progress.
    m_owner.SetFileSize(400);
    // Contains 0x18 and 0x91, so the data itself needs escaping.
    const Bytes data = {'a', 0x18, 0x91, 'z'};
    for (bool bCrc32 : {false, true}) {
        for (bool bMore : {true, false}) {
            FreshEngine();
            m_engine->SetUseCrc32(bCrc32);
            // A set data flag ends the subpacket with ZCRCG; a clear one ends it with ZCRCE.
            m_engine->SetDataFlag(bMore);
            std::copy(data.begin(), data.end(), m_engine->GetBuffer());
            m_engine->SetBlockLength(static_cast<int>(data.size()));
            m_engine->SetPosition(100);
            m_engine->SendDataSubpacket();
            EXPECT_EQ(Written(), zmtest::Subpacket(data, bMore ? ZCRCG : ZCRCE, bCrc32));
            EXPECT_EQ(m_engine->GetPosition(), 104u);
            EXPECT_EQ(m_owner.Progress().back(), 26);
        }
    }

    // CRC-16 goes out high byte first: the last two bytes of "xyz" + ZCRCE.
    FreshEngine();
    m_engine->SetUseCrc32(false);
    std::copy_n("xyz", 3, m_engine->GetBuffer());
    m_engine->SetBlockLength(3);
    m_engine->SendDataSubpacket();
    // The CRC covers the data and the terminator byte: 'x', 'y', 'z', ZCRCE.
    uint16_t crc = zmtest::Crc16(Bytes{'x', 'y', 'z', ZCRCE});
    Bytes wire = Written();
    EXPECT_EQ(wire, zmtest::Concat({ToBytes("xyz"),
                                    {ZDLE, ZCRCE},
                                    zmtest::Escaped({uint8_t(crc >> 8), uint8_t(crc)})}));

    // An empty subpacket is the terminator and the CRC of the terminator alone.
    FreshEngine();
    m_engine->SetUseCrc32(true);
    m_engine->SetBlockLength(0);
    m_engine->SendDataSubpacket();
    EXPECT_EQ(Written(),
              zmtest::Concat({{ZDLE, ZCRCE},
                              zmtest::Escaped(zmtest::PositionBytes(zmtest::Crc32({ZCRCE})))}));
}

TEST_F(ZmodemFramingTest, FileInformationIsAZcrcwSubpacketFollowedByXon)
{
    m_engine->SetUseCrc32(true);
    // Name, NUL, size, NUL makes 11 + 1 + 6 + 1 = 19 bytes.
    std::string strText = std::string("edit_db.dat") + '\0' + "123456" + '\0';
    m_engine->SendFileInfo(reinterpret_cast<const uint8_t*>(strText.data()),
                           static_cast<int>(strText.size()));
    EXPECT_EQ(Written(), Concat({zmtest::Subpacket(ToBytes(strText), ZCRCW, true), {XON}}));
    EXPECT_EQ(strText.size(), 19u);
    // Sending the file information neither moves the position nor reports progress.
    EXPECT_EQ(m_engine->GetPosition(), 0u);
    EXPECT_TRUE(m_owner.Progress().empty());
}

TEST_F(ZmodemFramingTest, ReceivedSubpacketsUpToTheBufferSize)
{
    struct Case {
        size_t nLength;
        bool bCrc32;
        uint8_t nEnd;
        uint32_t nError;
    };
    // Each case gives the length, the CRC kind, the terminator and the expected error. Up to 1024
    // bytes fit in the buffer and 1025 overflows. ZCRCG and ZCRCQ keep the data flag set; ZCRCE
    // and ZCRCW clear it.
    const Case cases[] = {
            {0, true, ZCRCE, 0},
            {1, true, ZCRCG, 0},
            {1024, true, ZCRCG, 0},
            {1024, false, ZCRCE, 0},
            {1025, true, ZCRCG, ZM_ERR_OVERFLOW},
            {1025, false, ZCRCE, ZM_ERR_OVERFLOW},
            {100, true, ZCRCQ, 0},
            {100, false, ZCRCW, 0},
    };
    for (const Case& c : cases) {
        FreshEngine();
        Bytes data = zmtest::RandomBytes(c.nLength, static_cast<uint32_t>(c.nLength));
        // Each subpacket's CRC kind is paired with the format of the header read just before it:
        // ZBIN32 with CRC-32, ZBIN with CRC-16.
        Feed(c.bCrc32 ? zmtest::Bin32Header(ZDATA, 0) : zmtest::BinHeader(ZDATA, 0));
        m_engine->GetHeader();
        Feed(zmtest::Subpacket(data, c.nEnd, c.bCrc32));
        m_engine->SetDataFlag(true);
        // Starts at position 5. Success must add the length; an overflow leaves 5 and clears the
        // data flag.
        m_engine->SetPosition(5);
        m_engine->ReceiveDataSubpacket();
        SCOPED_TRACE(testing::Message()
                     << c.nLength << " bytes, crc32 " << c.bCrc32 << ", end " << c.nEnd);
        EXPECT_EQ(m_engine->GetError(), c.nError);
        if (c.nError == 0) {
            EXPECT_EQ(m_engine->GetFillCount(), static_cast<int>(c.nLength));
            EXPECT_TRUE(std::equal(data.begin(), data.end(), m_engine->GetBuffer()));
            EXPECT_EQ(m_engine->GetPosition(), 5 + c.nLength);
            EXPECT_EQ(m_engine->GetDataFlag(), c.nEnd == ZCRCG || c.nEnd == ZCRCQ);
        } else {
            EXPECT_EQ(m_engine->GetPosition(), 5u);
            EXPECT_FALSE(m_engine->GetDataFlag());
        }
    }
}

TEST_F(ZmodemFramingTest, DamagedSubpacketIsACrcErrorAndMovesNothing)
{
    for (bool bCrc32 : {false, true}) {
        FreshEngine();
        Bytes data = zmtest::RandomBytes(300, 7);
        Bytes damaged = data;
        // Flips one bit at byte 150. The subpacket then carries the damaged bytes with the CRC of
        // the original, so only the CRC check can catch it.
        damaged[150] ^= 0x40;
        Feed(bCrc32 ? zmtest::Bin32Header(ZDATA, 0) : zmtest::BinHeader(ZDATA, 0));
        m_engine->GetHeader();
        Feed(zmtest::SubpacketWithCrcOf(damaged, data, ZCRCG, bCrc32));
        m_engine->SetDataFlag(true);
        m_engine->ReceiveDataSubpacket();
        EXPECT_EQ(m_engine->GetError(), bCrc32 ? ZM_ERR_CRC32 : ZM_ERR_CRC16);
        EXPECT_EQ(m_engine->GetPosition(), 0u);
        EXPECT_FALSE(m_engine->GetDataFlag());
    }
}

TEST_F(ZmodemFramingTest, ReceiveProgressFollowsTheAnnouncedSizeForCrc32Only)
{
    // Gives a name and a field list; the expected size comes from the first field, 4096.
    std::string strInfo = std::string("db.dat") + '\0' + "4096 14733320135 100644" + '\0';
    m_engine->File().ParseFileInfo(reinterpret_cast<const uint8_t*>(strInfo.data()),
                                   static_cast<int>(strInfo.size()));
    EXPECT_EQ(m_engine->File().GetExpectedSize(), 4096);
    EXPECT_EQ(m_engine->File().GetReceivedName(), "db.dat");

    Feed(zmtest::BinHeader(ZDATA, 0));
    m_engine->GetHeader();
    // After a CRC-16 header no progress is recorded, even though a size is known.
    Feed(zmtest::Subpacket(Bytes(1024, 1), ZCRCG, false));
    m_engine->ReceiveDataSubpacket();
    EXPECT_TRUE(m_owner.Progress().empty());

    Feed(zmtest::Bin32Header(ZDATA, 1024));
    m_engine->GetHeader();
    Feed(zmtest::Subpacket(Bytes(1024, 1), ZCRCG, true));
    m_engine->ReceiveDataSubpacket();
    // The CRC-32 subpacket ends at position 1024 + 1024 = 2048, and 2048 of 4096 gives 50 percent.
    EXPECT_EQ(m_owner.Progress(), std::vector<int>{50});
}

}  // namespace
