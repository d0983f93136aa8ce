#include "gesture_logic.h"

#include "editor_effect.h"

bool EditGestures::Begun::has(int32_t index) const {
  for (int i = 0; i < count; ++i)
    if (indices[i] == index) return true;
  return false;
}

void EditGestures::begin(Begun& into, int32_t index) {
  if (!params::isValidIndex(index) || held.has(index) || touched.has(index)) return;
  into.indices[into.count++] = index;
  effect->beginEdit(index);
}

// Taken out of the list first: a host that reaches back into the editor from an end finds
// nothing left to end.
void EditGestures::end(Begun& list) {
  const Begun ending = list;
  list.count = 0;
  for (int i = 0; i < ending.count; ++i) effect->endEdit(ending.indices[i]);
}

void EditGestures::hold(int32_t index) { begin(held, index); }

void EditGestures::release() {
  end(touched);
  end(held);
}

void EditGestures::touch(int32_t index) { begin(touched, index); }

void EditGestures::settle() { end(touched); }
