#pragma once
// Ids of the channel dialogs' templates and controls, with the numbers the
// program has always used. The shared ids (commands, the channel list, the
// sort arrows) live in res/resource_ids.h; every widget carries its id
// constant's name as objectName (VELMORA_OBJECT_NAME below keeps the two equal).

constexpr int IDD_EDIT_CHANNEL = 169;  // "Edit Channel"
constexpr int IDD_SELECT_NIT = 170;    // "Select NIT"

// Edit Channel.
constexpr int IDC_EDITCH_SAT_NAME = 1000;    // "SAT Name :", display only
constexpr int IDC_EDITCH_NIT_INFO = 1001;    // "NIT Info" button
constexpr int IDC_EDITCH_NAME = 1002;        // "CH Name :"
constexpr int IDC_EDITCH_TV = 1003;          // radio "TV"
constexpr int IDC_EDITCH_RADIO = 1004;       // radio "Radio"
constexpr int IDC_EDITCH_SERVICE_ID = 1005;  // "Service ID :"
constexpr int IDC_EDITCH_PROVIDER = 1023;    // "Provider :"
constexpr int IDC_EDITCH_VPID = 1027;        // "V-Pid :"
constexpr int IDC_EDITCH_APID = 1028;        // "A-Pid :"
constexpr int IDC_EDITCH_PCR_PID = 1029;     // "PCR-PID :"
constexpr int IDC_EDITCH_LOCKED = 1032;      // "Locked(L)"
constexpr int IDC_EDITCH_HIDE = 1033;        // "Hide(H)"
constexpr int IDC_EDITCH_SCRAMBLED = 1034;   // "Scrambled(S)"
constexpr int IDC_EDITCH_CH_NO = 1035;       // "CH No :", display only
constexpr int IDC_EDITCH_PMT_PID = 1036;     // "PMT-Pid :"

// Select NIT.
constexpr int IDC_SELNIT_TP_LIST = 1039;         // "TP List"
constexpr int IDC_SELNIT_SATELLITE_LIST = 1040;  // "Satellites"

// objectName of a widget standing for an id constant: the constant's name.
#define VELMORA_OBJECT_NAME(id) (static_cast<void>(id), QStringLiteral(#id))
