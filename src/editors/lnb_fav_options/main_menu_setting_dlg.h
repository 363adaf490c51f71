#pragma once
// CMainMenuSettingDlg ("Main Menu Setting", template 148): the receiver's
// menu options on three pages, "User's Setting", "Lock Control" and
// "Language ", all working on g_options. Opening reads the current row
// (option_id 1); OK stores it; Default copies the factory defaults (row 0)
// over the current row at once and refreshes the pages already shown;
// Cancel writes nothing. Every write marks the working copy modified, and a
// failed write is told to the user.

#include "db/channel_db.h"

#include <QDialog>

class CLangTab;
class CLockTab;
class CUserTab;
class QPushButton;
class QTabWidget;

class CMainMenuSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMainMenuSettingDlg(QWidget* pParent = nullptr);
    ~CMainMenuSettingDlg() override;

    void OnOK();
    void OnDefault();

    QTabWidget* PageSet() const { return m_pSheet; }
    CUserTab* UserTab() const { return m_pUserTab; }
    CLockTab* LockTab() const { return m_pLockTab; }
    CLangTab* LangTab() const { return m_pLangTab; }

private:
    void OnInitDialog();

    CLangTab* m_pLangTab = nullptr;
    CUserTab* m_pUserTab = nullptr;
    CLockTab* m_pLockTab = nullptr;
    CChannelDb m_db;
    QTabWidget* m_pSheet = nullptr;
};
