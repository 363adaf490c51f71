/*
 * Lets the user choose the serial port. The list joins four fixed COM names with the ttyUSB,
 * ttyACM and serial/by-id entries found under a device root, plus the remembered name. Accept
 * hands a non-empty choice to the port layer and stores it in the settings store.
 * RestoreStoredPort reads it back and applies it only when the port layer can resolve it.
 */
#include "transfer/dialogs/serial_setting_dlg.h"

#include "framework/dialog_buttons.h"
#include "framework/profile.h"
#include "res/resource_ids.h"

#include "transfer/serial_port.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kSettingSection = "VelmoraSetting";
constexpr const char* kPortEntry = "SerialPort";

}  // namespace

CSerialSettingDlg::CSerialSettingDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(VELMORA_OBJECT_NAME(IDD_SERIAL_SETTING));
    setWindowTitle(QStringLiteral("Serial Setting"));

    m_pPort = new QComboBox(this);
    m_pPort->setObjectName(VELMORA_OBJECT_NAME(IDC_SERIAL_PORT));
    m_pBaud = new QComboBox(this);
    m_pBaud->setObjectName(VELMORA_OBJECT_NAME(IDC_SERIAL_BAUD));

    QStringList ports = AvailablePorts();
    const QString current = QString::fromStdString(GetSerialPortName());
    // A remembered adapter that is unplugged now still shows as the choice.
    if (!ports.contains(current))
        ports.append(current);
    m_pPort->addItems(ports);
    // The index is always found, because the current name was appended above when it was missing.
    m_pPort->setCurrentIndex(static_cast<int>(ports.indexOf(current)));
    // Only SerialBaudRate is offered and accept never reads this box, so the rate cannot be
    // changed here.
    m_pBaud->addItem(QString::number(SerialBaudRate));
    m_pBaud->setCurrentIndex(0);

    auto* pForm = new QFormLayout;
    pForm->addRow(QStringLiteral("Serial Port :"), m_pPort);
    pForm->addRow(QStringLiteral("Baud Rate :"), m_pBaud);

    QDialogButtonBox* pButtons = framework::MakeOkCancelButtons(this);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(pButtons);
}

void CSerialSettingDlg::accept()
{
    const QString port = m_pPort->currentText();
    // An empty choice keeps the port layer and the stored setting as they were, yet the dialog
    // still closes with accept.
    if (!port.isEmpty()) {
        SetSerialPortName(port.toStdString());
        framework::Profile::WriteString(QString::fromLatin1(kSettingSection),
                                        QString::fromLatin1(kPortEntry), port);
    }
    QDialog::accept();
}

QStringList CSerialSettingDlg::AvailablePorts(const QString& devRoot)
{
    QStringList ports{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                      QStringLiteral("COM4")};
    const QDir dev(devRoot);
    const auto entries = [](const QDir& dir, const QStringList& patterns) {
        QStringList found;
        // QDir::System is needed because device nodes are not regular files. With devRoot /dev,
        // ttyUSB0 comes back as /dev/ttyUSB0, and names are sorted.
        for (const QString& name :
             dir.entryList(patterns, QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
            found.append(dir.filePath(name));
        return found;
    };
    ports += entries(dev, {QStringLiteral("ttyUSB*")});
    ports += entries(dev, {QStringLiteral("ttyACM*")});
    // A missing serial/by-id directory adds nothing.
    ports += entries(QDir(dev.filePath(QStringLiteral("serial/by-id"))), {QStringLiteral("*")});
    return ports;
}

void CSerialSettingDlg::RestoreStoredPort()
{
    const QString port = framework::Profile::GetString(QString::fromLatin1(kSettingSection),
                                                       QString::fromLatin1(kPortEntry));
    // Only names the port layer can open are taken back.
    if (!port.isEmpty() && !SerialDevicePath(port.toStdString()).empty())
        SetSerialPortName(port.toStdString());
}
