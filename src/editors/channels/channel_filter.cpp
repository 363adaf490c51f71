/*
 * Decides which channel rows stay visible under the filter text by comparing folded forms of the
 * texts. Fold maps each UTF-16 unit through AppendFolded. FoldedRow builds and caches, per channel
 * id, the service, provider and satellite texts joined by a separator. HiddenFlags folds the typed
 * text once and tests each row's cached text for it, and Apply hands those flags to the list and
 * counts the rows left.
 */
#include "editors/channels/channel_filter.h"

#include "editors/common/record_list_ctrl.h"

namespace {

// Separates the three texts of a row, so a match never spans two of them.
constexpr QChar kSeparator(0x1f);

// ASCII is lowered directly, and a few letters that decomposition leaves whole are spelled out by
// hand. Anything else is split by NFKD and its combining marks dropped: Ç becomes C plus a cedilla
// mark and ends as c.
void AppendFolded(QChar ch, QString& out)
{
    const char16_t c = ch.unicode();
    if (c < 0x80) {
        out.append(c >= u'A' && c <= u'Z' ? QChar(c + (u'a' - u'A')) : ch);
        return;
    }
    switch (c) {
    case u'ß':
        out.append(QLatin1String("ss"));
        return;
    case u'Æ':
    case u'æ':
        out.append(QLatin1String("ae"));
        return;
    case u'Œ':
    case u'œ':
        out.append(QLatin1String("oe"));
        return;
    case u'Ø':
    case u'ø':
        out.append(QLatin1Char('o'));
        return;
    case u'Đ':
    case u'đ':
    case u'Ð':
    case u'ð':
        out.append(QLatin1Char('d'));
        return;
    case u'Ł':
    case u'ł':
        out.append(QLatin1Char('l'));
        return;
    case u'ı':
        out.append(QLatin1Char('i'));
        return;
    default:
        break;
    }
    const QString decomposed = QString(ch).normalized(QString::NormalizationForm_KD);
    for (const QChar part : decomposed) {
        const QChar::Category cat = part.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
            cat == QChar::Mark_Enclosing)
            continue;
        out.append(part.toCaseFolded());
    }
}

}  // namespace

QString CChannelFilter::Fold(const QString& strText)
{
    QString out;
    out.reserve(strText.size());
    for (qsizetype i = 0; i < strText.size(); ++i) {
        const QChar ch = strText.at(i);
        if (ch.isSurrogate()) {
            out.append(ch);  // kept as it is: no fold for the rare planes
            continue;
        }
        AppendFolded(ch, out);
    }
    return out;
}

const QString& CChannelFilter::FoldedRow(const CRecordListCtrl& list, int nRow)
{
    // The cache is keyed by the row's item data, the channel id, not by row position, so
    // reordering rows does not invalidate it. The returned reference is valid only until the hash
    // is next changed.
    const int nChId = list.GetItemData(nRow);
    auto it = m_folded.find(nChId);
    if (it == m_folded.end()) {
        QString strRow = Fold(list.GetItemText(nRow, kServiceColumn));
        strRow.append(kSeparator);
        strRow.append(Fold(list.GetItemText(nRow, kProviderColumn)));
        strRow.append(kSeparator);
        strRow.append(Fold(list.GetItemText(nRow, kSatelliteColumn)));
        it = m_folded.insert(nChId, strRow);
    }
    return it.value();
}

std::vector<char> CChannelFilter::HiddenFlags(const CRecordListCtrl& list, const QString& strText)
{
    m_strText = strText;
    m_strNeedle = Fold(strText.trimmed());
    const int nCount = list.GetItemCount();
    std::vector<char> hidden(static_cast<size_t>(nCount), 0);
    // Empty or whitespace-only text leaves every flag 0, so all rows are shown, and IsActive() is
    // false.
    if (m_strNeedle.isEmpty())
        return hidden;
    for (int r = 0; r < nCount; ++r)
        hidden[static_cast<size_t>(r)] = FoldedRow(list, r).contains(m_strNeedle) ? 0 : 1;
    return hidden;
}

int CChannelFilter::Apply(CRecordListCtrl& list, const QString& strText)
{
    const std::vector<char> hidden = HiddenFlags(list, strText);
    list.SetItemsHidden(hidden);
    int nVisible = 0;
    for (char c : hidden)
        nVisible += c ? 0 : 1;
    return nVisible;
}
