#pragma once
// OK and Cancel as every dialog of the program has them.

class QDialog;
class QDialogButtonBox;

namespace framework {

// A button box with OK and Cancel, named IDOK and IDCANCEL, wired to the
// dialog's accept() and reject() (virtual: a dialog's own override runs).
// The caller places it in its layout.
QDialogButtonBox* MakeOkCancelButtons(QDialog* pDialog);

}  // namespace framework
