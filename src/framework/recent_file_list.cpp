/*
 * Keeps a newest-first list of at most m_nSize paths, mirrored in the profile section as File1 to
 * FileN. Add and Remove save at once; Load rereads the stored entries.
 */
#include "framework/recent_file_list.h"

#include "framework/profile.h"

#include <QDir>
#include <QFileInfo>

namespace framework {
namespace {

constexpr const char* kSection = "Recent File List";

QString EntryName(int nIndex)
{
    return QStringLiteral("File%1").arg(nIndex + 1);
}

// Absolute and cleaned, so "dir/../a.dat" and the same file's full path count as one entry in Add.
QString Normalised(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

RecentFileList::RecentFileList(int nSize) : m_nSize(nSize) {}

void RecentFileList::Load()
{
    m_files.clear();
    for (int i = 0; i < m_nSize; ++i) {
        QString path = Profile::GetString(kSection, EntryName(i));
        if (!path.isEmpty())
            m_files.append(path);
    }
}

void RecentFileList::Add(const QString& path)
{
    QString clean = Normalised(path);
    m_files.removeAll(clean);
    m_files.prepend(clean);
    while (m_files.size() > m_nSize)
        m_files.removeLast();
    Save();
}

void RecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_files.size())
        return;
    m_files.removeAt(nIndex);
    Save();
}

// Ampersands are doubled so they show literally: index 0 with "/a&b" gives "&1 /a&&b"; an
// out-of-range index gives an empty path.
QString RecentFileList::MenuText(int nIndex) const
{
    QString path = m_files.value(nIndex);
    path.replace(u'&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(nIndex + 1).arg(path);
}

// Slots past the list's end are removed, so a shorter list leaves no stale entries.
void RecentFileList::Save() const
{
    for (int i = 0; i < m_nSize; ++i) {
        if (i < m_files.size())
            Profile::WriteString(kSection, EntryName(i), m_files.at(i));
        else
            Profile::RemoveEntry(kSection, EntryName(i));
    }
}

}  // namespace framework
