// One table of reads and writes with what the Windows private-profile services give for each:
// run against our INI layer natively, and against both layers side by side under Wine.
#pragma once

#include <string>
#include <vector>

using namespace std::string_literals;

struct IniStep {
  enum Kind { Read, Write, Delete } kind;
  const char* section;
  const char* key;
  std::string text;      // the default of a read, the value of a write
  int size;              // buffer of a read
  int expectedResult;    // characters read, or 1/0 for a write or delete
  std::string expected;  // what a read gives
};

struct IniCase {
  const char* name;
  bool fileBefore;
  std::string before;
  std::vector<IniStep> steps;
  bool fileAfter;
  std::string after;
};

inline IniStep readStep(const char* section, const char* key, std::string defaultText,
                        std::string expected, int size = 128) {
  int length = static_cast<int>(expected.size());
  return IniStep{IniStep::Read, section, key, defaultText, size, length, expected};
}
inline IniStep writeStep(const char* section, const char* key, std::string value, int result = 1) {
  return IniStep{IniStep::Write, section, key, value, 0, result, ""};
}
inline IniStep deleteStep(const char* section, int result = 1) {
  return IniStep{IniStep::Delete, section, nullptr, "", 0, result, ""};
}

// clang-format off
inline std::vector<IniCase> iniCases() {
  const std::string longValue(5000, 'x');
  return {
      {"a missing file reads the default", false, "",
       {readStep("Preset1", "Version", "KEY_NOT_FOUND", "KEY_NOT_FOUND")}, false, ""},
      {"writing creates the file and each section", false, "",
       {writeStep("Plug-in", "PluginName", "qz:Delay"), writeStep("Preset1", "Version", "3"),
        writeStep("Plug-in", "CLSID", "x")},
       true, "[Plug-in]\r\nPluginName=qz:Delay\r\nCLSID=x\r\n[Preset1]\r\nVersion=3\r\n"},
      {"section and key names are compared without case", true, "[Preset1]\r\nVersion=3\r\n",
       {readStep("PRESET1", "version", "D", "3"), writeStep("preset1", "VERSION", "4")}, true,
       "[Preset1]\r\nVersion=4\r\n"},
      {"names and values are trimmed", true, "[S]\n  k  =   v a l   \n",
       {readStep("S", "k", "D", "v a l"), readStep(" S ", " k ", "D", "v a l")}, true,
       "[S]\n  k  =   v a l   \n"},
      {"a long value is cut to the buffer", true, "[S]\nk=abcdefgh\nlong=" + longValue + "\n",
       {readStep("S", "k", "D", "abc", 4), readStep("S", "k", "D", "", 1),
        readStep("S", "k", "D", "abcdefgh", 9), readStep("S", "long", "D", longValue.substr(0, 4095), 4096)},
       true, "[S]\nk=abcdefgh\nlong=" + longValue + "\n"},
      {"matching quotes around a value are dropped", true,
       "[S]\nq=\"abc\"\nq2='abc'\nq3=\"abc\nq4=\"\nq5=\"a'\nq6=\"\"\n",
       {readStep("S", "q", "D", "abc"), readStep("S", "q", "D", "ab", 4),
        readStep("S", "q", "D", "abc", 5), readStep("S", "q2", "D", "abc"),
        readStep("S", "q3", "D", "\"abc"), readStep("S", "q4", "D", "\""),
        readStep("S", "q5", "D", "\"a'"), readStep("S", "q6", "D", "")},
       true, "[S]\nq=\"abc\"\nq2='abc'\nq3=\"abc\nq4=\"\nq5=\"a'\nq6=\"\"\n"},
      {"a value in two pairs of quotes reads with one", true,
       "[S]\nq=\"\"abc\"\"\nq2=\"'abc'\"\nq3=\"\"\"\"\nq4=\"\"\"\n",
       {readStep("S", "q", "D", "\"abc\""), readStep("S", "q2", "D", "'abc'"),
        readStep("S", "q3", "D", "\"\""), readStep("S", "q4", "D", "\""),
        readStep("S", "q", "D", "\"ab", 4)},
       true, "[S]\nq=\"\"abc\"\"\nq2=\"'abc'\"\nq3=\"\"\"\"\nq4=\"\"\"\n"},
      {"comments are kept as keys and blank lines dropped on rewrite", true,
       "; comment\n\n[S]\n;k=1\nk=2\n\n\n",
       {readStep("S", "k", "D", "2"), readStep("S", ";k", "D", "1"), writeStep("S", "n", "x")},
       true, "; comment\r\n[S]\r\n;k=1\r\nk=2\r\nn=x\r\n"},
      {"CRLF, LF and CR all end lines", true, "[S]\r\na=1\r\n[T]\nb=2\n[U]\rc=3\r",
       {readStep("s", "a", "D", "1"), readStep("t", "b", "D", "2"), readStep("u", "c", "D", "3"),
        writeStep("S", "a", "9")},
       true, "[S]\r\na=9\r\n[T]\r\nb=2\r\n[U]\r\nc=3\r\n"},
      {"a key before any section belongs to none", true, "top=1\n[S]\nk=2\n",
       {readStep("S", "top", "D", "D"), readStep("S", "k", "D", "2"), writeStep("S", "k", "3")},
       true, "top=1\r\n[S]\r\nk=3\r\n"},
      {"of duplicate keys the first is read and replaced", true, "[S]\nk=1\nk=2\n",
       {readStep("S", "k", "D", "1"), writeStep("S", "k", "3")}, true, "[S]\r\nk=3\r\nk=2\r\n"},
      {"of duplicate sections only the first counts", true, "[S]\nk=1\n[T]\nx=0\n[s]\nk=2\nj=3\n",
       {readStep("S", "j", "D", "D"), writeStep("S", "j", "4"), deleteStep("S"),
        readStep("S", "k", "D", "2"), readStep("S", "j", "D", "3")},
       true, "[T]\r\nx=0\r\n[s]\r\nk=2\r\nj=3\r\n"},
      {"writing the same value leaves the file alone", true, "[S]\nk=v\n",
       {writeStep("S", "k", "v")}, true, "[S]\nk=v\n"},
      {"a written value loses its leading spaces", false, "",
       {writeStep("S", "k", "  v  "), readStep("S", "k", "D", "v")}, true, "[S]\r\nk=v  \r\n"},
      {"deleting a missing section leaves the file alone", true, "[S]\nk=v\n",
       {deleteStep("T"), deleteStep("Preset9")}, true, "[S]\nk=v\n"},
      {"deleting a section removes it whole", true,
       "[A]\na=1\n[Preset1]\nVersion=3\nName=x\n[B]\nb=2\n",
       {deleteStep("preset1"), readStep("Preset1", "Version", "KEY_NOT_FOUND", "KEY_NOT_FOUND")},
       true, "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
      {"deleting from a missing file creates nothing", false, "", {deleteStep("S")}, false, ""},
      {"a key without '=' reads as missing", true, "[S]\nk\n",
       {readStep("S", "k", "D", "D"), writeStep("S", "k", "v")}, true, "[S]\r\nk=v\r\n"},
      {"a header ends at its last bracket; one without is a key", true, "[ S ]junk\nk=1\n[T\nt=2\n",
       {readStep("S", "k", "D", "1"), readStep("S", "t", "D", "2"), readStep("T", "t", "D", "D"),
        writeStep("S", "z", "0")},
       true, "[S]\r\nk=1\r\n[T\r\nt=2\r\nz=0\r\n"},
      {"of a run of keys without names only the first stays", true, "[S]\n=a\n=b\nk=1\n",
       {readStep("S", "k", "D", "1"), writeStep("S", "k", "2")}, true, "[S]\r\n=a\r\nk=2\r\n"},
      {"a NUL byte ends a name or a value", true, "[S]\nk=a\0b\nk\0x=2\n\0\n=e\n"s,
       {readStep("S", "k", "D", "a"), writeStep("S", "n", "x")}, true,
       "[S]\r\nk=a\r\nk=2\r\n\r\nn=x\r\n"},
      {"the UTF-8 byte-order mark is kept", true, "\xEF\xBB\xBF[S]\nk=v\n",
       {readStep("S", "k", "D", "v"), writeStep("S", "n", "x")}, true,
       "\xEF\xBB\xBF[S]\r\nk=v\r\nn=x\r\n"},
      {"Latin-1 bytes pass through", true, "[S]\nk=caf\xe9\n",
       {readStep("S", "k", "D", "caf\xe9"), writeStep("S", "n", "\xe9t\xe9")}, true,
       "[S]\r\nk=caf\xe9\r\nn=\xe9t\xe9\r\n"},
      {"the default loses trailing spaces and quotes", false, "",
       {readStep("S", "k", "ab  ", "ab"), readStep("S", "k", " ", " "),
        readStep("S", "k", "\"q\"", "q"), readStep("S", "k", "", "")},
       false, ""},
      {"control characters and ^Z count as spaces", true, "[S]\n\x1a\tk\x0b=\x0c v\x1a\n",
       {readStep("S", "k", "D", "v"), writeStep("S", "k", "w")}, true, "[S]\r\nk=w\r\n"},
      {"an empty file is a file without sections", true, "",
       {readStep("S", "k", "D", "D"), writeStep("S", "k", "v")}, true, "[S]\r\nk=v\r\n"},
      {"binary garbage before a section", true, "\x01\x02\xff\xfe\0\x7f=[]\n[S]\nk=1\n"s,
       {readStep("S", "k", "D", "1"), writeStep("S", "k", "2")}, true,
       "\x01\x02\xff\xfe=[]\r\n[S]\r\nk=2\r\n"},
      {"a value may hold '=' and brackets", true, "[S]\nk=a=b[c]\n",
       {readStep("S", "k", "D", "a=b[c]")}, true, "[S]\nk=a=b[c]\n"},
      {"a store file is rewritten in section order", true,
       "[Plug-in]\r\nPluginName=qz:Delay\r\n\r\n[Preset1]\r\nVersion=3\r\nName=a\r\nBank=\r\n"
       "Data=1,2\r\n\r\n[Preset2]\r\nVersion=3\r\nName=b\r\nBank=x\r\nData=3\r\n",
       {readStep("Preset1", "Bank", "KEY_NOT_FOUND", ""), deleteStep("Preset1"),
        writeStep("Preset1", "Version", "3"), writeStep("Preset2", "Name", "c")},
       true,
       "[Plug-in]\r\nPluginName=qz:Delay\r\n[Preset2]\r\nVersion=3\r\nName=c\r\nBank=x\r\n"
       "Data=3\r\n[Preset1]\r\nVersion=3\r\n"},
  };
}
// clang-format on
