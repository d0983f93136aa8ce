// Loads the built plug-in DLL the way a host does and checks what it answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "tests/common/plugin_dll.h"
#include "tools/host/host_core.h"

namespace {

intptr_t VSTCALL refusingHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

class DllTest : public ::testing::Test {
protected:
  void SetUp() override {
    hostState() = HostState();
    module = LoadLibraryA(windowsPath(QZ_DLL_PATH).c_str());
    ASSERT_NE(module, nullptr) << QZ_DLL_PATH;
    entry = reinterpret_cast<PluginMain>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
    ASSERT_NE(entry, nullptr);
    effect = entry(hostCallback);
    ASSERT_NE(effect, nullptr);
  }
  void TearDown() override {
    if (effect) dispatch(effect, effClose);
    if (module) FreeLibrary(module);
  }
  std::string text(int32_t opcode, int32_t index) {
    char buffer[64];
    std::memset(buffer, 0, sizeof buffer);
    dispatch(effect, opcode, index, 0, buffer);
    return buffer;
  }

  HMODULE module = nullptr;
  PluginMain entry = nullptr;
  AEffect* effect = nullptr;
};

}  // namespace

TEST_F(DllTest, ExportsOnlyMain) {
  EXPECT_EQ(GetProcAddress(module, "pluginEntry"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "DllMain"), nullptr);
}

TEST_F(DllTest, Descriptor) {
  EXPECT_EQ(effect->magic, fourCharCode('V', 's', 't', 'P'));
  EXPECT_EQ(effect->numPrograms, 1);
  EXPECT_EQ(effect->numParams, 21);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanMono | effFlagsCanReplacing);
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
  EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, const_cast<char*>("sendVstEvents")), 0);
}

TEST_F(DllTest, ParametersAndProgramName) {
  EXPECT_EQ(text(effGetProgramName, 0), "[1] Full Reset");
  EXPECT_EQ(text(effGetParamName, 20), "MuteInpt");
  EXPECT_EQ(text(effGetParamDisplay, 14), "20466");
  effect->setParameter(effect, 18, 1.0f);
  EXPECT_EQ(text(effGetParamDisplay, 18), "999.9");
  EXPECT_EQ(effect->getParameter(effect, 18), 1.0f);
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
      EXPECT_LE(std::strlen(buffer), 8u);
      for (size_t k = 9; k < sizeof buffer; ++k) ASSERT_EQ(buffer[k], 0x5A) << opcode << " " << i;
    }
  }
}

TEST_F(DllTest, EditorRectangleBeforeOpening) {
  ERect* rect = nullptr;
  EXPECT_EQ(dispatch(effect, effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 381);
  EXPECT_EQ(rect->right, 506);
}
