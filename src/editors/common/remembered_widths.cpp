/*
 * Keeps column widths in the profile's layout section as comma-separated pixel counts.
 * StoredWidths parses and checks an entry, StoreWidths writes one, and RememberColumnWidths
 * applies the stored list to a header once, then rewrites every section's width on each resize.
 */
#include "editors/common/remembered_widths.h"

#include "framework/profile.h"

#include <QHeaderView>
#include <QStringList>

namespace editors {

QList<int> StoredWidths(const QString& strEntry, int nCount)
{
    const QStringList parts =
            framework::Profile::GetString(kLayoutSection, strEntry).split(u',', Qt::SkipEmptyParts);
    // A list whose length is not nCount is dropped whole, so no width lands on the wrong column;
    // "120,80" against three columns gives an empty list.
    if (parts.size() != nCount)
        return {};
    QList<int> widths;
    for (const QString& part : parts) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        // A width beyond any screen is a damaged entry, not a wish.
        if (!ok || n < 0 || n > 100000)
            return {};
        widths.append(n);
    }
    return widths;
}

void StoreWidths(const QString& strEntry, const QList<int>& widths)
{
    QStringList parts;
    for (int n : widths)
        parts.append(QString::number(n));
    framework::Profile::WriteString(kLayoutSection, strEntry, parts.join(u','));
}

void RememberColumnWidths(QHeaderView* pHeader, const QString& strEntry)
{
    const int nCount = pHeader->count();
    const QList<int> widths = StoredWidths(strEntry, nCount);
    for (int i = 0; i < widths.size(); ++i)
        pHeader->resizeSection(i, widths[i]);
    // Connected only after the stored widths are applied, so applying them does not write the
    // entry back.
    QObject::connect(pHeader, &QHeaderView::sectionResized, pHeader, [pHeader, strEntry] {
        QList<int> now;
        for (int i = 0; i < pHeader->count(); ++i)
            now.append(pHeader->sectionSize(i));
        StoreWidths(strEntry, now);
    });
}

}  // namespace editors
