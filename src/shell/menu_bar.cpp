/*
 * Builds the navigation column as a view: four picture buttons with captions, stacked in a
 * vertical layout on one background colour. Each click is wired to a handler that asks the main
 * frame to switch its screen or opens the settings dialog. Button icons are drawn on the first
 * initial update only. The LNB and Setting handlers first require an open database and otherwise
 * show a message.
 */
#include "shell/menu_bar.h"

#include "db/db_globals.h"
#include "editors/lnb_fav_options/main_menu_setting_dlg.h"
#include "framework/message_boxes.h"
#include "framework/run_modal.h"
#include "res/resource_ids.h"
#include "shell/artwork.h"
#include "shell/main_frame.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNoDbMessage = QStringLiteral("It has no DB. First open your DB!");

// Null when the main frame is not a CMainFrame; each handler then does nothing.
CMainFrame* MainFrame()
{
    return qobject_cast<CMainFrame*>(framework::GetMainFrame());
}

}  // namespace

QColor CMenuBar::BackgroundColor()
{
    return QColor(222, 215, 206);
}

CMenuBar::CMenuBar(framework::Document* pDocument, QWidget* parent) : View(pDocument, parent)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_MENUBAR));
    setFocusPolicy(Qt::ClickFocus);
    // One brush for the bar and everything on it.
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Window, Button and Base all get the colour, so the buttons and labels painted with those
    // roles match the bar.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        pal.setColor(role, BackgroundColor());
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 12, 4, 12);
    layout->setSpacing(2);
    m_btnChannelEdit = AddButton(VELMORA_ID(IDC_CHANNEL_EDIT), QStringLiteral("Channel Edit"));
    m_btnNitEdit = AddButton(VELMORA_ID(IDC_NIT_EDIT), QStringLiteral("NIT Edit"));
    m_btnLnbEdit = AddButton(VELMORA_ID(IDC_LNB_EDIT), QStringLiteral("LNB Edit"));
    m_btnSetting = AddButton(VELMORA_ID(IDC_SETTING), QStringLiteral("Setting"));
    layout->addStretch(1);

    connect(m_btnChannelEdit, &QToolButton::clicked, this, [this] { OnChannelEdit(); });
    connect(m_btnNitEdit, &QToolButton::clicked, this, [this] { OnNitEdit(); });
    connect(m_btnLnbEdit, &QToolButton::clicked, this, [this] { OnLnbEdit(); });
    connect(m_btnSetting, &QToolButton::clicked, this, [this] { OnSetting(); });
}

// Appends to the constructor's QVBoxLayout, so it must run after that layout is set. The 81 x 57
// button leaves 4 pixels around its 73 x 49 icon, and the caption label and 10 pixels of space
// follow it.
QToolButton* CMenuBar::AddButton(int nId, const char* pszName, const QString& caption)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(pszName));
    button->setProperty("controlId", nId);
    button->setAutoRaise(false);
    button->setIconSize(QSize(73, 49));
    button->setFixedSize(81, 57);
    button->setToolTip(caption);
    auto* label = new QLabel(caption, this);
    label->setObjectName(VELMORA_OBJECT_NAME(IDC_STATIC));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    return button;
}

// The base update runs on every call; the icons are drawn only on the first.
void CMenuBar::OnInitialUpdate()
{
    View::OnInitialUpdate();
    if (!m_bFirstUpdate)
        return;
    m_bFirstUpdate = false;
    m_btnChannelEdit->setIcon(DrawNavButtonBitmap(IDB_CHANNEL_EDIT));
    m_btnNitEdit->setIcon(DrawNavButtonBitmap(IDB_NIT_EDIT));
    m_btnLnbEdit->setIcon(DrawNavButtonBitmap(IDB_LNB_EDIT));
    m_btnSetting->setIcon(DrawNavButtonBitmap(IDB_SETTING));
}

// Unlike LNB Edit and Setting, this handler and NIT Edit switch screens without checking for a
// database.
void CMenuBar::OnChannelEdit()
{
    if (CMainFrame* frame = MainFrame())
        frame->SwitchView(0);
}

void CMenuBar::OnNitEdit()
{
    if (CMainFrame* frame = MainFrame())
        frame->SwitchView(1);
}

void CMenuBar::OnLnbEdit()
{
    if (!g_db) {
        framework::MessageBoxes::Show(kNoDbMessage);
        return;
    }
    if (CMainFrame* frame = MainFrame())
        frame->SwitchView(2);
}

void CMenuBar::OnSetting()
{
    if (!g_db) {
        framework::MessageBoxes::Show(kNoDbMessage);
        return;
    }
    CMainMenuSettingDlg dlg(this);
    framework::RunModal(dlg);
}
