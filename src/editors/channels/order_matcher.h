#pragma once
// COrderMatcher: finds, for each channel of the list, its channel in a
// reference order (another database, or the rows of a CSV file), by these
// rules in turn:
//   1. the same satellite position, polarisation and service id, and a
//      transponder frequency within 2 MHz;
//   2. the same name on a satellite at the same position;
//   3. the same name alone.
// Each reference channel matches one listed channel at most, the first that
// asks for it. NewOrder then gives the list's order: the matched channels in
// the reference's order, the others after them in their present order.

#include "db/order_source.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class COrderMatcher {
public:
    enum Rule { kNone = 0, kByTuning, kByNameOnSatellite, kByName };

    // Frequencies within this many kHz count as the same transponder.
    static constexpr int kFrequencyTolerance = 2000;

    explicit COrderMatcher(const std::vector<OrderChannel>& reference);

    // The index into the reference of ch's match (now used), -1 for none;
    // pRule receives the rule that matched.
    int Match(const OrderChannel& ch, Rule* pRule = nullptr);
    // Takes one reference channel by index, as a match by id does; false
    // when it is already taken or out of range.
    bool Take(int nIndex);

    struct Counts {
        int nByTuning = 0;
        int nByNameOnSatellite = 0;
        int nByName = 0;
        int nUnmatched = 0;
        int Matched() const { return nByTuning + nByNameOnSatellite + nByName; }
    };

    // Rows 0..n-1 in a new order by their reference index (-1: unmatched):
    // order[i] is the row that goes to place i.
    static std::vector<int> NewOrder(const std::vector<int>& refIndexOfRow);

private:
    int FirstFree(const std::vector<int>* pCandidates, const OrderChannel* pTuning);
    static uint64_t TuningKey(const OrderChannel& ch);
    static std::string SatNameKey(const OrderChannel& ch);

    const std::vector<OrderChannel>& m_reference;
    std::vector<char> m_taken;
    std::unordered_map<uint64_t, std::vector<int>> m_byTuning;
    std::unordered_map<std::string, std::vector<int>> m_bySatName;
    std::unordered_map<std::string, std::vector<int>> m_byName;
};
