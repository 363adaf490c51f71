/*
 * Shows Qt's override wait cursor for each live WaitCursor, counting them in a file-wide depth
 * that IsShown reads.
 */
#include "framework/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace framework {
namespace {
int g_nWaitDepth = 0;
}

WaitCursor::WaitCursor()
{
    ++g_nWaitDepth;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    Restore();
}

void WaitCursor::Restore()
{
    // Guards against restoring twice when Restore runs before the destructor.
    if (!m_bShown)
        return;
    m_bShown = false;
    --g_nWaitDepth;
    QGuiApplication::restoreOverrideCursor();
}

bool WaitCursor::IsShown()
{
    return g_nWaitDepth > 0;
}

}  // namespace framework
