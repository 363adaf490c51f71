#include "editors/common/list_sorter.h"

#include "editors/common/record_list_ctrl.h"

#include <algorithm>

CListSorter::CListSorter(CRecordListCtrl& list, int nColumn, bool bNumeric)
    : m_list(list), m_bNumeric(bNumeric)
{
    const int nCount = m_list.GetItemCount();
    if (m_bNumeric) {
        m_numbers.reserve(static_cast<size_t>(nCount));
        for (int r = 0; r < nCount; ++r)
            m_numbers.push_back(NumberKey{m_list.GetItemNumber(r, nColumn), r});
        return;
    }
    m_texts.reserve(static_cast<size_t>(nCount));
    m_text.reserve(static_cast<size_t>(nCount) * 12);
    for (int r = 0; r < nCount; ++r) {
        const size_t nOffset = m_text.size();
        m_list.AppendItemLatin1(r, nColumn, m_text);
        m_texts.push_back(TextKey{nOffset, m_text.size() - nOffset, r});
    }
}

void CListSorter::Sort(bool bAscending)
{
    std::vector<int> order;
    if (m_bNumeric) {
        // Equal keys: the rows' previous order decides, in both directions.
        auto before = [bAscending](const NumberKey& a, const NumberKey& b) {
            if (a.nValue != b.nValue)
                return bAscending ? a.nValue < b.nValue : b.nValue < a.nValue;
            return a.nRow < b.nRow;
        };
        std::sort(m_numbers.begin(), m_numbers.end(), before);
        order.reserve(m_numbers.size());
        for (const NumberKey& key : m_numbers)
            order.push_back(key.nRow);
    } else {
        const std::string_view text(m_text);
        auto before = [bAscending, text](const TextKey& a, const TextKey& b) {
            const std::string_view ta = text.substr(a.nOffset, a.nLength);
            const std::string_view tb = text.substr(b.nOffset, b.nLength);
            const int n = bAscending ? CompareNoCase(ta, tb) : CompareNoCase(tb, ta);
            return n != 0 ? n < 0 : a.nRow < b.nRow;
        };
        std::sort(m_texts.begin(), m_texts.end(), before);
        order.reserve(m_texts.size());
        for (const TextKey& key : m_texts)
            order.push_back(key.nRow);
    }
    if (order.size() > 1)
        m_list.ReorderRows(order);
}

int CListSorter::CompareNoCase(std::string_view a, std::string_view b)
{
    // Byte-wise after folding ASCII letters to lower case, as the C
    // library's case-insensitive compare does in the "C" locale.
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = fold(static_cast<unsigned char>(a[i]));
        const int cb = fold(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}
