// Loads the built plug-in DLL the way a host does and checks what it answers.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/common/plugin_dll.h"
#include "tools/host/host_core.h"

namespace {

// Answers 0 to everything, the version question included.
intptr_t VSTCALL refusingHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

// Gives each test a freshly opened effect from the DLL, entered through its exported main as a
// host would enter it, and closes it again afterwards.
class DllTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The host's records are shared between tests, so they are cleared before the plug-in can call
    // back.
    hostState() = HostState();
    module = LoadLibraryA(windowsPath(QZ_DLL_PATH).c_str());
    ASSERT_NE(module, nullptr) << QZ_DLL_PATH;
    entry = reinterpret_cast<PluginMain>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
    ASSERT_NE(entry, nullptr);
    effect = entry(hostCallback);
    ASSERT_NE(effect, nullptr);
  }
  // GoogleTest runs this even when an ASSERT in SetUp failed, hence the null checks. The effect is
  // closed before the library is freed, because its code lives there.
  void TearDown() override {
    if (effect) dispatch(effect, effClose);
    if (module) FreeLibrary(module);
  }
  std::string text(int32_t opcode, int32_t index) {
    char buffer[64];
    // Zeroed so that an opcode which writes nothing reads as an empty string.
    std::memset(buffer, 0, sizeof buffer);
    dispatch(effect, opcode, index, 0, buffer);
    return buffer;
  }

  HMODULE module = nullptr;
  PluginMain entry = nullptr;
  AEffect* effect = nullptr;
};

}  // namespace

TEST_F(DllTest, ExportsOneEntryUnderBothHostNames) {
  // 64-bit hosts look for VSTPluginMain first, older hosts only for main.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")),
            reinterpret_cast<void*>(entry));
  // The internal names must stay out of the export table; GetProcAddress gives null for a name
  // that is not exported.
  EXPECT_EQ(GetProcAddress(module, "pluginEntry"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "DllMain"), nullptr);
}

TEST_F(DllTest, Descriptor) {
  EXPECT_EQ(effect->magic, fourCharCode('V', 's', 't', 'P'));
  EXPECT_EQ(effect->numPrograms, 1);
  EXPECT_EQ(effect->numParams, 21);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  // Compared as a whole, so an added flag fails here as surely as a missing one.
  EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanMono | effFlagsCanReplacing);
  // Hosts recognise a plug-in in saved projects by this number, so it has to stay the same from
  // release to release.
  EXPECT_EQ(effect->uniqueID, fourCharCode('J', 'x', '5', 'p'));
  EXPECT_EQ(effect->version, 1);
  EXPECT_NE(effect->object, nullptr);
  EXPECT_NE(effect->processReplacing, nullptr);
  EXPECT_EQ(effect->processDoubleReplacing, nullptr);
}

TEST_F(DllTest, RefusesAHostWithoutAVersion) { EXPECT_EQ(entry(refusingHost), nullptr); }

TEST_F(DllTest, DispatcherDefaults) {
  EXPECT_EQ(dispatch(effect, effIdentify), fourCharCode('N', 'v', 'E', 'f'));
  EXPECT_EQ(dispatch(effect, effCanBeAutomated, 5), 1);
  EXPECT_EQ(dispatch(effect, effGetVstVersion), 2);
  EXPECT_EQ(dispatch(effect, effGetPlugCategory), 0);
  EXPECT_EQ(dispatch(effect, effGetNumProgramCategories), 1);
  // 0 is the VST 2 answer for "don't know"; a firm no would be -1.
  EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, const_cast<char*>("sendVstEvents")), 0);
}

// Hosts list the plug-in by these: its name and maker, and the release as a number that is the
// DLL's own version record (major, minor and patch as thousands, hundreds and tens). Texts fit
// the hosts' buffers.
TEST_F(DllTest, NameVendorAndReleaseForTheHostsList) {
  // size is the room a host gives for that text. The buffer is larger than that and filled with
  // 0x5A, so a write beyond the room shows up.
  struct Case {
    int32_t opcode;
    size_t size;
    const char* text;
  } cases[] = {{effGetEffectName, 32, "qz:Delay"},
               {effGetVendorString, 64, "Orvane"},
               {effGetProductString, 64, "qz:Delay"}};
  for (const Case& c : cases) {
    char buffer[80];
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(dispatch(effect, c.opcode, 0, 0, buffer), 1) << c.opcode;
    EXPECT_STREQ(buffer, c.text);
    for (size_t k = c.size; k < sizeof buffer; ++k) ASSERT_EQ(buffer[k], 0x5A) << c.opcode;
    // A null buffer must be turned down with 0, not written to.
    EXPECT_EQ(dispatch(effect, c.opcode, 0, 0, nullptr), 0) << c.opcode;
  }
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(module, path, MAX_PATH), 0u);
  DWORD ignored = 0;
  std::vector<char> record(GetFileVersionInfoSizeA(path, &ignored));
  // The size is 0 when the DLL has no version record.
  ASSERT_FALSE(record.empty());
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, static_cast<DWORD>(record.size()), record.data()));
  // Will point into record, so it is valid only as long as that vector is.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // Version 1.1.0 gives 1 * 1000 + 1 * 100 + 0 * 10 = 1100, the least accepted below. The fourth
  // number of the record is left out.
  const intptr_t release = HIWORD(fixed->dwFileVersionMS) * 1000 +
                           LOWORD(fixed->dwFileVersionMS) * 100 +
                           HIWORD(fixed->dwFileVersionLS) * 10;
  EXPECT_EQ(dispatch(effect, effGetVendorVersion), release);
  EXPECT_GE(release, 1100);
}

TEST_F(DllTest, ParametersAndProgramName) {
  EXPECT_EQ(text(effGetProgramName, 0), "[1] Full Reset");
  EXPECT_EQ(text(effGetParamName, 20), "MuteInpt");
  EXPECT_EQ(text(effGetParamDisplay, 14), "20466");
  effect->setParameter(effect, 18, 1.0f);
  EXPECT_EQ(text(effGetParamDisplay, 18), "999.9");
  EXPECT_EQ(effect->getParameter(effect, 18), 1.0f);
  // A value above 1 is held at 1 and reads back so, not as the 7 handed in.
  effect->setParameter(effect, 18, 7.0f);
  EXPECT_EQ(effect->getParameter(effect, 18), 1.0f);
  char name[] = "My program";
  dispatch(effect, effSetProgramName, 0, 0, name);
  EXPECT_EQ(text(effGetProgramName, 0), "My program");
}

TEST_F(DllTest, TextsFitTheHostsBuffers) {
  for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
    for (int32_t i = 0; i < 21; ++i) {
      char buffer[32];
      std::memset(buffer, 0x5A, sizeof buffer);
      dispatch(effect, opcode, i, 0, buffer);
      // 8 characters plus the terminator make 9 bytes, so the bytes from index 9 on must keep
      // their fill.
      EXPECT_LE(std::strlen(buffer), 8u);
      for (size_t k = 9; k < sizeof buffer; ++k) ASSERT_EQ(buffer[k], 0x5A) << opcode << " " << i;
    }
  }
}

// Hosts may ask for the size before they open the editor, so the rectangle must be there without
// effEditOpen. The effect hands out a pointer to its own ERect.
TEST_F(DllTest, EditorRectangleBeforeOpening) {
  ERect* rect = nullptr;
  EXPECT_EQ(dispatch(effect, effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 381);
  EXPECT_EQ(rect->right, 506);
}

#if defined(_WIN64)
namespace {

// A committed region above 4 GB, where a 64-bit host's buffers may well sit.
unsigned char* allocateAbove4GB(size_t bytes) {
  // Tries 4 GB, 8 GB and so on up to 512 GB, since VirtualAlloc gives null when the range at the
  // requested address is taken. The caller releases the region.
  for (uintptr_t at = uintptr_t(1) << 32; at < (uintptr_t(1) << 40); at <<= 1) {
    void* region = VirtualAlloc(reinterpret_cast<void*>(at), bytes, MEM_RESERVE | MEM_COMMIT,
                                PAGE_READWRITE);
    if (region) return static_cast<unsigned char*>(region);
  }
  return nullptr;
}

}  // namespace

// Uses one region for everything handed to the effect: texts at its start, the rectangle's slot at
// 64, the channel pointers at 128 and the samples from 4096. A pointer cut to 32 bits anywhere on
// the way would miss it.
TEST_F(DllTest, PointersAbove4GBAndValuesBeyond32BitsArriveWhole) {
  const size_t bytes = 1 << 20;
  unsigned char* high = allocateAbove4GB(bytes);
  ASSERT_NE(high, nullptr);
  ASSERT_GE(reinterpret_cast<uintptr_t>(high), uintptr_t(1) << 32);

  char* text = reinterpret_cast<char*>(high);
  dispatch(effect, effGetParamDisplay, 14, 0, text);
  EXPECT_STREQ(text, "20466");
  dispatch(effect, effGetProgramName, 0, 0, text);
  EXPECT_STREQ(text, "[1] Full Reset");
  auto** rectSlot = reinterpret_cast<ERect**>(high + 64);
  EXPECT_EQ(dispatch(effect, effEditGetRect, 0, 0, rectSlot), 1);
  ASSERT_NE(*rectSlot, nullptr);
  EXPECT_EQ((*rectSlot)->right, 506);

  // Truncated to 32 bits, these would select no program, suspend instead of resume.
  dispatch(effect, effSetProgram, 0, intptr_t(1) << 32);
  EXPECT_EQ(dispatch(effect, effGetProgram), 0);
  dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  // All the set bits lie above the lower 32. Read whole the value is nonzero and resumes the
  // effect; cut to 32 bits it is 0 and suspends it, and the echo below stays away.
  dispatch(effect, effMainsChanged, 0, intptr_t(1) << 32);

  // An impulse through audio buffers above 4 GB: the default 500 ms echo comes back.
  const int32_t frames = 512, blocks = 50;
  float* samples = reinterpret_cast<float*>(high + 4096);
  float** inputs = reinterpret_cast<float**>(high + 128);
  float** outputs = inputs + 2;
  for (int c = 0; c < 2; ++c) {
    // Four runs of 512 floats, inputs first and then outputs, take 8192 bytes and end well inside
    // the region.
    inputs[c] = samples + c * frames;
    outputs[c] = samples + (2 + c) * frames;
  }
  float echoPeak = 0.0f;  // around 24000 frames; without lines the input passes through alone
  for (int32_t b = 0; b < blocks; ++b) {
    for (int c = 0; c < 2; ++c)
      for (int32_t i = 0; i < frames; ++i) inputs[c][i] = (b == 0 && i == 0) ? 1.0f : 0.0f;
    effect->processReplacing(effect, inputs, outputs, frames);
    for (int32_t i = 0; i < frames; ++i) {
      int64_t at = int64_t(b) * frames + i;
      // The window starts just before frame 24000, far from the direct impulse at frame 0, so only
      // a delayed signal can raise the peak.
      if (at >= 23990 && at < 24100) echoPeak = std::max(echoPeak, std::fabs(outputs[0][i]));
    }
  }
  EXPECT_GT(echoPeak, 0.05f) << "no echo: effMainsChanged lost its upper bits";
  dispatch(effect, effMainsChanged, 0, 0);
  // MEM_RELEASE requires a size of 0 and gives back the whole region.
  VirtualFree(high, 0, MEM_RELEASE);
}
#endif
