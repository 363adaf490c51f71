// Active target and transmission device: commands, check marks, status
// panes, the settings store, and their restoring at start-up.
#include "shell_fixture.h"

#include "db/db_globals.h"
#include "framework/profile.h"
#include "res/resource_ids.h"
#include "shell/menu_bar.h"

#include <QAction>
#include <cstring>

namespace {

// Which of the target and device items carry a check mark.
std::vector<int> CheckedItems(CMainFrame* frame)
{
    // The update pass runs first so that each isChecked read below reflects the current target and
    // device globals rather than an earlier state.
    frame->UpdateCommandUI();
    std::vector<int> checked;
    // The result keeps this list's order, so expected vectors must name the target item before the
    // device item, e.g. {ID_TARGET_VEYRA400, ID_DEVICE_USB}.
    for (int id : {ID_TARGET_CORVID200, ID_TARGET_VEYRA300, ID_TARGET_VEYRA400, ID_DEVICE_SERIAL,
                   ID_DEVICE_USB, ID_DEVICE_FTP})
        if (frame->CommandAction(id)->isChecked())
            checked.push_back(id);
    return checked;
}

TEST_F(ShellTest, FirstStartShowsUnknownUntilTheStoredSettingsApply)
{
    // The frame alone: both panes "Unknown" before the channel list starts.
    framework::Profile::SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"),
                                       QStringLiteral("Zonteq Velmora 1.2.1"));
    {
        // The frame is built directly on its own document, outside Start(), so the panes can be
        // read between OnCreate and OnCreateClient; the block ends and destroys both before Start
        // builds the whole program.
        CVelmoraDoc doc;
        CMainFrame frame(&doc);
        ASSERT_TRUE(frame.OnCreate());
        EXPECT_EQ(frame.PaneText(0), QStringLiteral("Ready"));
        EXPECT_EQ(frame.PaneText(1), QStringLiteral("Unknown"));
        EXPECT_EQ(frame.PaneText(2), QStringLiteral("Unknown"));
        EXPECT_EQ(frame.PaneText(3), QString());
        // After OnCreate alone, nothing has been written to the settings store yet.
        EXPECT_FALSE(m_sandbox.Value(QStringLiteral("VelmoraSetting/Target")).isValid());
        // Only once the client is created do the panes switch to Veyra400 and USB, the values a
        // start with an empty store arrives at.
        ASSERT_TRUE(frame.OnCreateClient());  // the channel list's initial update
        EXPECT_EQ(frame.PaneText(1), QStringLiteral("Veyra400"));
        EXPECT_EQ(frame.PaneText(2), QStringLiteral("USB"));
    }

    Start();
    EXPECT_EQ(Frame()->DisplayedTitle(), QStringLiteral("Untitled - Zonteq Velmora 1.2.1"));
    EXPECT_EQ(Frame()->PaneText(1), QStringLiteral("Veyra400"));
    EXPECT_EQ(Frame()->PaneText(2), QStringLiteral("USB"));
    EXPECT_EQ(CheckedItems(Frame()), (std::vector<int>{ID_TARGET_VEYRA400, ID_DEVICE_USB}));
    // After a normal start with nothing chosen, both values are already stored as integers.
    EXPECT_EQ(m_sandbox.Value(QStringLiteral("VelmoraSetting/Target")).toInt(), 32799);
    EXPECT_EQ(m_sandbox.Value(QStringLiteral("VelmoraSetting/Device")).toInt(), 32804);
    EXPECT_EQ(g_nTarget, kTargetVeyra400);
    // The expected revision string follows the target: Veyra400 goes with "$Revision: 1.10 $".
    EXPECT_STREQ(g_pszExpectedRevision, "$Revision: 1.10 $");
    EXPECT_EQ(g_nDevice, kDeviceUsb);
}

TEST_F(ShellTest, ChoosingATargetOrDeviceIsShownAndStoredAtOnce)
{
    Start();
    struct Case {
        int id;
        int target;
        const char* revision;
        const char* status;
    };
    // Each case changes the target from the one before: 400 to 300, 300 to Corvid200, Corvid200
    // back to 400. The loop ends on Veyra400, which the check mark test after the device switch
    // relies on.
    for (Case c : {Case{ID_TARGET_VEYRA300, kTargetVeyra300, "$Revision: 1.7 $", "Veyra300"},
                   Case{ID_TARGET_CORVID200, kTargetCorvid200, "$Revision: 1.4 $", "Corvid200"},
                   Case{ID_TARGET_VEYRA400, kTargetVeyra400, "$Revision: 1.10 $", "Veyra400"}}) {
        Frame()->CommandAction(c.id)->trigger();
        EXPECT_EQ(m_sandbox.Value(QStringLiteral("VelmoraSetting/Target")).toInt(), c.id);
        EXPECT_EQ(g_nTarget, c.target);
        EXPECT_STREQ(g_pszExpectedRevision, c.revision);
        EXPECT_EQ(Frame()->PaneText(1), QString::fromLatin1(c.status));
        // The document records the command id that chose the target, the same value the store
        // holds.
        EXPECT_EQ(Doc()->m_nTargetCmd, c.id);
    }
    Frame()->CommandAction(ID_DEVICE_SERIAL)->trigger();
    // Choosing a device changes only the device value, pane 2 and the device check mark; the
    // target stays Veyra400.
    EXPECT_EQ(m_sandbox.Value(QStringLiteral("VelmoraSetting/Device")).toInt(), 32803);
    EXPECT_EQ(g_nDevice, kDeviceSerial);
    EXPECT_EQ(Frame()->PaneText(2), QStringLiteral("Serial"));
    EXPECT_EQ(CheckedItems(Frame()), (std::vector<int>{ID_TARGET_VEYRA400, ID_DEVICE_SERIAL}));

    // Veyra300 chosen: the next start shows it.
    Frame()->CommandAction(ID_TARGET_VEYRA300)->trigger();
    EXPECT_EQ(m_sandbox.Value(QStringLiteral("VelmoraSetting/Target")).toInt(), 32798);
    // Stop ends the program with no save prompt, so the restart reads only what the store already
    // holds.
    Stop();
    Start();
    EXPECT_EQ(Frame()->PaneText(1), QStringLiteral("Veyra300"));
    EXPECT_EQ(Frame()->PaneText(2), QStringLiteral("Serial"));
    EXPECT_EQ(CheckedItems(Frame()), (std::vector<int>{ID_TARGET_VEYRA300, ID_DEVICE_SERIAL}));
}

TEST_F(ShellTest, UnknownStoredIdsSelectNothingAndFtpIsStoredAsIs)
{
    // The sandbox writes under the key the program uses.
    framework::Profile::SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"),
                                       QStringLiteral("Zonteq Velmora 1.2.1"));
    // 12345 matches no target command, so the start selects no target.
    m_sandbox.SetValue(QStringLiteral("VelmoraSetting/Target"), 12345);
    m_sandbox.SetValue(QStringLiteral("VelmoraSetting/Device"), 32805);
    Start();
    EXPECT_EQ(Frame()->PaneText(1), QStringLiteral("Unknown"));
    EXPECT_EQ(Frame()->PaneText(2), QStringLiteral("FTP"));
    EXPECT_EQ(g_nTarget, kTargetNone);
    EXPECT_STREQ(g_pszExpectedRevision, "Unknown");
    EXPECT_EQ(g_nDevice, kDeviceFtp);
    // No target item carries a check mark, and the FTP device item does not either, although pane
    // 2 and g_nDevice report FTP.
    EXPECT_TRUE(CheckedItems(Frame()).empty());

    const QString a = MakeDb("a.dat", SampleTarget::Veyra400);
    // With no active target, opening a file is refused: a null document, and the only box asks for
    // a target.
    EXPECT_EQ(App()->OpenDocumentFile(a), nullptr);
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{QStringLiteral("Select the Target, please!")});
}

TEST_F(ShellTest, CommandsWithoutHandlersAreDisabledAndRenumberStaysEnabled)
{
    Start();
    // Enabled states are read only after an update pass.
    Frame()->UpdateCommandUI();
    for (int id : {ID_DEVICE_FTP, ID_FTP_SETTING, ID_FORMAT_IMPORT_SATCODX, ID_FORMAT_EXPORT,
                   ID_LANGUAGE_ENGLISH, ID_EDIT_UNDO, ID_EDIT_COPY})
        EXPECT_FALSE(Frame()->CommandAction(id)->isEnabled()) << id;
    // The English item carries a check mark even though it is disabled.
    EXPECT_TRUE(Frame()->CommandAction(ID_LANGUAGE_ENGLISH)->isChecked());
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS,
                   ID_APP_EXIT, ID_APP_ABOUT, ID_TARGET_CORVID200, ID_DEVICE_SERIAL, ID_RENUMBER,
                   ID_DB_UPLOAD, ID_DB_DOWNLOAD, ID_SERIAL_SETTING})
        EXPECT_TRUE(Frame()->CommandAction(id)->isEnabled()) << id;

    // Renumber stays enabled whichever view is active, and does nothing
    // while no view handles it.
    Frame()->SetActiveView(Frame()->MenuBar());
    // Even with the menu bar as the active view, the update pass keeps Renumber enabled.
    Frame()->UpdateCommandUI();
    EXPECT_TRUE(Frame()->CommandAction(ID_RENUMBER)->isEnabled());
    // RouteCommand returns false because nothing handled the command, even though its action is
    // enabled.
    EXPECT_FALSE(Frame()->RouteCommand(ID_RENUMBER));
}

}  // namespace
