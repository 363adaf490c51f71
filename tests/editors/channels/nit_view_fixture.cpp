/*
 * Gives the screen tests a shown CNITView and the user actions on its two lists. MakeView builds,
 * shows and initialises the view on a given document or the fixture's own; the helpers then drive
 * the satellite and transponder lists with synthetic clicks, keys and context-menu events sent
 * straight to the list widgets. The read helpers compare what the lists show with SATInfo rows
 * fetched through Rows. SatAnswer and TpAnswer build callbacks that fill an edit dialog's named
 * fields and confirm it with IDOK.
 */
#include "nit_view_fixture.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>

void NitViewFixture::TearDown()
{
    // The view is dropped first, so that it no longer exists while the base fixture tears down the
    // document it was built on.
    m_pView.reset();
    ChannelsTest::TearDown();
}

void NitViewFixture::MakeView(framework::Document* pDoc, QSize size)
{
    m_pView = std::make_unique<CNITView>(pDoc ? pDoc : &m_doc);
    m_pView->resize(size);
    m_pView->show();
    m_pView->OnInitialUpdate();
    // Handles the events that show and resize queued, so that row rectangles are laid out before a
    // test measures them or sends input.
    QCoreApplication::processEvents();
}

// Linear search over the list's item data: the first row holding nData, or -1 when no row does.
int NitViewFixture::RowOf(const CRecordListCtrl& list, int nData)
{
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (list.GetItemData(r) == nData)
            return r;
    return -1;
}

void NitViewFixture::SelectRow(CRecordListCtrl& list, int nRow)
{
    list.clearSelection();
    list.SetRowSelected(nRow, true);
    // NoUpdate moves the current row without touching the selection just made, so key presses act
    // on this row.
    list.selectionModel()->setCurrentIndex(list.model()->index(nRow, 0),
                                           QItemSelectionModel::NoUpdate);
}

void NitViewFixture::ClickSat(int nRow)
{
    // A row out of sight has a rectangle outside the viewport, and a click there would miss it.
    Sats().EnsureRowVisible(nRow);
    QTest::mouseClick(Sats().viewport(), Qt::LeftButton, {}, Sats().GetRowRect(nRow).center());
}

void NitViewFixture::DoubleClick(CRecordListCtrl& list, int nRow)
{
    const QPoint pt = list.GetRowRect(nRow).center();
    // A real mouse sends a full click before the double click, so the list sees the same press
    // order.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, pt);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, pt);
}

void NitViewFixture::Key(CRecordListCtrl& list, int nRow, Qt::Key key)
{
    if (nRow >= 0)
        SelectRow(list, nRow);
    QTest::keyClick(&list, key);
}

void NitViewFixture::ContextMenu(CRecordListCtrl& list)
{
    const QPoint pt(20, 20);
    // The fixed point lies inside the viewport; the global position is mapped from it, as a real
    // right click carries both.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pt, list.viewport()->mapToGlobal(pt));
    // sendEvent delivers synchronously, so the menu and any command it runs have finished when
    // this returns.
    QCoreApplication::sendEvent(list.viewport(), &event);
}

std::vector<std::vector<std::string>> NitViewFixture::Table(const char* pszTable)
{
    // Ordering by rowid makes two snapshots of an unchanged table compare equal row by row.
    return Rows(std::string("SELECT * FROM ") + pszTable + " ORDER BY rowid");
}

std::vector<int> NitViewFixture::ListedSatIds() const
{
    std::vector<int> ids;
    for (int r = 0; r < Sats().GetItemCount(); ++r)
        ids.push_back(Sats().GetItemData(r));
    return ids;
}

std::vector<int> NitViewFixture::SatIdsBySeq()
{
    std::vector<int> ids;
    for (const auto& row : Rows("SELECT SAT_ID FROM SATInfo ORDER BY SAT_seq"))
        ids.push_back(std::stoi(row[0]));
    return ids;
}

void NitViewFixture::ExpectSatListMatchesTheFile() const
{
    const auto sats = Rows("SELECT SAT_ID, SAT_seq, Name FROM SATInfo ORDER BY SAT_seq");
    // ASSERT returns on a count mismatch, so the loop never indexes past the fetched rows.
    ASSERT_EQ(Sats().GetItemCount(), static_cast<int>(sats.size()));
    for (int r = 0; r < Sats().GetItemCount(); ++r) {
        EXPECT_EQ(Sats().GetItemData(r), std::stoi(sats[r][0])) << "row " << r;
        EXPECT_EQ(Sats().GetItemText(r, 0), Latin1(sats[r][1])) << "row " << r;
        EXPECT_EQ(Sats().GetItemText(r, 1), Latin1(sats[r][2])) << "row " << r;
    }
}

std::function<void(QDialog&)> NitViewFixture::SatAnswer(const QString& strName,
                                                        const QString& strPosition, int nHemisphere)
{
    // The strings are captured by value because the callback runs later, when the dialog opens.
    return [=](QDialog& dlg) {
        SetText(dlg, "IDC_EDITSAT_NAME", strName);
        SetText(dlg, "IDC_EDITSAT_POSITION", strPosition);
        if (auto* pCombo = Find<QComboBox>(dlg, "IDC_EDITSAT_HEMISPHERE"))
            pCombo->setCurrentIndex(nHemisphere);
        Click(dlg, "IDOK");
    };
}

std::function<void(QDialog&)> NitViewFixture::TpAnswer(const QString& strFreq,
                                                       const QString& strSymbolRate, int nPol,
                                                       int nFecIndex)
{
    return [=](QDialog& dlg) {
        SetText(dlg, "IDC_EDITNIT_FREQ", strFreq);
        SetText(dlg, "IDC_EDITNIT_SYMBOLRATE", strSymbolRate);
        if (auto* pPol = Find<QComboBox>(dlg, "IDC_EDITNIT_POLARITY"))
            pPol->setCurrentIndex(nPol);
        if (auto* pFec = Find<QComboBox>(dlg, "IDC_EDITNIT_FEC"))
            pFec->setCurrentIndex(nFecIndex);
        Click(dlg, "IDOK");
    };
}
