#include "editors/lnb_fav_options/main_menu_setting_dlg.h"

#include "db/db_globals.h"
#include "editors/lnb_fav_options/lang_tab.h"
#include "editors/lnb_fav_options/lock_tab.h"
#include "editors/lnb_fav_options/options_globals.h"
#include "editors/lnb_fav_options/user_tab.h"
#include "framework/message_boxes.h"
#include "res/resource_ids.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kSaveFailed = QStringLiteral("Failed to save the settings to DB!");
const QString kResetFailed = QStringLiteral("Failed to restore the default settings in DB!");
const QString kNoDefaults = QStringLiteral("DB has no default settings!");

}  // namespace

CMainMenuSettingDlg::CMainMenuSettingDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_MAIN_MENU_SETTING));
    setWindowTitle(QStringLiteral("Main Menu Setting"));

    m_pSheet = new QTabWidget(this);
    m_pSheet->setObjectName(VELMORA_OBJECT_NAME(IDC_MMS_PAGE_FRAME));
    // The pages before the buttons, so that Tab goes from the tabs through
    // the page's controls to OK, Default and Cancel.
    OnInitDialog();
    auto* pOk = new QPushButton(QStringLiteral("&OK"), this);
    pOk->setObjectName(VELMORA_OBJECT_NAME(IDC_MMS_OK));
    pOk->setDefault(true);
    auto* pDefault = new QPushButton(QStringLiteral("&Default"), this);
    pDefault->setObjectName(VELMORA_OBJECT_NAME(IDC_MMS_DEFAULT));
    pDefault->setAutoDefault(false);
    auto* pCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    pCancel->setObjectName(VELMORA_OBJECT_NAME(IDCANCEL));
    pCancel->setAutoDefault(false);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(pOk);
    pButtons->addWidget(pDefault);
    pButtons->addWidget(pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pSheet, 1);
    pLayout->addLayout(pButtons);

    connect(pOk, &QPushButton::clicked, this, &CMainMenuSettingDlg::OnOK);
    connect(pDefault, &QPushButton::clicked, this, &CMainMenuSettingDlg::OnDefault);
    connect(pCancel, &QPushButton::clicked, this, &CMainMenuSettingDlg::reject);

    // The keyboard starts on the page tabs, as in a property sheet; room
    // for all three tabs.
    m_pSheet->setFocus();
    resize(sizeHint().expandedTo(QSize(380, 320)));
}

CMainMenuSettingDlg::~CMainMenuSettingDlg() = default;

void CMainMenuSettingDlg::OnInitDialog()
{
    // No row gives all zero; a failed read keeps what g_options held.
    m_db.GetOptions(&g_options, 1);

    // The pages take part in the dialog's Tab order; each fills itself
    // from g_options when it is first shown.
    m_pUserTab = new CUserTab;
    m_pLockTab = new CLockTab;
    m_pLangTab = new CLangTab;
    m_pSheet->addTab(m_pUserTab, QStringLiteral("User's Setting"));
    m_pSheet->addTab(m_pLockTab, QStringLiteral("Lock Control"));
    m_pSheet->addTab(m_pLangTab, QStringLiteral("Language "));
}

void CMainMenuSettingDlg::OnOK()
{
    g_options.option_id = 1;
    if (m_db.SaveOptions(g_options) < 0) {
        // The dialog stays open: the changes are still on the pages.
        framework::MessageBoxes::Show(kSaveFailed, framework::MbButtons::Ok,
                                      framework::MbIcon::Error);
        return;
    }
    g_bModified = 1;
    done(IDOK);
}

void CMainMenuSettingDlg::OnDefault()
{
    // ResetOptions hands over the defaults only when the table has them;
    // g_options changes only once they are written.
    OptionRecord defaults{};
    const int nResult = m_db.ResetOptions(&defaults);
    if (nResult < 0) {
        framework::MessageBoxes::Show(kResetFailed, framework::MbButtons::Ok,
                                      framework::MbIcon::Error);
    } else if (defaults.option_id != 1) {
        framework::MessageBoxes::Show(kNoDefaults, framework::MbButtons::Ok,
                                      framework::MbIcon::Warning);
    } else {
        g_options = defaults;
        g_bModified = 1;
    }
    m_pUserTab->Refresh();
    m_pLockTab->Refresh();
    m_pLangTab->Refresh();
}
