#include "editors/common/list_sorter.h"

#include "editors/common/decimal_text.h"
#include "editors/common/record_list_ctrl.h"

CListSorter::CListSorter(CRecordListCtrl& list, int nColumn, bool bNumeric)
    : m_list(list), m_nColumn(nColumn), m_bNumeric(bNumeric)
{
    const int nCount = m_list.GetItemCount();
    m_keys.reserve(static_cast<size_t>(nCount));
    for (int r = 0; r < nCount; ++r) {
        SortKey key;
        key.nPrevData = m_list.GetItemData(r);
        const QString strText = m_list.GetItemText(r, m_nColumn);
        if (m_bNumeric)
            key.nValue = editors::ParseDecimal(strText);
        else
            key.text = strText.toLatin1();
        m_keys.push_back(std::move(key));
        m_list.SetItemData(r, r);
    }
}

CListSorter::~CListSorter()
{
    const int nCount = m_list.GetItemCount();
    for (int r = 0; r < nCount; ++r) {
        const int nKey = m_list.GetItemData(r);
        if (nKey >= 0 && static_cast<size_t>(nKey) < m_keys.size())
            m_list.SetItemData(r, m_keys[static_cast<size_t>(nKey)].nPrevData);
    }
}

void CListSorter::Sort(bool bAscending)
{
    m_list.SortItems([this, bAscending](int nKeyA, int nKeyB) {
        return Compare(m_keys[static_cast<size_t>(nKeyA)], m_keys[static_cast<size_t>(nKeyB)],
                       bAscending);
    });
}

int CListSorter::Compare(const SortKey& a, const SortKey& b, bool bAscending) const
{
    if (m_bNumeric) {
        if (a.nValue == b.nValue)
            return 0;
        const int nResult = a.nValue < b.nValue ? -1 : 1;
        return bAscending ? nResult : -nResult;
    }
    return bAscending ? CompareNoCase(a.text, b.text) : CompareNoCase(b.text, a.text);
}

int CListSorter::CompareNoCase(const QByteArray& a, const QByteArray& b)
{
    // Byte-wise after folding ASCII letters to lower case, as the C
    // library's case-insensitive compare does in the "C" locale.
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ca = fold(static_cast<unsigned char>(a[i]));
        const int cb = fold(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}
