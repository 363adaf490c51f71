#pragma once
// CSplitterView: the channel screen (screen 0). A splitter of three columns
// holding the channel list (650 px), the favourite list (120 px) and the
// favourite groups (the rest), all views of the same document. The splitter
// is placed 2 px beyond every edge so that its own border is never seen.
//
// File Close while this view itself is active closes the database and
// reloads the three panes (framework::Document::CloseFromScreen); while one
// of the panes is active the framework's own close runs instead.

#include "framework/view.h"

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

private:
    void ReloadPanes();

    QSplitter* m_wndSplitter = nullptr;
    framework::View* m_panes[3] = {};
};
