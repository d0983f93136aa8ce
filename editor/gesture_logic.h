// The host's begin and end of each parameter a user's gesture changes, so that hosts record
// touch automation as the user plays the controls: a drag holds the parameters it may change
// from the press to the release; every other write (a typed value, a wheel or key step, a
// button, a menu choice, a preset, and whatever a drag writes beyond what it holds) is begun
// before the writes of its change and ended after them. Every begin gets its end, once.
// Window thread.
#pragma once

#include <cstdint>

#include "params/parameters.h"

class EditorEffect;

class EditGestures {
public:
  explicit EditGestures(EditorEffect* effect) : effect(effect) {}

  // A drag's press: what hold() then begins is held until release(). A press while a drag
  // is held ends that one first.
  void press() { release(); }
  void hold(int32_t index);
  // The end of the drag (or of the window it ran in): ends everything begun.
  void release();
  // Before a change's writes: begins the parameter unless it is begun already.
  void touch(int32_t index);
  // After the writes: ends what touch began, leaving what the drag holds.
  void settle();

private:
  struct Begun {
    int32_t indices[params::kNumParams] = {};  // in the order begun
    int count = 0;
    bool has(int32_t index) const;
  };
  void begin(Begun& into, int32_t index);
  void end(Begun& list);

  EditorEffect* effect;
  Begun held;
  Begun touched;
};
