/*
 * Shows the program's message boxes through QMessageBox, or passes each one to an installed hook
 * that answers without opening a window. Show settles the caption and builds a MessageBoxRequest.
 * With no hook, it pairs Qt standard buttons with resource ids, runs the box over the active
 * window and maps the clicked button back to its id. The hook and the caption are function-local
 * statics shared by every call.
 */
#include "framework/message_boxes.h"

#include "res/resource_ids.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <vector>

namespace framework {
namespace {

MessageBoxes::Hook& CurrentHook()
{
    static MessageBoxes::Hook hook;
    return hook;
}

QString& CurrentCaption()
{
    static QString caption;
    return caption;
}

// MbIcon::Error maps to Qt's Critical icon; None, and any value the switch does not list, give no
// icon.
QMessageBox::Icon ToQtIcon(MbIcon icon)
{
    switch (icon) {
    case MbIcon::Information:
        return QMessageBox::Information;
    case MbIcon::Warning:
        return QMessageBox::Warning;
    case MbIcon::Error:
        return QMessageBox::Critical;
    case MbIcon::Question:
        return QMessageBox::Question;
    case MbIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

// Matches the first entry Show puts in its choice list and makes the default button, e.g.
// RetryCancel gives IDRETRY and YesNoCancel gives IDYES.
int MessageBoxes::DefaultButton(MbButtons buttons)
{
    switch (buttons) {
    case MbButtons::Ok:
    case MbButtons::OkCancel:
        return IDOK;
    case MbButtons::YesNo:
    case MbButtons::YesNoCancel:
        return IDYES;
    case MbButtons::RetryCancel:
        return IDRETRY;
    }
    return IDOK;
}

void MessageBoxes::SetCaption(const QString& caption)
{
    CurrentCaption() = caption;
}

QString MessageBoxes::Caption()
{
    return CurrentCaption();
}

MessageBoxes::Hook MessageBoxes::SetHook(Hook hook)
{
    // Moving the old hook out first empties the slot before the new one goes in; the moved-out
    // hook goes back to the caller so it can be restored later.
    Hook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}

int MessageBoxes::Show(const QString& text, MbButtons buttons, MbIcon icon)
{
    return Show(text, buttons, icon, QString());
}

int MessageBoxes::Show(const QString& text, MbButtons buttons, MbIcon icon, const QString& caption,
                       bool topmost)
{
    // An empty caption falls back to the stored one, so a hook sees the same caption a real box
    // would show.
    MessageBoxRequest request{text, caption.isEmpty() ? Caption() : caption, buttons, icon,
                              topmost};
    if (CurrentHook())
        return CurrentHook()(request);

    // Guarded pointer: if the active window is destroyed while the box runs, owner becomes null
    // and is left alone afterwards.
    QPointer<QWidget> owner = QApplication::activeWindow();
    QMessageBox box(ToQtIcon(icon), request.caption, text, QMessageBox::NoButton, owner);
    if (topmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    struct Choice {
        QMessageBox::StandardButton qt;
        int id;
    };
    // Each entry pairs a Qt button with the id returned for it; the first entry becomes the
    // default and the last is the answer when the box closes without a button.
    std::vector<Choice> choices;
    switch (buttons) {
    case MbButtons::Ok:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    case MbButtons::OkCancel:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MbButtons::YesNo:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MbButtons::YesNoCancel:
        choices = {{QMessageBox::Yes, IDYES},
                   {QMessageBox::No, IDNO},
                   {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MbButtons::RetryCancel:
        choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    }
    for (const Choice& c : choices)
        box.addButton(c.qt);
    box.setDefaultButton(choices.front().qt);
    // Escape means the most cautious answer: Cancel where there is one.
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        box.setEscapeButton(cancel);
    box.exec();
    // The window the box was shown over gets the keyboard back, as it does
    // on a desktop whose window manager hands activation to the transient's
    // parent; without that (no window manager) the keys would go nowhere
    // until the user clicks the window.
    if (owner && owner->isVisible())
        owner->activateWindow();
    // clickedButton is null when no button was pressed, so no choice matches; YesNo closed from
    // the title bar then returns IDNO, while a plain Ok box returns IDOK.
    QAbstractButton* clicked = box.clickedButton();
    for (const Choice& c : choices)
        if (clicked == box.button(c.qt))
            return c.id;
    // Closed without a button (Escape, window close): the "no" side.
    return choices.size() > 1 ? choices.back().id : choices.front().id;
}

}  // namespace framework
