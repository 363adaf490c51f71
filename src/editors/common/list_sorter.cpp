#include "editors/common/list_sorter.h"

#include "editors/common/record_list_ctrl.h"

#include <algorithm>

CListSorter::CListSorter(CRecordListCtrl& list, int nColumn, bool bNumeric)
    : m_list(list), m_bNumeric(bNumeric)
{
    const int nCount = m_list.GetItemCount();
    if (m_bNumeric) {
        m_list.GetItemNumbers(nColumn, m_numbers);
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
        // One 64-bit key per row: the value (bias removed, inverted for
        // descending) above the row index, so equal values keep the rows'
        // previous order in both directions and the sort compares plain
        // integers.
        std::vector<uint64_t> keys;
        keys.reserve(m_numbers.size());
        for (size_t r = 0; r < m_numbers.size(); ++r) {
            uint32_t nValue = static_cast<uint32_t>(m_numbers[r]) ^ 0x80000000u;
            if (!bAscending)
                nValue = ~nValue;
            keys.push_back(static_cast<uint64_t>(nValue) << 32 | r);
        }
        std::sort(keys.begin(), keys.end());
        order.reserve(keys.size());
        for (const uint64_t nKey : keys)
            order.push_back(static_cast<int>(nKey & 0xffffffffu));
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
