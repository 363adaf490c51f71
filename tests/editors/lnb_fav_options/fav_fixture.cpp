/*
 * Builds the channel screen for the favourite tests and reads back both what it shows and what the
 * database file holds, so a test can compare the two. MakeScreen must run before any accessor,
 * because it creates the three views (channel list, favourite list, group tree) inside one
 * splitter, plus a recording view on the same document that keeps every hint sent. The read-back
 * helpers walk the tree's root children or the list rows in display order. The file-side helpers
 * run SQL ordered the same way. TearDown destroys the splitter and the recording view before the
 * base class tears down.
 */
#include "fav_fixture.h"

#include <QCoreApplication>
#include <QTest>

void FavTest::TearDown()
{
    // The three views were created with the splitter as their Qt parent, so this deletes them too;
    // m_pChannels, m_pFavList and m_pGroups dangle from here on.
    m_pHost.reset();
    m_pOther.reset();
    // Runs last, after every view of the document is gone.
    ChannelsTest::TearDown();
}

void FavTest::MakeScreen(SampleDbOptions options, bool bOpen)
{
    // With bOpen false no sample is opened, which the tests use to check views that have no
    // database.
    if (bOpen)
        OpenSample(options.target, options);
    // Created before the other views so that the hints sent during their initial updates below are
    // recorded; the tree tests expect exactly the first group's hint after this call.
    m_pOther = std::make_unique<RecordingView>(&m_doc);
    m_pHost = std::make_unique<QSplitter>(Qt::Horizontal);
    m_pChannels = new CVelmoraView(&m_doc, m_pHost.get());
    m_pFavList = new CFavListView(&m_doc, m_pHost.get());
    m_pGroups = new CFavGrpView(&m_doc, m_pHost.get());
    m_pHost->addWidget(m_pChannels);
    m_pHost->addWidget(m_pFavList);
    m_pHost->addWidget(m_pGroups);
    // The width matches the three pane sizes: 650 + 200 + 250 = 1100.
    m_pHost->resize(1100, 420);
    m_pHost->setSizes({650, 200, 250});
    m_pHost->show();
    // Rows and items need real on-screen rectangles before any mouse event is simulated; a failed
    // ASSERT here returns from MakeScreen early.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pHost.get()));
    // The group tree is initialised last; its selection of the first group reaches the list and
    // channel views, which must already be set up.
    m_pChannels->OnInitialUpdate();
    m_pFavList->OnInitialUpdate();
    m_pGroups->OnInitialUpdate();
    QCoreApplication::processEvents();
}

QTreeWidgetItem* FavTest::GroupItem(int nGroupId) const
{
    QTreeWidgetItem* pRoot = Root();
    for (int i = 0; pRoot && i < pRoot->childCount(); ++i) {
        // A group's id is stored in column 0 under Qt::UserRole, and the root stores 0; the first
        // match wins, and an unknown id gives nullptr.
        if (pRoot->child(i)->data(0, Qt::UserRole).toInt() == nGroupId)
            return pRoot->child(i);
    }
    return nullptr;
}

QPoint FavTest::ItemCentre(QTreeWidgetItem* pItem) const
{
    // Viewport coordinates, the ones QTest mouse calls on Tree().viewport() expect.
    return Tree().visualItemRect(pItem).center();
}

QPoint FavTest::RowCentre(const CRecordListCtrl& list, int nRow)
{
    const QRect rect = list.GetRowRect(nRow);
    // x is capped at 40 so the press lands near the row's left edge; a row centred at x = 300 is
    // hit at x = 40, while y stays the centre.
    return QPoint(std::min(rect.center().x(), 40), rect.center().y());
}

void FavTest::SelectGroup(int nGroupId)
{
    Tree().setCurrentItem(GroupItem(nGroupId));
}

void FavTest::SelectChannels(std::initializer_list<int> chIds)
{
    for (int r = 0; r < ChannelRows().GetItemCount(); ++r) {
        const int nId = ChannelRows().GetItemData(r);
        // Every row's selection is set, so rows whose id is not in chIds are deselected; ids that
        // match no row are ignored.
        ChannelRows().SetRowSelected(r, std::find(chIds.begin(), chIds.end(), nId) != chIds.end());
    }
}

std::vector<int> FavTest::GroupIds() const
{
    std::vector<int> ids;
    for (int i = 0; Root() && i < Root()->childCount(); ++i)
        ids.push_back(Root()->child(i)->data(0, Qt::UserRole).toInt());
    return ids;
}

QStringList FavTest::GroupNames() const
{
    QStringList names;
    for (int i = 0; Root() && i < Root()->childCount(); ++i)
        names << Root()->child(i)->text(0);
    return names;
}

std::vector<int> FavTest::FavIds() const
{
    std::vector<int> ids;
    for (int r = 0; r < FavRows().GetItemCount(); ++r)
        ids.push_back(FavRows().GetItemData(r));
    return ids;
}

QStringList FavTest::FavNames() const
{
    QStringList names;
    for (int r = 0; r < FavRows().GetItemCount(); ++r)
        names << FavRows().GetItemText(r, 0);
    return names;
}

std::vector<int> FavTest::IdsOf(const std::string& strSql)
{
    std::vector<int> ids;
    for (const auto& row : Rows(strSql))
        ids.push_back(std::stoi(row[0]));
    return ids;
}

QStringList FavTest::TextsOf(const std::string& strSql)
{
    QStringList texts;
    for (const auto& row : Rows(strSql))
        texts << Latin1(row[0]);
    return texts;
}

std::vector<int> FavTest::GroupIdsInFile()
{
    // Sequence order is the order the tree shows, so this compares directly with GroupIds().
    return IdsOf("SELECT FAVGRP_ID FROM FAVGRPInfo ORDER BY FAVGRP_Seq");
}

std::vector<int> FavTest::EntryIdsInFile(int nGroupId)
{
    return IdsOf("SELECT FAVList_ID FROM FAVListInfo WHERE FAVGRP_ID = " +
                 std::to_string(nGroupId) + " ORDER BY favlist_seq");
}

std::vector<std::vector<std::string>> FavTest::FavTables()
{
    // A snapshot of both tables, each ordered by id, for before-and-after comparison of the whole
    // favourite state.
    auto rows = Rows("SELECT * FROM FAVGRPInfo ORDER BY FAVGRP_ID");
    for (auto& row : Rows("SELECT * FROM FAVListInfo ORDER BY FAVList_ID"))
        rows.push_back(std::move(row));
    return rows;
}

std::vector<int> FavTest::Hints() const
{
    std::vector<int> hints;
    // Only the hint of each recorded update is kept, in arrival order; the sender is dropped.
    for (const auto& [pSender, nHint] : m_pOther->m_updates)
        hints.push_back(nHint);
    return hints;
}

std::string FailingTrigger(const std::string& strName, const std::string& strWhen)
{
    // RAISE(ABORT) makes every statement matching strWhen fail, for example "BEFORE DELETE ON
    // FAVListInfo WHEN old.FAVList_ID = 7"; the trigger stays until dropped, and strName must not
    // already be in use.
    return "CREATE TRIGGER " + strName + " " + strWhen +
           " BEGIN SELECT RAISE(ABORT, 'injected'); END";
}
