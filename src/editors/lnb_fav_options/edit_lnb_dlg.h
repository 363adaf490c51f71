#pragma once
// CEditLnbDlg ("Edit LNB", template 165): fills or changes one LNB slot of
// the LNB screen: satellite, LNB type and local oscillator frequencies,
// DiSEqC 1.0 / 1.1 ports, 22 kHz tone and the transponder the receiver
// tunes for this slot. It works on the caller's record and writes it only
// on OK; it reads satellites and transponders and writes nothing to the
// database.

#include "db/channel_db.h"
#include "db/records.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

class CEditLnbDlg : public QDialog {
    Q_OBJECT
public:
    // Entries of the LNB type list (index = lnb_type).
    static constexpr int kLnbTypeC = 0;
    static constexpr int kLnbTypeKu = 1;
    static constexpr int kLnbTypeUniversal = 2;

    CEditLnbDlg(QWidget* pParent, LnbRecord* pRec);
    ~CEditLnbDlg() override;

public slots:
    void accept() override;

private:
    void OnInitDialog();
    void FillTps(uint16_t nSatId);
    void OnSatelliteChange();
    void OnLnbTypeChange();
    // The number at the start of a text, as the frequency fields read it;
    // false (after telling the user) when it does not fit 16 bits.
    bool ReadFrequency(const QString& strText, const QString& strField, uint16_t* pValue);

    LnbRecord* m_pRec;
    CChannelDb m_db;
    bool m_bLoading = false;

    QComboBox* m_pSatellite = nullptr;
    QComboBox* m_pLnbType = nullptr;
    QLineEdit* m_pLocalFreq = nullptr;
    QLineEdit* m_pLocalFreqHigh = nullptr;
    QComboBox* m_pDiseqc10 = nullptr;
    QComboBox* m_pDiseqc11 = nullptr;
    QComboBox* m_pTone22k = nullptr;
    QComboBox* m_pTpFreq = nullptr;
};
