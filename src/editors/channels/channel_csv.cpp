/*
 * Writes and reads channel lists as CSV. Line turns one row of strings into a UTF-8 line: a field
 * holding a comma, a quote, a line break or an edge space is quoted, and its quotes are doubled.
 * Parse walks the whole byte array once, field by field, and builds one Record per kept line with
 * the line it started on. It stops at the first broken quoting with a message that names the line.
 */
#include "editors/channels/channel_csv.h"

namespace channel_csv {

QByteArray Line(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line.append(',');
        const QByteArray field = fields[i].toUtf8();
        // For example, a,b is written as "a,b", and say "hi" is written as "say ""hi""".
        const bool bQuote = field.contains(',') || field.contains('"') || field.contains('\n') ||
                            field.contains('\r') || field.startsWith(' ') || field.endsWith(' ');
        if (bQuote) {
            QByteArray quoted = field;
            quoted.replace("\"", "\"\"");
            line.append('"').append(quoted).append('"');
        } else {
            line.append(field);
        }
    }
    line.append("\r\n");
    return line;
}

bool Parse(const QByteArray& bytes, std::vector<Record>* pRecords, QString* pError)
{
    // The vector is cleared first; after a failure it still holds the records read before the
    // broken one.
    pRecords->clear();
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))  // a spreadsheet's byte order mark
        data.remove(0, 3);
    int nLine = 1;
    qsizetype i = 0;
    const qsizetype n = data.size();
    while (i < n) {
        Record record;
        record.nLine = nLine;
        QByteArray field;
        bool bLineDone = false;
        bool bAnyField = false;
        while (!bLineDone) {
            field.clear();
            // A field that opens with a quote runs to its matching quote, across commas and line
            // breaks. nLine still advances at each LF inside it, so later records keep their true
            // line, while the unclosed-quote error names nQuoteLine, where the quote opened.
            if (i < n && data[i] == '"') {
                const int nQuoteLine = nLine;
                ++i;
                for (;;) {
                    if (i >= n) {
                        *pError = QStringLiteral("Line %1: a quoted field is not closed")
                                          .arg(nQuoteLine);
                        return false;
                    }
                    const char c = data[i++];
                    if (c == '"') {
                        // Two quotes in a row stand for one quote in the text and do not close the
                        // field.
                        if (i < n && data[i] == '"') {
                            field.append('"');
                            ++i;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n')
                        ++nLine;
                    field.append(c);
                }
                if (i < n && data[i] != ',' && data[i] != '\n' && data[i] != '\r') {
                    *pError = QStringLiteral("Line %1: text after a closing quote").arg(nLine);
                    return false;
                }
            } else {
                while (i < n && data[i] != ',' && data[i] != '\n' && data[i] != '\r') {
                    if (data[i] == '"') {
                        *pError = QStringLiteral("Line %1: a quote inside a field that does not "
                                                 "start with one")
                                          .arg(nLine);
                        return false;
                    }
                    field.append(data[i++]);
                }
            }
            const QString text = QString::fromUtf8(field);
            bAnyField = bAnyField || !text.isEmpty();
            record.fields << text;
            if (i < n && data[i] == ',') {
                ++i;
                continue;
            }
            // End of the line (or of the file).
            if (i < n && data[i] == '\r')
                ++i;
            // An optional CR, then an optional LF: CRLF, LF or a lone CR each end exactly one
            // line.
            if (i < n && data[i] == '\n')
                ++i;
            ++nLine;
            bLineDone = true;
        }
        // A blank line yields a single empty field and is dropped; a line of only commas, such as
        // ",," with three empty fields, is kept.
        if (bAnyField || record.fields.size() > 1)
            pRecords->push_back(std::move(record));
    }
    return true;
}

}  // namespace channel_csv
