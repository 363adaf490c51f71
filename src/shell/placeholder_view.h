#pragma once
// CPlaceholderView -- PLACEHOLDER, to be replaced by the editors' views.
//
// Stands in for the views that do not exist yet, at the places they go:
//
//   Kind::FavList      -> CFavListView  (src/editors/lnb_fav_options), column 1
//   Kind::FavGroups    -> CFavGrpView   (src/editors/lnb_fav_options), column 2
//   Kind::Nit          -> CNITView      (src/editors/channels), screen 1
//   Kind::Lnb          -> CLNBView      (src/editors/lnb_fav_options), screen 2
//
// They are created in CSplitterView's constructor (its last two panes) and in
// CMainFrame::SwitchView (screens 1 and 2); swap the construction there.
//
// Each placeholder does what its real view must do towards the rest of the
// program and nothing else: the two screens handle File Close (ID_FILE_CLOSE) with
//     GetDocument()->CloseFromScreen(reload), as CNITView and CLNBView will.
// An editor view needs nothing from src/shell: everything above is on
// framework::Document.

#include "framework/view.h"

class CPlaceholderView : public framework::View {
    Q_OBJECT
public:
    enum class Kind { FavList, FavGroups, Nit, Lnb };

    CPlaceholderView(framework::Document* pDocument, QWidget* parent, Kind kind);

    Kind GetKind() const { return m_kind; }

private:
    Kind m_kind;
};
