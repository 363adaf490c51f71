#pragma once
// CSelectNitDlg ("Select NIT"): the user picks a satellite, then the
// transponder that carries the channel. It reads and writes the caller's
// SAT_ID and NIT_ID variables in place and writes nothing to the database.

#include "db/channel_db.h"

#include <QDialog>

class QListWidget;

class CSelectNitDlg : public QDialog {
    Q_OBJECT
public:
    CSelectNitDlg(QWidget* pParent, int* pSatId, int* pNitId);
    ~CSelectNitDlg() override;

    QListWidget* SatelliteList() const { return m_pSatList; }
    QListWidget* TpList() const { return m_pTpList; }

public slots:
    void accept() override;

private:
    void FillTpList(int nSatId);
    void OnSatSelChange();
    void OnTpSelChange();

    CChannelDb m_db;
    int* m_pSatId;
    int* m_pNitId;
    QListWidget* m_pSatList = nullptr;
    QListWidget* m_pTpList = nullptr;
};
