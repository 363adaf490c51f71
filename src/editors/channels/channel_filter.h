#pragma once
// CChannelFilter: which channel rows the filter box lets through. A row
// stays visible when its service name, provider or satellite contains the
// typed text, compared without regard to case or accents ("canal" finds
// "ÇANAL"). The folded texts of each channel are kept by channel id between
// keystrokes, so typing one more character is one pass of substring tests;
// Forget() or Clear() drop them when a channel's texts change.

#include <QHash>
#include <QString>

#include <vector>

class CRecordListCtrl;

class CChannelFilter {
public:
    // Columns of the channel list the filter reads.
    static constexpr int kServiceColumn = 1;
    static constexpr int kSatelliteColumn = 3;
    static constexpr int kProviderColumn = 13;

    // Lower case, accents and other combining marks removed, ligatures
    // spelled out (ß, Æ): the form both sides are compared in.
    static QString Fold(const QString& strText);

    // Hides the rows that do not match strText and shows the rest (an empty
    // text shows every row). Returns the number of rows left visible.
    int Apply(CRecordListCtrl& list, const QString& strText);
    // The flags Apply would give the list (1 hidden), without touching it.
    std::vector<char> HiddenFlags(const CRecordListCtrl& list, const QString& strText);

    bool IsActive() const { return !m_strNeedle.isEmpty(); }
    const QString& Text() const { return m_strText; }

    void Forget(int nChId) { m_folded.remove(nChId); }
    void Clear() { m_folded.clear(); }

private:
    const QString& FoldedRow(const CRecordListCtrl& list, int nRow);

    QString m_strText;
    QString m_strNeedle;
    QHash<int, QString> m_folded;  // by ch_id: service, provider, satellite folded
};
