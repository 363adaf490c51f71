#pragma once
// CSetFlagsDlg: "Set Flags", the flags and the type of several channels at
// once. Each flag is a three-state check box that starts checked when every
// selected channel has the flag, unchecked when none has it, and partly
// checked (left as it is) when they differ; the type starts at "TV" or
// "Radio" when all agree, otherwise at "(as they are)". Only what the user
// changes from that start is applied.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;

class CSetFlagsDlg : public QDialog {
    Q_OBJECT
public:
    // What to write; -1 leaves a field as each channel has it.
    struct Change {
        int nLock = -1;       // 0 or 1
        int nScrambled = -1;  // 0 or 1 (cas_type 0 or 65535)
        int nHide = -1;       // 0 or 1
        int nMediaMode = -1;  // 0 TV, 1 Radio

        bool IsEmpty() const { return nLock < 0 && nScrambled < 0 && nHide < 0 && nMediaMode < 0; }
    };

    // How many of the selected channels have each flag, and are radio.
    struct Counts {
        int nChannels = 0;
        int nLocked = 0;
        int nScrambled = 0;
        int nHidden = 0;
        int nRadio = 0;
    };

    CSetFlagsDlg(QWidget* pParent, const Counts& counts);

    // Valid after the dialog ended with OK.
    Change Result() const;

private:
    QCheckBox* MakeFlag(const QString& strText, const QString& strId, int nHave);

    Counts m_counts;
    QCheckBox* m_pLocked = nullptr;
    QCheckBox* m_pScrambled = nullptr;
    QCheckBox* m_pHide = nullptr;
    QComboBox* m_pType = nullptr;
    Qt::CheckState m_startLocked = Qt::PartiallyChecked;
    Qt::CheckState m_startScrambled = Qt::PartiallyChecked;
    Qt::CheckState m_startHide = Qt::PartiallyChecked;
    int m_nStartType = 0;
};
