/*
 * Sends the open, save and folder dialogs either to a hook or to QFileDialog. The hook is a single
 * static shared by every call, and an empty one means "use the real dialog". SetHook swaps it in
 * and hands back the old one, so a test can restore it afterwards.
 */
#include "framework/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace framework {
namespace {

// A function-local static, created on first use.
FileDialogs::Hook& CurrentHook()
{
    static FileDialogs::Hook hook;
    return hook;
}

}  // namespace

FileDialogs::Hook FileDialogs::SetHook(Hook hook)
{
    // Moving out leaves the stored hook in a valid state, which the next line overwrites.
    Hook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}

QString FileDialogs::GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                                     const QString& initialDir)
{
    if (CurrentHook())
        return CurrentHook()({FileDialogKind::Open, caption, initialDir, filter});
    return QFileDialog::getOpenFileName(parent, caption, initialDir, filter);
}

QString FileDialogs::GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                     const QString& defaultExt, const QString& initialName)
{
    QString path;
    if (CurrentHook()) {
        path = CurrentHook()({FileDialogKind::Save, caption, initialName, filter});
    } else {
        QFileDialog dialog(parent, caption, initialName, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        QString ext = defaultExt;
        // QFileDialog's default suffix takes no leading dot, so ".dat" becomes "dat".
        if (ext.startsWith(u'.'))
            ext.remove(0, 1);
        dialog.setDefaultSuffix(ext);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    // This also runs for a hook's answer. With defaultExt ".dat", "C:/x/list" becomes
    // "C:/x/list.dat"; with "dat" a dot is added first. "list.bak" keeps its own suffix.
    if (!path.isEmpty() && !defaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        if (!defaultExt.startsWith(u'.'))
            path += u'.';
        path += defaultExt;
    }
    return path;
}

QString FileDialogs::GetExistingDirectory(QWidget* parent, const QString& caption,
                                          const QString& initialDir)
{
    if (CurrentHook())
        return CurrentHook()({FileDialogKind::Folder, caption, initialDir, {}});
    return QFileDialog::getExistingDirectory(parent, caption, initialDir);
}

}  // namespace framework
