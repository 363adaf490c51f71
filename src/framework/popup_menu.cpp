/*
 * Collects menu items, then in Track either asks the installed hook for a chosen id or builds a
 * QMenu from the items, storing each id in its action's data. Whatever id comes back is checked
 * against the item list before it is routed to the view, so both paths obey the same enabled
 * state.
 */
#include "framework/popup_menu.h"

#include "framework/view.h"

#include <QAction>
#include <QMenu>

namespace framework {
namespace {

PopupMenu::Hook& CurrentHook()
{
    static PopupMenu::Hook hook;
    return hook;
}

}  // namespace

PopupMenu::Hook PopupMenu::SetHook(Hook hook)
{
    Hook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}

void PopupMenu::AddItem(int id, const QString& text)
{
    m_items.push_back({id, text, true, false});
}

void PopupMenu::AddSeparator()
{
    m_items.push_back({0, {}, true, false});
}

// Changes every item with this id; an id that is absent changes nothing.
void PopupMenu::EnableItem(int id, bool bEnable)
{
    for (PopupMenuItem& item : m_items)
        if (item.id == id)
            item.enabled = bEnable;
}

void PopupMenu::CheckItem(int id, bool bCheck)
{
    for (PopupMenuItem& item : m_items)
        if (item.id == id)
            item.checked = bCheck;
}

int PopupMenu::Track(const QPoint& globalPos, View* pReceiver)
{
    int chosen = 0;
    if (CurrentHook()) {
        chosen = CurrentHook()(m_items);
    } else {
        QMenu menu(pReceiver);
        for (const PopupMenuItem& item : m_items) {
            if (item.id == 0) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(item.text);
            action->setData(item.id);
            action->setEnabled(item.enabled);
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
        if (QAction* picked = menu.exec(globalPos))
            chosen = picked->data().toInt();
    }
    // A chosen id of 0, an id with no item, or a disabled item gives 0 and routes nothing; with
    // duplicate ids the last match decides.
    bool bEnabled = false;
    for (const PopupMenuItem& item : m_items)
        if (item.id != 0 && item.id == chosen)
            bEnabled = item.enabled;
    if (!bEnabled)
        return 0;
    if (pReceiver)
        pReceiver->RouteCommand(chosen);
    return chosen;
}

}  // namespace framework
