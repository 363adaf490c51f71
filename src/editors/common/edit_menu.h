#pragma once
// Every editor list's pop-up menu starts with the same commands; each
// screen then enables what applies to it and adds its own items.

#include "framework/popup_menu.h"
#include "res/resource_ids.h"

#include <QString>

namespace editors {

inline void AddEditItems(framework::PopupMenu& menu)
{
    menu.AddItem(ID_EDIT_ADD, QStringLiteral("Add"));
    menu.AddItem(ID_EDIT_EDIT, QStringLiteral("Edit\tSpace"));
    menu.AddItem(ID_EDIT_DELETE, QStringLiteral("Delete\tDel"));
    menu.AddSeparator();
    menu.AddItem(ID_RENUMBER, QStringLiteral("Renumber"));
}

}  // namespace editors
