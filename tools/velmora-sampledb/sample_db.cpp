/*
 * Builds a receiver database in SQLite from a seeded pseudo-random stream, and reads one back as a
 * text summary. WriteSampleDb checks the options and opens the temporary file of a
 * CReplacementFile. SampleWriter then creates and fills every table inside one transaction before
 * the file is committed. SampleWriter's Write methods run in a fixed order because each later one
 * reads what earlier ones kept: satellites, then transponders, then LNBs and channels, then groups
 * and schedules. All randomness comes from one Random member drawn in that order, so the same
 * options and seed give the same rows. SummarizeSampleDb opens a file read-only and reports its
 * revision, table sizes and first channels.
 */
#include "sample_db.h"

#include "db/db_globals.h"
#include "fileio/replacement_file.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// SplitMix64: small, fast and the same everywhere (the standard library's
// distributions differ between versions, which would break fixtures).
class Random {
public:
    // Any seed works, zero included, because the state is only a counter that Next advances.
    explicit Random(uint64_t nSeed) : m_nState(nSeed) {}

    // Adds a fixed odd increment to the state and mixes the sum through two multiply-xorshift
    // rounds, so consecutive states give unrelated 64-bit outputs. The sequence depends only on
    // the starting seed.
    uint64_t Next()
    {
        uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 .. n-1 (n > 0); the bias of the modulo is irrelevant here.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

    // True with a chance of nPercent in 100.
    bool Percent(int nPercent) { return Below(100) < nPercent; }

private:
    uint64_t m_nState;
};

struct SatelliteSeed {
    const char* pszName;
    int nPosition;  // tenths of a degree, negative = West
    bool bCBand;
    // Copied into every transponder of that satellite as network_id, except on transponders where
    // WriteTransponders writes NULL.
    int nNetworkId;
};

// Real satellites at their orbital positions, east and west, Ku and C band.
const SatelliteSeed kSatellites[] = {
        {"Astra 19.2E", 192, false, 1},    {"Hotbird 13.0E", 130, false, 318},
        {"Astra 28.2E", 282, false, 2},    {"Eutelsat 9E", 90, false, 9},
        {"Thor 0.8W", -8, false, 70},      {"Hispasat 30.0W", -300, false, 49},
        {"Turksat 42.0E", 420, false, 46}, {"Intelsat 20", 685, true, 20},
        {"Astra 23.5E", 235, false, 3},    {"Eutelsat 7E", 70, false, 7},
        {"Amos 4.0W", -40, false, 44},     {"Badr 26.0E", 260, false, 26},
        {"Eutelsat 36E", 360, false, 36},  {"AsiaSat 7", 1055, true, 105},
        {"NSS 7 22.0W", -220, true, 22},   {"Galaxy 19", -970, false, 97},
        {"Express AM6", 530, true, 53},    {"Apstar 7", 765, true, 76},
        {"Telstar 11N", -375, false, 37},  {"Nilesat 7.0W", -70, false, 71},
        {"Yamal 402", 549, false, 54},     {"Intelsat 907", -275, true, 27},
        {"Eutelsat 16E", 160, false, 16},  {"Arabsat 30.5E", 305, false, 305},
};

// Channel names are handed out in rotation by WriteChannels from a random start. Some entries hold
// single Latin-1 bytes written as escapes, which Printable later turns into UTF-8. One entry is
// split into two literals so that the hex escape ends before the following letter, which is itself
// a hex digit.
const char* const kTvNames[] = {
        "Das Erste",
        "ZDF",
        "RTL",
        "SAT.1",
        "ProSieben",
        "arte",
        "3sat",
        "BBC World",
        "CNN Int.",
        "Euronews",
        "Rai 1",
        "Rai 2",
        "TVE Int.",
        "TV5Monde",
        "France 24",
        "Al Jazeera",
        "Bloomberg",
        "DW",
        "Sky News",
        "Eurosport 1",
        "MTV Europe",
        "KiKA",
        "NHK World",
        "CGTN",
        "Phoenix",
        "n-tv",
        "WELT",
        "VOX",
        "kabel eins",
        "Canal 24 H",
        "M\xFCnchen TV",
        "ORF 2 E",
        "SRF info",
        "TRT World",
        "Mezzo",
        "Travel XP",
        "Fashion TV",
        "Nat Geo",
        "Discovery",
        "Animal Pl.",
        "Cartoon Net",
        "Boomerang",
        "RTP Int.",
        "TVP Polonia",
        "Rossiya 24",
        "CCTV 4",
        "Arirang",
        "Sky Sport",
        "\xC7"
        "ANAL Sud",
        "S\xE3o Paulo",
        "Oslo TV",
        "Dr\xF6mmar",
        "BR Fernsehen",
        "hr-fernsehen",
};

// Used for radio channels in the same kind of rotation as the TV names, with their own offset and
// count.
const char* const kRadioNames[] = {
        "Bayern 3",    "NDR 2",       "SWR3",        "WDR 2",         "BBC Radio 1",
        "BBC Radio 4", "Radio FFN",   "Antenne 1",   "Deutschlandfk", "Radio Swiss",
        "RFI Monde",   "Rai Radio 1", "Classic FM",  "Jazz Radio",    "Radio Z\xFCrich",
        "Kiss FM",     "Radio Nova",  "Europa Plus",
};

// One name per entry of kSampleHighChannelIds, indexed in step with that list in WriteChannels.
const char* const kHighChannelNames[] = {"Service Info", "EPG Data", "OTA Update"};

// Written as SDTInfo rows 1 to 20 in this order; a channel's SDT_ID is its transponder index
// modulo this count, plus one.
const char* const kProviders[] = {
        "ARD",
        "ZDFvision",
        "RTL World",
        "ProSiebenSat.1",
        "BBC",
        "SES Astra",
        "CANAL+",
        "Sky Deutschland",
        "RAI",
        "Mediaset",
        "TVE",
        "Eutelsat",
        "Globecast",
        "Digiturk",
        "ORF",
        "SRG SSR",
        "Al Jazeera Net",
        "NTV Plus",
        "Tricolor TV",
        "T\xE9l\xE9 Luxembourg",
};

// The first ten groups take these names in order; any group after the tenth is named "Group N".
const char* const kGroupNames[] = {
        "News",        "Sports",        "Movies", "Music", "Kids",
        "Documentary", "My Favourites", "Radio",  "HD",    "Family",
};

// Conditional access system ids found on real services.
const int kCasTypes[] = {256, 1280, 1536, 2304, 65535};

// Picked at random for Ku-band transponders, and kCSymbolRates for C band. WriteTransponders
// indexes them with Below(6) and Below(5), so those bounds must track the array sizes.
const int kKuSymbolRates[] = {27500, 22000, 29900, 30000, 27000, 28800};
const int kCSymbolRates[] = {26000, 30000, 27500, 13333, 4340};

// A satellite as written to SATInfo, kept so that transponders, LNBs and channels can read its id,
// band and network id.
struct Sat {
    int nId;
    std::string strName;
    int nPosition;
    bool bCBand;
    int nNetworkId;
};

// nSatIndex indexes m_sats rather than holding SAT_ID; SAT_ID is that index plus one.
struct Tp {
    int nId;
    int nSatIndex;
};

// --- SQLite helpers -------------------------------------------------------

class Database {
public:
    Database() = default;
    // Not copyable, because two copies would close the same handle.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() { Close(); }

    // sqlite3_open_v2 can hand back a handle even when it fails. The message then comes from that
    // handle, otherwise from the result code, and Close frees the handle so the object is left
    // empty.
    bool Open(const std::string& strPath, int nFlags, std::string* pError)
    {
        int rc = sqlite3_open_v2(strPath.c_str(), &m_pDb, nFlags, nullptr);
        if (rc != SQLITE_OK) {
            *pError = strPath + ": " +
                      (m_pDb != nullptr ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(rc));
            Close();
            return false;
        }
        return true;
    }

    // Runs one or more statements with no result callback; the failing SQL is appended to SQLite's
    // message.
    bool Exec(const char* pszSql, std::string* pError)
    {
        if (sqlite3_exec(m_pDb, pszSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            *pError = std::string(sqlite3_errmsg(m_pDb)) + " in: " + pszSql;
            return false;
        }
        return true;
    }

    // Closes the connection; false when SQLite could not finish the file.
    bool Close()
    {
        // sqlite3_close does nothing on a null handle, so calling Close twice, or on an object
        // that was never opened, is harmless. It fails with SQLITE_BUSY while prepared statements
        // are still unfinalized, so every Inserter must be gone first.
        int rc = sqlite3_close(m_pDb);
        m_pDb = nullptr;
        return rc == SQLITE_OK;
    }

    // Returns a borrowed handle; this object still owns it, and the pointer is invalid after
    // Close.
    sqlite3* Get() const { return m_pDb; }

private:
    sqlite3* m_pDb = nullptr;
};

// One prepared INSERT, bound and run once per row.
class Inserter {
public:
    // A prepare failure is not reported here. It is kept and returned by the first Row, so callers
    // only need to check Row's result.
    Inserter(sqlite3* pDb, const char* pszSql) : m_pDb(pDb)
    {
        if (sqlite3_prepare_v2(pDb, pszSql, -1, &m_pStmt, nullptr) != SQLITE_OK) {
            m_strError = std::string(sqlite3_errmsg(pDb)) + " in: " + pszSql;
        }
    }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;
    // sqlite3_finalize accepts a null statement, so destruction is fine after a failed prepare.
    ~Inserter() { sqlite3_finalize(m_pStmt); }

    // A cell: an integer, a text, or NULL.
    struct Cell {
        // A text cell only borrows its pointer, so the string must outlive the Row call it is
        // passed to.
        enum Kind { kInt, kText, kNull } kind;
        int64_t nValue;
        const char* pszText;
    };
    static Cell I(int64_t n) { return Cell{Cell::kInt, n, nullptr}; }
    static Cell T(const std::string& str) { return Cell{Cell::kText, 0, str.c_str()}; }
    static Cell T(const char* psz) { return Cell{Cell::kText, 0, psz}; }
    static Cell Null() { return Cell{Cell::kNull, 0, nullptr}; }

    // Binds the cells to parameters 1, 2, and so on in list order, so the list must match the
    // statement's placeholders. SQLITE_TRANSIENT makes SQLite copy each text at bind time. After
    // the step, the statement is reset and its bindings cleared, so the next Row starts clean
    // whether or not this one failed.
    bool Row(std::initializer_list<Cell> cells, std::string* pError)
    {
        if (m_pStmt == nullptr) {
            *pError = m_strError;
            return false;
        }
        int nIndex = 1;
        for (const Cell& c : cells) {
            switch (c.kind) {
            case Cell::kInt:
                sqlite3_bind_int64(m_pStmt, nIndex, c.nValue);
                break;
            case Cell::kText:
                sqlite3_bind_text(m_pStmt, nIndex, c.pszText, -1, SQLITE_TRANSIENT);
                break;
            case Cell::kNull:
                sqlite3_bind_null(m_pStmt, nIndex);
                break;
            }
            ++nIndex;
        }
        int rc = sqlite3_step(m_pStmt);
        sqlite3_reset(m_pStmt);
        sqlite3_clear_bindings(m_pStmt);
        if (rc != SQLITE_DONE) {
            *pError = sqlite3_errmsg(m_pDb);
            return false;
        }
        return true;
    }

private:
    sqlite3* m_pDb;
    sqlite3_stmt* m_pStmt = nullptr;
    std::string m_strError;
};

using C = Inserter;

// Cuts by bytes, which means one character per byte for the Latin-1 names used here; shorter
// strings come back unchanged.
std::string CutName(std::string str, std::size_t nMax)
{
    if (str.size() > nMax) {
        str.resize(nMax);
    }
    return str;
}

// 1..n with some neighbours exchanged: the order a receiver's list has after
// a few moves by the user.
std::vector<int> LightlyShuffled(int n, Random& rnd)
{
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        order[static_cast<std::size_t>(i)] = i + 1;
    }
    // After a swap, i is advanced once more, so each value moves at most one place and no pair is
    // swapped twice. For n = 4, a swap at i = 0 gives 2, 1, 3, 4 and the next test is at i = 2.
    // Each test draws from rnd, so the number of draws depends on the swaps made; n = 0 gives an
    // empty vector.
    for (int i = 0; i + 1 < n; ++i) {
        if (rnd.Percent(10)) {
            std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(i) + 1]);
            ++i;
        }
    }
    return order;
}

// Each of satellites and transponders per satellite is at most 1000, so their product fits an int
// before it is tested against 32767, which caps the NITInfo ids. The last test is what lets
// WriteChannels divide by the transponder count.
bool CheckOptions(const SampleDbOptions& o, std::string* pError)
{
    auto fail = [&](const char* psz) {
        *pError = psz;
        return false;
    };
    // An entry whose nTarget is kTargetNone is taken to mean an unknown target.
    if (TargetInfoOf(static_cast<int>(o.target)).nTarget == kTargetNone) {
        return fail("unknown target");
    }
    if (o.channels < 0 || o.channels >= kChannelIdBound) {
        return fail("--channels must be 0 to 19999");
    }
    if (o.satellites < 0 || o.satellites > 1000) {
        return fail("--satellites must be 0 to 1000");
    }
    if (o.tpsPerSatellite < 0 || o.tpsPerSatellite > 1000 ||
        o.satellites * o.tpsPerSatellite > 32767) {
        return fail("--tps-per-satellite must be 0 to 1000, and satellites times transponders at "
                    "most 32767");
    }
    if (o.groups < 0 || o.groups > 200) {
        return fail("--groups must be 0 to 200");
    }
    if (o.channels > 0 && o.satellites * o.tpsPerSatellite == 0) {
        return fail("channels need at least one satellite with a transponder");
    }
    return true;
}

// Holds the tables whose layout is the same for every target; ChannelInfo and OptionInfo differ by
// target and are built in Write.
const char* const kSchemaCommon[] = {
        "CREATE TABLE SATInfo (SAT_ID INTEGER PRIMARY KEY, Name TEXT, posi_index INTEGER, "
        "posi_index_org INTEGER, "
        "SAT_seq INTEGER, position INTEGER, position_org INTEGER, added INTEGER)",
        "CREATE TABLE NITInfo (NIT_ID INTEGER PRIMARY KEY, SAT_ID INTEGER, symbol_rate INTEGER, "
        "frequency INTEGER, "
        "fec INTEGER, pol INTEGER, drift INTEGER, ts_id INTEGER, network_id INTEGER, package_id "
        "INTEGER)",
        "CREATE TABLE LNBInfo (Tuner_ID INTEGER, connection INTEGER, SAT_ID INTEGER, lo_freq "
        "INTEGER, "
        "lo_freq_high INTEGER, lnb_type INTEGER, motor_diseqc INTEGER, diseqc10 INTEGER, diseqc11 "
        "INTEGER, "
        "tone22k INTEGER, tp_nit_id INTEGER)",
        "CREATE TABLE SDTInfo (SDT_ID INTEGER PRIMARY KEY, provider_name TEXT)",
        "CREATE TABLE FAVGRPInfo (FAVGRP_ID INTEGER PRIMARY KEY, name TEXT, FAVGRP_Seq INTEGER)",
        "CREATE TABLE FAVListInfo (FAVGRP_ID INTEGER, FAVList_ID INTEGER PRIMARY KEY, Name TEXT, "
        "favlist_seq INTEGER, "
        "CH_ID INTEGER, col5 INTEGER, col6 INTEGER)",
        "CREATE TABLE options (name TEXT PRIMARY KEY, value TEXT)",
        "CREATE TABLE ScheduleInfo (sch_id INTEGER PRIMARY KEY, ch_id INTEGER, start_time INTEGER, "
        "duration INTEGER, "
        "repeat_mode INTEGER, event_name TEXT)",
        "CREATE TABLE ScrambleInfo (ch_id INTEGER, ca_system_id INTEGER, ecm_pid INTEGER)",
};

// These are the 19 columns every target has, in the order InsertChannel binds them; the 20-column
// variant appends SDT_ID.
constexpr const char* kChannelColumns = "ch_id INTEGER PRIMARY KEY, ch_seq INTEGER, name TEXT, "
                                        "nit_id INTEGER, pg_id INTEGER, sat_id INTEGER, "
                                        "cas_type INTEGER, media_mode INTEGER, video_pid INTEGER, "
                                        "audio_pid INTEGER, pcr_pid INTEGER, "
                                        "pmt_pid INTEGER, pch_id INTEGER, tuner_id INTEGER, "
                                        "audio_mode INTEGER, lock INTEGER, hide INTEGER, "
                                        "day INTEGER, ch_order INTEGER";

// These are the 24 OptionInfo columns common to all targets, in the order WriteOptions binds its
// Values fields; the 26-column variant appends hdd_fan and timeshift_buffer.
constexpr const char* kOptionColumns =
        "option_id INTEGER PRIMARY KEY, aspect_ratio INTEGER, banner_timeout INTEGER, col3 "
        "INTEGER, "
        "system_lock INTEGER, channel_lock INTEGER, maturity INTEGER, hide_channel INTEGER, text8 "
        "TEXT, "
        "col9 INTEGER, col10 INTEGER, menu_language INTEGER, audio_language INTEGER, subtitle "
        "INTEGER, "
        "col14 INTEGER, col15 INTEGER, col16 INTEGER, subtitle_language INTEGER, col18 INTEGER, "
        "col19 INTEGER, "
        "col20 INTEGER, timeshift INTEGER, col22 INTEGER, banner_type INTEGER";

// Placeholders(3) gives "(?, ?, ?)"; n = 0 gives "()".
std::string Placeholders(int n)
{
    std::string str = "(";
    for (int i = 0; i < n; ++i) {
        str += i == 0 ? "?" : ", ?";
    }
    return str + ")";
}

// Fills an open, empty database inside one transaction.
class SampleWriter {
public:
    // Keeps a reference to the options, so they must outlive the writer. The seed is mixed with a
    // fixed constant before it starts the stream.
    SampleWriter(sqlite3* pDb, const SampleDbOptions& options)
        : m_pDb(pDb), m_o(options), m_rnd(options.seed ^ 0x56656C6D6F7261ull)
    {}

    // The target's column counts choose the layouts. Exactly 20 channel columns adds SDT_ID,
    // exactly 26 option columns adds the two extra settings, and any other counts give the base
    // layouts. The && chain stops at the first failure, leaving that message in *pError. Its order
    // also fixes the sequence of random draws.
    bool Write(std::string* pError)
    {
        m_pError = pError;
        bool bSdt = SampleChannelColumns(m_o.target) == 20;
        bool bWideOptions = SampleOptionColumns(m_o.target) == 26;
        for (const char* psz : kSchemaCommon) {
            if (!Exec(psz)) {
                return false;
            }
        }
        std::string strChannel = std::string("CREATE TABLE ChannelInfo (") + kChannelColumns +
                                 (bSdt ? ", SDT_ID INTEGER)" : ")");
        std::string strOption =
                std::string("CREATE TABLE OptionInfo (") + kOptionColumns +
                (bWideOptions ? ", hdd_fan INTEGER, timeshift_buffer INTEGER)" : ")");
        return Exec(strChannel.c_str()) && Exec(strOption.c_str()) && WriteRevision() &&
               WriteSatellites() && WriteTransponders() && WriteLnbs() && WriteProviders() &&
               WriteChannels(bSdt) && WriteGroups() && WriteSchedules() &&
               WriteOptions(bWideOptions);
    }

private:
    // Works like Database::Exec but reports through m_pError, so the Write steps need no error
    // argument.
    bool Exec(const char* pszSql)
    {
        if (sqlite3_exec(m_pDb, pszSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            *m_pError = std::string(sqlite3_errmsg(m_pDb)) + " in: " + pszSql;
            return false;
        }
        return true;
    }

    bool WriteRevision()
    {
        Inserter ins(m_pDb, "INSERT INTO options VALUES (?, ?)");
        // A revision given in the options takes precedence over the target's own, so a caller can
        // write a revision other than the target's.
        std::string strRevision = m_o.revision ? *m_o.revision : SampleTargetRevision(m_o.target);
        return ins.Row({C::T("schema_revision"), C::T(strRevision)}, m_pError) &&
               ins.Row({C::T("model"), C::T(SampleTargetName(m_o.target))}, m_pError);
    }

    bool WriteSatellites()
    {
        Inserter ins(m_pDb, "INSERT INTO SATInfo VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // seq becomes SAT_seq, the list position after light shuffling, while posi_index keeps the
        // plain index.
        std::vector<int> seq = LightlyShuffled(m_o.satellites, m_rnd);
        constexpr int kSeeds = static_cast<int>(sizeof kSatellites / sizeof kSatellites[0]);
        for (int i = 0; i < m_o.satellites; ++i) {
            Sat sat;
            sat.nId = i + 1;
            // The first 24 satellites come from kSatellites in table order.
            if (i < kSeeds) {
                sat.strName = kSatellites[i].pszName;
                sat.nPosition = kSatellites[i].nPosition;
                sat.bCBand = kSatellites[i].bCBand;
                sat.nNetworkId = kSatellites[i].nNetworkId;
            } else {
                // More satellites than the real list: spread them over the arc.
                sat.nPosition = (i * 377) % 3601 - 1800;
                // For example, i = 24 gives 24 * 377 = 9048, and 9048 % 3601 = 1846, so the
                // position is 46 and the name "Sat 25 E". It is C band since 24 % 4 == 0, with
                // network id 1024. Positions stay within -1800 to 1800.
                char szName[32];
                std::snprintf(szName, sizeof szName, "Sat %d %c", i + 1,
                              sat.nPosition < 0 ? 'W' : 'E');
                sat.strName = szName;
                sat.bCBand = i % 4 == 0;
                sat.nNetworkId = 1000 + i;
            }
            // The last one was added on the PC by the editor.
            int nAdded = i + 1 == m_o.satellites && i > 0 ? 1 : 0;
            // With a single satellite, nAdded stays 0. Position and posi_index are each written
            // twice, as current and original values.
            if (!ins.Row({C::I(sat.nId), C::T(sat.strName), C::I(i), C::I(i),
                          C::I(seq[static_cast<std::size_t>(i)]), C::I(sat.nPosition),
                          C::I(sat.nPosition), C::I(nAdded)},
                         m_pError)) {
                return false;
            }
            // A satellite is pushed only after its row succeeds, so its index in m_sats equals i,
            // which Tp::nSatIndex relies on.
            m_sats.push_back(sat);
        }
        return true;
    }

    bool WriteTransponders()
    {
        Inserter ins(m_pDb, "INSERT INTO NITInfo VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // nId runs across all satellites, so transponder ids go from 1 up to satellites times
        // transponders per satellite, in satellite order.
        int nId = 0;
        for (std::size_t s = 0; s < m_sats.size(); ++s) {
            const Sat& sat = m_sats[s];
            // Ku band 10700..12750 MHz, C band 3400..4200 MHz, spread evenly.
            int nLow = sat.bCBand ? 3400 : 10700;
            int nSpan = sat.bCBand ? 800 : 2050;
            for (int k = 0; k < m_o.tpsPerSatellite; ++k) {
                ++nId;
                // For Ku band with 6 transponders and k = 3, this is 10700 + 2050 * 3 / 6 = 11725
                // MHz plus 0 to 7 MHz of jitter. The value is then converted to kHz, with a 10%
                // chance of an extra 500.
                int nMHz = nLow +
                           (nSpan * k) / (m_o.tpsPerSatellite > 0 ? m_o.tpsPerSatellite : 1) +
                           m_rnd.Below(8);
                int nKHz = nMHz * 1000 + (m_rnd.Percent(10) ? 500 : 0);
                int nSymbolRate =
                        sat.bCBand ? kCSymbolRates[m_rnd.Below(5)] : kKuSymbolRates[m_rnd.Below(6)];
                int nFec = (nId - 1) % 5 + 1;  // every code 1/2 .. 7/8 occurs
                int nPol = k % 2;              // vertical and horizontal alternate
                // Drift is 0, 1 or 2, and nonzero on about a fifth of transponders; the second
                // draw happens only when the first one hits.
                int nDrift = m_rnd.Percent(20) ? m_rnd.Below(3) : 0;
                C::Cell tsId = C::I(1000 + nId);
                C::Cell networkId = C::I(sat.nNetworkId);
                C::Cell packageId = C::I(m_rnd.Below(4));
                // packageId is drawn before it may be set to NULL, so the random stream advances
                // the same way on every transponder.
                if (k % 3 == 2) {
                    packageId = C::Null();  // not every transponder carries these
                }
                // Only the fifth transponder of each satellite, and so only when there are at
                // least five, gets NULL ts_id and network_id.
                if (k == 4) {
                    tsId = C::Null();
                    networkId = C::Null();
                }
                if (!ins.Row({C::I(nId), C::I(sat.nId), C::I(nSymbolRate), C::I(nKHz), C::I(nFec),
                              C::I(nPol), C::I(nDrift), tsId, networkId, packageId},
                             m_pError)) {
                    return false;
                }
                // m_tps keeps NITInfo order, which FirstTpOf and WriteChannels depend on.
                m_tps.push_back(Tp{nId, static_cast<int>(s)});
            }
        }
        return true;
    }

    bool WriteLnbs()
    {
        Inserter ins(m_pDb, "INSERT INTO LNBInfo VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // A DiSEqC 1.0 switch with up to four satellites on each tuner; the
        // second tuner is fed through the first.
        std::size_t nOnSwitch = m_sats.size() < 4 ? m_sats.size() : 4;
        // Both tuners get identical rows, with connection equal to the tuner number; diseqc10 is
        // the switch port, 1 to 4, in satellite order.
        for (int nTuner = 0; nTuner < 2; ++nTuner) {
            for (std::size_t s = 0; s < nOnSwitch; ++s) {
                const Sat& sat = m_sats[s];
                // C band uses one oscillator frequency for both bands. Ku uses the 9750/10600 MHz
                // pair and writes 2 as lnb_type and tone22k.
                int nLo = sat.bCBand ? 5150 : 9750;
                int nHigh = sat.bCBand ? 5150 : 10600;
                int nType = sat.bCBand ? 0 : 2;
                int nTone = sat.bCBand ? 0 : 2;
                // This is 0 when the satellite has no transponders, as with --tps-per-satellite 0.
                int nTp = FirstTpOf(static_cast<int>(s));
                if (!ins.Row({C::I(nTuner), C::I(nTuner), C::I(sat.nId), C::I(nLo), C::I(nHigh),
                              C::I(nType), C::I(0), C::I(static_cast<int>(s) + 1), C::I(0),
                              C::I(nTone), C::I(nTp)},
                             m_pError)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Linear scan over m_tps. Because m_tps is in satellite order, the first hit is that
    // satellite's lowest transponder id; the result is 0 when it has none.
    int FirstTpOf(int nSatIndex) const
    {
        for (const Tp& tp : m_tps) {
            if (tp.nSatIndex == nSatIndex) {
                return tp.nId;
            }
        }
        return 0;
    }

    bool WriteProviders()
    {
        // The providers are written for every target, even when ChannelInfo has no SDT_ID column
        // to point at them.
        Inserter ins(m_pDb, "INSERT INTO SDTInfo VALUES (?, ?)");
        int nId = 0;
        for (const char* psz : kProviders) {
            if (!ins.Row({C::I(++nId), C::T(psz)}, m_pError)) {
                return false;
            }
        }
        return true;
    }

    bool WriteChannels(bool bSdt)
    {
        // The placeholder count must match the layout chosen in Write: 20 with SDT_ID, 19 without.
        std::string strSql = "INSERT INTO ChannelInfo VALUES " + Placeholders(bSdt ? 20 : 19);
        Inserter ins(m_pDb, strSql.c_str());
        std::vector<int> order = LightlyShuffled(m_o.channels, m_rnd);
        constexpr int kTv = static_cast<int>(sizeof kTvNames / sizeof kTvNames[0]);
        constexpr int kRadio = static_cast<int>(sizeof kRadioNames / sizeof kRadioNames[0]);
        constexpr int kProviderCount = static_cast<int>(sizeof kProviders / sizeof kProviders[0]);
        int nTps = static_cast<int>(m_tps.size());
        // Channels per transponder, rounded up, so every channel fits. For example, 200 channels
        // on 48 transponders gives (200 + 47) / 48 = 5: channels 1-5 go on the first transponder,
        // 6-10 on the second, and 40 transponders are used. CheckOptions makes nTps nonzero
        // whenever the loop below runs.
        int nPerTp = nTps > 0 ? (m_o.channels + nTps - 1) / nTps : 1;
        if (nPerTp < 1) {
            nPerTp = 1;
        }
        // These are random starting points in the two name pools, drawn once per file.
        int nTvOffset = m_rnd.Below(kTv);
        int nRadioOffset = m_rnd.Below(kRadio);
        int nTvCount = 0;
        int nRadioCount = 0;
        // Index 0 stays an empty placeholder so that channel ids index the vector directly.
        m_channelNames.assign(1, std::string());
        for (int i = 1; i <= m_o.channels; ++i) {
            int nTpIndex = ((i - 1) / nPerTp) % nTps;
            int nSlot = (i - 1) % nPerTp;
            const Tp& tp = m_tps[static_cast<std::size_t>(nTpIndex)];
            // By short-circuit, the radio test draws only for ids above kSampleRadioChannelId. Ids
            // below it are TV without any draw.
            bool bRadio =
                    i == kSampleRadioChannelId || (i > kSampleRadioChannelId && m_rnd.Percent(15));
            // The fixed sample ids from kSampleApostropheChannelId to kSampleHiddenChannelId are
            // always TV.
            if (i >= kSampleApostropheChannelId && i <= kSampleHiddenChannelId) {
                bRadio = false;
            }
            std::string strName;
            if (i == kSampleApostropheChannelId) {
                strName = kSampleApostropheName;
            } else if (i == kSampleLatin1ChannelId) {
                strName = kSampleLatin1Name;
            } else if (bRadio) {
                // Each pool is used in turn from its offset. After a full round, the cycle number
                // becomes a suffix, so the 55th TV name is the starting name again with " 2".
                strName = PoolName(kRadioNames[(nRadioOffset + nRadioCount) % kRadio],
                                   nRadioCount / kRadio);
                ++nRadioCount;
            } else {
                strName = PoolName(kTvNames[(nTvOffset + nTvCount) % kTv], nTvCount / kTv);
                ++nTvCount;
            }
            // These three draws happen for every channel, even where the fixed sample ids override
            // the result below. This keeps the values drawn for later channels independent of the
            // override.
            int nCas = m_rnd.Percent(20) ? kCasTypes[m_rnd.Below(5)] : 0;
            int nLock = m_rnd.Percent(4) ? 1 : 0;
            int nHide = m_rnd.Percent(3) ? 1 : 0;
            // Within the range from kSampleApostropheChannelId to kSampleRadioChannelId, only the
            // named ids get CAS 1280, a lock or the hidden flag; the rest are plain.
            if (i >= kSampleApostropheChannelId && i <= kSampleRadioChannelId) {
                nCas = i == kSampleScrambledChannelId ? 1280 : 0;
                nLock = i == kSampleLockedChannelId ? 1 : 0;
                nHide = i == kSampleHiddenChannelId ? 1 : 0;
            }
            // PIDs follow the slot on the transponder. Slot 3 gives PMT 103; for TV it gives video
            // 304, audio 305 and PCR on the video PID, and for radio it gives video 0 with audio
            // and PCR at 560.
            int nPmt = 100 + nSlot;
            int nVideo = bRadio ? 0 : 256 + nSlot * 16;
            int nAudio = bRadio ? 512 + nSlot * 16 : nVideo + 1;
            int nPcr = bRadio ? nAudio : nVideo;
            // For example, transponder index 2 and slot 3 give 1 + (128 + 3) = 132.
            int nSid = 1 + (nTpIndex * 64 + nSlot) % 65000;
            int nTuner = m_rnd.Percent(10) ? 1 : 0;
            int nAudioMode = m_rnd.Percent(10) ? 1 + m_rnd.Below(2) : 0;
            // SDT_ID cycles through the 20 providers by transponder index.
            int nSdt = nTpIndex % kProviderCount + 1;
            const Sat& sat = m_sats[static_cast<std::size_t>(tp.nSatIndex)];
            if (!InsertChannel(ins, bSdt, i, strName, tp.nId, nSid, sat.nId, nCas, bRadio, nVideo,
                               nAudio, nPcr, nPmt, nTuner, nAudioMode, nLock, nHide,
                               order[static_cast<std::size_t>(i - 1)], nSdt)) {
                return false;
            }
            m_channelNames.push_back(strName);
            // Only channels with a nonzero CAS id are kept for ScrambleInfo.
            if (nCas != 0) {
                m_scrambled.push_back(std::make_pair(i, nCas));
            }
        }
        // Service channels above the editor's range, kept hidden by the receiver.
        if (nTps > 0) {
            // These channels sit on the first transponder and are never radio. Their only PID is
            // PMT 4000 + n, they are hidden, and they use their id as ch_order. Nothing is written
            // here when there are no transponders.
            const Tp& tp = m_tps[0];
            int nSatId = m_sats[static_cast<std::size_t>(tp.nSatIndex)].nId;
            int n = 0;
            for (int nId : kSampleHighChannelIds) {
                if (!InsertChannel(ins, bSdt, nId, kHighChannelNames[n], tp.nId, 900 + n, nSatId, 0,
                                   false, 0, 0, 0, 4000 + n, 0, 0, 0, 1, nId, 1)) {
                    return false;
                }
                ++n;
            }
        }
        return true;
    }

    // Cycle 0 returns the name unchanged. Later cycles add " <cycle+1>" and cut the base so the
    // whole name is at most 15 bytes; for example, "BBC World" in cycle 1 becomes "BBC World 2".
    static std::string PoolName(const char* pszBase, int nCycle)
    {
        if (nCycle == 0) {
            return pszBase;
        }
        std::string strSuffix = " " + std::to_string(nCycle + 1);
        return CutName(pszBase, 15 - strSuffix.size()) + strSuffix;
    }

    // The arguments map onto the ChannelInfo columns in order. ch_seq repeats the id, pch_id and
    // day are written as 0, and SDT_ID is bound only for the 20-column layout.
    bool InsertChannel(Inserter& ins, bool bSdt, int nId, const std::string& strName, int nNit,
                       int nSid, int nSat, int nCas, bool bRadio, int nVideo, int nAudio, int nPcr,
                       int nPmt, int nTuner, int nAudioMode, int nLock, int nHide, int nOrder,
                       int nSdt)
    {
        if (bSdt) {
            return ins.Row({C::I(nId),    C::I(nId),    C::T(strName),    C::I(nNit),
                            C::I(nSid),   C::I(nSat),   C::I(nCas),       C::I(bRadio ? 1 : 0),
                            C::I(nVideo), C::I(nAudio), C::I(nPcr),       C::I(nPmt),
                            C::I(0),      C::I(nTuner), C::I(nAudioMode), C::I(nLock),
                            C::I(nHide),  C::I(0),      C::I(nOrder),     C::I(nSdt)},
                           m_pError);
        }
        return ins.Row({C::I(nId), C::I(nId), C::T(strName), C::I(nNit), C::I(nSid), C::I(nSat),
                        C::I(nCas), C::I(bRadio ? 1 : 0), C::I(nVideo), C::I(nAudio), C::I(nPcr),
                        C::I(nPmt), C::I(0), C::I(nTuner), C::I(nAudioMode), C::I(nLock),
                        C::I(nHide), C::I(0), C::I(nOrder)},
                       m_pError);
    }

    bool WriteGroups()
    {
        Inserter groups(m_pDb, "INSERT INTO FAVGRPInfo VALUES (?, ?, ?)");
        // The last two FAVListInfo columns are fixed in the SQL as 0 and 1.
        Inserter entries(m_pDb, "INSERT INTO FAVListInfo VALUES (?, ?, ?, ?, ?, 0, 1)");
        constexpr int kNames = static_cast<int>(sizeof kGroupNames / sizeof kGroupNames[0]);
        // Group sequence numbers are lightly shuffled in the same way as the satellites'.
        std::vector<int> seq = LightlyShuffled(m_o.groups, m_rnd);
        int nEntry = 0;
        for (int g = 1; g <= m_o.groups; ++g) {
            std::string strName = g <= kNames ? kGroupNames[g - 1] : "Group " + std::to_string(g);
            if (!groups.Row({C::I(g), C::T(strName), C::I(seq[static_cast<std::size_t>(g - 1)])},
                            m_pError)) {
                return false;
            }
            // Groups are still written when there are no channels, but they stay empty; this also
            // keeps Below from being called with 0.
            if (m_o.channels == 0) {
                continue;
            }
            // Each group aims for 3 to 10 distinct channels. Groups 1 and 2 both start with
            // kSampleSharedChannelId, so that channel sits in two groups.
            int nWanted = 3 + m_rnd.Below(8);
            std::vector<int> chosen;
            if (g <= 2) {
                chosen.push_back(kSampleSharedChannelId);
            }
            // Duplicates are redrawn, but only up to four times the wanted count of draws, so a
            // short list ends with fewer entries; with --channels 2, a group holds at most 2.
            for (int nTries = 0; static_cast<int>(chosen.size()) < nWanted && nTries < nWanted * 4;
                 ++nTries) {
                int nCh = 1 + m_rnd.Below(m_o.channels);
                bool bSeen = false;
                for (int n : chosen) {
                    bSeen = bSeen || n == nCh;
                }
                if (!bSeen) {
                    chosen.push_back(nCh);
                }
            }
            for (int nCh : chosen) {
                // Entry ids and favlist_seq keep counting across all groups instead of restarting
                // for each group, and each entry copies its channel's name.
                ++nEntry;
                if (!entries.Row({C::I(g), C::I(nEntry),
                                  C::T(m_channelNames[static_cast<std::size_t>(nCh)]), C::I(nEntry),
                                  C::I(nCh)},
                                 m_pError)) {
                    return false;
                }
            }
        }
        return true;
    }

    bool WriteSchedules()
    {
        Inserter schedule(m_pDb, "INSERT INTO ScheduleInfo VALUES (?, ?, ?, ?, ?, ?)");
        Inserter scramble(m_pDb, "INSERT INTO ScrambleInfo VALUES (?, ?, ?)");
        static const char* const kEvents[] = {"Tagesschau", "Match of the Day", "Morning News",
                                              "Film", "Concert"};
        int nId = 0;
        for (int i = 1; i <= m_o.channels; ++i) {
            // kSampleSharedChannelId always gets a timer, and every other channel gets one with a
            // 5% chance; by short-circuit, the shared channel skips that draw.
            if (i != kSampleSharedChannelId && !m_rnd.Percent(5)) {
                continue;
            }
            ++nId;
            // Minutes into the week, no clock involved.
            int nStart = m_rnd.Below(7 * 24 * 4) * 15;
            // Start is a random quarter hour of the week, from 0 to 10065 minutes, since
            // Below(672) * 15 stays under 7 * 24 * 60. Duration is 15 to 120 minutes.
            int nDuration = 15 * (1 + m_rnd.Below(8));
            if (!schedule.Row({C::I(nId), C::I(i), C::I(nStart), C::I(nDuration),
                               C::I(m_rnd.Below(3)), C::T(kEvents[m_rnd.Below(5)])},
                              m_pError)) {
                return false;
            }
        }
        // One ScrambleInfo row is written per scrambled channel, in channel order. The ECM PID is
        // 1800 plus the id's last two digits, so channel 237 gets 1837.
        for (const auto& [nCh, nCas] : m_scrambled) {
            if (!scramble.Row({C::I(nCh), C::I(nCas), C::I(1800 + nCh % 100)}, m_pError)) {
                return false;
            }
        }
        return true;
    }

    bool WriteOptions(bool bWide)
    {
        std::string strSql = "INSERT INTO OptionInfo VALUES " + Placeholders(bWide ? 26 : 24);
        Inserter ins(m_pDb, strSql.c_str());
        // Factory defaults, then what the user has set.
        struct Values {
            int id, aspect, banner, col3, sysLock, chLock, maturity, hide;
            const char* text8;
            int col9, col10, menuLang, audioLang, subtitle, col14, col15, col16, subLang, col18,
                    col19, col20, timeshift, col22, bannerType, hddFan, tsBuffer;
        };
        // The narrow layout binds the same two rows without their last two fields, hddFan and
        // tsBuffer.
        const Values rows[] = {
                {0, 1,  5, 0, 0, 0, 0,    0, "0000", 1, 0, 0, 0,
                 0, -1, 0, 1, 0, 0, 3600, 0, 0,      1, 0, 0, 60},
                {1, 1,   3, 0, 1, 1,        18,    1, "1234", 1, 2, 5, 5,
                 1, -60, 0, 1, 5, 11778000, 27500, 0, 1,      1, 1, 1, 90},
        };
        for (const Values& v : rows) {
            bool bOk;
            if (bWide) {
                bOk = ins.Row(
                        {C::I(v.id),        C::I(v.aspect),    C::I(v.banner),   C::I(v.col3),
                         C::I(v.sysLock),   C::I(v.chLock),    C::I(v.maturity), C::I(v.hide),
                         C::T(v.text8),     C::I(v.col9),      C::I(v.col10),    C::I(v.menuLang),
                         C::I(v.audioLang), C::I(v.subtitle),  C::I(v.col14),    C::I(v.col15),
                         C::I(v.col16),     C::I(v.subLang),   C::I(v.col18),    C::I(v.col19),
                         C::I(v.col20),     C::I(v.timeshift), C::I(v.col22),    C::I(v.bannerType),
                         C::I(v.hddFan),    C::I(v.tsBuffer)},
                        m_pError);
            } else {
                bOk = ins.Row({C::I(v.id),        C::I(v.aspect),   C::I(v.banner),
                               C::I(v.col3),      C::I(v.sysLock),  C::I(v.chLock),
                               C::I(v.maturity),  C::I(v.hide),     C::T(v.text8),
                               C::I(v.col9),      C::I(v.col10),    C::I(v.menuLang),
                               C::I(v.audioLang), C::I(v.subtitle), C::I(v.col14),
                               C::I(v.col15),     C::I(v.col16),    C::I(v.subLang),
                               C::I(v.col18),     C::I(v.col19),    C::I(v.col20),
                               C::I(v.timeshift), C::I(v.col22),    C::I(v.bannerType)},
                              m_pError);
            }
            if (!bOk) {
                return false;
            }
        }
        return true;
    }

    sqlite3* m_pDb;
    const SampleDbOptions& m_o;
    // This is the single source of randomness, so adding or reordering any draw changes every
    // later value for a given seed.
    Random m_rnd;
    // Set by Write; every helper reports its message through it.
    std::string* m_pError = nullptr;
    // Filled by WriteSatellites in SAT_ID order and read by the later steps.
    std::vector<Sat> m_sats;
    std::vector<Tp> m_tps;
    std::vector<std::string> m_channelNames;       // by channel id, [0] unused
    std::vector<std::pair<int, int>> m_scrambled;  // channel id, CA system
};

// Counts the rows of a table; -1 when the table cannot be read.
long long CountRows(sqlite3* pDb, const char* pszTable)
{
    // The table name is pasted into the SQL, so it must come from a fixed list such as kTables.
    // After a failed prepare, pStmt stays null and finalize ignores it.
    std::string strSql = std::string("SELECT count(*) FROM ") + pszTable;
    sqlite3_stmt* pStmt = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStmt, nullptr) == SQLITE_OK &&
        sqlite3_step(pStmt) == SQLITE_ROW) {
        n = sqlite3_column_int64(pStmt, 0);
    }
    sqlite3_finalize(pStmt);
    return n;
}

// LIMIT 0 reads no rows; the column count comes from the prepared statement alone, so an empty
// table still reports its width. The result is -1 when the table cannot be prepared.
int CountColumns(sqlite3* pDb, const char* pszTable)
{
    std::string strSql = std::string("SELECT * FROM ") + pszTable + " LIMIT 0";
    sqlite3_stmt* pStmt = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStmt, nullptr) == SQLITE_OK) {
        n = sqlite3_column_count(pStmt);
    }
    sqlite3_finalize(pStmt);
    return n;
}

// Names are Latin-1 bytes; the terminal wants UTF-8. Control characters
// show as '?'.
std::string Printable(const unsigned char* psz)
{
    std::string str;
    // A null pointer yields an empty string.
    for (; psz != nullptr && *psz != 0; ++psz) {
        unsigned char c = *psz;
        if (c < 0x20 || c == 0x7F) {
            str += '?';
        } else if (c < 0x80) {
            str += static_cast<char>(c);
        } else {
            // A byte of 0x80 or above becomes two UTF-8 bytes; for example, 0xE9 gives 0xC3 0xA9.
            str += static_cast<char>(0xC0 | (c >> 6));
            str += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return str;
}

}  // namespace

const char* SampleTargetName(SampleTarget target)
{
    return TargetInfoOf(static_cast<int>(target)).pszName;
}

const char* SampleTargetRevision(SampleTarget target)
{
    return TargetInfoOf(static_cast<int>(target)).pszRevision;
}

bool SampleTargetFromName(const std::string& strName, SampleTarget* pTarget)
{
    // Compares exactly, case included, with each known target's name, skipping entries marked
    // kTargetNone. *pTarget is left untouched when nothing matches.
    for (const TargetInfo& info : kTargets) {
        if (info.nTarget != kTargetNone && strName == info.pszName) {
            *pTarget = static_cast<SampleTarget>(info.nTarget);
            return true;
        }
    }
    return false;
}

int SampleChannelColumns(SampleTarget target)
{
    return TargetInfoOf(static_cast<int>(target)).nChannelColumns;
}

int SampleOptionColumns(SampleTarget target)
{
    return TargetInfoOf(static_cast<int>(target)).nOptionColumns;
}

// pError may be null, in which case messages go to a local string. The options are checked before
// any file is opened.
bool WriteSampleDb(const std::string& strPath, const SampleDbOptions& options, std::string* pError)
{
    std::string strIgnored;
    std::string& strError = pError != nullptr ? *pError : strIgnored;
    if (!CheckOptions(options, &strError)) {
        return false;
    }
    CReplacementFile file;
    if (!file.Open(strPath)) {
        strError = strPath + ": " + std::strerror(file.LastError());
        return false;
    }
    // The database is built at this temporary path. Commit is called only when every step and the
    // close succeeded.
    const std::string strTemp = file.TempPath();
    bool bOk = false;
    {
        // The block ends db's lifetime before Commit, so the handle is closed first. The open
        // passes no create flag, so SQLite needs the file at the temporary path to exist already.
        Database db;
        // The file is private until the rename, so neither a journal nor
        // syncing each step is needed; one sync before the rename suffices.
        bOk = db.Open(strTemp, SQLITE_OPEN_READWRITE, &strError) &&
              db.Exec("PRAGMA journal_mode=OFF", &strError) &&
              db.Exec("PRAGMA synchronous=OFF", &strError) && db.Exec("BEGIN", &strError) &&
              SampleWriter(db.Get(), options).Write(&strError) && db.Exec("COMMIT", &strError);
        // A close failure is reported only when everything before it succeeded, so the first error
        // message is the one kept.
        if (!db.Close() && bOk) {
            strError = strTemp + ": could not close the database";
            bOk = false;
        }
    }
    if (bOk && !file.Commit()) {
        strError = strPath + ": " + std::strerror(file.LastError());
        bOk = false;
    }
    return bOk;
}

// pError may be null. Only a failed open or a failed query for the revision makes this return
// false; missing tables and a missing channel list still give a summary.
bool SummarizeSampleDb(const std::string& strPath, std::string* pSummary, std::string* pError)
{
    std::string strIgnored;
    std::string& strError = pError != nullptr ? *pError : strIgnored;
    Database db;
    if (!db.Open(strPath, SQLITE_OPEN_READONLY, &strError)) {
        return false;
    }
    sqlite3* pDb = db.Get();
    std::string strOut;
    char szLine[256];

    sqlite3_stmt* pStmt = nullptr;
    int rc = sqlite3_prepare_v2(pDb, "SELECT value FROM options WHERE name = 'schema_revision'", -1,
                                &pStmt, nullptr);
    // The prepare fails, for example, when the file is not a database or has no options table.
    if (rc != SQLITE_OK) {
        strError = strPath + ": " + sqlite3_errmsg(pDb);
        sqlite3_finalize(pStmt);
        return false;
    }
    std::string strRevision = "(none)";
    if (sqlite3_step(pStmt) == SQLITE_ROW) {
        strRevision = Printable(sqlite3_column_text(pStmt, 0));
    }
    sqlite3_finalize(pStmt);
    const char* pszTarget = "no known target";
    // The revision identifies the target; if several targets shared one revision, the last in
    // kTargets would win.
    for (const TargetInfo& info : kTargets) {
        if (info.nTarget != kTargetNone && strRevision == info.pszRevision) {
            pszTarget = info.pszName;
        }
    }
    strOut += "File:            " + strPath + "\n";
    strOut += "Schema revision: " + strRevision + " (" + pszTarget + ")\n";
    strOut += "Tables:\n";
    static const char* const kTables[] = {"SATInfo", "NITInfo",      "ChannelInfo", "LNBInfo",
                                          "SDTInfo", "FAVGRPInfo",   "FAVListInfo", "OptionInfo",
                                          "options", "ScheduleInfo", "ScrambleInfo"};
    for (const char* pszTable : kTables) {
        long long nRows = CountRows(pDb, pszTable);
        int nCols = CountColumns(pDb, pszTable);
        // A table that cannot be counted or prepared is listed as missing instead of failing the
        // summary.
        if (nRows < 0 || nCols < 0) {
            std::snprintf(szLine, sizeof szLine, "  %-13s missing or unreadable\n", pszTable);
        } else {
            std::snprintf(szLine, sizeof szLine, "  %-13s %7lld rows, %2d columns\n", pszTable,
                          nRows, nCols);
        }
        strOut += szLine;
    }
    // Ids of 20000 and up are left out of the first-ten list, and ch_order gives each channel's
    // list position.
    rc = sqlite3_prepare_v2(
            pDb,
            "SELECT ch_order, ch_id, name, media_mode, cas_type, lock, hide FROM ChannelInfo "
            "WHERE ch_id < 20000 ORDER BY ch_order LIMIT 10",
            -1, &pStmt, nullptr);
    if (rc == SQLITE_OK) {
        strOut += "First channels (No, id, name, kind, flags):\n";
        while (sqlite3_step(pStmt) == SQLITE_ROW) {
            std::string strFlags;
            // The flags are L for locked, S for any nonzero cas_type and H for hidden, in that
            // order.
            strFlags += sqlite3_column_int(pStmt, 5) != 0 ? "L" : "";
            strFlags += sqlite3_column_int(pStmt, 4) != 0 ? "S" : "";
            strFlags += sqlite3_column_int(pStmt, 6) != 0 ? "H" : "";
            const unsigned char* pszName = sqlite3_column_text(pStmt, 2);
            // Padding is measured in raw bytes before conversion, which matches the screen width
            // since each Latin-1 byte is one character. Names of 15 bytes or more get no padding.
            std::size_t nWidth =
                    pszName != nullptr ? std::strlen(reinterpret_cast<const char*>(pszName)) : 0;
            std::snprintf(szLine, sizeof szLine, "  %5d %5d  ", sqlite3_column_int(pStmt, 0),
                          sqlite3_column_int(pStmt, 1));
            strOut += szLine;
            strOut += Printable(pszName);
            strOut += std::string(nWidth < 15 ? 15 - nWidth : 0, ' ');
            std::snprintf(szLine, sizeof szLine, "  %-5s %s\n",
                          sqlite3_column_int(pStmt, 3) != 0 ? "Radio" : "TV", strFlags.c_str());
            strOut += szLine;
        }
    }
    // Also reached when the channel query failed to prepare; finalize on a null statement does
    // nothing.
    sqlite3_finalize(pStmt);
    *pSummary = strOut;
    return true;
}
