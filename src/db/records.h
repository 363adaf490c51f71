#pragma once
// Fixed-layout records the statement layer fills from query results and
// writes back whole. Names are zero-terminated byte fields; a longer stored
// name is cut to the field's length minus one when read.

#include <cstdint>

constexpr int kNameLen = 16;          // channel, satellite, group, entry names
constexpr int kProviderNameLen = 32;  // provider names
constexpr int kOptionTextLen = 5;     // OptionInfo column 9

// SATInfo, 8 columns.
struct SatRecord {
    int32_t SAT_ID;
    char Name[kNameLen];
    int32_t posi_index;
    int32_t posi_index_org;
    int32_t SAT_seq;
    int32_t position;  // tenths of a degree, negative = West
    int32_t position_org;
    int32_t added;

    // Field by field: the padding between fields holds no data.
    bool operator==(const SatRecord&) const = default;
};

// NITInfo, 10 columns.
struct TpRecord {
    int32_t NIT_ID;
    int32_t SAT_ID;
    int32_t symbol_rate;
    int32_t frequency;  // kHz
    int32_t fec;        // 1..5 = 1/2, 2/3, 3/4, 5/6, 7/8
    int32_t pol;        // 0 vertical, 1 horizontal
    int32_t drift;
    int32_t ts_id;
    int32_t network_id;
    int32_t package_id;

    // Field by field: the padding between fields holds no data.
    bool operator==(const TpRecord&) const = default;
};

// ChannelInfo, 20 columns (provider variant) or 19 (no SDT_ID). The field
// order differs from the column order: nit_id comes before name here.
struct ChannelRecord {
    int32_t ch_id;
    int32_t ch_seq;
    int32_t nit_id;
    char name[kNameLen];
    int32_t pg_id;
    int32_t sat_id;
    int32_t cas_type;
    int32_t media_mode;
    int32_t video_pid;
    int32_t audio_pid;
    int32_t pcr_pid;
    int32_t pmt_pid;
    int32_t pch_id;
    int16_t tuner_id;
    int16_t audio_mode;
    int32_t lock;
    int32_t hide;
    int32_t day;
    int32_t ch_order;
    int32_t SDT_ID;

    // Field by field: the padding between fields holds no data.
    bool operator==(const ChannelRecord&) const = default;
};

// One row of the channel list: the channel and what its row shows from the
// satellite, transponder and provider it names, as GetSatellite, GetTpTuning
// and GetProvider read them for that channel (empty names and zero numbers
// where there is no such row). Filled by ListChannelRows and GetChannelRow.
struct ChannelRowRecord {
    ChannelRecord channel;
    char sat_name[kNameLen];               // SATInfo.Name of channel.sat_id
    int32_t frequency;                     // NITInfo of channel.nit_id, kHz
    int32_t symbol_rate;                   //   "
    int32_t pol;                           //   "  0 vertical, else horizontal
    char provider_name[kProviderNameLen];  // SDTInfo.provider_name of channel.SDT_ID

    // Field by field: the padding between fields holds no data.
    bool operator==(const ChannelRowRecord&) const = default;
};

// LNBInfo, 11 columns, plus the unstored valid flag.
struct LnbRecord {
    uint8_t Tuner_ID;
    uint8_t connection;  // 0 separated, 1 loop-through
    uint16_t SAT_ID;
    uint16_t lo_freq;
    uint16_t lo_freq_high;
    uint8_t lnb_type;  // 0 C, 1 Ku, 2 universal
    uint8_t motor_diseqc;
    uint8_t diseqc10;
    uint8_t diseqc11;
    uint8_t tone22k;
    uint16_t tp_nit_id;
    uint8_t valid;  // not stored: 1 for a filled slot

    // Field by field: the padding between fields holds no data.
    bool operator==(const LnbRecord&) const = default;
};

// SDTInfo, 2 columns.
struct ProviderRecord {
    int32_t SDT_ID;
    char provider_name[kProviderNameLen];

    // Field by field: the padding between fields holds no data.
    bool operator==(const ProviderRecord&) const = default;
};

// FAVGRPInfo, 3 columns.
struct FavGroupRecord {
    uint16_t FAVGRP_ID;
    char name[kNameLen];
    uint8_t FAVGRP_Seq;

    // Field by field: the padding between fields holds no data.
    bool operator==(const FavGroupRecord&) const = default;
};

// FAVListInfo, 7 columns; the seventh is written but never read.
struct FavListRecord {
    int32_t FAVGRP_ID;
    int32_t FAVList_ID;
    char Name[kNameLen];
    int32_t favlist_seq;
    int32_t CH_ID;
    int32_t col5;

    // Field by field: the padding between fields holds no data.
    bool operator==(const FavListRecord&) const = default;
};

// OptionInfo, 24 columns, or 26 for Veyra400 (hdd_fan, timeshift_buffer).
struct OptionRecord {
    uint16_t option_id;  // 0 defaults row, 1 current row
    uint16_t aspect_ratio;
    uint16_t banner_timeout;
    uint16_t col3;
    uint16_t system_lock;
    uint16_t channel_lock;
    uint16_t maturity;
    uint16_t hide_channel;
    char text8[kOptionTextLen];
    uint16_t col9;
    uint16_t col10;
    uint16_t menu_language;
    uint16_t audio_language;
    uint16_t subtitle;
    int16_t col14;
    uint16_t col15;
    uint16_t col16;
    uint16_t subtitle_language;
    int32_t col18;
    int32_t col19;
    uint16_t col20;
    uint16_t timeshift;
    uint16_t col22;
    uint16_t banner_type;
    uint16_t hdd_fan;
    uint16_t timeshift_buffer;

    // Field by field: the padding between fields holds no data.
    bool operator==(const OptionRecord&) const = default;
};
