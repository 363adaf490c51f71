#pragma once
// CmdUI: what an update handler decides about one command before its menu
// item or toolbar button is shown. It starts enabled with the check state
// left as it is; a handler calls Enable() and SetCheck() as it sees fit.

#include <optional>

namespace framework {

class CmdUI {
public:
    explicit CmdUI(int id) : m_nID(id) {}

    int Id() const { return m_nID; }

    void Enable(bool bOn = true) { m_bEnabled = bOn; }
    void SetCheck(bool bChecked = true) { m_checked = bChecked; }

    bool IsEnabled() const { return m_bEnabled; }
    // nullopt when no handler touched the check mark: the item keeps its own.
    const std::optional<bool>& Checked() const { return m_checked; }

private:
    int m_nID;
    bool m_bEnabled = true;
    std::optional<bool> m_checked;
};

}  // namespace framework
