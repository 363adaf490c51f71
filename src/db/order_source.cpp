/*
 * Reads the data a channel order is matched by. The source is either a reference file this object
 * opens read-only, or a connection passed in. Open checks the file by preparing a query on the
 * ChannelInfo columns the order needs. ReadChannels joins each listed channel to its satellite and
 * transponder. ReadFavGroups reads the groups first and then attaches their channels. Reads return
 * a row count or a negated SQLite code.
 */
#include "db/order_source.h"

#include "db/records.h"

namespace {

int ColumnInt(sqlite3_stmt* pStmt, int nCol)
{
    return sqlite3_column_int(pStmt, nCol);
}

std::string ColumnText(sqlite3_stmt* pStmt, int nCol)
{
    const auto* pText = sqlite3_column_text(pStmt, nCol);
    // The byte count keeps embedded zero bytes; a NULL column gives an empty string.
    return pText ? std::string(reinterpret_cast<const char*>(pText),
                               static_cast<size_t>(sqlite3_column_bytes(pStmt, nCol)))
                 : std::string();
}

}  // namespace

COrderSource::~COrderSource()
{
    if (m_pDb)
        sqlite3_close(m_pDb);
}

bool COrderSource::Open(const std::string& strPath, std::string* pReason)
{
    // Reopening closes the previous reference first, so one object holds at most one connection.
    if (m_pDb) {
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
    }
    if (sqlite3_open_v2(strPath.c_str(), &m_pDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        if (pReason)
            *pReason = m_pDb ? sqlite3_errmsg(m_pDb) : "cannot open the file";
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        return false;
    }
    // A channel database has the tables the order is read from.
    sqlite3_stmt* pStmt = nullptr;
    // Preparing the statement is enough for the check: it fails when the table or any of the six
    // columns is missing, even for an empty table.
    const int rc = sqlite3_prepare_v2(
            m_pDb, "SELECT ch_id, name, pg_id, sat_id, nit_id, ch_order FROM ChannelInfo LIMIT 1; ",
            -1, &pStmt, nullptr);
    sqlite3_finalize(pStmt);
    if (rc != SQLITE_OK) {
        if (pReason)
            *pReason = "it is not a channel database";
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        return false;
    }
    return true;
}

int COrderSource::ReadChannels(std::vector<OrderChannel>* pOut, sqlite3* db) const
{
    // A connection passed in is only borrowed and is never closed here.
    sqlite3* pDb = db ? db : m_pDb;
    pOut->clear();
    if (!pDb)
        return -SQLITE_MISUSE;
    sqlite3_stmt* pStmt = nullptr;
    // The left joins keep channels whose satellite or transponder row is gone. The two IS NOT NULL
    // columns report which is missing, and the missing numeric values read as 0.
    const int rc =
            sqlite3_prepare_v2(pDb,
                               "SELECT c.ch_id, c.name, c.pg_id, s.position, t.frequency, t.pol, "
                               "s.SAT_ID IS NOT NULL, t.NIT_ID IS NOT NULL "
                               "FROM ChannelInfo c LEFT JOIN SATInfo s ON s.SAT_ID = c.sat_id "
                               "LEFT JOIN NITInfo t ON t.NIT_ID = c.nit_id "
                               "WHERE c.ch_id < 20000 ORDER BY c.ch_order, c.ch_id",
                               -1, &pStmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(pStmt);
        return -rc;
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(pStmt)) == SQLITE_ROW) {
        OrderChannel ch;
        ch.nChId = ColumnInt(pStmt, 0);
        ch.strName = ColumnText(pStmt, 1);
        // A name of kNameLen bytes or more keeps its first kNameLen - 1 bytes.
        if (ch.strName.size() >= kNameLen)
            ch.strName.resize(kNameLen - 1);
        ch.nSid = ColumnInt(pStmt, 2);
        ch.nSatPosition = ColumnInt(pStmt, 3);
        ch.nFrequency = ColumnInt(pStmt, 4);
        // A missing transponder gives a NULL pol; it is kept apart as -1 instead of being read as
        // 0 (vertical).
        ch.nPol = sqlite3_column_type(pStmt, 5) == SQLITE_NULL ? -1 : ColumnInt(pStmt, 5);
        ch.bHasSat = ColumnInt(pStmt, 6) != 0;
        ch.bHasTp = ColumnInt(pStmt, 7) != 0;
        pOut->push_back(std::move(ch));
    }
    sqlite3_finalize(pStmt);
    // Any step result other than SQLITE_DONE is returned negated, and the rows read before it stay
    // in pOut.
    return step == SQLITE_DONE ? static_cast<int>(pOut->size()) : -step;
}

int COrderSource::ReadFavGroups(std::vector<OrderFavGroup>* pOut) const
{
    pOut->clear();
    if (!m_pDb)
        return -SQLITE_MISUSE;
    // Groups with only part of their channels are worse than none: any
    // failure leaves the list empty.
    auto fail = [pOut](int rc) {
        pOut->clear();
        return -rc;
    };
    sqlite3_stmt* pStmt = nullptr;
    int rc = sqlite3_prepare_v2(m_pDb, "SELECT FAVGRP_ID, name FROM FAVGRPInfo ORDER BY FAVGRP_ID",
                                -1, &pStmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(pStmt);
        return fail(rc);
    }
    while ((rc = sqlite3_step(pStmt)) == SQLITE_ROW)
        pOut->push_back(OrderFavGroup{ColumnInt(pStmt, 0), ColumnText(pStmt, 1), {}});
    sqlite3_finalize(pStmt);
    if (rc != SQLITE_DONE)
        return fail(rc);
    // Sorting by favlist_seq, then FAVList_ID, gives each group's channels in the group's own
    // order, with ties broken by id.
    rc = sqlite3_prepare_v2(m_pDb,
                            "SELECT FAVGRP_ID, CH_ID FROM FAVListInfo WHERE CH_ID < 20000 "
                            "ORDER BY FAVGRP_ID, favlist_seq, FAVList_ID",
                            -1, &pStmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(pStmt);
        return fail(rc);
    }
    while ((rc = sqlite3_step(pStmt)) == SQLITE_ROW) {
        const int nGroup = ColumnInt(pStmt, 0);
        // Each entry is attached by scanning all groups. Entries whose group id has no FAVGRPInfo
        // row are dropped.
        for (OrderFavGroup& group : *pOut)
            if (group.nId == nGroup)
                group.chIds.push_back(ColumnInt(pStmt, 1));
    }
    sqlite3_finalize(pStmt);
    if (rc != SQLITE_DONE)
        return fail(rc);
    // The count includes groups that received no channels.
    return static_cast<int>(pOut->size());
}
