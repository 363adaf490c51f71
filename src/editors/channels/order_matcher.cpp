/*
 * Indexes a reference list of channels three ways and hands out each reference channel at most
 * once. Match tries tuning, then name on the same satellite, then name alone, taking the first
 * free candidate in reference order; Take claims one by index. m_taken is the state they share, so
 * the order of calls decides which listed channel gets a contested reference channel. NewOrder
 * turns the row-to-reference mapping into a permutation of the rows.
 */
#include "editors/channels/order_matcher.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

// Only a reference to the vector is kept, so it must outlive the matcher. Each index lists
// positions in ascending reference order. A channel without both satellite and transponder is left
// out of the tuning index; one without a name is left out of both name indexes; a named one
// without a satellite is only in the name index.
COrderMatcher::COrderMatcher(const std::vector<OrderChannel>& reference)
    : m_reference(reference), m_taken(reference.size(), 0)
{
    for (size_t i = 0; i < reference.size(); ++i) {
        const OrderChannel& ch = reference[i];
        const int n = static_cast<int>(i);
        if (ch.bHasSat && ch.bHasTp)
            m_byTuning[TuningKey(ch)].push_back(n);
        if (!ch.strName.empty()) {
            if (ch.bHasSat)
                m_bySatName[SatNameKey(ch)].push_back(n);
            m_byName[ch.strName].push_back(n);
        }
    }
}

uint64_t COrderMatcher::TuningKey(const OrderChannel& ch)
{
    // Position's low 16 bits go from bit 40 up, polarisation plus one in bits 32 to 39 (so -1
    // becomes 0), the service id in the low 32 bits. Example: position 192, polarisation 0, sid
    // 28006 gives (192 << 40) | (1 << 32) | 28006. Frequency is not in the key; FirstFree compares
    // it.
    return (static_cast<uint64_t>(static_cast<uint32_t>(ch.nSatPosition) & 0xFFFFu) << 40) |
           (static_cast<uint64_t>(static_cast<uint32_t>(ch.nPol + 1) & 0xFFu) << 32) |
           static_cast<uint32_t>(ch.nSid);
}

std::string COrderMatcher::SatNameKey(const OrderChannel& ch)
{
    // Position and name joined by a separator character, so the same name at two positions gives
    // two keys.
    return std::to_string(ch.nSatPosition) + '\x1f' + ch.strName;
}

int COrderMatcher::FirstFree(const std::vector<int>* pCandidates, const OrderChannel* pTuning)
{
    if (!pCandidates)
        return -1;
    for (int n : *pCandidates) {
        if (m_taken[static_cast<size_t>(n)])
            continue;
        // Only the tuning rule passes pTuning. Example: 11494000 and 11495500 differ by 1500,
        // within 2000, so they count as the same transponder.
        if (pTuning && std::abs(m_reference[static_cast<size_t>(n)].nFrequency -
                                pTuning->nFrequency) > kFrequencyTolerance)
            continue;
        return n;
    }
    return -1;
}

int COrderMatcher::Match(const OrderChannel& ch, Rule* pRule)
{
    auto find = [](auto& map, const auto& key) {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    };
    int n = -1;
    Rule rule = kNone;
    if (ch.bHasSat && ch.bHasTp) {
        n = FirstFree(find(m_byTuning, TuningKey(ch)), &ch);
        rule = kByTuning;
    }
    // Each later rule runs only when the one before found nothing free; rule is set even when it
    // then finds nothing.
    if (n < 0 && ch.bHasSat && !ch.strName.empty()) {
        n = FirstFree(find(m_bySatName, SatNameKey(ch)), nullptr);
        rule = kByNameOnSatellite;
    }
    if (n < 0 && !ch.strName.empty()) {
        n = FirstFree(find(m_byName, ch.strName), nullptr);
        rule = kByName;
    }
    // No match at all reports kNone and takes nothing.
    if (n < 0)
        rule = kNone;
    else
        m_taken[static_cast<size_t>(n)] = 1;
    if (pRule)
        *pRule = rule;
    return n;
}

bool COrderMatcher::Take(int nIndex)
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_taken.size() ||
        m_taken[static_cast<size_t>(nIndex)])
        return false;
    m_taken[static_cast<size_t>(nIndex)] = 1;
    return true;
}

std::vector<int> COrderMatcher::NewOrder(const std::vector<int>& refIndexOfRow)
{
    std::vector<int> order(refIndexOfRow.size());
    std::iota(order.begin(), order.end(), 0);
    // Unmatched rows (-1) after every matched one, in their present order.
    auto key = [&refIndexOfRow](int r) {
        const int n = refIndexOfRow[static_cast<size_t>(r)];
        // Unmatched rows get INT32_MAX + 1, above any index, and stable_sort keeps equal keys in
        // row order. Example: {2, -1, 0} gives order {2, 0, 1}.
        return n < 0 ? static_cast<long long>(INT32_MAX) + 1 : static_cast<long long>(n);
    };
    std::stable_sort(order.begin(), order.end(), [&key](int a, int b) { return key(a) < key(b); });
    return order;
}
