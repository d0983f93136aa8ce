#include "import_hooks.h"

#include <cctype>
#include <cstring>

namespace {

// The armed thread's id; 0 when nothing is counted.
volatile DWORD armedThread = 0;

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Each thunk counts a call made on the armed thread, then jumps on to the original function
// with every argument register and the stack as they came.
#if defined(_WIN64)
constexpr size_t kThunkBytes = 64;

void putAddress(unsigned char*& p, const volatile void* value) {
  uint64_t v = reinterpret_cast<uintptr_t>(value);
  std::memcpy(p, &v, 8);
  p += 8;
}

// Only rax and r11 are touched: neither carries an argument in the x64 convention.
// mov eax, gs:[0x48] (the thread id in the TEB); mov r11, armedThread; cmp eax, [r11];
// jne skip; mov r11, counter; lock inc dword [r11]; skip: mov r11, original; jmp [r11]
void writeThunk(unsigned char* at, volatile LONG* counter, void** original) {
  unsigned char* p = at;
  *p++ = 0x65; *p++ = 0x8B; *p++ = 0x04; *p++ = 0x25; *p++ = 0x48; *p++ = 0x00; *p++ = 0x00; *p++ = 0x00;
  *p++ = 0x49; *p++ = 0xBB; putAddress(p, &armedThread);
  *p++ = 0x41; *p++ = 0x3B; *p++ = 0x03;
  *p++ = 0x75; *p++ = 0x0E;
  *p++ = 0x49; *p++ = 0xBB; putAddress(p, counter);
  *p++ = 0xF0; *p++ = 0x41; *p++ = 0xFF; *p++ = 0x03;
  *p++ = 0x49; *p++ = 0xBB; putAddress(p, original);
  *p++ = 0x41; *p++ = 0xFF; *p++ = 0x23;
  while (p < at + kThunkBytes) *p++ = 0xCC;
}
#else
constexpr size_t kThunkBytes = 32;

void put32(unsigned char* at, const volatile void* value) {
  uint32_t v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
  std::memcpy(at, &v, 4);
}

// push eax; mov eax, fs:[0x24] (the thread id in the TEB); cmp eax, [armedThread]; pop eax;
// jne skip; lock inc dword [counter]; skip: jmp [original]
void writeThunk(unsigned char* at, volatile LONG* counter, void** original) {
  unsigned char* p = at;
  *p++ = 0x50;
  *p++ = 0x64; *p++ = 0xA1; *p++ = 0x24; *p++ = 0x00; *p++ = 0x00; *p++ = 0x00;
  *p++ = 0x3B; *p++ = 0x05; put32(p, &armedThread); p += 4;
  *p++ = 0x58;
  *p++ = 0x75; *p++ = 0x07;
  *p++ = 0xF0; *p++ = 0xFF; *p++ = 0x05; put32(p, counter); p += 4;
  *p++ = 0xFF; *p++ = 0x25; put32(p, original); p += 4;
  while (p < at + kThunkBytes) *p++ = 0xCC;
}
#endif

}  // namespace

const char* importKindName(ImportKind kind) {
  switch (kind) {
    case ImportKind::Allocation: return "allocation";
    case ImportKind::Lock: return "lock/wait";
    case ImportKind::File: return "file";
    case ImportKind::Registry: return "registry";
    case ImportKind::Window: return "window/GDI";
    case ImportKind::Other: return "other";
  }
  return "?";
}

ImportKind classifyImport(const std::string& dllName, const std::string& function) {
  std::string dll = lower(dllName);
  if (contains(dll, "user32") || contains(dll, "gdi32") || contains(dll, "comctl32") ||
      contains(dll, "comdlg32") || contains(dll, "hhctrl"))
    return ImportKind::Window;
  if (contains(dll, "advapi32") && function.compare(0, 3, "Reg") == 0) return ImportKind::Registry;
  static const char* const kAllocation[] = {"malloc", "calloc", "realloc", "free", "_aligned_malloc",
                                            "_aligned_free", "_aligned_realloc", "_strdup", "_expand",
                                            "_recalloc", "HeapAlloc", "HeapReAlloc", "HeapFree", "VirtualAlloc",
                                            "VirtualFree", "LocalAlloc", "LocalFree", "GlobalAlloc", "GlobalFree"};
  for (const char* name : kAllocation)
    if (function == name) return ImportKind::Allocation;
  static const char* const kLock[] = {"CriticalSection", "WaitFor", "SRWLock", "ConditionVariable", "Mutex",
                                      "Semaphore", "Event", "Sleep", "SwitchToThread", "InitOnce",
                                      "WaitOnAddress", "WakeByAddress", "SuspendThread", "ResumeThread"};
  for (const char* part : kLock)
    if (contains(function, part)) return ImportKind::Lock;
  if (function == "_lock" || function == "_unlock") return ImportKind::Lock;
  static const char* const kFile[] = {"File", "Profile", "Directory", "OutputDebugString"};
  for (const char* part : kFile)
    if (contains(function, part) && function != "GetModuleFileNameA" && function != "GetModuleFileNameW")
      return ImportKind::File;
  static const char* const kCrtFile[] = {"fopen", "_wfopen", "fclose", "fread", "fwrite", "fprintf", "vfprintf",
                                         "fputs", "fputc", "puts", "printf", "fflush", "_open", "_read",
                                         "_write", "_close", "getc", "ungetc", "_stat"};
  for (const char* name : kCrtFile)
    if (function == name) return ImportKind::File;
  return ImportKind::Other;
}

int ImportHooks::install(HMODULE module) {
  remove();
  auto* base = reinterpret_cast<unsigned char*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return 0;
  for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
    const char* dll = reinterpret_cast<const char*>(base + desc->Name);
    if (!desc->OriginalFirstThunk) continue;  // no names to tell the functions apart
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      std::string function;
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
        function = "#" + std::to_string(IMAGE_ORDINAL(names->u1.Ordinal));
      } else {
        auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        function = reinterpret_cast<const char*>(byName->Name);
      }
      void** slot = reinterpret_cast<void**>(&slots->u1.Function);
      hooks_.push_back({dll, function, classifyImport(dll, function), slot, *slot});
    }
  }
  size_t n = hooks_.size();
  code_ = static_cast<unsigned char*>(VirtualAlloc(nullptr, n * kThunkBytes, MEM_COMMIT | MEM_RESERVE,
                                                   PAGE_EXECUTE_READWRITE));
  counters_ = static_cast<volatile LONG*>(VirtualAlloc(nullptr, n * sizeof(LONG) + n * sizeof(void*),
                                                       MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (!code_ || !counters_) return 0;
  originals_ = reinterpret_cast<void**>(const_cast<LONG*>(counters_) + n);
  for (size_t i = 0; i < n; ++i) {
    originals_[i] = hooks_[i].original;
    writeThunk(code_ + i * kThunkBytes, &counters_[i], &originals_[i]);
    DWORD old;
    VirtualProtect(hooks_[i].slot, sizeof(void*), PAGE_READWRITE, &old);
    *hooks_[i].slot = code_ + i * kThunkBytes;
    VirtualProtect(hooks_[i].slot, sizeof(void*), old, &old);
  }
  FlushInstructionCache(GetCurrentProcess(), code_, n * kThunkBytes);
  return static_cast<int>(n);
}

void ImportHooks::remove() {
  armedThread = 0;
  for (HookedImport& hook : hooks_) {
    DWORD old;
    VirtualProtect(hook.slot, sizeof(void*), PAGE_READWRITE, &old);
    *hook.slot = hook.original;
    VirtualProtect(hook.slot, sizeof(void*), old, &old);
  }
  hooks_.clear();
  // The thunks stay mapped: a call already inside one must still find its way out.
  code_ = nullptr;
  counters_ = nullptr;
  originals_ = nullptr;
}

void ImportHooks::arm(DWORD threadId) { armedThread = threadId; }
void ImportHooks::disarm() { armedThread = 0; }

void ImportHooks::resetCounts() {
  for (size_t i = 0; i < hooks_.size(); ++i) counters_[i] = 0;
}

int64_t ImportHooks::count(size_t hook) const { return counters_ ? counters_[hook] : 0; }

int64_t ImportHooks::countOfKind(ImportKind kind) const {
  int64_t total = 0;
  for (size_t i = 0; i < hooks_.size(); ++i)
    if (hooks_[i].kind == kind) total += counters_[i];
  return total;
}

std::string ImportHooks::describe(ImportKind kind) const {
  std::string text;
  for (size_t i = 0; i < hooks_.size(); ++i) {
    if (hooks_[i].kind != kind || counters_[i] == 0) continue;
    if (!text.empty()) text += ", ";
    text += hooks_[i].function + " x" + std::to_string(counters_[i]);
  }
  return text.empty() ? "none" : text;
}
