// The native renderer: the same commands as the harness, with the effect linked in.
#include "host_core.h"

extern "C" AEffect* pluginEntry(audioMasterCallback host);

namespace {

AEffect* linkedEffect(const std::string&, std::string& error) {
  AEffect* effect = pluginEntry(hostCallback);
  if (!effect) error = "the effect could not be created";
  return effect;
}

}  // namespace

int main(int argc, char** argv) { return hostMain(argc, argv, linkedEffect, false, "qzrender"); }
