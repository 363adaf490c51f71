#pragma once
// CMenuBar: the navigation bar in the main window's left column (form 140).
// Four large picture buttons with their captions below them:
//
//   "Channel Edit" (132)   the channel screen (SwitchView 0)
//   "NIT Edit"     (1021)  satellites and transponders (SwitchView 1)
//   "LNB Edit"     (1006)  LNB settings (SwitchView 2); needs a database
//   "Setting"      (1007)  the receiver options dialog; needs a database
//
// Without a database the last two answer "It has no DB. First open your DB!".
// The bar and its controls are painted in RGB(222, 215, 206).

#include "framework/view.h"

class QToolButton;

class CMenuBar : public framework::View {
    Q_OBJECT
public:
    explicit CMenuBar(framework::Document* pDocument, QWidget* parent = nullptr);

    void OnInitialUpdate() override;

    void OnChannelEdit();
    void OnNitEdit();
    void OnLnbEdit();
    void OnSetting();

    static QColor BackgroundColor();

private:
    QToolButton* AddButton(int nId, const char* pszName, const QString& caption);

    bool m_bFirstUpdate = true;
    QToolButton* m_btnChannelEdit = nullptr;
    QToolButton* m_btnNitEdit = nullptr;
    QToolButton* m_btnLnbEdit = nullptr;
    QToolButton* m_btnSetting = nullptr;
};
