#pragma once
// The channel screen as the favourite tests need it: the channel list, the
// favourite list and the group tree side by side in one window, views of
// one document, loaded in the screen's order, over a freshly generated
// sample database; plus a view that records every hint.

#include "channels_fixture.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "editors/lnb_fav_options/fav_grp_view.h"
#include "editors/lnb_fav_options/fav_list_view.h"

#include <QSplitter>
#include <QStringList>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

class FavTest : public ChannelsTest {
protected:
    void TearDown() override;

    // Opens a sample database (unless bOpen is false) and shows the screen.
    void MakeScreen(SampleDbOptions options = {}, bool bOpen = true);

    CVelmoraView& Channels() const { return *m_pChannels; }
    CFavListView& FavList() const { return *m_pFavList; }
    CFavGrpView& Groups() const { return *m_pGroups; }
    QTreeWidget& Tree() const { return *m_pGroups->TreeCtrl(); }
    CRecordListCtrl& FavRows() const { return *m_pFavList->ListCtrl(); }
    CRecordListCtrl& ChannelRows() const { return *m_pChannels->ListCtrl(); }

    QTreeWidgetItem* Root() const { return Tree().topLevelItem(0); }
    QTreeWidgetItem* GroupItem(int nGroupId) const;
    QPoint ItemCentre(QTreeWidgetItem* pItem) const;
    static QPoint RowCentre(const CRecordListCtrl& list, int nRow);
    void SelectGroup(int nGroupId);
    void SelectChannels(std::initializer_list<int> chIds);

    // What the screen shows, in order.
    std::vector<int> GroupIds() const;
    QStringList GroupNames() const;
    std::vector<int> FavIds() const;
    QStringList FavNames() const;

    // The file's view of the same.
    static std::vector<int> IdsOf(const std::string& strSql);
    static QStringList TextsOf(const std::string& strSql);
    static std::vector<int> GroupIdsInFile();
    static std::vector<int> EntryIdsInFile(int nGroupId);
    static std::vector<std::vector<std::string>> FavTables();

    std::vector<int> Hints() const;  // every hint the recording view got

    std::unique_ptr<RecordingView> m_pOther;
    std::unique_ptr<QSplitter> m_pHost;
    CVelmoraView* m_pChannels = nullptr;
    CFavListView* m_pFavList = nullptr;
    CFavGrpView* m_pGroups = nullptr;
};

// A statement of the file fails from now on: a trigger that aborts.
std::string FailingTrigger(const std::string& strName, const std::string& strWhen);
