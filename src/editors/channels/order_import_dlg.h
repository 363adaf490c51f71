#pragma once
// COrderImportDlg: what applying a reference order would do, before
// anything changes: how many of the listed channels were found in the
// reference and by which rule, how many were not, and a check box to copy
// the reference's favourite groups too. Apply (OK) or Cancel.

#include <QDialog>

class QCheckBox;
class QLabel;

class COrderImportDlg : public QDialog {
    Q_OBJECT
public:
    COrderImportDlg(QWidget* pParent, const QString& strSummary, bool bHasGroups);

    bool CopyFavGroups() const;
    QCheckBox* FavGroupsBox() const { return m_pFavGroups; }
    QString Summary() const;

private:
    QLabel* m_pSummary = nullptr;
    QCheckBox* m_pFavGroups = nullptr;
};
