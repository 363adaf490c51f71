#pragma once
// CSortHeaderView: the header of CRecordListCtrl. It paints like a plain
// header and, for a section whose header data holds a pixmap under
// CRecordListCtrl::kSortArrowRole, draws that pixmap right of the title, as
// the channel list's sort indicator.

#include <QHeaderView>

class CSortHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit CSortHeaderView(QWidget* pParent = nullptr);

    // The 14 by 14 etched triangles of the sort indicator.
    static QPixmap MakeSortArrow(bool bAscending);

protected:
    void paintSection(QPainter* pPainter, const QRect& rect, int nLogicalIndex) const override;
};
