#include "framework/run_modal.h"

#include "res/resource_ids.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace framework {
namespace {

ModalHook& CurrentHook()
{
    static ModalHook hook;
    return hook;
}

int ToResultId(int result)
{
    if (result == QDialog::Accepted)
        return IDOK;
    if (result == QDialog::Rejected)
        return IDCANCEL;
    return result;
}

}  // namespace

ModalHook SetModalHook(ModalHook hook)
{
    ModalHook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}

int RunModal(QDialog& dialog)
{
    if (!CurrentHook()) {
        // The window that was active gets the keyboard back when the dialog
        // ends, also where no window manager does that.
        QPointer<QWidget> owner = QApplication::activeWindow();
        const int result = dialog.exec();
        if (owner && owner != &dialog && owner->isVisible())
            owner->activateWindow();
        return ToResultId(result);
    }

    // Copy: the hook may install another hook for a nested dialog.
    ModalHook hook = CurrentHook();
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    QCoreApplication::processEvents();
    hook(dialog);
    if (dialog.isVisible()) {
        dialog.hide();
        return IDCANCEL;
    }
    return ToResultId(dialog.result());
}

}  // namespace framework
