#pragma once
// CLangTab: the "Language " page (template 154): menu, audio and subtitle
// languages, each an index into the same 17 languages.

#include "editors/lnb_fav_options/options_page.h"

class QComboBox;

class CLangTab : public COptionsPage {
    Q_OBJECT
public:
    explicit CLangTab(QWidget* pParent = nullptr);

protected:
    void FillControls() override;

private:
    QComboBox* m_pMenuLanguage = nullptr;
    QComboBox* m_pAudioLanguage = nullptr;
    QComboBox* m_pSubtitleLanguage = nullptr;
};
