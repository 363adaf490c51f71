#pragma once
// RecentFileList: the File menu's list of recently opened files (newest
// first), kept in the profile section "Recent File List" as "File1" ...
// "FileN". The frame shows it as the commands ID_FILE_MRU_FILE1 onwards.

#include <QString>
#include <QStringList>

namespace framework {

class RecentFileList {
public:
    explicit RecentFileList(int nSize = 4);

    void Load();                    // from the profile
    void Add(const QString& path);  // to the top; saved at once
    void Remove(int nIndex);        // saved at once
    int Size() const { return m_nSize; }
    const QStringList& Files() const { return m_files; }

    // Menu text of entry nIndex: "&1 /path/file.dat".
    QString MenuText(int nIndex) const;

private:
    void Save() const;

    int m_nSize;
    QStringList m_files;
};

}  // namespace framework
