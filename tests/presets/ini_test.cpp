// The INI case table against our own layer, and under Wine also against the system's.
#include <gtest/gtest.h>

#include "ini_cases.h"
#include "presets/portable_ini.h"
#include "test_files.h"
#ifdef _WIN32
#include "presets/profile_ini.h"
#endif

namespace {

void runCase(presets::IniLayer& ini, const IniCase& c, const std::string& path) {
  if (c.fileBefore) writeFile(path, c.before);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const IniStep& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    if (step.kind == IniStep::Read) {
      std::string buffer(step.size + 8, '#');
      int result = ini.readString(path.c_str(), step.section, step.key, step.text.c_str(),
                                  &buffer[0], step.size);
      EXPECT_EQ(result, step.expectedResult);
      EXPECT_EQ(visible(buffer.c_str()), visible(step.expected));
      EXPECT_EQ(buffer[step.size], '#') << "wrote past the buffer";
    } else if (step.kind == IniStep::Write) {
      EXPECT_EQ(ini.writeString(path.c_str(), step.section, step.key, step.text.c_str()),
                step.expectedResult != 0);
    } else {
      EXPECT_EQ(ini.deleteSection(path.c_str(), step.section), step.expectedResult != 0);
    }
  }
  EXPECT_EQ(fileExists(path), c.fileAfter);
  if (c.fileAfter) {
    EXPECT_EQ(visible(readFile(path)), visible(c.after));
  }
}

void runTable(presets::IniLayer& ini) {
  TempFolder temp;
  int number = 0;
  for (const IniCase& c : iniCases()) {
    SCOPED_TRACE(c.name);
    runCase(ini, c, temp.file("case" + std::to_string(++number) + ".ini"));
  }
}

TEST(PortableIni, BehavesAsThePrivateProfileServices) {
  presets::PortableIni ini;
  runTable(ini);
}

// The whole file parsed once, changed in memory and written out once gives what the services
// give key by key.
TEST(DocumentIni, GivesTheTabledResultsOnAWholeFile) {
  for (const IniCase& c : iniCases()) {
    SCOPED_TRACE(c.name);
    presets::DocumentIni ini(presets::parseIni(c.before.data(), c.before.size()));
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const IniStep& step = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      if (step.kind == IniStep::Read) {
        std::string buffer(step.size + 8, '#');
        EXPECT_EQ(ini.readString("", step.section, step.key, step.text.c_str(), &buffer[0],
                                 step.size),
                  step.expectedResult);
        EXPECT_EQ(visible(buffer.c_str()), visible(step.expected));
        EXPECT_EQ(buffer[step.size], '#') << "wrote past the buffer";
      } else if (step.kind == IniStep::Write) {
        ini.writeString("", step.section, step.key, step.text.c_str());
      } else {
        ini.deleteSection("", step.section);
      }
    }
    const bool written = c.fileBefore || ini.changed();
    EXPECT_EQ(written, c.fileAfter);
    if (c.fileAfter) {
      const std::string after = ini.changed() ? presets::serializeIni(ini.document()) : c.before;
      EXPECT_EQ(visible(after), visible(c.after));
    }
  }
}

#ifdef _WIN32
TEST(ProfileIni, TheSystemServicesGiveTheTabledResults) {
  presets::ProfileIni ini;
  runTable(ini);
}
#endif

TEST(PortableIni, AFileThatCannotBeWrittenReportsFailure) {
  TempFolder temp;
  presets::PortableIni ini;
  std::string path = temp.file("no-such-folder/qzDelayVST.ini");
  EXPECT_FALSE(ini.writeString(path.c_str(), "S", "k", "v"));
  char buffer[16];
  EXPECT_EQ(ini.readString(path.c_str(), "S", "k", "D", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "D");
}

}  // namespace
