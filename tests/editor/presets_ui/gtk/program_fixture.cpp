#include "program_fixture.h"

#include <cstdlib>
#include <filesystem>

void PresetsProgram::SetUp() {
  server = std::make_unique<PrivateDisplay>();
  // The program and what GTK keeps (recent files, settings) stay inside the test's folder.
  setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
  setenv("XDG_DATA_HOME", folder.file("data").c_str(), 1);
  setenv("XDG_CACHE_HOME", folder.file("cache").c_str(), 1);
  setenv("HOME", folder.folder().c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GTK_A11Y", "none", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  // GTK and its libraries keep what they allocate until the process ends.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  std::filesystem::create_directories(folder.file("config/qzDelay"));
  storePath = folder.file("config/qzDelay/qzDelayVST.ini");
  editor = newEditor();
}

void PresetsProgram::TearDown() {
  editor.reset();
  server.reset();
}

void PresetsProgram::openAndWait(FakeEditor& on, presets::DialogKind kind,
                                 const std::string& title) {
  ASSERT_TRUE(on.open(kind));
  ASSERT_TRUE(on.waitForTitle(title)) << "no window titled " << title;
  ASSERT_TRUE(on.pointAt(title));
}

void PresetsProgram::screenshot(FakeEditor& on, const std::string& name) {
  std::filesystem::create_directories(QZ_SCREENSHOTS);
  on.screenshot(std::string(QZ_SCREENSHOTS) + "/" + name + ".png");
}
