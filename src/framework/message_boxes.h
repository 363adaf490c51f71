#pragma once
// MessageBoxes: every message box of the program. Views and dialogs call
// MessageBoxes::Show (never QMessageBox) so that tests can answer them.
//
//   MessageBoxes::Show("Select the Target, please!");
//   if (MessageBoxes::Show("Do you want to delete this channel from DB?",
//                          MbButtons::YesNo, MbIcon::Question) == IDYES) ...
//
// The result is the id of the button pressed (IDOK, IDCANCEL, IDYES, IDNO,
// IDRETRY from res/resource_ids.h). A Yes/No question has Yes as its default
// button, OK/Cancel has OK. The caption is the application's title unless
// the caller names one; a topmost box stays above every other window.
//
// Tests install a hook (see SetHook) that receives every box instead of the
// user; tests/support/ui_script.h wraps it in a scripted-answer queue.

#include <QString>

#include <functional>

namespace framework {

enum class MbButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MbIcon { None, Information, Warning, Error, Question };

struct MessageBoxRequest {
    QString text;
    QString caption;
    MbButtons buttons = MbButtons::Ok;
    MbIcon icon = MbIcon::None;
    bool topmost = false;
};

class MessageBoxes {
public:
    using Hook = std::function<int(const MessageBoxRequest&)>;

    static int Show(const QString& text, MbButtons buttons = MbButtons::Ok,
                    MbIcon icon = MbIcon::None);
    // A box with a caption of its own (empty: the application's title).
    static int Show(const QString& text, MbButtons buttons, MbIcon icon, const QString& caption,
                    bool topmost = false);

    // The caption of every box (the application sets its title here).
    static void SetCaption(const QString& caption);
    static QString Caption();

    // Installs a hook that answers every box; returns the previous one.
    // An empty hook shows real boxes again.
    static Hook SetHook(Hook hook);

    // The button a box answers with when the user just presses Enter.
    static int DefaultButton(MbButtons buttons);
};

}  // namespace framework
