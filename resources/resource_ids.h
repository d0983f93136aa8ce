// Resource ids shared by the resource script and the code that loads them. Plain defines, so
// that windres reads this file too.
#pragma once

#define IDB_SKIN 103
#define IDB_SKIN_BAND 104  // the window's rows below the skin
#define IDB_CLIP_LAMP_OFF 111
#define IDB_CLIP_LAMP_DIM 112
#define IDB_CLIP_LAMP_LIT 113
#define IDB_CYCLE_GLYPH 7500

#define IDI_PLUG 506
#define IDI_PRESET 231
#define IDI_FOLDER_CLOSED 236
#define IDI_FOLDER_OPEN 235

// Preset dialogs and the Preset Manager's context menu
#define IDD_PRESET_MANAGER 503
#define IDD_ADD_PRESET 504
#define IDD_RENAME_PRESET 505
#define IDD_NEW_BANK 506
#define IDM_PRESET_CONTEXT 511

// Controls of the preset dialogs
#define IDC_PM_IMPORT 1500
#define IDC_PM_ADD 1501
#define IDC_PM_RENAME 1502
#define IDC_PM_UPDATE 1503
#define IDC_PM_DELETE 1504
#define IDC_PM_TREE 1510
#define IDC_PRESET_NAME 1511
#define IDC_PM_EXPORT 1512
#define IDC_BANK_NAME 1513
#define IDC_PM_CANCEL 1514
