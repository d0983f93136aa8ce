// Key-by-key access to INI files, with the behaviour of the Windows private-profile services:
// section and key names compared case-insensitively, values trimmed and cut to the buffer, the
// file and section created on write, a value replaced in place, a section deleted whole.
#pragma once

namespace presets {

class IniLayer {
public:
  virtual ~IniLayer() = default;

  // Copies the value of key in section, or defaultText when the file, section or key is
  // missing, into buffer (size characters including the terminator, size >= 1). Returns the
  // number of characters copied, 0 for an empty value.
  virtual int readString(const char* file, const char* section, const char* key,
                         const char* defaultText, char* buffer, int size) = 0;

  // Sets key in section, creating the file and the section when needed. False when the file
  // could not be written.
  virtual bool writeString(const char* file, const char* section, const char* key,
                           const char* value) = 0;

  // Removes the first section of that name with all its keys.
  virtual bool deleteSection(const char* file, const char* section) = 0;

  // Puts every write made to file so far on the disk and lets go of what the layer holds of
  // it, so that the next access reads the file as it is (for layers that keep files).
  virtual void flush(const char* file) { (void)file; }
};

}  // namespace presets
