/*
 * Turns INI text into sections with their keys, looks values up and changes them there, and turns
 * the result back into text. PortableIni goes from the file and back to it, while DocumentIni
 * takes a document already parsed and keeps it in memory with an index from folded name to section
 * positions. Both match names without regard to ASCII case and take the first section and the
 * first key of a name. Edits keep blanks at the end of what they store, and the next parse removes
 * them. DocumentIni only marks a deleted section, so the positions in its index stay valid until
 * document() copies out what is left.
 */
#include "portable_ini.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace presets {

namespace {

const char kUtf8Marker[] = "\xEF\xBB\xBF";

// The services' own idea of white space: the ASCII controls 9 to 13, space, and ^Z (DOS EOF).
bool isIniSpace(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 0x09 && u <= 0x0d) || u == 0x1a || u == 0x20;
}

// Folds A to Z only, whatever the locale; bytes from 0x80 up compare as they are.
char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

// Names and values are C strings to the services: a NUL byte ends them.
std::string cString(const char* begin, const char* end) {
  // The range is a piece of a longer text with no terminator of its own, so the search has to be
  // bounded by end.
  const void* nul = std::memchr(begin, '\0', static_cast<std::size_t>(end - begin));
  if (nul) end = static_cast<const char*>(nul);
  return std::string(begin, end);
}

// A range of nothing but blanks ends with begin equal to end, which parseIni takes for an empty
// line.
void trim(const char*& begin, const char*& end) {
  while (begin < end && isIniSpace(*begin)) ++begin;
  while (end > begin && isIniSpace(end[-1])) --end;
}

std::string trimmed(const char* text) {
  const char* begin = text;
  const char* end = text + std::strlen(text);
  trim(begin, end);
  return std::string(begin, end);
}

// For text about to be stored, where blanks at the end are kept; names to look up go through
// trimmed instead.
std::string withoutLeadingSpace(const char* text) {
  while (isIniSpace(*text)) ++text;
  return text;
}

// A header is "[" ... "]" up to the last closing bracket; text after it is ignored.
bool readSectionHeader(const char* begin, const char* end, std::string& name) {
  // Reads a character at once, so the line must not be empty; parseIni skips empty lines before it
  // calls this.
  if (*begin != '[') return false;
  const char* close = end;
  while (close > begin && close[-1] != ']') --close;
  if (close == begin) return false;  // no closing bracket: the line is a key
  const char* nameBegin = begin + 1;
  // The character at begin is "[", so close is at least begin + 2 here and "[]" gives an empty
  // name, not a reversed range. "[a]b] x" gives "a]b".
  const char* nameEnd = close - 1;
  trim(nameBegin, nameEnd);
  name = cString(nameBegin, nameEnd);
  return true;
}

// Points into the parsed text and owns nothing, so it is good only while that text lives.
struct KeyLine {
  const char* nameBegin;
  const char* nameEnd;
  const char* valueBegin;  // null when the line has no '='
  const char* valueEnd;
};

// Splits at the first "=", so "Data = a=b" gives the name "Data" and the value "a=b". Only the
// blanks around that "=" are removed here: the outer ends must be trimmed already.
KeyLine splitKeyLine(const char* begin, const char* end) {
  KeyLine line{begin, end, nullptr, end};
  const void* equals = std::memchr(begin, '=', static_cast<std::size_t>(end - begin));
  if (!equals) return line;
  line.nameEnd = static_cast<const char*>(equals);
  while (line.nameEnd > begin && isIniSpace(line.nameEnd[-1])) --line.nameEnd;
  line.valueBegin = static_cast<const char*>(equals) + 1;
  while (line.valueBegin < end && isIniSpace(*line.valueBegin)) ++line.valueBegin;
  return line;
}

// The pointer is good only until a section is added or erased, since either can move the others.
IniSection* findSection(IniDocument& document, const std::string& name) {
  for (IniSection& section : document.sections) {
    if (sameName(section.name, name)) return &section;
  }
  return nullptr;
}

IniKey* findKey(IniSection& section, const std::string& name) {
  for (IniKey& key : section.keys) {
    if (sameName(key.name, name)) return &key;
  }
  return nullptr;
}

const IniKey* lookUp(const IniDocument& document, const std::string& section,
                     const std::string& key) {
  for (const IniSection& candidate : document.sections) {
    if (!sameName(candidate.name, section)) continue;
    // Only the first section of a name counts, and in it the first key of a name.
    for (const IniKey& entry : candidate.keys) {
      if (sameName(entry.name, key)) return &entry;
    }
    return nullptr;
  }
  return nullptr;
}

// The default loses its trailing spaces, though never its first character.
std::string trimmedDefault(const char* text) {
  std::size_t length = std::strlen(text);
  while (length > 1 && text[length - 1] == ' ') --length;
  return std::string(text, length);
}

// Needs a size of at least 1, which the public readers check first: with 0, size - 1 would turn
// into a huge count. Ten characters into a buffer of 4 give three, the terminator and a return of
// 3.
int copyPlain(const std::string& text, char* buffer, int size) {
  std::size_t count = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

// A value wrapped in matching single or double quotes loses them; when the buffer cuts the
// value, the services still drop its last character, and so do we.
int copyEntry(const std::string& value, char* buffer, int size) {
  const char* text = value.c_str();
  bool quoted = false;
  // An empty value fails the first test, so back() is never called on it. The test of text[1]
  // leaves a value that is a single quote character alone.
  if ((text[0] == '\'' || text[0] == '"') && text[1] != '\0' && value.back() == text[0]) {
    quoted = true;
    ++text;
  }
  std::size_t length = std::strlen(text);
  int count = copyPlain(std::string(text, length), buffer, size);
  // Only the opening quote is gone so far, so "ab" in quotes is now three characters long. With
  // size 4 all three are copied and the closing quote is dropped, leaving ab; with size 3 only ab
  // is copied and the b is dropped; with size 2 the test fails and a stays.
  if (quoted && static_cast<std::size_t>(size) >= length && count > 0) {
    buffer[--count] = '\0';
  }
  return count;
}

// Missing counts as an empty document for the writers, while Unreadable stops them, so that a file
// whose contents are unknown is not overwritten.
enum class FileState { Read, Missing, Unreadable };

FileState readWholeFile(const char* path, std::string& contents) {
  // Binary mode, so that line ends and ^Z reach the parser unchanged on every platform.
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
  char chunk[16384];
  std::size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) contents.append(chunk, count);
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
  // After an error contents may hold a part of the file.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return failed ? FileState::Unreadable : FileState::Read;
}

bool writeWholeFile(const char* path, const std::string& contents) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  // fclose comes first so that the file is closed even after a short write. Its result counts
  // because buffered bytes may reach the disk only then.
  return std::fclose(file) == 0 && written;
}

}  // namespace

// One pass over the text, line by line: each line is blank, a header that opens a new section, or
// a key of the section opened last. Empty text gives a document without any section.
IniDocument parseIni(const char* text, std::size_t length) {
  IniDocument document;
  if (length == 0) return document;
  const char* position = text;
  const char* end = text + length;
  if (length >= 3 && std::memcmp(text, kUtf8Marker, 3) == 0) {
    document.utf8Marker = true;
    position += 3;
  }
  // The unnamed section for keys ahead of the first header; it is there even when it stays empty,
  // and serializeIni gives it no header.
  document.sections.emplace_back();
  IniSection* section = &document.sections.back();
  const IniKey* previousKey = nullptr;

  // CR and LF each end a line and a run of them is skipped at once, so CRLF, lone LF and blank
  // lines need no cases of their own.
  while (position < end) {
    const char* lineBegin = position;
    while (position < end && *position != '\n' && *position != '\r') ++position;
    const char* lineEnd = position;
    while (position < end && (*position == '\n' || *position == '\r')) ++position;

    // Trimmed before the header test, so an indented "[name]" is still a header.
    trim(lineBegin, lineEnd);
    if (lineBegin >= lineEnd) continue;

    std::string sectionName;
    if (readSectionHeader(lineBegin, lineEnd, sectionName)) {
      document.sections.push_back(IniSection{sectionName, {}});
      // Taken again after each push_back, which may move the sections and leave the old pointer
      // dangling.
      section = &document.sections.back();
      previousKey = nullptr;
      continue;
    }

    KeyLine line = splitKeyLine(lineBegin, lineEnd);
    // A run of lines with empty names keeps only its first.
    bool emptyName = line.nameEnd == line.nameBegin;
    // "=a" followed by "=b" keeps only "=a". A named key or a header in between starts a new run,
    // as previousKey then has a name or is null.
    if (emptyName && previousKey && previousKey->name.empty()) continue;
    IniKey key;
    key.name = cString(line.nameBegin, line.nameEnd);
    if (line.valueBegin) {
      key.value = cString(line.valueBegin, line.valueEnd);
      key.hasValue = true;
    }
    section->keys.push_back(key);
    previousKey = &section->keys.back();
  }
  return document;
}

std::string serializeIni(const IniDocument& document) {
  std::string text;
  if (document.utf8Marker) text += kUtf8Marker;
  for (const IniSection& section : document.sections) {
    if (!section.name.empty()) text += "[" + section.name + "]\r\n";
    for (const IniKey& key : section.keys) {
      text += key.name;
      // A key without "=" goes back without one; adding it would turn a key that reads as missing
      // into one with an empty value.
      if (key.hasValue) text += "=" + key.value;
      text += "\r\n";
    }
  }
  return text;
}

int readIniString(const IniDocument* document, const char* section, const char* key,
                  const char* defaultText, char* buffer, int size) {
  // Must come before any copying, as copyPlain relies on a size above zero.
  if (!buffer || size <= 0) return 0;
  std::string fallback = trimmedDefault(defaultText ? defaultText : "");
  if (document) {
    const IniKey* value = lookUp(*document, trimmed(section), trimmed(key));
    // A missing section, a missing key and a key without "=" all end at the default, which loses
    // matching quotes just as a value does.
    if (value && value->hasValue) return copyEntry(value->value, buffer, size);
  }
  return copyEntry(fallback, buffer, size);
}

namespace {

// The first key of that name in the section, as lookUp takes it.
int readFromSection(const IniSection* section, const char* key, const char* defaultText,
                    char* buffer, int size) {
  if (section) {
    const std::string name = trimmed(key);
    for (const IniKey& entry : section->keys) {
      if (!sameName(entry.name, name)) continue;
      // A value written with blanks at its end reads back without them from the file.
      if (entry.hasValue) return copyEntry(trimmed(entry.value.c_str()), buffer, size);
      // The first key of that name has no value, so the default is used; a later key of the same
      // name is not looked at.
      break;
    }
  }
  return copyEntry(trimmedDefault(defaultText ? defaultText : ""), buffer, size);
}

// Sets key in a section that exists; true when the section changed.
bool setInSection(IniSection& section, const char* key, const char* value) {
  IniKey* entry = findKey(section, trimmed(key));
  if (!entry) {
    // Added with hasValue false, so the comparison below cannot match and even an empty value
    // counts as a change.
    section.keys.push_back(IniKey{withoutLeadingSpace(key), "", false});
    entry = &section.keys.back();
  }
  std::string text = withoutLeadingSpace(value);
  if (entry->hasValue && entry->value == text) return false;
  entry->value = text;
  entry->hasValue = true;
  return true;
}

// Two names fold to the same text exactly when sameName holds for them, which lets the index stand
// in for a search.
std::string folded(const std::string& name) {
  std::string text = name;
  for (char& c : text) c = foldCase(c);
  return text;
}

bool isNumberedName(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || !sameName(name.substr(0, prefix.size()), prefix))
    return false;
  // No leading zero, as "%d" writes none. For the prefix "Preset", "preset12" passes, while
  // "Preset", "Preset0", "Preset01" and "Preset1a" do not.
  if (name[prefix.size()] < '1' || name[prefix.size()] > '9') return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

}  // namespace

// Finds the section by a search from the start, then follows the same rules as setInSection, so a
// change to one belongs in the other too.
bool setIniString(IniDocument& document, const char* section, const char* key, const char* value) {
  IniSection* found = findSection(document, trimmed(section));
  if (!found) {
    document.sections.push_back(IniSection{withoutLeadingSpace(section), {}});
    found = &document.sections.back();
  }
  IniKey* entry = findKey(*found, trimmed(key));
  if (!entry) {
    found->keys.push_back(IniKey{withoutLeadingSpace(key), "", false});
    entry = &found->keys.back();
  }
  std::string text = withoutLeadingSpace(value);
  if (entry->hasValue && entry->value == text) return false;
  entry->value = text;
  entry->hasValue = true;
  return true;
}

// Removes one section only: a second one of the same name is then the first, and later lookups
// find it. The name is compared as given, without trimming.
bool removeIniSection(IniDocument& document, const char* section) {
  for (auto it = document.sections.begin(); it != document.sections.end(); ++it) {
    if (sameName(it->name, section)) {
      document.sections.erase(it);
      return true;
    }
  }
  return false;
}

// removed takes its length from sections, which works because the class declares sections first
// and members are initialized in that order.
DocumentIni::DocumentIni(IniDocument document)
    : sections(std::move(document.sections)),
      removed(sections.size(), false),
      utf8Marker(document.utf8Marker) {
  // Positions are added in rising order, so the front of each list is the first section of that
  // name in the file.
  for (std::size_t i = 0; i < sections.size(); ++i) byName[folded(sections[i].name)].push_back(i);
}

// Deleted sections are no longer in the index, so they are never returned. The pointer is good
// until a section is added.
IniSection* DocumentIni::firstSection(const std::string& name) {
  auto found = byName.find(folded(name));
  if (found == byName.end() || found->second.empty()) return nullptr;
  return &sections[found->second.front()];
}

const IniSection* DocumentIni::firstSection(const std::string& name) const {
  auto found = byName.find(folded(name));
  if (found == byName.end() || found->second.empty()) return nullptr;
  return &sections[found->second.front()];
}

int DocumentIni::readString(const char*, const char* section, const char* key,
                            const char* defaultText, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  return readFromSection(firstSection(trimmed(section)), key, defaultText, buffer, size);
}

bool DocumentIni::writeString(const char*, const char* section, const char* key,
                              const char* value) {
  IniSection* found = firstSection(trimmed(section));
  if (!found) {
    sections.push_back(IniSection{withoutLeadingSpace(section), {}});
    removed.push_back(false);
    // sections, removed and byName have to grow together. The index takes the trimmed name because
    // lookups trim theirs, while the section itself may keep blanks at its end.
    byName[folded(trimmed(section))].push_back(sections.size() - 1);
    found = &sections.back();
    anyChange = true;
  }
  if (setInSection(*found, key, value)) anyChange = true;
  return true;
}

bool DocumentIni::deleteSection(const char*, const char* section) {
  auto found = byName.find(folded(section));
  if (found == byName.end() || found->second.empty()) return true;
  // Marked, not erased: erasing would shift each later section and make the positions in byName
  // wrong.
  removed[found->second.front()] = true;
  found->second.erase(found->second.begin());
  anyChange = true;
  return true;
}

IniDocument DocumentIni::document() const {
  IniDocument document;
  document.utf8Marker = utf8Marker;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (!removed[i]) document.sections.push_back(sections[i]);
  }
  return document;
}

int DocumentIni::countNumberedSections(const char* prefix) const {
  int count = 0;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (!removed[i] && isNumberedName(sections[i].name, prefix)) ++count;
  }
  return count;
}

std::vector<int> DocumentIni::sectionNumbers(const char* prefix) const {
  const std::size_t digits = std::strlen(prefix);
  std::vector<int> numbers;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (removed[i] || !isNumberedName(sections[i].name, prefix)) continue;
    long long number = 0;
    // Stops as soon as the number passes the int range, so it stays below 21474836480 and cannot
    // overflow however many digits follow.
    for (std::size_t d = digits; d < sections[i].name.size() && number <= INT32_MAX; ++d) {
      number = number * 10 + (sections[i].name[d] - '0');
    }
    if (number <= INT32_MAX) numbers.push_back(static_cast<int>(number));
  }
  std::sort(numbers.begin(), numbers.end());
  // unique drops only neighbours that are equal, so the sort has to come first.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

void DocumentIni::removeNumberedSections(const char* prefix) {
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (removed[i] || !isNumberedName(sections[i].name, prefix)) continue;
    removed[i] = true;
    anyChange = true;
    std::vector<std::size_t>& positions = byName[folded(sections[i].name)];
    // find always succeeds, as a section not marked removed still has its position in the list of
    // its name.
    positions.erase(std::find(positions.begin(), positions.end(), i));
  }
}

int PortableIni::readString(const char* file, const char* section, const char* key,
                            const char* defaultText, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string contents;
  FileState state = readWholeFile(file, contents);
  if (state == FileState::Unreadable) {
    // Copied plainly, so a default in quotes keeps them here, though it loses them when the file
    // is missing.
    return copyPlain(trimmedDefault(defaultText ? defaultText : ""), buffer, size);
  }
  if (state == FileState::Missing)
    return readIniString(nullptr, section, key, defaultText, buffer, size);
  IniDocument document = parseIni(contents.data(), contents.size());
  return readIniString(&document, section, key, defaultText, buffer, size);
}

bool PortableIni::writeString(const char* file, const char* section, const char* key,
                              const char* value) {
  std::string contents;
  // A missing file goes on with empty contents, so the write creates it.
  if (readWholeFile(file, contents) == FileState::Unreadable) return false;
  IniDocument document = parseIni(contents.data(), contents.size());
  // The value is there already: success, and the file is not rewritten.
  if (!setIniString(document, section, key, value)) return true;
  return writeWholeFile(file, serializeIni(document));
}

bool PortableIni::deleteSection(const char* file, const char* section) {
  std::string contents;
  if (readWholeFile(file, contents) == FileState::Unreadable) return false;
  IniDocument document = parseIni(contents.data(), contents.size());
  // Like the system's services, a section that cannot be written away still reports success:
  // the writes that follow report the failure.
  if (removeIniSection(document, section)) writeWholeFile(file, serializeIni(document));
  return true;
}

}  // namespace presets
