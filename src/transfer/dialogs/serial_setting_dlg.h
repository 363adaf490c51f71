#pragma once
// CSerialSettingDlg ("Serial Setting"): picks the port serial transfers open.
// The list holds "COM1" to "COM4" and, after them, the serial devices present
// on this machine (USB adapters and their stable by-id names); the rate list
// shows the one fixed rate. OK stores the choice as the serial port name and
// in the settings store, so the next run starts with it.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;

class CSerialSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSerialSettingDlg(QWidget* pParent = nullptr);

    void accept() override;

    // "COM1".."COM4", then the serial devices found under devRoot ("/dev"):
    // ttyUSB*, ttyACM* and serial/by-id/*, each group in name order.
    static QStringList AvailablePorts(const QString& devRoot = QStringLiteral("/dev"));

    // The port name kept in the settings store, applied at start-up.
    static void RestoreStoredPort();

private:
    QComboBox* m_pPort = nullptr;
    QComboBox* m_pBaud = nullptr;
};
