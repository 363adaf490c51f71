#include "editors/lnb_fav_options/switch_type_spin.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace {

// Digits only, and never more than an int holds.
constexpr int kMaxDigits = 9;

}  // namespace

CSwitchTypeSpin::CSwitchTypeSpin(QWidget* pParent) : QSpinBox(pParent)
{
    // The box itself takes any number the edit can hold; the spin range
    // below is what the arrows step in.
    QSpinBox::setRange(0, std::numeric_limits<int>::max());
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAlignment(Qt::AlignLeft);
    lineEdit()->setMaxLength(kMaxDigits);
}

void CSwitchTypeSpin::SetSpinRange(int nLow, int nHigh)
{
    m_nLow = nLow;
    m_nHigh = nHigh;
}

void CSwitchTypeSpin::SetText(int nValue)
{
    // Through the edit, so that its change reaches the view as typing does
    // (the box's own value follows the edit).
    if (lineEdit()->text() != QString::number(nValue))
        lineEdit()->setText(QString::number(nValue));
}

int CSwitchTypeSpin::CurrentValue() const
{
    bool bOk = false;
    const int nValue = lineEdit()->text().toInt(&bOk);
    return bOk ? nValue : m_nLow;
}

void CSwitchTypeSpin::stepBy(int nSteps)
{
    const long long nNext = static_cast<long long>(CurrentValue()) + nSteps;
    SetText(static_cast<int>(std::clamp<long long>(nNext, m_nLow, m_nHigh)));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled CSwitchTypeSpin::stepEnabled() const
{
    const int nValue = CurrentValue();
    StepEnabled flags = StepNone;
    if (nValue < m_nHigh)
        flags |= StepUpEnabled;
    if (nValue > m_nLow)
        flags |= StepDownEnabled;
    return flags;
}

QValidator::State CSwitchTypeSpin::validate(QString& strInput, int&) const
{
    if (strInput.isEmpty())
        return QValidator::Intermediate;
    if (strInput.size() > kMaxDigits)
        return QValidator::Invalid;
    for (QChar c : strInput) {
        if (c < u'0' || c > u'9')
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

void CSwitchTypeSpin::fixup(QString&) const
{
    // An emptied edit stays empty; the view has told the user already.
}
