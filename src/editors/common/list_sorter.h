#pragma once
// CListSorter: sorts a CRecordListCtrl by the text of one column, as numbers
// (each text's leading decimal number) or as text (case-insensitive, byte by
// byte). It reads one key per row, sorts the row indexes by them and puts
// the rows in that order in one step: item data, texts and selection travel
// with their rows, so nothing needs restoring afterwards. Construct, Sort,
// on an unchanged list.
//
// SetNaturalOrder switches text columns to the order of a language, as a
// reader expects it: accented letters among their base letters ("ÇANAL"
// with the C's), digit runs as numbers ("Kanal 9" before "Kanal 10"), case
// ignored. Numeric columns stay numeric.

#include <QLocale>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CRecordListCtrl;

class CListSorter {
public:
    CListSorter(CRecordListCtrl& list, int nColumn, bool bNumeric);

    CListSorter(const CListSorter&) = delete;
    CListSorter& operator=(const CListSorter&) = delete;

    void SetNaturalOrder(const QLocale& locale);
    void Sort(bool bAscending);

    // The text order: negative when a goes before b. Letters compare without
    // case, as the C library does in the "C" locale; otherwise byte values.
    static int CompareNoCase(std::string_view a, std::string_view b);

private:
    struct TextKey {
        size_t nOffset;  // into m_text
        size_t nLength;
        int nRow;
    };

    // The rows in natural order (ascending or descending), equal keys in
    // their present order.
    std::vector<int> NaturalOrder(bool bAscending) const;

    CRecordListCtrl& m_list;
    int m_nColumn;
    bool m_bNumeric;
    std::optional<QLocale> m_naturalLocale;
    std::vector<int> m_numbers;  // each row's number, in row order
    std::vector<TextKey> m_texts;
    std::string m_text;  // every text key, one after the other
};
