// Resource and command ids shared by the resource script and the code that loads and handles
// them: the one list of them. Plain defines, so that windres reads this file too.
#pragma once

// Bitmaps
#define IDB_SKIN 103           // 506 x 346
#define IDB_SKIN_BAND 104      // 506 x 35, the window's rows below the skin
#define IDB_CLIP_LAMP_OFF 111  // 12 x 9
#define IDB_CLIP_LAMP_DIM 112
#define IDB_CLIP_LAMP_LIT 113
#define IDB_CYCLE_GLYPH 7500  // 7 x 11, 4 bits, magenta key

// Control images (RCDATA: R, G, B, transparency per pixel)
#define IDR_VALUE_BOX_FACE 118       // 40 x 21
#define IDR_SLIDER_THUMB 119         // 29 x 16
#define IDR_WIDE_BUTTON_DOWN 120     // 76 x 21
#define IDR_ARROW_BUTTON_DOWN 121    // 15 x 21
#define IDR_SETUP_BUTTON_UP 122      // 61 x 21
#define IDR_SETUP_BUTTON_DOWN 123    // 61 x 21
#define IDR_WIDE_BUTTON_UP 124       // 76 x 21
#define IDR_ARROW_BUTTON_UP 125      // 15 x 21
#define IDR_METER_LIT 128            // 12 x 120
#define IDR_METER_UNLIT 129          // 12 x 120
#define IDR_SMALL_BUTTON_UP 130      // 40 x 21
#define IDR_SMALL_BUTTON_DOWN 134    // 40 x 21
#define IDR_LINK_BUTTON_UP 135       // 50 x 21
#define IDR_LINK_BUTTON_DOWN 137     // 50 x 21
#define IDR_WIDE_VALUE_BOX_FACE 138  // 44 x 21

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

// Commands of the editor's popup menus. The factor menu's rows are ID_FACTOR_FIRST + row; the
// presets menu's update entry is IDC_PM_UPDATE, as in the Preset Manager.
#define ID_FACTOR_FIRST 1000
#define ID_PRESET_MANAGER 10500
#define ID_ADD_PRESET 10501
#define ID_SETUP_A 10502
#define ID_SETUP_B 10503
#define ID_COPY_TO_OTHER_SETUP 10504
#define ID_COPY_FROM_OTHER_SETUP 10505
// Commands of the Preset Manager's move submenu.
#define ID_MOVE_TO_ROOT 5000
#define ID_MOVE_TO_NEW_BANK 5001
// Preset ids, which the presets menu and the Preset Manager use as commands, start above this.
#define ID_PRESET_BASE 3500
