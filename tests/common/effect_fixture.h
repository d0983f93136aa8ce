// A fresh effect from the plug-in's entry in this process, talking to the harness's host
// callback: the fixture of the tests that drive the effect object directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "tools/host/host_core.h"
#include "vst2/delay_effect.h"

extern "C" AEffect* pluginEntry(audioMasterCallback host);

class EffectFixture : public ::testing::Test {
protected:
  void SetUp() override {
    hostState() = HostState();
    openEffect();
  }
  void TearDown() override { closeEffect(); }

  // A new effect in place of the current one; the host's state is left as it is.
  void openEffect() {
    closeEffect();
    effect = pluginEntry(hostCallback);
    ASSERT_NE(effect, nullptr);
    delay = static_cast<DelayEffect*>(effect->object);
  }
  void closeEffect() {
    if (effect) dispatch(effect, effClose);
    effect = nullptr;
    delay = nullptr;
  }
  void set(int32_t index, int32_t step) { delay->setParameterStep(index, step); }
  int32_t step(int32_t index) { return delay->getParameterStep(index); }

  AEffect* effect = nullptr;
  DelayEffect* delay = nullptr;
};
