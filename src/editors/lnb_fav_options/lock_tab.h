#pragma once
// CLockTab: the "Lock Control" page (template 152): maturity limit and the
// system lock, channel lock and hide channel switches.

#include "editors/lnb_fav_options/options_page.h"

class QCheckBox;
class QComboBox;

class CLockTab : public COptionsPage {
    Q_OBJECT
public:
    explicit CLockTab(QWidget* pParent = nullptr);

protected:
    void FillControls() override;

private:
    QComboBox* m_pMaturity = nullptr;
    QCheckBox* m_pSystemLock = nullptr;
    QCheckBox* m_pChannelLock = nullptr;
    QCheckBox* m_pHideChannel = nullptr;
    int m_nSystemLock = 0;
    int m_nChannelLock = 0;
    int m_nHideChannel = 0;
};
