#pragma once
// CAboutDlg: the About box (dialog 100): the program icon, the version and
// the schema revision each target expects.

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
