// The module's entry points and its class factory: one class, "qz:Delay", an audio effect
// whose component is its own edit controller. The Windows module exports GetPluginFactory,
// InitDll and ExitDll (and keeps its module handle for the editor's resources); the Linux one
// GetPluginFactory, ModuleEntry and ModuleExit.
#include <cstring>
#include <new>

#include "delay_vst3.h"
#include "vst3_api.h"

#if defined(_WIN32)
#include <windows.h>

#include "editor/plugin_module.h"

// Hosts built with MSVC keep only 4-byte stack alignment: the entries realign.
#define MODULE_ENTRY extern "C" __attribute__((force_align_arg_pointer))
#else
#define MODULE_ENTRY extern "C"
#endif

using namespace vst3;

namespace {

#if defined(_WIN32) || defined(QZ_LINUX_EDITOR)
const EditorFactory kEditorFactory = newDelayEditor;
#else
const EditorFactory kEditorFactory = nullptr;  // a Linux build without the editor on X11
#endif

const char kVendor[] = "Orvane";
const char kName[] = "qz:Delay";
const char kCategory[] = "Audio Module Class";
const char kSubCategories[] = "Fx|Delay";
const char kSdkVersion[] = "VST 3.7";

v3_result V3_API queryFactory(void* self, const v3_tuid iid, void** obj) {
  if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_plugin_factory_iid) ||
      sameId(iid, v3_plugin_factory_2_iid) || sameId(iid, v3_plugin_factory_3_iid)) {
    *obj = self;
    return V3_OK;
  }
  *obj = nullptr;
  return V3_NO_INTERFACE;
}

// The factory lives as long as the module.
uint32_t V3_API refFactory(void*) { return 1; }
uint32_t V3_API unrefFactory(void*) { return 1; }

v3_result V3_API getFactoryInfo(void*, v3_factory_info* info) {
  if (!info) return V3_INVALID_ARG;
  *info = {};
  copyChars(kVendor, info->vendor, sizeof info->vendor);
  info->flags = 0x10;  // texts in UTF-16 where the interface has both
  return V3_OK;
}

int32_t V3_API numClasses(void*) { return 1; }

v3_result V3_API getClassInfo(void*, int32_t index, v3_class_info* info) {
  if (!info || index != 0) return V3_INVALID_ARG;
  *info = {};
  std::memcpy(info->class_id, kDelayClassId, sizeof(v3_tuid));
  info->cardinality = 0x7FFFFFFF;  // any number of instances
  copyChars(kCategory, info->category, sizeof info->category);
  copyChars(kName, info->name, sizeof info->name);
  return V3_OK;
}

v3_result V3_API createInstance(void*, const v3_tuid classId, const v3_tuid iid, void** instance) {
  if (!instance) return V3_INVALID_ARG;
  *instance = nullptr;
  if (!sameId(classId, kDelayClassId)) return V3_NO_INTERFACE;
  DelayVst3* plugin = new (std::nothrow) DelayVst3(kEditorFactory);
  if (!plugin) return V3_NOMEM;
  void* face = plugin->face(iid);
  plugin->release();  // the face holds the one reference left, or nothing does
  if (!face) return V3_NO_INTERFACE;
  *instance = face;
  return V3_OK;
}

// Class flags 0: the component and the controller cannot be run apart.
v3_result V3_API getClassInfo2(void*, int32_t index, v3_class_info_2* info) {
  if (!info || index != 0) return V3_INVALID_ARG;
  *info = {};
  std::memcpy(info->class_id, kDelayClassId, sizeof(v3_tuid));
  info->cardinality = 0x7FFFFFFF;
  copyChars(kCategory, info->category, sizeof info->category);
  copyChars(kName, info->name, sizeof info->name);
  copyChars(kSubCategories, info->sub_categories, sizeof info->sub_categories);
  copyChars(kVendor, info->vendor, sizeof info->vendor);
  copyChars(QZ_VERSION, info->version, sizeof info->version);
  copyChars(kSdkVersion, info->sdk_version, sizeof info->sdk_version);
  return V3_OK;
}

v3_result V3_API getClassInfoUtf16(void*, int32_t index, v3_class_info_3* info) {
  if (!info || index != 0) return V3_INVALID_ARG;
  *info = {};
  std::memcpy(info->class_id, kDelayClassId, sizeof(v3_tuid));
  info->cardinality = 0x7FFFFFFF;
  copyChars(kCategory, info->category, sizeof info->category);
  copyUtf16(kName, info->name, 64);
  copyChars(kSubCategories, info->sub_categories, sizeof info->sub_categories);
  copyUtf16(kVendor, info->vendor, 64);
  copyUtf16(QZ_VERSION, info->version, 64);
  copyUtf16(kSdkVersion, info->sdk_version, 64);
  return V3_OK;
}

v3_result V3_API setHostContext(void*, v3_funknown**) { return V3_OK; }

const v3_plugin_factory_cpp kFactoryVtable = {
    {queryFactory, refFactory, unrefFactory},
    {getFactoryInfo, numClasses, getClassInfo, createInstance},
    {getClassInfo2},
    {getClassInfoUtf16, setHostContext},
};

Face factoryFace = {&kFactoryVtable, nullptr};

}  // namespace

// Hosts declare it __stdcall on 32-bit Windows; without arguments that is the same call as
// __cdecl, and the plain name needs no alias in the export list.
MODULE_ENTRY void* GetPluginFactory() { return &factoryFace; }

#if defined(_WIN32)
MODULE_ENTRY bool InitDll() { return true; }
MODULE_ENTRY bool ExitDll() { return true; }

extern "C" __attribute__((force_align_arg_pointer)) BOOL WINAPI DllMain(HINSTANCE instance, DWORD,
                                                                        LPVOID) {
  setPluginModule(instance);
  return TRUE;
}
#else
MODULE_ENTRY bool ModuleEntry(void*) { return true; }
MODULE_ENTRY bool ModuleExit() { return true; }
#endif
