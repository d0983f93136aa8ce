// Presets under stress: save/load cycles of a large store, a save killed half-way, a store
// written by another process during a load. The store is reached only through the editor's
// Presets menu and Preset Manager, so these checks join when those have landed.
#include "report.h"
#include "sections.h"

void runPresets(const RunContext&) {
  report::notYetAvailable("1000 save/load cycles of a 500-preset store", "the Presets menu has not landed");
  report::notYetAvailable("a save killed half-way, then a load", "the Presets menu has not landed");
  report::notYetAvailable("a load while another process writes the store", "the Presets menu has not landed");
}
