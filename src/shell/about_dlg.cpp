/*
 * Builds the About dialog: the program icon, a column of version and revision lines, and an OK
 * button that accepts.
 */
#include "shell/about_dlg.h"

#include "res/resource_ids.h"
#include "shell/artwork.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    // Object names come from resource ids, so a lookup by name finds these controls; every label
    // shares IDC_STATIC's name.
    setObjectName(VELMORA_OBJECT_NAME(IDD_ABOUTBOX));
    setWindowTitle(QStringLiteral("About Velmora"));

    auto* icon = new QLabel(this);
    icon->setObjectName(VELMORA_OBJECT_NAME(IDC_STATIC));
    icon->setPixmap(DrawAppIcon().pixmap(32, 32));

    auto* texts = new QVBoxLayout;
    for (const char* line : {"Zonteq Velmora Version 1.2.1", "DB revision of Corvid200 : 1.4",
                             "DB revision of Veyra300 : 1.7", "DB revision of Veyra400 : 1.10"}) {
        auto* label = new QLabel(QString::fromLatin1(line), this);
        label->setObjectName(VELMORA_OBJECT_NAME(IDC_STATIC));
        texts->addWidget(label);
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(VELMORA_OBJECT_NAME(IDOK));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addLayout(texts, 0, 1);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    grid->setHorizontalSpacing(16);
    // Fixed at the size the finished layout asks for, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}
