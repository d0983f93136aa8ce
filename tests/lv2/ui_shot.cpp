// A screenshot of the bundle's UI in our LV2 UI host: the plug-in's ports set (Key=step:N as the
// harness takes them), a tone played through it for a while, the UI's window written as PNG.
// For the demo and the README; run on a display (tests/lv2/private_display.sh gives one).
//   lv2_ui_shot <bundle folder> <out.png> [--seconds S] [--tone AMPLITUDE] [Key=step:N ...]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lv2/port_table.h"
#include "png_file.h"
#include "ui_host.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(
        stderr,
        "usage: lv2_ui_shot <bundle folder> <out.png> [--seconds S] [--tone A] [Key=step:N ...]\n");
    return 2;
  }
  UiHost host(argv[1]);
  if (!host.ready()) {
    std::fprintf(stderr, "lv2_ui_shot: no plug-in and UI in %s, or no display\n", argv[1]);
    return 1;
  }
  double seconds = 1.0;
  for (int k = 3; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--seconds" && k + 1 < argc) {
      seconds = std::atof(argv[++k]);
      continue;
    }
    if (a == "--tone" && k + 1 < argc) {
      host.setTone(static_cast<float>(std::atof(argv[++k])));
      continue;
    }
    const size_t eq = a.find("=step:");
    bool known = false;
    for (int32_t i = 0; eq != std::string::npos && i < params::kNumParams; ++i)
      if (a.compare(0, eq, params::kTable[i].key) == 0 &&
          std::strlen(params::kTable[i].key) == eq) {
        host.setControl(i, lv2ports::portValue(i, std::atoi(a.c_str() + eq + 6)));
        known = true;
      }
    if (!known) {
      std::fprintf(stderr, "lv2_ui_shot: bad setting %s\n", a.c_str());
      return 2;
    }
  }
  if (!host.openUi()) {
    std::fprintf(stderr, "lv2_ui_shot: the UI did not open\n");
    return 1;
  }
  host.runFor(static_cast<int>(seconds * 1000));
  if (!writePng(argv[2], host.capture())) {
    std::fprintf(stderr, "lv2_ui_shot: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
