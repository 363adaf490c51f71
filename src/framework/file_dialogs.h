#pragma once
// FileDialogs: the open, save and folder dialogs. Views and dialogs call
// these (never QFileDialog) so that tests can answer them with a hook.
//
// Every call returns the chosen path, or an empty string when the user
// cancelled. GetSaveFileName appends the default extension (".dat") when the
// chosen name has none, also for an answer given by a hook.

#include <QString>

#include <functional>

class QWidget;

namespace framework {

enum class FileDialogKind { Open, Save, Folder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString caption;
    QString initialPath;  // file name (Save) or folder (Open, Folder)
    QString filter;       // Qt filter text, "DB Edit Files (*.dat);;All Files (*)"
};

class FileDialogs {
public:
    using Hook = std::function<QString(const FileDialogRequest&)>;

    static QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                                   const QString& initialDir = {});
    static QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                   const QString& defaultExt, const QString& initialName = {});
    static QString GetExistingDirectory(QWidget* parent, const QString& caption,
                                        const QString& initialDir = {});

    // Installs a hook that answers every dialog; returns the previous one.
    static Hook SetHook(Hook hook);
};

}  // namespace framework
