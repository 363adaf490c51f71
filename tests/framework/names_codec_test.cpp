// The character sets of names: every byte 0x80-0xFF of each single-byte set
// decodes to a character that encodes back to that byte (or is one the set
// leaves undefined), with sample code points per set; UTF-8 in and out; a
// character a set cannot hold is refused; the byte limit of typed names; the
// choice kept in the profile.
#include "framework/names_codec.h"
#include "res/resource_ids.h"
#include "settings_sandbox.h"
#include "ui_script.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using framework::NameCharset;
using framework::NamesCodec;

// Each row describes one single-byte set. Bytes listed in undefined must decode to U+FFFD and
// refuse to encode back. Every other byte from 0x80 to 0xFF must encode back to itself. The
// samples pin the exact characters, which a round trip alone would not catch.
struct SetCase {
    NameCharset charset;
    const char* name;
    // A std::set, so count(b) at the loop below is a plain membership test that gives 0 or 1.
    std::set<int> undefined;  // bytes the set leaves undefined
    // Sample bytes and the characters they stand for.
    std::vector<std::pair<int, char16_t>> samples;
    // Used once per set, after two ASCII letters, to check that Encode refuses the text, reports
    // this character and leaves the output alone.
    char16_t outside;  // a character the set cannot hold
};

// googletest calls this overload to print a parameter, so a failing case shows its set name rather
// than a dump of the struct's bytes.
void PrintTo(const SetCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

// Each SetCase given to INSTANTIATE_TEST_SUITE_P below runs EveryHighByteDecodesAndEncodesBack as
// a separate test.
class NamesCodecSets : public ::testing::TestWithParam<SetCase> {};

// Checks the label, then every high byte, then the samples, then ASCII, then the refusal of a
// character outside the set.
TEST_P(NamesCodecSets, EveryHighByteDecodesAndEncodesBack)
{
    const SetCase& c = GetParam();
    EXPECT_EQ(NamesCodec::Label(c.charset), QString::fromLatin1(c.name));
    // The loop variable is an int so that it can reach 0xFF and still stop; a char would wrap.
    // Each value is narrowed to a one-byte buffer for Decode.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        const QString text = NamesCodec::Decode(c.charset, &byte, 1);
        // Every single byte must give exactly one UTF-16 unit. ASSERT ends the test here, so
        // text[0] below is always in range.
        ASSERT_EQ(text.size(), 1) << b;
        QByteArray back;
        // Undefined bytes take a separate path: the replacement character, a refused encode, and
        // no round-trip check.
        if (c.undefined.count(b)) {
            EXPECT_EQ(text[0].unicode(), 0xFFFD) << b;
            EXPECT_FALSE(NamesCodec::Encode(c.charset, text, &back)) << b;
            continue;
        }
        EXPECT_NE(text[0].unicode(), 0xFFFD) << b;
        // ASSERT keeps a failed encode from also reporting a misleading byte comparison.
        ASSERT_TRUE(NamesCodec::Encode(c.charset, text, &back)) << b;
        EXPECT_EQ(back, QByteArray(1, byte)) << b;
    }
    for (const auto& [b, ch] : c.samples) {
        const char byte = static_cast<char>(b);
        EXPECT_EQ(NamesCodec::Decode(c.charset, &byte, 1), QString(QChar(ch))) << b;
    }
    // ASCII is itself in every set.
    QByteArray ascii;
    // ASCII must pass through unchanged, byte for byte, in every set.
    ASSERT_TRUE(NamesCodec::Encode(c.charset, QStringLiteral("BBC One 1"), &ascii));
    EXPECT_EQ(ascii, QByteArray("BBC One 1"));
    // A character beyond the set is refused and named.
    QString bad;
    // The output starts as "kept" so the test can see that a refused encode writes nothing into
    // it. The bad argument receives only the offending character.
    QByteArray out("kept");
    EXPECT_FALSE(
            NamesCodec::Encode(c.charset, QStringLiteral("ab") + QChar(c.outside), &out, &bad));
    EXPECT_EQ(bad, QString(QChar(c.outside)));
    EXPECT_EQ(out, QByteArray("kept"));
}

INSTANTIATE_TEST_SUITE_P(Sets, NamesCodecSets,
                         ::testing::Values(SetCase{NameCharset::Latin1,
                                                   "Latin-1",
                                                   {},
                                                   {{0x80, 0x0080}, {0xE9, 0x00E9}, {0xFF, 0x00FF}},
                                                   0x20AC},
                                           SetCase{NameCharset::Windows1252,
                                                   "Windows-1252",
                                                   {0x81, 0x8D, 0x8F, 0x90, 0x9D},
                                                   {{0x80, 0x20AC},
                                                    {0x8A, 0x0160},
                                                    {0x9C, 0x0153},
                                                    {0x9F, 0x0178},
                                                    {0xE9, 0x00E9}},
                                                   0x0141},
                                           SetCase{NameCharset::Iso8859_2,
                                                   "ISO-8859-2",
                                                   {},
                                                   {{0xA1, 0x0104},
                                                    {0xA3, 0x0141},
                                                    {0xBC, 0x017A},
                                                    {0xF3, 0x00F3},
                                                    {0xFF, 0x02D9}},
                                                   0x20AC},
                                           SetCase{NameCharset::Iso8859_5,
                                                   "ISO-8859-5",
                                                   {},
                                                   {{0xA1, 0x0401},
                                                    {0xB0, 0x0410},
                                                    {0xD0, 0x0430},
                                                    {0xF0, 0x2116},
                                                    {0xFF, 0x045F}},
                                                   0x00E9},
                                           SetCase{NameCharset::Iso8859_7,
                                                   "ISO-8859-7",
                                                   {0xAE, 0xD2, 0xFF},
                                                   {{0xA4, 0x20AC},
                                                    {0xC1, 0x0391},
                                                    {0xE1, 0x03B1},
                                                    {0xF2, 0x03C2},
                                                    {0xFE, 0x03CE}},
                                                   0x0416},
                                           SetCase{NameCharset::Iso8859_9,
                                                   "ISO-8859-9",
                                                   {},
                                                   {{0xD0, 0x011E},
                                                    {0xDD, 0x0130},
                                                    {0xDE, 0x015E},
                                                    {0xFD, 0x0131},
                                                    {0xE9, 0x00E9}},
                                                   0x0416},
                                           SetCase{NameCharset::Windows1250,
                                                   "Windows-1250",
                                                   {0x81, 0x83, 0x88, 0x90, 0x98},
                                                   {{0x80, 0x20AC},
                                                    {0x8A, 0x0160},
                                                    {0x9F, 0x017A},
                                                    {0xA3, 0x0141},
                                                    {0xFF, 0x02D9}},
                                                   0x0416},
                                           SetCase{NameCharset::Windows1251,
                                                   "Windows-1251",
                                                   {0x98},
                                                   {{0x80, 0x0402},
                                                    {0x88, 0x20AC},
                                                    {0xBF, 0x0457},
                                                    {0xC0, 0x0410},
                                                    {0xFF, 0x044F}},
                                                   0x00E9}),
                         [](const auto& info) {
                             // googletest allows only letters, digits and underscores in test
                             // names, so "ISO-8859-2" becomes "ISO_8859_2".
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

TEST(NamesCodec, Utf8InAndOutAndItsChecks)
{
    const QByteArray moscow("\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0");
    EXPECT_EQ(NamesCodec::Decode(NameCharset::Utf8, moscow.constData(), moscow.size()),
              QStringLiteral("Москва"));
    QByteArray out;
    // The character beyond U+FFFF is a surrogate pair in QString and must come out as one
    // four-byte UTF-8 sequence, after the space.
    ASSERT_TRUE(NamesCodec::Encode(NameCharset::Utf8, QStringLiteral("Москва \U0001F4FA"), &out));
    EXPECT_EQ(out, moscow + QByteArray(" \xF0\x9F\x93\xBA"));
    // Half a surrogate pair, or a zero, is no name.
    QString bad;
    // A lone high surrogate is refused in UTF-8. The next line shows that a zero character is
    // refused even in Latin-1, which can otherwise hold every code point up to 0xFF.
    EXPECT_FALSE(NamesCodec::Encode(NameCharset::Utf8, QString(QChar(0xD83D)), &out, &bad));
    EXPECT_FALSE(NamesCodec::Encode(NameCharset::Latin1, QString(QChar(0)), &out, &bad));

    // bValid is the strict verdict. bValidCut is the verdict when the third argument is true. In
    // the table that flag accepts only bytes that stop partway through a final character; overlong
    // forms, surrogates and bytes above the Unicode range stay invalid.
    struct Utf8Case {
        const char* bytes;
        bool bValid;
        bool bValidCut;
    };
    for (const Utf8Case& c : {Utf8Case{"plain", true, true}, Utf8Case{"Caf\xC3\xA9", true, true},
                              Utf8Case{"Caf\xE9s", false, false},      // Latin-1
                              Utf8Case{"Caf\xC3", false, true},        // cut in a character
                              Utf8Case{"\xE2\x82", false, true},       // cut in a character
                              Utf8Case{"\xC0\xAF", false, false},      // overlong
                              Utf8Case{"\xED\xA0\x80", false, false},  // a surrogate
                              Utf8Case{"\xF4\x90\x80\x80", false, false}}) {
        // strlen is enough here because none of the case strings holds a zero byte.
        const size_t n = strlen(c.bytes);
        EXPECT_EQ(NamesCodec::IsUtf8(c.bytes, n), c.bValid) << c.bytes;
        EXPECT_EQ(NamesCodec::IsUtf8(c.bytes, n, true), c.bValidCut) << c.bytes;
    }
    // A fixed field stops at its first zero byte.
    const char field[16] = "Caf\xC3\xA9\0junk";
    // The expected string reads the two high bytes as two Latin-1 characters, not as one UTF-8
    // character, so the field is decoded as Latin-1 here.
    EXPECT_EQ(NamesCodec::DecodeField(field, sizeof field), QString::fromLatin1("Caf\xC3\xA9"));
}

class NamesCodecProfile : public ::testing::Test {
protected:
    // The profile key is set before each test so that stored values land where the sandbox can
    // read and change them.
    void SetUp() override
    {
        framework::Profile::SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"),
                                           QStringLiteral("Zonteq Velmora 1.2.1"));
    }
    // Put back the default set so that later tests in the same process start from Latin-1.
    void TearDown() override { NamesCodec::SetCurrent(NameCharset::Latin1); }
    SettingsSandbox m_sandbox;
    UiScript m_ui;
};

TEST_F(NamesCodecProfile, TypedNamesAreRefusedWithAMessageAndTheChoiceIsKept)
{
    // With nothing stored yet, loading leaves the default, Latin-1.
    NamesCodec::LoadStored();
    EXPECT_EQ(NamesCodec::Current(), NameCharset::Latin1);
    // SetCurrent stores the set's label at once, without any explicit save.
    NamesCodec::SetCurrent(NameCharset::Utf8);
    EXPECT_EQ(m_sandbox.Value(QStringLiteral("VelmoraSetting/NameCharset")).toString(),
              QStringLiteral("UTF-8"));

    // 15 bytes fit, 16 do not, whatever the number of characters.
    QByteArray out;
    // Worked number: Ж takes two bytes in UTF-8, so seven of them plus "a" make 7×2+1 = 15 bytes,
    // which fits. Eight make 16, one byte too many, whatever the character count.
    EXPECT_TRUE(NamesCodec::EncodeTyped(QStringLiteral("ЖЖЖЖЖЖЖa"), 15, &out));
    EXPECT_EQ(out.size(), 15);
    EXPECT_FALSE(NamesCodec::EncodeTyped(QStringLiteral("ЖЖЖЖЖЖЖЖ"), 15, &out));
    // In ISO-8859-5 each Ж is one byte, so the same eight fit. é has no byte in this set and is
    // refused.
    NamesCodec::SetCurrent(NameCharset::Iso8859_5);
    EXPECT_FALSE(NamesCodec::EncodeTyped(QStringLiteral("Café"), 15, &out));
    EXPECT_TRUE(NamesCodec::EncodeTyped(QStringLiteral("ЖЖЖЖЖЖЖЖ"), 15, &out));
    EXPECT_EQ(out, QByteArray(8, '\xB6'));
    // The UI script collects message boxes in order. Only the two refusals at 741 and 743 show
    // one; the successful calls add nothing.
    EXPECT_EQ(m_ui.BoxTexts(),
              (QStringList{QStringLiteral("\"ЖЖЖЖЖЖЖЖ\" takes 16 bytes in UTF-8; at most 15 bytes "
                                          "fit. Shorten it, please."),
                           QStringLiteral("The character \"é\" cannot be stored in the character "
                                          "set ISO-8859-5. Remove it or choose another "
                                          "character set, please.")}));

    // The next run reads the choice back; an unknown one is Latin-1.
    NamesCodec::SetCurrent(NameCharset::Windows1251);
    m_sandbox.SetValue(QStringLiteral("VelmoraSetting/NameCharset"), QStringLiteral("UTF-8"));
    NamesCodec::LoadStored();
    EXPECT_EQ(NamesCodec::Current(), NameCharset::Utf8);
    // A label that names no known set falls back to Latin-1 rather than leaving the previous
    // choice.
    m_sandbox.SetValue(QStringLiteral("VelmoraSetting/NameCharset"), QStringLiteral("EBCDIC"));
    NamesCodec::LoadStored();
    EXPECT_EQ(NamesCodec::Current(), NameCharset::Latin1);
}

}  // namespace
