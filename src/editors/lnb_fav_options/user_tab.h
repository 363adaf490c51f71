#pragma once
// CUserTab: the "User's Setting" page (template 149): aspect ratio, banner
// time-out and type, the time-shift buffer (shown, never enabled),
// subtitles, time-shift and the HDD fan (ticked = 0).

#include "editors/lnb_fav_options/options_page.h"

class QCheckBox;
class QComboBox;

class CUserTab : public COptionsPage {
    Q_OBJECT
public:
    explicit CUserTab(QWidget* pParent = nullptr);

protected:
    void FillControls() override;

private:
    QComboBox* m_pAspectRatio = nullptr;
    QComboBox* m_pBannerTimeout = nullptr;
    QComboBox* m_pBannerType = nullptr;
    QComboBox* m_pTimeshiftBuffer = nullptr;
    QCheckBox* m_pSubtitle = nullptr;
    QCheckBox* m_pTimeshift = nullptr;
    QCheckBox* m_pHddFan = nullptr;
    // The check boxes' values as exchanged with the controls.
    int m_nSubtitle = 0;
    int m_nTimeshift = 0;
    int m_nHddFan = 0;
};
