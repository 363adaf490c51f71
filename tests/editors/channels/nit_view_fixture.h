#pragma once
// Fixture of the satellite and transponder screen tests: the view shown at
// 700 x 400 on a generated database, and what a user does with its lists.

#include "channels_fixture.h"
#include "editors/channels/nit_view.h"
#include "editors/common/record_list_ctrl.h"
#include "res/resource_ids.h"

#include <QTest>

#include <memory>
#include <string>
#include <vector>

class NitViewFixture : public ChannelsTest {
protected:
    void TearDown() override;

    // The view, shown and initialised as SwitchView does it.
    void MakeView(framework::Document* pDoc = nullptr, QSize size = QSize(700, 400));

    CRecordListCtrl& Sats() const { return *m_pView->SatList(); }
    CRecordListCtrl& Tps() const { return *m_pView->TpList(); }

    static int RowOf(const CRecordListCtrl& list, int nData);
    // The row alone selected and focused.
    static void SelectRow(CRecordListCtrl& list, int nRow);
    // A click on a satellite row (scrolled into view first).
    void ClickSat(int nRow);
    static void DoubleClick(CRecordListCtrl& list, int nRow);
    // A key pressed in a list, after selecting row nRow alone (-1: the
    // selection as it is).
    static void Key(CRecordListCtrl& list, int nRow, Qt::Key key);
    static void ContextMenu(CRecordListCtrl& list);

    // Answers that fill and confirm Edit Sattelite and Edit NIT.
    static std::function<void(QDialog&)> SatAnswer(const QString& strName,
                                                   const QString& strPosition, int nHemisphere);
    static std::function<void(QDialog&)>
    TpAnswer(const QString& strFreq, const QString& strSymbolRate, int nPol, int nFecIndex);

    // Every row of a table, to prove it unchanged.
    static std::vector<std::vector<std::string>> Table(const char* pszTable);
    // The satellite ids in list order and in the file's SAT_seq order.
    std::vector<int> ListedSatIds() const;
    static std::vector<int> SatIdsBySeq();
    // Every row shows the file's SAT_seq, name and id, in SAT_seq order.
    void ExpectSatListMatchesTheFile() const;

    std::unique_ptr<CNITView> m_pView;
};
