/*
 * Builds the dialog shown before a reference order is applied: a plain-text summary label, a check
 * box for copying favourite groups, and a Cancel button with a default Apply button that accepts.
 */
#include "editors/channels/order_import_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

COrderImportDlg::COrderImportDlg(QWidget* pParent, const QString& strSummary, bool bHasGroups)
    : QDialog(pParent)
{
    setObjectName(QStringLiteral("COrderImportDlg"));
    setWindowTitle(QStringLiteral("Order from another database"));
    auto* pLayout = new QVBoxLayout(this);
    m_pSummary = new QLabel(strSummary, this);
    m_pSummary->setObjectName(QStringLiteral("summary"));
    // Plain text, so the summary's line breaks are shown as they are and nothing in it is read as
    // rich text.
    m_pSummary->setTextFormat(Qt::PlainText);
    pLayout->addWidget(m_pSummary);
    m_pFavGroups = new QCheckBox(QStringLiteral("Copy the favourite groups too"), this);
    m_pFavGroups->setObjectName(QStringLiteral("copyFavGroups"));
    // Disabled when the reference has no groups, so the user cannot tick it then.
    m_pFavGroups->setEnabled(bHasGroups);
    pLayout->addWidget(m_pFavGroups);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* pApply =
            pButtons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    // Apply is the default button, so Enter applies.
    pApply->setDefault(true);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

bool COrderImportDlg::CopyFavGroups() const
{
    // Enabled counts too, so a box disabled for lack of groups never asks for a copy.
    return m_pFavGroups->isEnabled() && m_pFavGroups->isChecked();
}

QString COrderImportDlg::Summary() const
{
    return m_pSummary->text();
}
