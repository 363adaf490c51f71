#pragma once
// The channel list tests' fixture: the channel screen's list (CVelmoraView)
// on the sample database, shown and initialised as the screen does it,
// with a second view of the document recording what the list announces,
// and the look-ups those tests share.

#include "channels_fixture.h"

#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"

#include <QCoreApplication>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class ChannelListTest : public ChannelsTest {
protected:
    void TearDown() override
    {
        m_pOther.reset();
        m_pView.reset();
        ChannelsTest::TearDown();
    }

    void MakeView(int nHeight = 400)
    {
        m_pView = std::make_unique<CVelmoraView>(&m_doc);
        m_pOther = std::make_unique<RecordingView>(&m_doc);
        m_pView->resize(900, nHeight);
        m_pView->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView.get()));
        m_pView->OnInitialUpdate();
        QCoreApplication::processEvents();
    }

    CRecordListCtrl& List() const { return *m_pView->ListCtrl(); }

    // The channel ids in list order.
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (int r = 0; r < List().GetItemCount(); ++r)
            ids.push_back(List().GetItemData(r));
        return ids;
    }

    // The row of a channel; -1 when it is not listed.
    int RowOf(int nChId) const
    {
        for (int r = 0; r < List().GetItemCount(); ++r)
            if (List().GetItemData(r) == nChId)
                return r;
        return -1;
    }

    // Exactly these channels selected.
    void SelectIds(std::initializer_list<int> ids)
    {
        List().clearSelection();
        for (int nId : ids)
            List().SetRowSelected(RowOf(nId), true);
    }

    // The first column of a query, as ids.
    static std::vector<int> IdsOf(const std::string& strSql)
    {
        std::vector<int> ids;
        for (const auto& row : Rows(strSql))
            ids.push_back(std::stoi(row[0]));
        return ids;
    }

    // The channel ids in the file's order.
    static std::vector<int> FileOrder()
    {
        return IdsOf("SELECT ch_id FROM ChannelInfo WHERE ch_id < 20000 ORDER BY ch_order");
    }

    std::unique_ptr<CVelmoraView> m_pView;
    std::unique_ptr<RecordingView> m_pOther;
};
