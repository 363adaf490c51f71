#pragma once
// CommandTarget: something that handles command ids (menu items, toolbar
// buttons, accelerators, pop-up menu items).
//
// Each class fills its table in its constructor:
//
//     MapCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
//     MapCommandRange(ID_TARGET_CORVID200, ID_TARGET_VEYRA400, [this](int id) { OnSetTarget(id); });
//     MapUpdate(ID_RENUMBER, [](CmdUI&) {});                      // keeps it enabled
//     MapUpdateRange(first, last, [this](CmdUI& ui) { ui.SetCheck(ui.Id() == m_nCmd); });
//
// A derived class's entries are registered after its base's and win over
// them, so a derived class overrides a base handler by mapping the same id.
//
// Routing (done by framework::Frame): the active view, then its document,
// then the frame, then the application. The first target with a command
// handler runs it. For the enabled/checked state the first target with an
// update handler decides; when no target on the route has one, the command
// is enabled exactly when some target has a command handler for it, so a
// command nobody handles is shown disabled.

#include "framework/cmd_ui.h"

#include <functional>
#include <vector>

namespace framework {

class CommandTarget {
public:
    CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;
    virtual ~CommandTarget();

    // This target's own table only (no routing).
    bool DispatchCommand(int id);    // true when a handler ran
    bool DispatchUpdate(CmdUI& ui);  // true when an update handler ran
    bool HasCommandHandler(int id) const;
    bool HasUpdateHandler(int id) const;

protected:
    void MapCommand(int id, std::function<void()> handler);
    void MapCommandRange(int first, int last, std::function<void(int)> handler);
    void MapUpdate(int id, std::function<void(CmdUI&)> handler);
    void MapUpdateRange(int first, int last, std::function<void(CmdUI&)> handler);

private:
    struct Entry {
        int first;
        int last;
        std::function<void(int)> command;
        std::function<void(CmdUI&)> update;
    };
    const Entry* FindCommand(int id) const;
    const Entry* FindUpdate(int id) const;

    std::vector<Entry> m_entries;
};

}  // namespace framework
