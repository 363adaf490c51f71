#pragma once
// CEditNitDlg ("Edit NIT"): adds a transponder to a satellite (id 0) or
// changes the frequency, symbol rate, polarisation and FEC of the
// transponder of the given id. OK writes the record itself; the dialog stays
// open when the input is incomplete or the write fails. After OK TpId()
// names the (new) record.

#include "db/channel_db.h"
#include "db/records.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

class CEditNitDlg : public QDialog {
    Q_OBJECT
public:
    CEditNitDlg(QWidget* pParent, int nNitId, int nSatId);
    ~CEditNitDlg() override;

    int TpId() const { return m_nNitId; }

public slots:
    void accept() override;

private:
    bool WriteTp(const TpRecord& rec);

    CChannelDb m_db;
    int m_nNitId;
    int m_nSatId;
    TpRecord m_rec{};

    QLineEdit* m_pFreq = nullptr;
    QLineEdit* m_pSymbolRate = nullptr;
    QComboBox* m_pPolarity = nullptr;
    QComboBox* m_pFec = nullptr;
};
