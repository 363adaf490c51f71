#pragma once
// CEditSatDlg ("Edit Sattelite"): adds a satellite (id 0) or changes the name
// and orbital position of the satellite of the given id. OK writes the
// record itself; the dialog stays open when the input is incomplete, out of
// range or the write fails. After OK SatelliteId() names the (new) record.

#include "db/channel_db.h"
#include "db/records.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

class CEditSatDlg : public QDialog {
    Q_OBJECT
public:
    CEditSatDlg(QWidget* pParent, int nSatId);
    ~CEditSatDlg() override;

    int SatelliteId() const { return m_nSatId; }

    // Hemisphere list indexes.
    static constexpr int kEast = 0;
    static constexpr int kWest = 1;

    // A position text as tenths of a degree: leading blanks, an optional
    // sign, digits with an optional decimal point and exponent (no number
    // gives 0), times 10 and truncated toward zero. False when the value
    // cannot be held (far beyond any longitude).
    static bool ParsePositionTenths(const QString& strText, int* pTenths);

public slots:
    void accept() override;

private:
    bool WriteSatellite(const QByteArray& name, int nPosition);

    CChannelDb m_db;
    int m_nSatId;
    SatRecord m_rec{};
    QByteArray m_loadedName;  // the name as read, written back untouched
    QString m_strLoadedName;  // the same, as shown

    QLineEdit* m_pName = nullptr;
    QComboBox* m_pHemisphere = nullptr;
    QLineEdit* m_pPosition = nullptr;
};
