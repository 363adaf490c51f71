#pragma once
// CSplitterView: the channel screen (screen 0). A splitter of three columns
// holding the channel list (650 px), the favourite list (120 px) and the
// favourite groups (the rest), all views of the same document. The splitter
// is placed 2 px beyond every edge so that its own border is never seen.
//
// The user may drag the two handles; the pane widths are kept in the
// profile and given back to the next channel screen (of this run or the
// next): the two favourite panes keep their widths and the channel list
// takes the rest, so on a wider window the channel list grows.
//
// File Close while this view itself is active closes the database and
// reloads the three panes (framework::Document::CloseFromScreen); while one
// of the panes is active the framework's own close runs instead.

#include "framework/view.h"

#include <QString>

class QSplitter;

class CSplitterView : public framework::View {
    Q_OBJECT
public:
    explicit CSplitterView(framework::Document* pDocument, QWidget* parent = nullptr);
    ~CSplitterView() override;

    // The channel list, favourite list and favourite groups, in that order.
    framework::View* Pane(int nColumn) const;
    QSplitter* Splitter() const { return m_wndSplitter; }

protected:
    void resizeEvent(QResizeEvent* event) override;

    // Profile entry of the pane widths.
    static inline const QString kPaneWidthsEntry = QStringLiteral("ChannelScreenPanes");

private:
    void ReloadPanes();
    void LayOutPanes(int nWidth);
    void StorePaneWidths();

    QSplitter* m_wndSplitter = nullptr;
    framework::View* m_panes[3] = {};
    bool m_bLaidOut = false;  // the first widths have been given
};
