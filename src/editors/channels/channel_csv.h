#pragma once
// Channel lists as CSV (UTF-8, a header row, fields quoted where needed):
// the list's columns as shown, then the keys an order is matched by
// (ch_id, sat_position in tenths of a degree, frequency_khz, polarisation
// 0 vertical / 1 horizontal, sid). Reading accepts our files and ones a
// user edited in a spreadsheet: columns are found by their header titles,
// in any order; a line break inside quotes stays in its field; CRLF or LF.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace channel_csv {

// Titles of the key columns after the list's own.
inline const QString kChId = QStringLiteral("ch_id");
inline const QString kSatPosition = QStringLiteral("sat_position");
inline const QString kFrequency = QStringLiteral("frequency_khz");
inline const QString kPolarisation = QStringLiteral("polarisation");
inline const QString kSid = QStringLiteral("sid");

// One line of fields, quoted as needed, ended by CRLF.
QByteArray Line(const QStringList& fields);

struct Record {
    int nLine = 0;  // where the record begins, 1 for the header
    QStringList fields;
};

// Splits a whole file into records; false with "Line N: reason" when the
// quoting is broken. Empty lines are skipped.
bool Parse(const QByteArray& bytes, std::vector<Record>* pRecords, QString* pError);

}  // namespace channel_csv
