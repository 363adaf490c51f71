#pragma once
// Number parsing for texts that came from list cells and edit fields: the
// receiver's tools read numbers the C way (leading blanks, optional sign,
// digits up to the first non-digit; no digits gives 0).

#include <QString>

namespace editors {

// Leading decimal number of a text, clamped to the int range.
int ParseDecimal(const QString& strText);
int ParseDecimal(const char* pszText);

}  // namespace editors
