// Registers and unregisters the seven control classes, in a fixed order.
#include "controls/control_classes.h"

#include "controls/meter.h"
#include "controls/push_button.h"
#include "controls/slider.h"
#include "controls/static_image.h"
#include "controls/static_text.h"
#include "controls/value_edit.h"

namespace {

struct ControlClass {
  bool (*registerClass)(HINSTANCE);
  void (*unregisterClass)(HINSTANCE);
  const char* name;
};

const ControlClass kControlClasses[] = {
    {registerPushButtonClass, unregisterPushButtonClass, kPushButtonClassName},
    {registerSliderClass, unregisterSliderClass, kSliderClassName},
    {registerValueEditClass, unregisterValueEditClass, kValueEditClassName},
    {registerStaticTextClass, unregisterStaticTextClass, kStaticTextClassName},
    {registerStaticImageClass, unregisterStaticImageClass, kStaticImageClassName},
    {registerStaticNoHitImageClass, unregisterStaticNoHitImageClass, kStaticNoHitImageClassName},
    {registerMeterClass, unregisterMeterClass, kMeterClassName},
};

}  // namespace

bool RegisterControlClasses(HINSTANCE instance) {
  bool all = true;
  for (const ControlClass& each : kControlClasses) {
    // A class that is already registered fails here and stays as it is.
    each.registerClass(instance);
    WNDCLASSA existing;
    if (!GetClassInfoA(instance, each.name, &existing)) all = false;
  }
  return all;
}

void UnregisterControlClasses(HINSTANCE instance) {
  for (const ControlClass& each : kControlClasses) each.unregisterClass(instance);
}
