// Counts the calls a DLL makes through its import address table on one thread. Every
// imported function's IAT slot is pointed at a small generated thunk that bumps a counter
// when the calling thread is the armed one, then jumps on to the real function.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

enum class ImportKind { Allocation, Lock, File, Registry, Window, Other };
const char* importKindName(ImportKind kind);
ImportKind classifyImport(const std::string& dll, const std::string& function);

struct HookedImport {
  std::string dll;
  std::string function;
  ImportKind kind;
  void** slot;       // the IAT entry
  void* original;    // what it held
};

class ImportHooks {
public:
  ~ImportHooks() { remove(); }
  // Patches every named import of the module; returns the number hooked.
  int install(HMODULE module);
  void remove();
  // Counting happens only on this thread while armed.
  void arm(DWORD threadId);
  void disarm();
  void resetCounts();
  int64_t count(size_t hook) const;
  int64_t countOfKind(ImportKind kind) const;
  const std::vector<HookedImport>& imports() const { return hooks_; }
  // "name xN, name xM" for the calls of one kind.
  std::string describe(ImportKind kind) const;

private:
  std::vector<HookedImport> hooks_;
  unsigned char* code_ = nullptr;
  volatile LONG* counters_ = nullptr;
  void** originals_ = nullptr;
};
