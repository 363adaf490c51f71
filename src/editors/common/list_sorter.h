#pragma once
// CListSorter: sorts a CRecordListCtrl by the text of one column, as numbers
// or as text. The list compares rows only through their item data, which
// holds the record ids; while the sorter lives, each row's item data is the
// index of its sort key, and the ids go back when the sorter is destroyed.
// Construct, Sort, destroy, on an unchanged list.

#include <QByteArray>

#include <vector>

class CRecordListCtrl;

class CListSorter {
public:
    CListSorter(CRecordListCtrl& list, int nColumn, bool bNumeric);
    ~CListSorter();

    CListSorter(const CListSorter&) = delete;
    CListSorter& operator=(const CListSorter&) = delete;

    void Sort(bool bAscending);

private:
    struct SortKey {
        int nValue = 0;     // numeric keys
        QByteArray text;    // text keys
        int nPrevData = 0;  // the row's item data before the sort
    };

    int Compare(const SortKey& a, const SortKey& b, bool bAscending) const;
    static int CompareNoCase(const QByteArray& a, const QByteArray& b);

    CRecordListCtrl& m_list;
    int m_nColumn;
    bool m_bNumeric;
    std::vector<SortKey> m_keys;
};
