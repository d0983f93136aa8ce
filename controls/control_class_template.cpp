// The class attributes every control class shares.
#include "controls/control_classes.h"

bool RegisterControlClass(HINSTANCE instance, const char* name, WNDPROC procedure) {
  WNDCLASSA cls = {};
  cls.style = CS_DBLCLKS | CS_PARENTDC;
  cls.cbClsExtra = 0;
  cls.cbWndExtra = sizeof(void*);  // the window's state record
  cls.hInstance = instance;
  cls.hIcon = nullptr;
  cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszMenuName = nullptr;
  cls.lpszClassName = name;
  cls.lpfnWndProc = procedure;
  return RegisterClassA(&cls) != 0;
}
