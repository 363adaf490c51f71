#pragma once
// Widths the user gives the columns of a list and the panes of a screen,
// kept in the profile (section "VelmoraLayout") as a comma-separated list of
// pixels, so that the next run, and the next time a screen is built, shows
// them again.

#include <QList>
#include <QString>

class QHeaderView;

namespace editors {

inline const QString kLayoutSection = QStringLiteral("VelmoraLayout");

// The widths stored under entry; empty when there are none or the text is
// not a list of nCount widths.
QList<int> StoredWidths(const QString& strEntry, int nCount);
void StoreWidths(const QString& strEntry, const QList<int>& widths);

// Gives the header's columns their stored widths (when the stored list has
// one width per column) and stores them again whenever the user resizes one.
// Call it once the columns exist.
void RememberColumnWidths(QHeaderView* pHeader, const QString& strEntry);

}  // namespace editors
