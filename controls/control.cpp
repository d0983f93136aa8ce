#include "controls/control.h"

void Control::setEnabled(bool enabled) {
  if (enabled == isEnabled) return;
  isEnabled = enabled;
  if (site) site->enabledChanged(enabled);
  invalidate();
}

void noteEnabling(Control& control, bool enabled) { control.isEnabled = enabled; }
