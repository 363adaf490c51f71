/*
 * Keeps one flat table of entries, each an inclusive id range holding either a command handler or
 * an update handler; the four Map calls append to it and the Find lookups scan it from the back. A
 * derived constructor runs after its base's, so its entries sit later and are found first, and
 * mapping an id again overrides the earlier handler. Dispatch runs a handler from this target's
 * own table and reports whether one existed.
 */
#include "framework/command_target.h"

namespace framework {

CommandTarget::~CommandTarget() = default;

void CommandTarget::MapCommand(int id, std::function<void()> handler)
{
    // A single id becomes the range [id, id], and the lambda drops the int so every command entry
    // has the same signature.
    m_entries.push_back({id, id, [h = std::move(handler)](int) { h(); }, {}});
}

void CommandTarget::MapCommandRange(int first, int last, std::function<void(int)> handler)
{
    m_entries.push_back({first, last, std::move(handler), {}});
}

void CommandTarget::MapUpdate(int id, std::function<void(CmdUI&)> handler)
{
    m_entries.push_back({id, id, {}, std::move(handler)});
}

void CommandTarget::MapUpdateRange(int first, int last, std::function<void(CmdUI&)> handler)
{
    m_entries.push_back({first, last, {}, std::move(handler)});
}

// Searched from the newest entry so that derived classes override bases.
const CommandTarget::Entry* CommandTarget::FindCommand(int id) const
{
    // Entries with an empty command are skipped, so a MapUpdate for the same id never hides a
    // command handler.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->command && id >= it->first && id <= it->last)
            return &*it;
    return nullptr;
}

const CommandTarget::Entry* CommandTarget::FindUpdate(int id) const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->update && id >= it->first && id <= it->last)
            return &*it;
    return nullptr;
}

bool CommandTarget::DispatchCommand(int id)
{
    const Entry* e = FindCommand(id);
    if (!e)
        return false;
    // Copy: the handler may remap or destroy this target's table.
    auto handler = e->command;
    handler(id);
    return true;
}

bool CommandTarget::DispatchUpdate(CmdUI& ui)
{
    const Entry* e = FindUpdate(ui.Id());
    if (!e)
        return false;
    auto handler = e->update;
    handler(ui);
    return true;
}

bool CommandTarget::HasCommandHandler(int id) const
{
    return FindCommand(id) != nullptr;
}

bool CommandTarget::HasUpdateHandler(int id) const
{
    return FindUpdate(id) != nullptr;
}

}  // namespace framework
