// Resource ids shared by the resource script and the code that loads them. Plain defines, so
// that windres reads this file too.
#pragma once

#define IDB_SKIN 103
#define IDB_CLIP_LAMP_OFF 111
#define IDB_CLIP_LAMP_DIM 112
#define IDB_CLIP_LAMP_LIT 113
#define IDB_CYCLE_GLYPH 7500

#define IDI_PLUG 506
#define IDI_PRESET 231
#define IDI_FOLDER_CLOSED 236
#define IDI_FOLDER_OPEN 235
