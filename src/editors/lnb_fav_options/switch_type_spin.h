#pragma once
// CSwitchTypeSpin: the LNB screen's switch type edit with its spin control
// (edit 1023, spin 1032). The arrows and the Up/Down keys step within the
// spin range; typing accepts any digits, so that a value out of range
// reaches the view, which tells the user and clamps it. The view reacts to
// every text change (typing or stepping) through textChanged().
//
// The edit part is lineEdit() (objectName IDC_LNB_SWITCH_TYPE); the widget
// itself stands for the spin control (IDC_LNB_SWITCH_SPIN).

#include <QLineEdit>
#include <QSpinBox>

class CSwitchTypeSpin : public QSpinBox {
    Q_OBJECT
public:
    explicit CSwitchTypeSpin(QWidget* pParent = nullptr);

    // The range the arrows step in (the spin control's range).
    void SetSpinRange(int nLow, int nHigh);

    QLineEdit* Edit() const { return lineEdit(); }
    QString Text() const { return lineEdit()->text(); }
    // Writes a value into the edit (as the spin's buddy gets it).
    void SetText(int nValue);

    void stepBy(int nSteps) override;

protected:
    QValidator::State validate(QString& strInput, int& nPos) const override;
    StepEnabled stepEnabled() const override;
    void fixup(QString& strInput) const override;

private:
    int CurrentValue() const;

    int m_nLow = 0;
    int m_nHigh = 0;
};
