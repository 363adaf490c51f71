/*
 * Makes a view of one of four kinds. The kind picks the object name, and the background takes the
 * palette's Base colour. Only the Nit and Lnb kinds handle File Close: they close through the
 * document and then rerun their own initial update as the reload.
 */
#include "shell/placeholder_view.h"

#include "framework/document.h"
#include "res/resource_ids.h"

CPlaceholderView::CPlaceholderView(framework::Document* pDocument, QWidget* parent, Kind kind)
    : View(pDocument, parent), m_kind(kind)
{
    switch (kind) {
    case Kind::FavList:
        setObjectName(VELMORA_OBJECT_NAME(IDD_FAVLIST_FORM));
        break;
    case Kind::FavGroups:
        setObjectName(VELMORA_OBJECT_NAME(IDD_FAVGRP_FORM));
        break;
    case Kind::Nit:
        setObjectName(VELMORA_OBJECT_NAME(IDD_NIT_FORM));
        break;
    case Kind::Lnb:
        setObjectName(VELMORA_OBJECT_NAME(IDD_LNB_FORM));
        break;
    }
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setFocusPolicy(Qt::ClickFocus);

    if (kind == Kind::Nit || kind == Kind::Lnb) {
        MapCommand(ID_FILE_CLOSE,
                   [this] { GetDocument()->CloseFromScreen([this] { OnInitialUpdate(); }); });
    }
}
