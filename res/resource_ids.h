#pragma once
// Resource and command ids of Velmora, with the numbers the program has
// always used. Command ids are stored in the settings file (the active
// target and device), so these numbers are a file format: never renumber.
//
// Every widget that stands for one of these ids carries the constant's name
// as its objectName ("ID_FILE_OPEN", "IDC_LNB_EDIT", ...), so tests and
// accessibility tools find it. There is one way to give it that name, the
// macros below; editors append their own control ids in the section of their
// screen.
//
//   w->setObjectName(VELMORA_OBJECT_NAME(IDC_SAT_LIST));   // "IDC_SAT_LIST"
//   AddCommand(VELMORA_ID(ID_FILE_OPEN), ...);             // id and its name
//
// The left operand of the comma makes the compiler check that the argument is
// a declared constant, so a name cannot drift from its id. VELMORA_OBJECT_NAME
// needs <QString> where it is used; this header itself stays free of Qt.
#define VELMORA_ID_NAME(id) (static_cast<void>(id), #id)
#define VELMORA_OBJECT_NAME(id) QString::fromLatin1(VELMORA_ID_NAME(id))
#define VELMORA_ID(id) (id), VELMORA_ID_NAME(id)

// --- Standard dialog results and control ids ---------------------------------
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDC_STATIC = -1;

// --- Standard commands (the numbers the original framework gave them) --------
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_MRU_FILE1 = 57616;
constexpr int ID_FILE_MRU_FILE2 = 57617;
constexpr int ID_FILE_MRU_FILE3 = 57618;
constexpr int ID_FILE_MRU_FILE4 = 57619;
constexpr int ID_EDIT_CLEAR = 57632;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

// --- Main frame: menu, toolbar, accelerators, document template --------------
constexpr int IDR_MAINFRAME = 128;
constexpr int IDD_ABOUTBOX = 100;

// File menu: the two transfers (handled by the document).
constexpr int ID_DB_DOWNLOAD = 57605;  // "DB &Download to Target"
constexpr int ID_DB_UPLOAD = 57606;    // "DB &Upload from Target"

// Edit menu and the shared pop-up menu (handled by the views).
constexpr int ID_EDIT_ADD = 32774;
constexpr int ID_EDIT_EDIT = 32775;
constexpr int ID_EDIT_DELETE = 32778;
constexpr int ID_RENUMBER = 32788;

// Tools menu: settings commands of the document.
constexpr int ID_SERIAL_SETTING = 32771;
constexpr int ID_FTP_SETTING = 32795;
constexpr int ID_TARGET_CORVID200 = 32797;
constexpr int ID_TARGET_VEYRA300 = 32798;
constexpr int ID_TARGET_VEYRA400 = 32799;
constexpr int ID_DEVICE_SERIAL = 32803;
constexpr int ID_DEVICE_USB = 32804;
constexpr int ID_DEVICE_FTP = 32805;

// Format and Language menus: items without handlers, always disabled. Their
// numbers are never stored anywhere.
constexpr int ID_FORMAT_IMPORT_SATCODX = 32800;
constexpr int ID_FORMAT_EXPORT = 32801;
constexpr int ID_LANGUAGE_ENGLISH = 32802;

// Shared pop-up menu: "Add", "Edit\tSpace", "Delete\tDel", separator, "Renumber".
constexpr int IDR_POPUP_EDIT = 162;

// --- Navigation bar (form 140) --------------------------------------------------
constexpr int IDD_MENUBAR = 140;
constexpr int IDC_CHANNEL_EDIT = 132;
constexpr int IDC_NIT_EDIT = 1021;
constexpr int IDC_LNB_EDIT = 1006;
constexpr int IDC_SETTING = 1007;
constexpr int IDB_CHANNEL_EDIT = 141;
constexpr int IDB_LNB_EDIT = 142;
constexpr int IDB_NIT_EDIT = 143;
constexpr int IDB_SETTING = 144;

// --- Channel screen -----------------------------------------------------------
constexpr int IDD_VELMORA_FORM = 101;  // channel list
constexpr int IDC_CHANNEL_LIST = 1044;
constexpr int IDD_FAVLIST_FORM = 168;  // favourite list
constexpr int IDC_FAVLIST = 1043;
constexpr int IDD_FAVGRP_FORM = 172;  // favourite group tree
constexpr int IDC_FAVGRP_TREE = 1020;
constexpr int IDB_SORT_DOWN = 183;
constexpr int IDB_SORT_UP = 184;
// Finding and ordering channels (our own ids, above every older one).
constexpr int IDC_CHANNEL_FILTER = 1900;    // filter box above the channel list
constexpr int IDD_MOVE_TO_POSITION = 1901;  // "Move to position" input
constexpr int ID_MOVE_UP = 32901;           // Ctrl+Up
constexpr int ID_MOVE_DOWN = 32902;         // Ctrl+Down
constexpr int ID_MOVE_TOP = 32903;          // Ctrl+Home
constexpr int ID_MOVE_BOTTOM = 32904;       // Ctrl+End
constexpr int ID_MOVE_TO_POSITION = 32905;  // "Move to position..."
constexpr int ID_IMPORT_ORDER_CSV = 32906;  // "Channel order from CSV..."
constexpr int ID_IMPORT_ORDER_DB = 32907;   // "Order from another database..."

// Edit Channel dialog.
constexpr int IDD_EDIT_CHANNEL = 169;        // "Edit Channel"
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

// Select NIT dialog.
constexpr int IDD_SELECT_NIT = 170;              // "Select NIT"
constexpr int IDC_SELNIT_TP_LIST = 1039;         // "TP List"
constexpr int IDC_SELNIT_SATELLITE_LIST = 1040;  // "Satellites"

// --- Satellite and transponder screen -----------------------------------------
constexpr int IDD_NIT_FORM = 173;
constexpr int IDC_SAT_LIST = 1008;
constexpr int IDC_TP_LIST = 1009;
// Drag timers of the satellite list: scroll one row up / down every 33 ms.
constexpr int ID_TIMER_SCROLL_UP = 1;
constexpr int ID_TIMER_SCROLL_DOWN = 3;

// "Edit Sattelite" (template 166).
constexpr int IDD_EDIT_SAT = 166;
constexpr int IDC_EDITSAT_NAME = 1010;        // "Name :", 15 characters
constexpr int IDC_EDITSAT_HEMISPHERE = 1011;  // "Position :", "EAST" / "WEST"
constexpr int IDC_EDITSAT_POSITION = 1014;    // degrees with one decimal, 5 characters

// "Edit NIT" (template 164), in the group box "TP information".
constexpr int IDD_EDIT_NIT = 164;
constexpr int IDC_EDITNIT_FREQ = 1012;        // "Freq [MHz] :"
constexpr int IDC_EDITNIT_POLARITY = 1013;    // "Polarity :", "Vertical" / "Horizontal"
constexpr int IDC_EDITNIT_FEC = 1014;         // "FEC :", "1/2" ... "7/8"
constexpr int IDC_EDITNIT_SYMBOLRATE = 1026;  // "Symbolrate :"

// --- LNB screen -----------------------------------------------------------------
constexpr int IDD_LNB_FORM = 171;
constexpr int IDC_LNB_SEPERATED = 1037;    // radio "Seperated"
constexpr int IDC_LNB_LOOP_THRU = 1038;    // radio "Loop Thru"
constexpr int IDC_LNB_TUNER1 = 1016;       // "Tuner1"
constexpr int IDC_LNB_COPY = 1030;         // "=>": Tuner1's slots to Tuner2
constexpr int IDC_LNB_TUNER2 = 1015;       // "Tuner2"
constexpr int IDC_LNB_SWITCH_TYPE = 1023;  // switch type edit, digits only
constexpr int IDC_LNB_SWITCH_SPIN = 1032;  // its spin control, 0..20
constexpr int IDC_LNB_LIST = 1017;         // the slot list
constexpr int IDC_LNB_SAVE = 1021;         // "SAVE"

// "Edit LNB" dialog.
constexpr int IDD_EDIT_LNB = 165;
constexpr int IDC_EDITLNB_SATELLITE = 1027;
constexpr int IDC_EDITLNB_LNB_TYPE = 1018;
constexpr int IDC_EDITLNB_LOCAL_FREQ = 1012;
constexpr int IDC_EDITLNB_LOCAL_FREQ_HIGH = 1013;  // shown for UNIV_LNB only
constexpr int IDC_EDITLNB_DISEQC10 = 1025;
constexpr int IDC_EDITLNB_DISEQC11 = 1024;
constexpr int IDC_EDITLNB_TONE22K = 1028;
constexpr int IDC_EDITLNB_TP_FREQ = 1029;

// --- Receiver options: "Main Menu Setting" and its three pages ------------------
constexpr int IDD_MAIN_MENU_SETTING = 148;
constexpr int IDC_MMS_PAGE_FRAME = 1026;  // the rectangle the pages fill
constexpr int IDC_MMS_OK = 3;             // "&OK"
constexpr int IDC_MMS_DEFAULT = 1023;     // "&Default"

constexpr int IDD_USER_TAB = 149;  // "User's Setting"
constexpr int IDC_USER_ASPECT_RATIO = 1027;
constexpr int IDC_USER_BANNER_TIMEOUT = 1023;
constexpr int IDC_USER_BANNER_TYPE = 1024;
constexpr int IDC_USER_TIMESHIFT_BUFFER = 1022;
constexpr int IDC_USER_SUBTITLE = 1028;
constexpr int IDC_USER_TIMESHIFT = 1029;
constexpr int IDC_USER_HDD_FAN = 1033;

constexpr int IDD_LOCK_TAB = 152;  // "Lock Control"
constexpr int IDC_LOCK_MATURITY = 1029;
constexpr int IDC_LOCK_SYSTEM_LOCK = 1032;
constexpr int IDC_LOCK_CHANNEL_LOCK = 1033;
constexpr int IDC_LOCK_HIDE_CHANNEL = 1034;

constexpr int IDD_LANG_TAB = 154;  // "Language "
constexpr int IDC_LANG_MENU = 1030;
constexpr int IDC_LANG_AUDIO = 1026;
constexpr int IDC_LANG_SUBTITLE = 1025;

// --- Transfer dialogs -------------------------------------------------------------
constexpr int IDD_UPLOAD_DLG = 159;         // "Upload from Target"
constexpr int IDD_DOWNLOAD_DLG = 160;       // "Download to Target"
constexpr int IDD_SERIAL_SETTING = 189;     // "Serial Setting"
constexpr int IDC_DOWN_FROM_FILE = 1011;    // "Download from file(&D)"
constexpr int IDC_DOWN_LOCAL_GROUP = 1018;  // "Local file"
constexpr int IDC_DOWN_FILE_PATH = 1007;    // path edit
constexpr int IDC_DOWN_FILE_BUTTON = 1016;  // "File(&F)"
constexpr int IDC_DOWN_PROGRESS = 1012;     // under "Download Progress"
constexpr int IDC_DOWN_START = 1014;        // "Start(&S)"
constexpr int IDC_UP_FOLDER = 1013;         // folder edit under "Local directory"
constexpr int IDC_UP_BROWSE = 1005;         // "Browse(&B)"
constexpr int IDC_UP_OPEN_AFTER = 1008;     // "Open Upload DB file(&O)"
constexpr int IDC_UP_PROGRESS = 1001;       // under "Upload Progress"
constexpr int IDC_UP_START = 1009;          // "Start(&S)"
constexpr int IDC_SERIAL_PORT = 1022;       // "Serial Port :"
constexpr int IDC_SERIAL_BAUD = 1024;       // "Baud Rate :"
