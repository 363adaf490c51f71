// Command routing through the frame: active view, its document, the frame,
// the application; update handlers and the enabled state of actions.
#include "framework/application.h"
#include "framework/document.h"
#include "framework/frame.h"
#include "framework/popup_menu.h"
#include "framework/view.h"
#include "res/resource_ids.h"
#include "ui_script.h"

#include <QAction>
#include <QSplitter>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kCmdA = 40001;  // handled by view, document, frame and app
constexpr int kCmdB = 40002;  // handled by document and frame
constexpr int kCmdC = 40003;  // handled by the application only
constexpr int kCmdD = 40004;  // handled by nobody
constexpr int kCmdE = 40005;  // update handler only (keeps it enabled)
constexpr int kCmdF = 40006;  // handled by the view, disabled by its update handler
constexpr int kCmdG = 40007;  // frame: toggles a check mark

// Handlers append what ran here; SetUp clears it, and tests compare the whole sequence.
std::vector<std::string> g_log;

// The base document handles A and B; which of its handlers runs is decided by the route, not by
// the document.
class TestDoc : public framework::Document {
public:
    TestDoc()
    {
        MapCommand(kCmdA, [] { g_log.push_back("doc A"); });
        MapCommand(kCmdB, [] { g_log.push_back("doc B"); });
    }
};

// A derived document maps the same id again: its handler wins.
class DerivedDoc : public TestDoc {
public:
    DerivedDoc()
    {
        // The base constructor mapped kCmdB first; this later mapping replaces it, as the expected
        // "derived doc B" shows.
        MapCommand(kCmdB, [] { g_log.push_back("derived doc B"); });
    }
};

class TestView : public framework::View {
public:
    // Each view tags its log entries with its name, so a test can tell which pane ran a command.
    TestView(framework::Document* doc, QWidget* parent, const char* name)
        : View(doc, parent), m_name(name)
    {
        MapCommand(kCmdA, [this] { g_log.push_back(m_name + " A"); });
        MapCommand(kCmdF, [this] { g_log.push_back(m_name + " F"); });
        // F has a handler, but this update handler disables it, so routing refuses to run it.
        MapUpdate(kCmdF, [](framework::CmdUI& ui) { ui.Enable(false); });
    }
    std::string m_name;
};

class TestFrame : public framework::Frame {
public:
    using Frame::Frame;
    // Handlers are mapped, and each id gets an action named CMD_<id>, e.g. 40007 becomes
    // "CMD_40007", which the tests look up with findChild.
    bool OnCreate() override
    {
        MapCommand(kCmdA, [] { g_log.push_back("frame A"); });
        MapCommand(kCmdB, [] { g_log.push_back("frame B"); });
        // E has only an update handler, one that does nothing; that alone keeps its action
        // enabled.
        MapUpdate(kCmdE, [](framework::CmdUI&) {});
        // G flips checkG, and its update handler mirrors the flag into the action's check mark.
        MapCommand(kCmdG, [this] { checkG = !checkG; });
        MapUpdate(kCmdG, [this](framework::CmdUI& ui) { ui.SetCheck(checkG); });
        for (int id : {kCmdA, kCmdB, kCmdC, kCmdD, kCmdE, kCmdF, kCmdG})
            AddCommand(id, ("CMD_" + std::to_string(id)).c_str(), QStringLiteral("x"));
        return true;
    }
    // Two views share the frame's document inside one splitter; the pane tests cycle between them.
    bool OnCreateClient() override
    {
        auto* splitter = new QSplitter(this);
        left = new TestView(GetDocument(), splitter, "left");
        right = new TestView(GetDocument(), splitter, "right");
        splitter->addWidget(left);
        splitter->addWidget(right);
        setCentralWidget(splitter);
        return true;
    }
    TestView* left = nullptr;
    TestView* right = nullptr;
    bool checkG = false;
};

class TestApp : public framework::Application {
public:
    // The application handles A and C; its template makes a DerivedDoc and a TestFrame for each
    // new document.
    TestApp() : Application(QStringLiteral("Test App"))
    {
        MapCommand(kCmdA, [] { g_log.push_back("app A"); });
        MapCommand(kCmdC, [] { g_log.push_back("app C"); });
        SetDocTemplate({QStringLiteral("Test App"), QStringLiteral("Test Files (*.tst)"),
                        QStringLiteral(".tst"), [] { return std::make_unique<DerivedDoc>(); },
                        [](framework::Document* d) { return std::make_unique<TestFrame>(d); }});
    }
};

class CommandRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        // With no arguments the application starts a new document and creates the main frame,
        // which the template made as a TestFrame, hence the cast.
        ASSERT_TRUE(app.ProcessShellCommand({}));
        frame = static_cast<TestFrame*>(app.GetMainFrame());
    }
    TestApp app;
    TestFrame* frame = nullptr;
};

TEST_F(CommandRouting, FirstTargetOnTheRouteRunsTheCommand)
{
    frame->SetActiveView(frame->left);
    EXPECT_TRUE(frame->RouteCommand(kCmdA));
    frame->SetActiveView(frame->right);
    EXPECT_TRUE(frame->RouteCommand(kCmdA));
    // The right view has no B, so its document runs it and the frame's B is never reached.
    EXPECT_TRUE(frame->RouteCommand(kCmdB));  // not in the view: its document
    EXPECT_TRUE(frame->RouteCommand(kCmdC));  // only the application
    // No target maps D, so routing reports false and nothing is logged.
    EXPECT_FALSE(frame->RouteCommand(kCmdD));
    EXPECT_EQ(g_log, (std::vector<std::string>{"left A", "right A", "derived doc B", "app C"}));
}

TEST_F(CommandRouting, ActionStateFollowsUpdateHandlersOrHandlerPresence)
{
    frame->SetActiveView(frame->left);
    // Update handlers are applied to the actions; a command with neither a handler nor an update
    // handler ends up disabled.
    frame->UpdateCommandUI();
    struct Case {
        int id;
        bool enabled;
    };
    for (Case c : {Case{kCmdA, true}, Case{kCmdB, true}, Case{kCmdC, true}, Case{kCmdD, false},
                   Case{kCmdE, true}, Case{kCmdF, false}}) {
        QAction* action = frame->findChild<QAction*>(QStringLiteral("CMD_%1").arg(c.id));
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(action->isEnabled(), c.enabled) << c.id;
    }
    // A disabled command does not run, even when asked for directly.
    EXPECT_FALSE(frame->RouteCommand(kCmdF));
    // Updating the actions runs no command handlers, and the refused F ran nothing either.
    EXPECT_TRUE(g_log.empty());
}

TEST_F(CommandRouting, TriggeredActionIsRoutedAndCheckMarksApplied)
{
    frame->SetActiveView(frame->right);
    // Triggering the action routes through the active view, here the right one.
    frame->CommandAction(kCmdA)->trigger();
    EXPECT_EQ(g_log, std::vector<std::string>{"right A"});
    QAction* g = frame->CommandAction(kCmdG);
    EXPECT_EQ(g->objectName(), QStringLiteral("CMD_40007"));
    g->trigger();
    EXPECT_TRUE(g->isChecked());
    g->trigger();
    EXPECT_FALSE(g->isChecked());
}

TEST_F(CommandRouting, UpdateAllViewsSkipsTheSenderAndDeliversTheHint)
{
    // Records every OnUpdate call as a sender and hint pair.
    struct Recorder : framework::View {
        using View::View;
        void OnUpdate(View* sender, int hint) override { seen.emplace_back(sender, hint); }
        std::vector<std::pair<View*, int>> seen;
    };
    framework::Document* doc = app.GetDocument();
    auto* a = new Recorder(doc, frame);
    auto* b = new Recorder(doc, frame);
    // The sender a is skipped, so only b sees hint 17; a null sender reaches every view.
    doc->UpdateAllViews(a, 17);
    doc->UpdateAllViews(nullptr, -1);
    EXPECT_EQ(a->seen, (std::vector<std::pair<framework::View*, int>>{{nullptr, -1}}));
    EXPECT_EQ(b->seen, (std::vector<std::pair<framework::View*, int>>{{a, 17}, {nullptr, -1}}));

    // Initial update without an override is an update with hint 0.
    b->seen.clear();
    // The default initial update calls OnUpdate with a null sender and hint 0.
    b->OnInitialUpdate();
    EXPECT_EQ(b->seen, (std::vector<std::pair<framework::View*, int>>{{nullptr, 0}}));

    // A destroyed view is no longer told anything.
    const size_t before = doc->Views().size();
    // Deleting the view removes it from its document's list.
    delete a;
    EXPECT_EQ(doc->Views().size(), before - 1);
    doc->UpdateAllViews(nullptr, 3);
    EXPECT_EQ(b->seen.back().second, 3);
}

TEST_F(CommandRouting, NextPaneCyclesThroughTheSplittersViews)
{
    frame->SetActiveView(frame->left);
    // With two panes, next from left gives right, next again wraps to left, and prev from left
    // gives right.
    ASSERT_TRUE(frame->RouteCommand(ID_NEXT_PANE));
    EXPECT_EQ(frame->GetActiveView(), frame->right);
    ASSERT_TRUE(frame->RouteCommand(ID_NEXT_PANE));
    EXPECT_EQ(frame->GetActiveView(), frame->left);
    ASSERT_TRUE(frame->RouteCommand(ID_PREV_PANE));
    EXPECT_EQ(frame->GetActiveView(), frame->right);
}

TEST_F(CommandRouting, PopupMenuSendsTheChoiceToTheViewThenItsDocument)
{
    UiScript ui;
    framework::PopupMenu menu;
    menu.AddItem(kCmdA, QStringLiteral("A"));
    menu.AddSeparator();
    menu.AddItem(kCmdB, QStringLiteral("B"));
    menu.AddItem(kCmdC, QStringLiteral("C"));
    // The grayed item can still be chosen through the script, but Track returns 0 and runs
    // nothing.
    menu.EnableItem(kCmdC, false);
    ui.AnswerMenu(kCmdA);
    ui.AnswerMenu(kCmdB);
    ui.AnswerMenu(kCmdC);  // grayed: nothing happens
    // A choice is routed from the given view: A runs in the left view, and B falls through to its
    // document.
    EXPECT_EQ(menu.Track({}, frame->left), kCmdA);
    EXPECT_EQ(menu.Track({}, frame->left), kCmdB);
    EXPECT_EQ(menu.Track({}, frame->left), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"left A", "derived doc B"}));
    ASSERT_EQ(ui.Menus().size(), 3u);
    // The first menu holds four entries including the separator; entry 3 is the grayed C.
    EXPECT_EQ(ui.Menus()[0].size(), 4u);
    EXPECT_FALSE(ui.Menus()[0][3].enabled);
}

}  // namespace
