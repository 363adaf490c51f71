/*
 * Sorts a record list's rows by one column along one of three paths: natural-language collation
 * when SetNaturalOrder was called on a text column, a radix sort of the numbers read by the
 * constructor for numeric columns, or a case-folded byte compare of Latin-1 texts otherwise. The
 * constructor takes its snapshot of the keys then, so Sort has to run before the list changes.
 * Each path yields a permutation of row indexes that goes to ReorderRows in a single call.
 */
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
        m_list.GetItemNumbers(nColumn, m_numbers);
        return;
    }
    m_texts.reserve(static_cast<size_t>(nCount));
    // Twelve bytes a row is only a first estimate of the key length; the string grows as needed.
    m_text.reserve(static_cast<size_t>(nCount) * 12);
    for (int r = 0; r < nCount; ++r) {
        const size_t nOffset = m_text.size();
        m_list.AppendItemLatin1(r, nColumn, m_text);
        // Keys hold an offset into the shared buffer, not a pointer, because appending may move
        // the buffer.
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
    // The collation keys are built on each call from the current cell texts, not from the snapshot
    // the constructor took.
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
        // Each row's value made unsigned (and inverted for descending) so
        // that its bytes order as the numbers do, sorted by a stable radix
        // sort: rows with equal values keep their previous order in both
        // directions, and a byte that every value shares costs no pass.
        const size_t nRows = m_numbers.size();
        std::vector<uint32_t> values(nRows);
        for (size_t r = 0; r < nRows; ++r) {
            // Flipping the top bit maps INT_MIN..INT_MAX onto 0..UINT32_MAX in the same order: -1
            // becomes 0x7FFFFFFF and 0 becomes 0x80000000, so negatives come first; the complement
            // reverses this for descending.
            const uint32_t nValue = static_cast<uint32_t>(m_numbers[r]) ^ 0x80000000u;
            values[r] = bAscending ? nValue : ~nValue;
        }
        // One pass over the values fills the counts for all four bytes: 256 counters per byte,
        // with the least significant byte first.
        std::vector<uint32_t> counts(4 * 256);
        for (const uint32_t nValue : values) {
            for (int b = 0; b < 4; ++b)
                ++counts[static_cast<size_t>(b * 256) + ((nValue >> (8 * b)) & 0xff)];
        }
        order.resize(nRows);
        for (size_t r = 0; r < nRows; ++r)
            order[r] = static_cast<int>(r);
        std::vector<int> next(nRows);
        for (int b = 0; b < 4; ++b) {
            uint32_t* pCounts = &counts[static_cast<size_t>(b * 256)];
            // Example: when every value lies between 0 and 255 before the flip, bytes 1 to 3 are
            // the same in all rows, so only the lowest byte is sorted.
            if (std::find(pCounts, pCounts + 256, nRows) != pCounts + 256)
                continue;  // one byte value for all: this pass changes nothing
            uint32_t nStart = 0;
            for (int v = 0; v < 256; ++v) {
                const uint32_t nCount = pCounts[v];
                // Counts become starting slots (prefix sums). Rows are taken in their current
                // order, so rows with equal bytes keep their arrival order, and that makes each
                // pass stable.
                pCounts[v] = nStart;
                nStart += nCount;
            }
            for (const int nRow : order)
                next[pCounts[(values[static_cast<size_t>(nRow)] >> (8 * b)) & 0xff]++] = nRow;
            order.swap(next);
        }
    } else {
        const std::string_view text(m_text);
        auto before = [bAscending, text](const TextKey& a, const TextKey& b) {
            const std::string_view ta = text.substr(a.nOffset, a.nLength);
            const std::string_view tb = text.substr(b.nOffset, b.nLength);
            const int n = bAscending ? CompareNoCase(ta, tb) : CompareNoCase(tb, ta);
            // Equal texts fall back to the row index, so std::sort, which is not stable, still
            // keeps equal rows in their present order.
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
    // When one text is a prefix of the other, the shorter one goes first: "abc" comes before
    // "abcd".
    return a.size() < b.size() ? -1 : 1;
}
