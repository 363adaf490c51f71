#include "editors/common/decimal_text.h"

#include <climits>
#include <cstdlib>

namespace editors {

int ParseDecimal(const char* pszText)
{
    if (!pszText)
        return 0;
    // strtoll copes with the sign and the blanks; clamp instead of the
    // undefined overflow of atoi.
    long long nValue = std::strtoll(pszText, nullptr, 10);
    if (nValue > INT_MAX)
        return INT_MAX;
    if (nValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(nValue);
}

int ParseDecimal(const QString& strText)
{
    const QByteArray bytes = strText.toLatin1();
    return ParseDecimal(bytes.constData());
}

}  // namespace editors
