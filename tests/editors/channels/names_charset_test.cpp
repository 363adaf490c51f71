// Names in each character set: stored bytes 0x80-0xFF shown right in the
// channel list and the Edit Channel dialog, a typed name stored as the
// set's bytes (favourite entries too), untouched names byte for byte, a
// character the set cannot hold refused with a message, the byte limit.
#include "channel_list_fixture.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "framework/names_codec.h"
#include "res/resource_ids.h"

#include <QCoreApplication>

#include <memory>

namespace {

using framework::NameCharset;
using framework::NamesCodec;

struct CharsetCase {
    NameCharset charset;
    const char* name;
    const char* stored;   // bytes in the file
    const char* shown;    // UTF-8 of what the user sees
    const char* typed;    // UTF-8 of what the user types
    const char* written;  // the bytes that must reach the file
    const char* refused;  // UTF-8 of a name the set cannot take
    const char* refusal;  // UTF-8 of the start of the message
};

void PrintTo(const CharsetCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

std::string Hex(const char* pszBytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char* p = pszBytes; *p; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

class NamesCharsetTest : public ChannelListTest, public ::testing::WithParamInterface<CharsetCase> {
protected:
    void TearDown() override
    {
        ChannelListTest::TearDown();
        NamesCodec::SetCurrent(NameCharset::Latin1);
    }
};

TEST_P(NamesCharsetTest, ShownEditedAndStoredInTheSet)
{
    const CharsetCase& c = GetParam();
    OpenSample(SampleTarget::Veyra400, WithChannels(6));
    const std::string stored = "CAST(X'" + Hex(c.stored) + "' AS TEXT)";
    Sql("UPDATE ChannelInfo SET name = " + stored + " WHERE ch_id IN (1, 2)");
    Sql("UPDATE SATInfo SET Name = " + stored +
        " WHERE SAT_ID = (SELECT sat_id FROM ChannelInfo WHERE ch_id = 1)");
    Sql("UPDATE SDTInfo SET provider_name = " + stored +
        " WHERE SDT_ID = (SELECT SDT_ID FROM ChannelInfo WHERE ch_id = 1)");
    Sql("UPDATE FAVListInfo SET Name = " + stored + " WHERE CH_ID IN (1, 2)");
    Sql("INSERT INTO FAVListInfo VALUES (1, 9001, " + stored + ", 99, 1, 0, 1)");
    NamesCodec::SetCurrent(c.charset);
    const QString shown = QString::fromUtf8(c.shown);

    MakeView();
    ASSERT_GE(RowOf(1), 0);
    EXPECT_EQ(List().GetItemText(RowOf(1), 1), shown);
    EXPECT_EQ(List().GetItemText(RowOf(1), 3), shown);
    EXPECT_EQ(List().GetItemText(RowOf(1), 13), shown);

    const std::string before2 =
            Text("SELECT hex(name) FROM ChannelInfo WHERE ch_id = 2") + "|" +
            Text("SELECT group_concat(hex(Name)) FROM FAVListInfo WHERE CH_ID = 2");
    const std::string satBefore = Text("SELECT group_concat(hex(Name)) FROM SATInfo");
    const std::string providersBefore =
            Text("SELECT group_concat(hex(provider_name)) FROM SDTInfo");

    // Channel 1 renamed: the dialog shows the names in the set, the file
    // gets the set's bytes, its favourite entries too.
    m_ui.OnModal([&](QDialog& dlg) {
        EXPECT_EQ(GetText(dlg, "IDC_EDITCH_NAME"), shown);
        EXPECT_EQ(GetText(dlg, "IDC_EDITCH_SAT_NAME"), shown);
        EXPECT_EQ(GetText(dlg, "IDC_EDITCH_PROVIDER"), shown);
        SetText(dlg, "IDC_EDITCH_NAME", QString::fromUtf8(c.typed));
        Click(dlg, "IDOK");
    });
    m_pView->EditChannelRow(RowOf(1));
    EXPECT_TRUE(m_ui.Boxes().empty()) << m_ui.BoxTexts().join('|').toStdString();
    EXPECT_EQ(Text("SELECT hex(name) FROM ChannelInfo WHERE ch_id = 1"), Hex(c.written));
    EXPECT_EQ(Text("SELECT group_concat(DISTINCT hex(Name)) FROM FAVListInfo WHERE CH_ID = 1"),
              Hex(c.written));
    EXPECT_EQ(List().GetItemText(RowOf(1), 1), QString::fromUtf8(c.typed));

    // Channel 2: a name the set cannot take is refused and nothing written;
    // then another field changed with the name untouched keeps its bytes.
    m_ui.OnModal([&](QDialog& dlg) {
        SetText(dlg, "IDC_EDITCH_NAME", QString::fromUtf8(c.refused));
        Click(dlg, "IDOK");
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        dlg.reject();
    });
    m_pView->EditChannelRow(RowOf(2));
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_TRUE(m_ui.Boxes()[0].text.startsWith(QString::fromUtf8(c.refusal)))
            << m_ui.Boxes()[0].text.toStdString();
    m_ui.OnModal([&](QDialog& dlg) {
        SetText(dlg, "IDC_EDITCH_SERVICE_ID", QStringLiteral("4242"));
        Click(dlg, "IDOK");
    });
    m_pView->EditChannelRow(RowOf(2));
    EXPECT_EQ(Cell(2, "pg_id"), "4242");
    EXPECT_EQ(Text("SELECT hex(name) FROM ChannelInfo WHERE ch_id = 2") + "|" +
                      Text("SELECT group_concat(hex(Name)) FROM FAVListInfo WHERE CH_ID = 2"),
              before2);
    EXPECT_EQ(Text("SELECT group_concat(hex(Name)) FROM SATInfo"), satBefore);
    EXPECT_EQ(Text("SELECT group_concat(hex(provider_name)) FROM SDTInfo"), providersBefore);
    EXPECT_EQ(m_ui.Boxes().size(), 1u);
}

const char* const kCannot = "The character \"";

INSTANTIATE_TEST_SUITE_P(
        Sets, NamesCharsetTest,
        ::testing::Values(
                CharsetCase{NameCharset::Latin1, "Latin1", "Caf\xE9 \xFF\x80", "Café ÿ\u0080",
                            "Ñandú",
                            "\xD1"
                            "and\xFA",
                            "€uro", kCannot},
                CharsetCase{NameCharset::Windows1252, "Windows1252", "\x80 \x9C \x8E", "€ œ Ž",
                            "Œuvre €", "\x8Cuvre \x80", "Łódź", kCannot},
                CharsetCase{NameCharset::Utf8, "Utf8", "Caf\xC3\xA9 \xE2\x82\xAC", "Café €",
                            "Москва", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
                            "ЖЖЖЖЖЖЖЖ",
                            "\"ЖЖЖЖЖЖЖЖ\" takes 16 bytes in UTF-8; at most 15 bytes fit."},
                CharsetCase{NameCharset::Iso8859_2, "Iso8859_2",
                            "\xA3\xF3"
                            "d\xBC",
                            "Łódź", "Kraków", "Krak\xF3w", "€uro", kCannot},
                CharsetCase{NameCharset::Iso8859_5, "Iso8859_5", "\xBC\xDE\xE1\xDA\xD2\xD0",
                            "Москва", "Київ", "\xBA\xD8\xF7\xD2", "Café", kCannot},
                // 0xAE is undefined in ISO-8859-7: shown as U+FFFD, kept
                // while the name is not edited.
                CharsetCase{NameCharset::Iso8859_7, "Iso8859_7", "\xC1\xE8\xDE\xED\xE1\xAE",
                            "Αθήνα\uFFFD", "Ελλάδα", "\xC5\xEB\xEB\xDC\xE4\xE1", "Жар", kCannot},
                CharsetCase{NameCharset::Iso8859_9, "Iso8859_9", "\xDDstanbul", "İstanbul", "Şişli",
                            "\xDEi\xFEli", "Жар", kCannot},
                CharsetCase{NameCharset::Windows1250, "Windows1250", "\x8A\x9Akoda", "Šškoda",
                            "Łódź",
                            "\xA3\xF3"
                            "d\x9F",
                            "Жар", kCannot},
                CharsetCase{NameCharset::Windows1251, "Windows1251", "\xCC\xEE\xF1\xEA\xE2\xE0",
                            "Москва", "Київ", "\xCA\xE8\xBF\xE2", "Café", kCannot}),
        [](const auto& info) { return std::string(info.param.name); });

}  // namespace
