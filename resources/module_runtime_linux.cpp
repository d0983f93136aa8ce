// Linked into every Linux plug-in module (cmake/plugin_module.cmake). The C++ runtime each module
// links in takes, with std::string's exceptions, its random device, whose arc4random is glibc
// 2.36's: the module gives its own (hidden, seen by the runtime alone) so that it needs no glibc
// newer than 2.35. Nothing in the plug-in draws random numbers; this is the device's source
// should anything ever ask.
#include <sys/random.h>

#include <cstdint>

extern "C" __attribute__((visibility("hidden"))) uint32_t arc4random(void) {
  uint32_t value = 0;
  if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) value = 0x9E3779B9u;
  return value;
}
