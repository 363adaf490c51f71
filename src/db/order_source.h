#pragma once
// Reading what a channel order is matched by, from the open database or from
// another channel database of any of the three targets (a reference file):
// per listed channel (ids below 20000) its id, name, service id, the
// position of its satellite and the frequency and polarisation of its
// transponder, in the file's ch_order. A reference file is opened read-only
// and never changed.

#include <sqlite3.h>

#include <string>
#include <vector>

struct OrderChannel {
    int nChId = 0;
    std::string strName;   // bytes as stored
    int nSid = 0;          // pg_id
    int nSatPosition = 0;  // tenths of a degree, West negative
    int nFrequency = 0;    // kHz; 0 when the transponder is missing
    int nPol = -1;         // 0 vertical, 1 horizontal; -1 unknown
    bool bHasSat = false;  // the channel's satellite exists
    bool bHasTp = false;   // the channel's transponder exists
};

struct OrderFavGroup {
    int nId = 0;
    std::string strName;
    std::vector<int> chIds;  // its channels in the group's order
};

class COrderSource {
public:
    COrderSource() = default;
    ~COrderSource();
    COrderSource(const COrderSource&) = delete;
    COrderSource& operator=(const COrderSource&) = delete;

    // Opens a reference file read-only; false with a one-line reason when it
    // is not a channel database.
    bool Open(const std::string& strPath, std::string* pReason);

    // The channels of the open reference, or of db when given.
    int ReadChannels(std::vector<OrderChannel>* pOut, sqlite3* db = nullptr) const;
    // The reference's favourite groups with their channels; none, and a
    // negative SQLite code, when they cannot all be read.
    int ReadFavGroups(std::vector<OrderFavGroup>* pOut) const;

private:
    sqlite3* m_pDb = nullptr;
};
