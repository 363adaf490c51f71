// Tools > "Character Set of Names": choosing a set shows every name in it,
// the choice lasts into the next run, and Detect UTF-8 takes UTF-8 only for
// a file whose names are all valid UTF-8.
#include "shell_fixture.h"

#include "db/db_globals.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "editors/lnb_fav_options/fav_grp_view.h"
#include "framework/names_codec.h"
#include "res/resource_ids.h"
#include "shell/splitter_view.h"

#include <QAction>
#include <QTreeWidget>

#include <sqlite3.h>

namespace {

using framework::NameCharset;
using framework::NamesCodec;

// The fixture reads the names shown in the channel list (pane 0) and in the group tree (pane 2),
// and the check state of menu commands.
class CharsetMenuTest : public ShellTest {
protected:
    void TearDown() override
    {
        ShellTest::TearDown();
        // The current charset belongs to NamesCodec, not to the shell, so it is reset to Latin1
        // after the shell's teardown to give every test the same start.
        NamesCodec::SetCurrent(NameCharset::Latin1);
    }

    // A sample whose channel 1 and first group carry these bytes as names,
    // all other names ASCII.
    QString MakeNamedDb(const char* pszFile, const char* pszHex)
    {
        const QString path = MakeDb(pszFile, SampleTarget::Veyra400);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // Casting a blob literal to TEXT stores the hex bytes exactly as given, so the program
        // reads names in whatever charset those bytes were written in.
        const std::string name = std::string("CAST(X'") + pszHex + "' AS TEXT)";
        // Every other name plain ASCII, whatever the sample wrote.
        const std::string sql = "UPDATE ChannelInfo SET name = 'CH' || ch_id; "
                                "UPDATE SATInfo SET Name = 'SAT' || SAT_ID; "
                                "UPDATE SDTInfo SET provider_name = 'P' || SDT_ID; "
                                "UPDATE FAVGRPInfo SET name = 'G' || FAVGRP_ID; "
                                "UPDATE ChannelInfo SET name = " +
                                name + " WHERE ch_id = 1; UPDATE FAVGRPInfo SET name = " + name +
                                " WHERE FAVGRP_ID = (SELECT min(FAVGRP_ID) FROM FAVGRPInfo)";
        // The statements run in order in one call: every name first becomes ASCII from its id, and
        // then channel 1 and the lowest group are overwritten with the chosen bytes.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        return path;
    }

    // The row is found by item data 1 rather than by position, because list order need not follow
    // ch_id. Column 1 holds the name, and an empty string means channel 1 is not listed.
    QString ChannelOneText() const
    {
        auto* screen = qobject_cast<CSplitterView*>(Frame()->Screen());
        auto* list = static_cast<CVelmoraView*>(screen->Pane(0))->ListCtrl();
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemData(r) == 1)
                return list->GetItemText(r, 1);
        return QString();
    }

    QString FirstGroupText() const
    {
        auto* screen = qobject_cast<CSplitterView*>(Frame()->Screen());
        auto* tree = screen->Pane(2)->findChild<QTreeWidget*>();
        QTreeWidgetItem* root = tree ? tree->topLevelItem(0) : nullptr;
        // The first child of the first top-level item counts as the first group; an empty string
        // is returned when there is no tree or no child.
        return root && root->childCount() > 0 ? root->child(0)->text(0) : QString();
    }

    bool Checked(int id)
    {
        // The command UI is refreshed first so that the check mark read reflects the current
        // charset.
        Frame()->UpdateCommandUI();
        return Frame()->CommandAction(id)->isChecked();
    }
};

TEST_F(CharsetMenuTest, ChoiceShowsNamesAnewAndLastsIntoTheNextRun)
{
    // "Москва" in Windows-1251.
    const QString a = MakeNamedDb("a.dat", "CCEEF1EAE2E0");
    Start({a});
    EXPECT_TRUE(Checked(ID_CHARSET_LATIN1));
    // With Latin-1, each stored byte shows as one character.
    EXPECT_EQ(ChannelOneText(), QString::fromLatin1("\xCC\xEE\xF1\xEA\xE2\xE0"));

    // Choosing a set decodes the names again in both the list and the tree without reopening the
    // file, and stores the set's name in the settings.
    Frame()->RouteCommand(ID_CHARSET_WINDOWS1251);
    EXPECT_EQ(ChannelOneText(), QStringLiteral("Москва"));
    EXPECT_EQ(FirstGroupText(), QStringLiteral("Москва"));
    EXPECT_TRUE(Checked(ID_CHARSET_WINDOWS1251));
    EXPECT_FALSE(Checked(ID_CHARSET_LATIN1));
    EXPECT_EQ(m_sandbox.Value(QStringLiteral("VelmoraSetting/NameCharset")).toString(),
              QStringLiteral("Windows-1251"));
    // Nothing in the file changed.
    EXPECT_EQ(g_bModified, 0);

    Stop();
    NamesCodec::SetCurrent(NameCharset::Latin1);
    // The codec is reset and the setting rewritten before Start, so the next run can only get the
    // charset from the stored value.
    m_sandbox.SetValue(QStringLiteral("VelmoraSetting/NameCharset"),
                       QStringLiteral("Windows-1251"));
    Start({a});
    EXPECT_EQ(NamesCodec::Current(), NameCharset::Windows1251);
    EXPECT_EQ(ChannelOneText(), QStringLiteral("Москва"));
    // Restoring the charset in the next run shows no box.
    EXPECT_TRUE(m_ui.Boxes().empty());
}

TEST_F(CharsetMenuTest, DetectTakesUtf8OnlyWhenEveryNameIsUtf8)
{
    struct Case {
        const char* file;
        const char* hex;
        NameCharset after;
        const char* box;  // nullptr: none
    };
    const Case cases[] = {
            // "Café" in UTF-8.
            {"utf8.dat", "436166C3A9", NameCharset::Utf8, nullptr},
            // "Café s" in Latin-1.
            {"latin1.dat", "436166E92073", NameCharset::Latin1,
             "The names of this DB are not valid UTF-8. The character set stays Latin-1."},
            {"ascii.dat", "4E6577", NameCharset::Latin1,
             "The names of this DB use no character beyond ASCII: every character set shows "
             "them alike. The character set stays Latin-1."},
    };
    Start();
    Frame()->RouteCommand(ID_CHARSET_DETECT);
    // With no document open, Detect only shows this box and changes nothing.
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{QStringLiteral("It has no DB. First open your DB!")});
    for (const Case& c : cases) {
        // Each case starts from Latin1, so after reflects only what Detect chose for that file.
        NamesCodec::SetCurrent(NameCharset::Latin1);
        ASSERT_NE(App()->OpenDocumentFile(MakeNamedDb(c.file, c.hex)), nullptr);
        m_ui.Clear();
        Frame()->RouteCommand(ID_CHARSET_DETECT);
        EXPECT_EQ(NamesCodec::Current(), c.after) << c.file;
        EXPECT_EQ(m_ui.BoxTexts(), c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList())
                << c.file;
    }
    // The UTF-8 file shows its names decoded.
    ASSERT_NE(App()->OpenDocumentFile(Path("utf8.dat")), nullptr);
    // The last case left Latin-1 current, so Detect runs again on the reopened UTF-8 file before
    // its name is checked.
    Frame()->RouteCommand(ID_CHARSET_DETECT);
    EXPECT_EQ(ChannelOneText(), QStringLiteral("Café"));
}

}  // namespace
