#pragma once
// RunModal: runs a dialog modally and returns how it ended: IDOK when it was
// accepted, IDCANCEL when it was rejected or closed, or the code given to
// QDialog::done() for any other code (res/resource_ids.h).
//
// Dialogs are always run through here (never QDialog::exec), so a test can
// take the user's place: with a hook installed, RunModal shows the dialog
// (not modally), hands it to the hook, which fills its controls and presses
// its buttons (accept(), reject(), a click on OK); when the hook returns the
// dialog must be finished, otherwise it counts as cancelled. A hook that has
// to wait for a dialog to end by itself (a worker thread) spins the event
// loop until the dialog is hidden.

#include <QString>

#include <functional>

class QDialog;

namespace framework {

using ModalHook = std::function<void(QDialog& dialog)>;

int RunModal(QDialog& dialog);

// Installs the hook; returns the previous one. Empty: real modal runs.
ModalHook SetModalHook(ModalHook hook);

}  // namespace framework
