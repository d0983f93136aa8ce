// The built bundle (QZ_VST3_BUNDLE) as a host loads it, once for the whole test program; its
// factory is null (and the reason printed) when it did not load.
#pragma once

#include <cstdio>
#include <string>

#include "tools/host/vst3_host.h"

inline vst3host::Module& testModule() {
  static vst3host::Module loaded;
  static const bool once = [] {
    std::string error;
    if (!loaded.load(QZ_VST3_BUNDLE, error)) std::fprintf(stderr, "%s\n", error.c_str());
    return true;
  }();
  (void)once;
  return loaded;
}
