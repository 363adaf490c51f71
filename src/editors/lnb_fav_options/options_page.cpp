/*
 * Fills a page from g_options on its first show and on later Refresh calls, with m_bFilling set so
 * that control signals write nothing back.
 */
#include "editors/lnb_fav_options/options_page.h"

COptionsPage::COptionsPage(QWidget* pParent) : QWidget(pParent) {}

COptionsPage::~COptionsPage() = default;

void COptionsPage::Refresh()
{
    if (m_bInitialised)
        OnInitDialog();
}

void COptionsPage::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    if (!m_bInitialised)
        OnInitDialog();
}

void COptionsPage::OnInitDialog()
{
    m_bFilling = true;
    FillControls();
    m_bFilling = false;
    m_bInitialised = true;
}
