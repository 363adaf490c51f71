/*
 * Builds the shared OK/Cancel button box, names each button after its resource id so code can find
 * it by object name, and connects the box's accepted and rejected signals to the dialog.
 */
#include "framework/dialog_buttons.h"

#include "res/resource_ids.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace framework {

QDialogButtonBox* MakeOkCancelButtons(QDialog* pDialog)
{
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog);
    pButtons->button(QDialogButtonBox::Ok)->setObjectName(VELMORA_OBJECT_NAME(IDOK));
    pButtons->button(QDialogButtonBox::Cancel)->setObjectName(VELMORA_OBJECT_NAME(IDCANCEL));
    QObject::connect(pButtons, &QDialogButtonBox::accepted, pDialog, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, pDialog, &QDialog::reject);
    return pButtons;
}

}  // namespace framework
