// Orders from outside: CSV export and import of the channel list, and the
// order of a reference database with its summary, Renumber and favourite
// groups. Every file is generated; the results are read with SQLite.

#include "channel_list_fixture.h"

#include "editors/channels/order_import_dlg.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "res/resource_ids.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The CSV tests expect each refused import's message box to begin with this text, followed by the
// reason for that case.
const QString kNotImported = QStringLiteral("The channel order was not imported.\n");

class ChannelImportTest : public ChannelListTest {
protected:
    // Only builds a path inside the fixture's temporary directory; nothing is created.
    QString File(const char* pszName) const { return m_dir.path() + QLatin1Char('/') + pszName; }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty QByteArray, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // Truncate matters because bad.csv is rewritten for each case, and a shorter content must
        // not keep the tail of a longer one. A failing ASSERT here returns only from Write, not
        // from the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Runs SQL on another database file.
    static void SqlOn(const std::string& strPath, const std::string& strSql)
    {
        // This opens a handle separate from the fixture's g_db, so a second database can be
        // changed while the first stays open.
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(strPath.c_str(), &pDb), SQLITE_OK);
        char* pszError = nullptr;
        const int rc = sqlite3_exec(pDb, strSql.c_str(), nullptr, nullptr, &pszError);
        const std::string strError = pszError ? pszError : "";
        sqlite3_free(pszError);
        // The handle is closed before the assertion, so it does not stay open when the statement
        // fails.
        sqlite3_close(pDb);
        ASSERT_EQ(rc, SQLITE_OK) << strError << " in: " << strSql;
    }
};

// --------------------------------------------------------------------- CSV

TEST_F(ChannelImportTest, CsvRoundTripReversedInTheFileReversesTheFileOrder)
{
    OpenSample(SampleTarget::Veyra400, WithChannels(30));
    Sql("UPDATE ChannelInfo SET name = 'A, \"B\"' WHERE ch_id = 5");
    MakeView();
    const std::vector<int> start = Ids();
    const QString csv = File("list.csv");
    ASSERT_TRUE(m_pView->ExportCsv(csv));

    QList<QByteArray> lines = Read(csv).split('\n');
    // Each exported line ends in CRLF, so splitting on '\n' leaves a '\r' on every line and an
    // empty last element.
    ASSERT_EQ(lines.takeLast(), QByteArray());  // after the last CRLF
    // One header line plus the 30 channel rows.
    ASSERT_EQ(lines.size(), 31);
    EXPECT_EQ(lines[0], QByteArray("No,Service,Type,Satellite,Frequency,Symbolrate,Pol,SID,V-PID,"
                                   "A-PID,PCR,PMT,Flag,Provider,ch_id,sat_position,frequency_khz,"
                                   "polarisation,sid\r"));
    EXPECT_TRUE(Read(csv).contains("\"A, \"\"B\"\"\""));
    // The user reverses the channel rows in a spreadsheet.
    QByteArray reversed = lines[0] + '\n';
    for (qsizetype i = lines.size() - 1; i >= 1; --i)
        reversed += lines[i] + '\n';
    Write(csv, reversed);

    // BoxTexts being empty shows the import raised no message box.
    ASSERT_TRUE(m_pView->ImportCsv(csv));
    EXPECT_TRUE(m_ui.BoxTexts().isEmpty());
    std::vector<int> expected(start.rbegin(), start.rend());
    EXPECT_EQ(Ids(), expected);
    // The import reorders only the list; ch_order in the file changes only when OnRenumber runs.
    EXPECT_EQ(FileOrder(), start) << "nothing written before Renumber";
    m_pView->OnRenumber();
    EXPECT_EQ(FileOrder(), expected);
}

TEST_F(ChannelImportTest, CsvExportTakesTheShownRowsAndImportMatchesRowsWithoutIds)
{
    OpenSample(SampleTarget::Veyra300, WithChannels(20));
    // The three rows the filter "qz" will match, despite the case difference.
    for (int id : {4, 9, 13})
        Sql("UPDATE ChannelInfo SET name = 'Qz " + std::to_string(id) +
            "' WHERE ch_id = " + std::to_string(id));
    MakeView();
    m_pView->ShowFilter();
    m_pView->FilterBox()->setText(QStringLiteral("qz"));
    const QString csv = File("shown.csv");
    ASSERT_TRUE(m_pView->ExportCsv(csv));
    // Four CRLFs are the header plus the three visible rows, so hidden rows are not exported.
    EXPECT_EQ(Read(csv).count("\r\n"), 4);

    // A file of names alone, last first: those three lead, the rest follow.
    Write(csv, "Service\nQz 13\n\"Qz 9\"\r\nQz 4\n");
    // The filter is cleared first, so start holds every row.
    m_pView->ClearFilter();
    const std::vector<int> start = Ids();
    ASSERT_TRUE(m_pView->ImportCsv(csv));
    // Matched rows lead in file order, and the rest keep their relative order. With start 1..20
    // this gives 13, 9, 4, 1, 2, 3, 5, 6 and so on.
    std::vector<int> expected{13, 9, 4};
    for (int id : start)
        if (id != 4 && id != 9 && id != 13)
            expected.push_back(id);
    EXPECT_EQ(Ids(), expected);
}

TEST_F(ChannelImportTest, MalformedCsvIsRefusedWithItsLineAndChangesNothing)
{
    OpenSample(SampleTarget::Corvid200, WithChannels(10));
    MakeView();
    const std::vector<int> start = Ids();
    // Each case gives a label for failure output, the file's bytes and the reason appended to
    // kNotImported.
    const struct {
        const char* name;
        QByteArray content;
        QString reason;
    } cases[] = {
            {"empty", "", "Line 1: the file is empty"},
            {"blank lines", "\r\n\n", "Line 1: the file is empty"},
            {"wrong columns", "Name,Number\nA,1\n", "Line 1: no \"ch_id\" or \"Service\" column"},
            {"header only", "ch_id,Service\n", "Line 2: no channel rows after the header"},
            {"short row", "ch_id,Service\n1,A\n2\n", "Line 3: 1 fields where the header has 2"},
            {"unclosed quote", "ch_id,Service\n1,\"A\n2,B\n",
             "Line 2: a quoted field is not closed"},
            {"text after quote", "ch_id,Service\n1,\"A\"x\n", "Line 2: text after a closing quote"},
            {"stray quote", "ch_id,Service\n1,A\"B\n",
             "Line 2: a quote inside a field that does not start with one"},
            {"not a number", "ch_id,Service\n1,A\nx7,B\n", "Line 3: ch_id \"x7\" is not a number"},
            {"unknown id", "ch_id\n1\n2\n9999\n", "Line 4: channel 9999 is not in the list"},
            {"twice", "ch_id\n1\n2\n1\n", "Line 4: channel 1 is on line 2 already"},
            {"no match", "ch_id,Service\n1,A\n,Nobody Here\n",
             "Line 3: no channel in the list matches this row"},
            {"line break in quotes", "ch_id,Service\n1,\"A\nB\"\n77,C\n",
             "Line 4: channel 77 is not in the list"},
    };
    for (const auto& c : cases) {
        const QString csv = File("bad.csv");
        Write(csv, c.content);
        // Clearing the recorded boxes lets each case expect exactly one message.
        m_ui.Clear();
        EXPECT_FALSE(m_pView->ImportCsv(csv)) << c.name;
        EXPECT_EQ(m_ui.BoxTexts(), QStringList{kNotImported + c.reason}) << c.name;
        EXPECT_EQ(Ids(), start) << c.name;
    }
    // No refused import marked the document modified.
    EXPECT_EQ(g_bModified, 0);
}

// --------------------------------------------------------------- reference

TEST_F(ChannelImportTest, ReferenceOrderMatchesByTuningThenNameAndCopiesFavouriteGroups)
{
    SampleDbOptions options = WithChannels(40);
    OpenSample(SampleTarget::Veyra400, options);
    // Names no other channel shares, in both files.
    for (int id = 1; id <= 11; ++id)
        Sql("UPDATE ChannelInfo SET name = 'Uniq " + std::to_string(id) +
            "' WHERE ch_id = " + std::to_string(id));
    // Every change is committed: the file can be copied while it is open.
    const std::string strRef = (m_dir.path() + QStringLiteral("/reference.dat")).toStdString();
    // The reference starts as a copy of our file, so the same channels keep the same ch_id in
    // both.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(DbPath()), QString::fromStdString(strRef)));
    // The reference: order reversed; 1-5 with other service ids (found by
    // name on their satellite); 6-8 also on another satellite (found by
    // name alone); 9 and 10 gone; 11 renamed with another service id.
    SqlOn(strRef, "UPDATE ChannelInfo SET ch_order = 1000 - ch_order");
    // Changing pg_id for 1-8 and 11 stops them matching by satellite, transponder and service id.
    SqlOn(strRef, "UPDATE ChannelInfo SET pg_id = pg_id + 5000 WHERE ch_id <= 8 OR ch_id = 11");
    // Channels 6-8 move to the highest SAT_ID whose position differs from channel 6's satellite,
    // so only their names can match.
    SqlOn(strRef, "UPDATE ChannelInfo SET sat_id = (SELECT MAX(SAT_ID) FROM SATInfo WHERE "
                  "position <> (SELECT position FROM SATInfo s JOIN ChannelInfo c ON "
                  "c.sat_id = s.SAT_ID AND c.ch_id = 6)) WHERE ch_id IN (6, 7, 8)");
    SqlOn(strRef, "DELETE FROM ChannelInfo WHERE ch_id IN (9, 10)");
    SqlOn(strRef, "UPDATE ChannelInfo SET name = 'Elsewhere' WHERE ch_id = 11");
    // Our file has no favourite groups: they come from the reference.
    Sql("DELETE FROM FAVListInfo; DELETE FROM FAVGRPInfo");
    MakeView();
    const std::vector<int> start = Ids();
    ASSERT_EQ(start.size(), 40u);

    QString summary;
    // Runs when the import dialog opens: it records the summary, ticks the favourite-groups box
    // and accepts.
    m_ui.OnModal([&summary](QDialog& dlg) {
        auto& import = dynamic_cast<COrderImportDlg&>(dlg);
        summary = import.Summary();
        import.FavGroupsBox()->setChecked(true);
        import.accept();
    });
    // Answers the later Renumber question with Yes in advance.
    m_ui.AnswerBox(IDYES);  // Renumber now
    ASSERT_TRUE(m_pView->ImportOrderFromDb(QString::fromStdString(strRef)));
    // 40 channels less 9, 10 and 11 leaves 37 matched. 29 untouched channels (12-40) match by
    // tuning, 1-5 match by name on their satellite and 6-8 by name alone: 29 + 5 + 3 = 37.
    EXPECT_EQ(summary, QStringLiteral("Matched: 37 of 40 channels\n"
                                      "  by satellite, transponder and service id: 29\n"
                                      "  by name on the same satellite: 5\n"
                                      "  by name alone: 3\n"
                                      "Unmatched: 3 (they follow in their present order)"));
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{QStringLiteral("Renumber now to write the new order?")});

    // The reference's order (ours reversed, less 9 and 10), then 9, 10, 11
    // in their present order.
    std::vector<int> expected;
    // Matched channels come first, in the reference's order, which is ours reversed.
    for (auto it = start.rbegin(); it != start.rend(); ++it)
        if (*it != 9 && *it != 10 && *it != 11)
            expected.push_back(*it);
    // Then the unmatched channels follow, in their present order.
    for (int id : start)
        if (id == 9 || id == 10 || id == 11)
            expected.push_back(id);
    EXPECT_EQ(Ids(), expected);
    // The file order equals the list order because Yes to Renumber wrote it.
    EXPECT_EQ(FileOrder(), expected);

    // Favourite groups by name with the reference's matched channels.
    std::map<std::string, std::set<int>> refGroups;
    {
        sqlite3* pRef = nullptr;
        // The reference is read directly and read-only, independent of the view.
        ASSERT_EQ(sqlite3_open_v2(strRef.c_str(), &pRef, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* pStmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(pRef,
                                     "SELECT g.name, l.CH_ID FROM FAVListInfo l JOIN FAVGRPInfo g "
                                     "ON g.FAVGRP_ID = l.FAVGRP_ID WHERE l.CH_ID < 20000",
                                     -1, &pStmt, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(pStmt) == SQLITE_ROW) {
            const int nId = sqlite3_column_int(pStmt, 1);
            // 9 and 10 are gone from the reference's ChannelInfo and 11 matches nothing, so none
            // of them is expected in our groups.
            if (nId != 9 && nId != 10 && nId != 11)
                refGroups[reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0))].insert(nId);
        }
        sqlite3_finalize(pStmt);
        sqlite3_close(pRef);
    }
    // Without groups in the reference, the comparison below would prove nothing.
    ASSERT_FALSE(refGroups.empty());
    std::map<std::string, std::set<int>> ourGroups;
    for (const auto& row : Rows("SELECT g.name, l.CH_ID FROM FAVListInfo l JOIN FAVGRPInfo g ON "
                                "g.FAVGRP_ID = l.FAVGRP_ID"))
        ourGroups[row[0]].insert(std::stoi(row[1]));
    EXPECT_EQ(ourGroups, refGroups);
    // A completed import marks the document modified.
    EXPECT_EQ(g_bModified, 1);
}

TEST_F(ChannelImportTest, ReferenceCancelledOrUnreadableChangesNothing)
{
    OpenSample(SampleTarget::Veyra300, WithChannels(12));
    MakeView();
    // A snapshot of the whole table, compared at the end to show nothing was written.
    const auto table = Rows("SELECT * FROM ChannelInfo ORDER BY ch_id");
    const std::vector<int> start = Ids();

    m_ui.OnModal([](QDialog& dlg) { dlg.reject(); });
    EXPECT_FALSE(m_pView->ImportOrderFromDb(QString::fromStdString(DbPath())));
    // Cancelling shows only the import dialog, with no message box.
    EXPECT_EQ(m_ui.Dialogs(), QStringList{QStringLiteral("COrderImportDlg")});

    // A reference whose favourite list cannot be read to its end: its
    // groups are not offered, rather than offered with part of their
    // channels.
    const std::string strRef = File("fav-unreadable.dat").toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(DbPath()), QString::fromStdString(strRef)));
    // The view's second row calls json('not json'), which SQLite rejects. Reading the favourite
    // list fails after its first row, not before.
    SqlOn(strRef, "DROP TABLE FAVListInfo; CREATE VIEW FAVListInfo AS SELECT 1 AS FAVGRP_ID, 1 "
                  "AS CH_ID, 1 AS favlist_seq, 1 AS FAVList_ID UNION ALL SELECT 1, 2, 2, "
                  "json('not json')");
    bool bOffered = true;
    m_ui.OnModal([&bOffered](QDialog& dlg) {
        bOffered = dynamic_cast<COrderImportDlg&>(dlg).FavGroupsBox()->isEnabled();
        dlg.reject();
    });
    EXPECT_FALSE(m_pView->ImportOrderFromDb(QString::fromStdString(strRef)));
    EXPECT_FALSE(bOffered);

    const QString junk = File("junk.dat");
    Write(junk, "not a database at all, just text");
    EXPECT_FALSE(m_pView->ImportOrderFromDb(junk));
    // Across all three attempts only the junk file raised a message box.
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_TRUE(m_ui.BoxTexts()[0].contains(QStringLiteral("cannot be used as a reference")));
    EXPECT_EQ(Ids(), start);
    // Every column of every channel row is unchanged, not only the order.
    EXPECT_EQ(Rows("SELECT * FROM ChannelInfo ORDER BY ch_id"), table);
    EXPECT_EQ(g_bModified, 0);
}

}  // namespace
