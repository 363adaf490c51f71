#pragma once
// PopupMenu: a context menu of command items, shown at a screen point; the
// chosen command goes to the receiver (a view: the view's table, then its
// document's), as a pop-up menu tracked for a view does.
//
//   PopupMenu menu;
//   menu.AddItem(ID_EDIT_ADD, "Add");
//   menu.AddSeparator();
//   menu.AddItem(ID_RENUMBER, "Renumber");
//   menu.EnableItem(ID_RENUMBER, false);      // grayed
//   menu.Track(event->globalPos(), this);
//
// Items are enabled unless EnableItem says otherwise; the receiver's update
// handlers are not consulted. Tests answer menus with a hook (SetHook) that
// receives the items and returns the chosen id (0 for none).

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

namespace framework {

class View;

struct PopupMenuItem {
    int id = 0;  // 0: separator
    QString text;
    bool enabled = true;
    bool checked = false;
};

class PopupMenu {
public:
    using Hook = std::function<int(const std::vector<PopupMenuItem>& items)>;

    void AddItem(int id, const QString& text);
    void AddSeparator();
    void EnableItem(int id, bool bEnable);
    void CheckItem(int id, bool bCheck);
    const std::vector<PopupMenuItem>& Items() const { return m_items; }

    // Shows the menu; returns the chosen id (0 when none) after routing it
    // to pReceiver (when given). A disabled item is never chosen.
    int Track(const QPoint& globalPos, View* pReceiver);

    static Hook SetHook(Hook hook);

private:
    std::vector<PopupMenuItem> m_items;
};

}  // namespace framework
