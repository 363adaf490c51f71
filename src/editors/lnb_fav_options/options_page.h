#pragma once
// COptionsPage: one page of the Main Menu Setting dialog (the property
// page of the original). A page fills its controls from g_options the
// first time it is shown (FillControls) and writes every change of a
// control into g_options at once. Refresh() fills it again, but only once
// it has been filled; a page not shown yet takes the values current when it
// is first shown.

#include <QWidget>

class COptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit COptionsPage(QWidget* pParent = nullptr);
    ~COptionsPage() override;

    bool IsInitialised() const { return m_bInitialised; }
    void Refresh();

protected:
    // Sets every control from g_options.
    virtual void FillControls() = 0;
    // True while FillControls runs: control signals then write nothing.
    bool IsFilling() const { return m_bFilling; }

    void showEvent(QShowEvent* pEvent) override;

private:
    void OnInitDialog();

    bool m_bInitialised = false;
    bool m_bFilling = false;
};
