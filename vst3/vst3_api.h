// The VST 3 binary interface as the plug-in and our test hosts use it: the C declarations of
// Debian's dpf-source (ISC licence, included in place from /usr/share/dpf/distrho/src), and the
// few helpers every side needs around them: UTF-16 texts, interface ids, the faces of an object.
#pragma once

#include <travesty/audio_processor.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/factory.h>
#include <travesty/host.h>
#include <travesty/view.h>

#include <cstddef>
#include <cstdint>

namespace vst3 {

// A value that says "no end": the tail of endless feedback.
constexpr uint32_t kInfiniteTail = 0xFFFFFFFFu;
// Symbolic sample size, speaker arrangement and the media type of the audio buses.
constexpr v3_speaker_arrangement kStereo = V3_SPEAKER_L | V3_SPEAKER_R;

// One interface of an object as the host holds it: the address of a vtable pointer, followed by
// the object that answers for it. Every static callback recovers its object from here.
struct Face {
  const void* vtable;
  void* owner;
};

template <class T>
T* ownerOf(void* self) {
  return static_cast<T*>(static_cast<Face*>(self)->owner);
}

inline bool sameId(const v3_tuid a, const v3_tuid b) { return v3_tuid_match(a, b); }

// ASCII into a UTF-16 field of `capacity` units, cut to fit and always terminated.
void copyUtf16(const char* text, int16_t* out, size_t capacity);
// A UTF-16 text back into ASCII (units beyond ASCII become '?'), cut to fit, terminated.
void copyAscii(const int16_t* text, char* out, size_t capacity);
// A text into a fixed char field, cut to fit and terminated.
void copyChars(const char* text, char* out, size_t capacity);

}  // namespace vst3
