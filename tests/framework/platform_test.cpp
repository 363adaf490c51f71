// The framework's platform plumbing: message boxes, modal runs, the settings
// store and the wait cursor.
#include "framework/message_boxes.h"
#include "framework/profile.h"
#include "framework/run_modal.h"
#include "framework/wait_cursor.h"
#include "res/resource_ids.h"
#include "settings_sandbox.h"
#include "test_waits.h"
#include "ui_script.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using framework::MbButtons;
using framework::MbIcon;
using framework::MessageBoxes;

// Presses a button of the real box that is about to run, once it is shown,
// and reports which button was the default one.
void PressWhenShown(QMessageBox::StandardButton which, QMessageBox::StandardButton* pDefault,
                    QString* pCaption)
{
    // The zero-delay timer fires only once an event loop runs, which is inside the box's own modal
    // run, so activeModalWidget is the box Show just opened. The lambda copies the pointers, so
    // the caller's locals must outlive that run, as they do here.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // An ASSERT inside a lambda returns only from the lambda, so a missing box fails the test
        // without ending the test body.
        ASSERT_NE(box, nullptr);
        *pDefault = box->standardButton(box->defaultButton());
        *pCaption = box->windowTitle();
        // Clicking the requested button ends the box's run, and Show reports that button in its
        // own numbering.
        box->button(which)->click();
    });
}

// No UiScript is alive here, so the real QMessageBox runs and the timer armed by PressWhenShown
// has to press a button for Show to return.
TEST(MessageBoxes, RealBoxHasYesAsDefaultAndReportsTheButtonPressed)
{
    MessageBoxes::SetCaption(QStringLiteral("Zonteq Velmora 1.2.1"));
    QMessageBox::StandardButton def = QMessageBox::NoButton;
    QString caption;
    PressWhenShown(QMessageBox::No, &def, &caption);
    // No is pressed, yet the recorded default is Yes, and the pressed No comes back as IDNO.
    EXPECT_EQ(MessageBoxes::Show(QStringLiteral("Do you want to save the changed DB contents?"),
                                 MbButtons::YesNo, MbIcon::Question),
              IDNO);
    EXPECT_EQ(def, QMessageBox::Yes);
    EXPECT_EQ(caption, QStringLiteral("Zonteq Velmora 1.2.1"));

    // def and caption are reused for the second box; with no buttons given it has only Ok, which
    // is also the default.
    PressWhenShown(QMessageBox::Ok, &def, &caption);
    EXPECT_EQ(MessageBoxes::Show(QStringLiteral("Select the Target, please!")), IDOK);
    EXPECT_EQ(def, QMessageBox::Ok);
}

TEST(MessageBoxes, ScriptAnswersAndRecordsEveryBox)
{
    UiScript ui;
    // One answer is queued, so only the first box is scripted and the later boxes find the queue
    // empty.
    ui.AnswerBox(IDNO);
    EXPECT_EQ(MessageBoxes::Show(QStringLiteral("q?"), MbButtons::YesNo, MbIcon::Question), IDNO);
    // Nothing queued: the default button, counted as unscripted.
    EXPECT_EQ(MessageBoxes::Show(QStringLiteral("again?"), MbButtons::YesNo, MbIcon::Question),
              IDYES);
    // Show with text alone records Ok buttons and no icon, as Boxes()[2] confirms below.
    EXPECT_EQ(MessageBoxes::Show(QStringLiteral("note")), IDOK);
    EXPECT_EQ(ui.BoxTexts(), (QStringList{QStringLiteral("q?"), QStringLiteral("again?"),
                                          QStringLiteral("note")}));
    EXPECT_EQ(ui.Boxes()[0].icon, MbIcon::Question);
    EXPECT_EQ(ui.Boxes()[2].buttons, MbButtons::Ok);
    EXPECT_EQ(ui.Boxes()[2].icon, MbIcon::None);
    // The count is 2 for "again?" and "note"; the answered "q?" is not counted.
    EXPECT_EQ(ui.Unscripted(), 2);
}

TEST(RunModal, HookFillsAndEndsTheDialog)
{
    UiScript ui;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("IDD_TEST"));
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("IDC_NAME"));

    // The hook gets the dialog before the run, may fill its children by object name, and its end
    // code becomes RunModal's result.
    ui.OnModal([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("IDC_NAME"))->setText(QStringLiteral("BBC"));
        d.accept();
    });
    EXPECT_EQ(framework::RunModal(dialog), IDOK);
    EXPECT_EQ(edit->text(), QStringLiteral("BBC"));

    ui.OnModal([](QDialog& d) { d.reject(); });
    EXPECT_EQ(framework::RunModal(dialog), IDCANCEL);

    // A code passed to done comes back unchanged: IDYES stays IDYES and is not mapped to IDOK.
    ui.OnModal([](QDialog& d) { d.done(IDYES); });
    EXPECT_EQ(framework::RunModal(dialog), IDYES);

    ui.OnModal([](QDialog&) {});  // left open: counts as cancelled
    EXPECT_EQ(framework::RunModal(dialog), IDCANCEL);
    // RunModal hides a dialog that its hook left open.
    EXPECT_FALSE(dialog.isVisible());

    EXPECT_EQ(framework::RunModal(dialog), IDCANCEL);  // nothing queued: rejected
    // All five runs are recorded by the dialog's object name. Only the last one is unscripted: the
    // empty hook queued before it still counts as scripted.
    EXPECT_EQ(ui.Dialogs().size(), 5);
    EXPECT_EQ(ui.Dialogs().front(), QStringLiteral("IDD_TEST"));
    EXPECT_EQ(ui.Unscripted(), 1);
}

// Without a window manager nothing gives the activation back when a modal
// box or dialog goes away: X drops the focus, and the window underneath gets
// no keys (Ctrl+S after confirming a deletion did nothing). The box and the
// modal run hand it back themselves.
TEST(ModalRuns, GiveTheKeyboardBackToTheWindowTheyCovered)
{
    // owner must be the active window before any box runs, or the waits that follow would prove
    // nothing.
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }, kEventWaitMs));

    // Ends the modal widget about to run, losing the activation on the way
    // as the X server does when the focused window is unmapped.
    auto endLosingActivation = [](std::function<void(QDialog*)> end) {
        // As in PressWhenShown, the zero-delay timer runs inside the modal run, so the active
        // modal widget is the box or dialog being shown.
        QTimer::singleShot(0, [end] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // finished fires as the dialog closes. Clearing the active window at that point leaves
            // the framework's own handback as the only way owner can become active again.
            QObject::connect(dialog, &QDialog::finished,
                             [] { QApplication::setActiveWindow(nullptr); });
            end(dialog);
        });
    };

    endLosingActivation([](QDialog* box) {
        // The modal widget here is the QMessageBox that Show opened, so the cast reaches its Yes
        // button.
        static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(MessageBoxes::Show(QStringLiteral("Do you want to delete this channel from DB?"),
                                 MbButtons::YesNo, MbIcon::Question),
              IDYES);
    EXPECT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }, kEventWaitMs));

    // The dialog's parent is owner, the window it covers.
    QDialog dialog(&owner);
    endLosingActivation([](QDialog* d) { d->accept(); });
    EXPECT_EQ(framework::RunModal(dialog), IDOK);
    EXPECT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }, kEventWaitMs));
}

TEST(FileDialogs, SaveAppendsTheDefaultExtensionOnlyWhenMissing)
{
    UiScript ui;
    struct Case {
        const char* answer;
        const char* expected;
    };
    // A suffix is added only when none is present: "/x/name" becomes "/x/name.dat". "/x/name.dat"
    // and "/x/name.db" are kept as they are. An empty answer stays empty.
    for (Case c : {Case{"/x/name", "/x/name.dat"}, Case{"/x/name.dat", "/x/name.dat"},
                   Case{"/x/name.db", "/x/name.db"}, Case{"", ""}}) {
        ui.AnswerFileDialog(QString::fromLatin1(c.answer));
        EXPECT_EQ(framework::FileDialogs::GetSaveFileName(nullptr, QStringLiteral("Save As"),
                                                          QStringLiteral("DB Edit Files (*.dat)"),
                                                          QStringLiteral(".dat")),
                  QString::fromLatin1(c.expected));
    }
}

TEST(Profile, ValuesLiveUnderTheRegistryKeyAndSurviveANewReader)
{
    SettingsSandbox sandbox;
    // The two names become the folder and the file name of the .conf under the sandbox's config
    // home, the file opened below.
    framework::Profile::SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"),
                                       QStringLiteral("Zonteq Velmora 1.2.1"));
    // Before any write the default comes back: 32799 in, 32799 out.
    EXPECT_EQ(framework::Profile::GetInt(QStringLiteral("VelmoraSetting"), QStringLiteral("Target"),
                                         32799),
              32799);
    ASSERT_TRUE(framework::Profile::WriteInt(QStringLiteral("VelmoraSetting"),
                                             QStringLiteral("Target"), 32798));
    EXPECT_EQ(framework::Profile::GetInt(QStringLiteral("VelmoraSetting"), QStringLiteral("Target"),
                                         32799),
              32798);

    QFile file(
            QDir(sandbox.ConfigHome())
                    .filePath(QStringLiteral(
                            "Local AppWizard-Generated Applications/Zonteq Velmora 1.2.1.conf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The section is the group name and the entry is the key; the file text is streamed on
    // failure.
    EXPECT_TRUE(text.contains("[VelmoraSetting]")) << text.constData();
    EXPECT_TRUE(text.contains("Target=32798")) << text.constData();

    // A value that is not a number reads as the default.
    sandbox.SetValue(QStringLiteral("VelmoraSetting/Device"), QStringLiteral("USB"));
    // "USB" does not parse as an integer, so the call returns the default 32804, not 0.
    EXPECT_EQ(framework::Profile::GetInt(QStringLiteral("VelmoraSetting"), QStringLiteral("Device"),
                                         32804),
              32804);
}

TEST(WaitCursor, NestsAndRestores)
{
    EXPECT_FALSE(framework::WaitCursor::IsShown());
    {
        framework::WaitCursor outer;
        {
            framework::WaitCursor inner;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // Restoring the inner guard does not end the wait cursor while the outer guard still
            // holds it.
            inner.Restore();
            inner.Restore();  // twice is harmless
            EXPECT_TRUE(framework::WaitCursor::IsShown());
        }
        // Destroying an inner guard that was already restored does not take away the outer guard's
        // cursor.
        EXPECT_TRUE(framework::WaitCursor::IsShown());
    }
    EXPECT_FALSE(framework::WaitCursor::IsShown());
    // After the outer guard ends, no override cursor is left on the application's stack.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
