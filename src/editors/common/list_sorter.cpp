#include "editors/common/list_sorter.h"

#include "editors/common/record_list_ctrl.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>

CListSorter::CListSorter(CRecordListCtrl& list, int nColumn, bool bNumeric)
    : m_list(list), m_nColumn(nColumn), m_bNumeric(bNumeric)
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

void CListSorter::SetNaturalOrder(const QLocale& locale)
{
    // The "C" locale knows no language: English stands in for it.
    m_naturalLocale = locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

std::vector<int> CListSorter::NaturalOrder(bool bAscending) const
{
    QCollator collator(*m_naturalLocale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    const int nCount = m_list.GetItemCount();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(static_cast<size_t>(nCount));
    for (int r = 0; r < nCount; ++r)
        keys.push_back(collator.sortKey(m_list.GetItemText(r, m_nColumn)));
    std::vector<int> order(static_cast<size_t>(nCount));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys, bAscending](int a, int b) {
        const QCollatorSortKey& ka = keys[static_cast<size_t>(a)];
        const QCollatorSortKey& kb = keys[static_cast<size_t>(b)];
        return bAscending ? ka.compare(kb) < 0 : kb.compare(ka) < 0;
    });
    return order;
}

void CListSorter::Sort(bool bAscending)
{
    std::vector<int> order;
    if (!m_bNumeric && m_naturalLocale) {
        order = NaturalOrder(bAscending);
    } else if (m_bNumeric) {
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
