// The Preset Manager: a modal dialog with the tree of banks and presets, its buttons, the
// tree's context menu with the move submenu, import and export through the common file dialogs,
// and leaving with or without saving. It works on the copy of the list made by makeBackup.
#include <windows.h>
#include <windowsx.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>

#include "preset_dialogs.h"
#include "presets/tree_order.h"
#include "resources/resource_ids.h"

namespace presets {

namespace {

const char kOldProcProperty[] = "oldproc";
const char kManagerTitle[] = "%s Preset Manager";
const char kRootText[] = "Available %s presets";
const char kNoBackup[] = "Failed to create backup preset list, changes can not be cancelled!";
const char kSaveBeforeExit[] = "Save changes before exiting the Preset Manager?";
const char kDeleteAll[] = "Are you sure you want to delete ALL the %s banks and presets?";
const char kDeleteBank[] =
    "Do you want to delete the %s preset bank \"%s\"?\nAll presets contained in this bank will "
    "be lost.";
const char kDeletePreset[] = "Do you want to delete the %s preset \"%s\"?";
const char kNoFileDialog[] = "Unable to open file dialog.";
const char kExportFailed[] = "The presets could not be exported to the file\n\"%s\".";
const char kExportOverStore[] =
    "The presets cannot be exported into the preset file of %s itself:\n\"%s\"\nPlease choose "
    "another file.";
const char kImportTitle[] = "Import Preset(s)";
const char kFileFilter[] = "Preset Files (*.ini)\0*.ini\0All Files (*.*)\0*.*\0";
// Import offers the store's backups too (".bak", then ".bak2" to ".bak99"), to restore from one.
const char kImportFilter[] =
    "Preset Files (*.ini)\0*.ini\0Preset Backups (*.ini.bak, *.ini.bak2 ... *.ini.bak99)\0"
    "*.ini.bak;*.ini.bak?;*.ini.bak??\0All Files (*.*)\0*.*\0";
const char kUnsafeFileNameChars[] = " *?<>:\\\"/|\t\r\n";

constexpr int kImageCount = 9;
// Images in the list, in the order of the icons loaded.
constexpr int kIcons[] = {IDI_PLUG, IDI_PRESET, IDI_FOLDER_CLOSED, IDI_FOLDER_OPEN};
constexpr int kRootImage = 0;
constexpr int kPresetImage = 1;
constexpr int kBankImage = 2;
constexpr int kOpenBankImage = 3;

struct ButtonRule {
  int id;
  bool needsPreset;      // a preset is selected
  bool needsBankOrPreset;
  bool needsPresets;     // the list is not empty
};

constexpr ButtonRule kButtonRules[] = {
    {IDC_PM_UPDATE, true, false, true},
    {IDC_PM_RENAME, false, true, true},
    {IDC_PM_DELETE, false, false, true},
    {IDC_PM_EXPORT, false, false, true},
};

uint32_t itemValue(HWND tree, HTREEITEM item) {
  if (!item) return 0;
  TVITEMA entry = {};
  entry.mask = TVIF_PARAM;
  entry.hItem = item;
  if (!TreeView_GetItem(tree, &entry)) return 0;
  return static_cast<uint32_t>(entry.lParam);
}

// The folder of a file path, with its trailing backslash; empty when there is none.
std::string folderOf(const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string safeFileName(std::string name) {
  for (char& c : name) {
    if (std::strchr(kUnsafeFileNameChars, c) && c != '\0') c = '_';
  }
  return name;
}

// A common file dialog owned by owner. True with the confirmed path; a dialog that cannot be
// shown says so, a cancelled one says nothing.
bool runFileDialog(PresetStore& store, HWND owner, bool saving, const char* title,
                   const std::string& defaultName, std::string& path) {
  char file[MAX_PATH] = "";
  defaultName.copy(file, MAX_PATH - 1);
  int32_t& count = saving ? store.saveDialogCount : store.openDialogCount;
  std::string initialFolder = folderOf(store.storePath);
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = saving ? kFileFilter : kImportFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = title;
  dialog.lpstrInitialDir = count == 0 && !initialFolder.empty() ? initialFolder.c_str() : nullptr;
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (saving) dialog.Flags |= OFN_OVERWRITEPROMPT;
  BOOL confirmed = saving ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
  if (!confirmed) {
    if (CommDlgExtendedError() != 0) store.showMessage(owner, MessageKind::Error, kNoFileDialog);
    return false;
  }
  ++count;
  path = file;
  return true;
}

}  // namespace

int32_t presetManager(PresetStore& store) {
  if (store.managerWindow) return 0;
  store.refreshFromFile();
  store.modified = 0;
  PresetManagerDialog dialog(store);
  return dialog.run(static_cast<HWND>(store.ownerWindow));
}

int32_t PresetManagerDialog::run(HWND owner) {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  INT_PTR result =
      DialogBoxParamA(static_cast<HINSTANCE>(store.moduleHandle),
                      MAKEINTRESOURCEA(IDD_PRESET_MANAGER), owner, dialogProc,
                      reinterpret_cast<LPARAM>(this));
  return result > 0 ? static_cast<int32_t>(result) : 0;
}

PresetManagerDialog* PresetManagerDialog::fromWindow(HWND window) {
  if (!window || !IsWindow(window)) return nullptr;
  return reinterpret_cast<PresetManagerDialog*>(GetWindowLongPtrA(window, DWLP_USER));
}

INT_PTR CALLBACK PresetManagerDialog::dialogProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    reinterpret_cast<PresetManagerDialog*>(lParam)->onInit(window);
    return FALSE;  // the focus is set already
  }
  PresetManagerDialog* self = fromWindow(window);
  if (!self) return FALSE;
  switch (message) {
    case WM_COMMAND:
      return self->onCommand(LOWORD(wParam));
    case WM_NOTIFY:
      SetWindowLongPtrA(window, DWLP_MSGRESULT,
                        self->onNotify(*reinterpret_cast<const NMHDR*>(lParam)));
      return TRUE;
    case kTreeRightPressMessage: {
      POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(self->tree, &point);
      self->showContextMenu(point);
      return TRUE;
    }
    case WM_DESTROY:
      self->onDestroy();
      return TRUE;
  }
  return FALSE;
}

// Right-button presses become left-button presses (selecting the entry under the mouse) and a
// request for the context menu; everything else goes to the tree's own procedure. That is read
// from the tree's user data, where the subclass keeps it beside the "oldproc" property: under
// Wine a property is a request to its server, which every message of a tree of thousands of
// entries would pay.
LRESULT CALLBACK PresetManagerDialog::treeProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  auto oldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!oldProc) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_RBUTTONDOWN:
      CallWindowProcA(oldProc, window, WM_LBUTTONDOWN, wParam, lParam);
      PostMessageA(GetParent(window), kTreeRightPressMessage, wParam, lParam);
      return 0;
    case WM_DESTROY:
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc));
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      RemovePropA(window, kOldProcProperty);
      return CallWindowProcA(oldProc, window, message, wParam, lParam);
  }
  return CallWindowProcA(oldProc, window, message, wParam, lParam);
}

void PresetManagerDialog::onInit(HWND window) {
  dialog = window;
  store.managerWindow = window;
  if (!store.makeBackup()) store.showMessage(window, MessageKind::Error, kNoBackup);
  SetWindowTextA(window, formatText(kManagerTitle, store.pluginName.c_str()).c_str());
  HANDLE icon = LoadImageA(static_cast<HINSTANCE>(store.moduleHandle), MAKEINTRESOURCEA(IDI_PLUG),
                           IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                           GetSystemMetrics(SM_CYSMICON), LR_SHARED);
  SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  centreOverOwner(window);
  tree = GetDlgItem(window, IDC_PM_TREE);
  store.treeWindow = tree;
  subclassTree();
  buildImageList();
  fillTree();
  if (store.currentId() != -1) selectPreset(store.currentId());
  enableButtons();
  focusTree();
}

void PresetManagerDialog::onDestroy() {
  if (images) ImageList_Destroy(images);
  images = nullptr;
  store.treeWindow = nullptr;
  store.managerWindow = nullptr;
}

void PresetManagerDialog::subclassTree() {
  LONG_PTR oldProc = GetWindowLongPtrA(tree, GWLP_WNDPROC);
  SetPropA(tree, kOldProcProperty, reinterpret_cast<HANDLE>(oldProc));
  SetWindowLongPtrA(tree, GWLP_USERDATA, oldProc);
  SetWindowLongPtrA(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(treeProc));
}

void PresetManagerDialog::buildImageList() {
  int width = GetSystemMetrics(SM_CXSMICON);
  int height = GetSystemMetrics(SM_CYSMICON);
  images = ImageList_Create(width, height, ILC_MASK | ILC_COLOR24, kImageCount, 1);
  for (int id : kIcons) {
    HICON icon = static_cast<HICON>(LoadImageA(static_cast<HINSTANCE>(store.moduleHandle),
                                               MAKEINTRESOURCEA(id), IMAGE_ICON, width, height, 0));
    ImageList_AddIcon(images, icon);
    if (icon) DestroyIcon(icon);
  }
  TreeView_SetImageList(tree, images, TVSIL_NORMAL);
}

HTREEITEM PresetManagerDialog::insertEntry(HTREEITEM parent, HTREEITEM after,
                                           const std::string& text, uint32_t value, int image,
                                           int selectedImage) {
  TVINSERTSTRUCTA insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<char*>(text.c_str());
  insert.item.lParam = static_cast<LPARAM>(value);
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

namespace {

// The tree view's own comparison for its sorted insert: lstrcmp of the labels.
int compareInTree(const std::string& a, const std::string& b) { return lstrcmpA(a.c_str(), b.c_str()); }

}  // namespace

// One pass, in the order worked out beforehand: each entry inserted last, no search in the tree
// and no sorted insert, with painting held off until all are in (a tree of thousands of entries
// filled entry by entry took half a minute).
void PresetManagerDialog::fillTree() {
  SendMessageA(tree, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(tree);
  store.sort();
  root = insertEntry(TVI_ROOT, TVI_FIRST, formatText(kRootText, store.pluginName.c_str()),
                     kRootItemValue, kRootImage, kRootImage);
  for (const TreeEntry& entry : treeEntries(store.presets, compareInTree)) {
    if (entry.preset) {
      insertEntry(root, TVI_LAST, entry.preset->name, static_cast<uint32_t>(entry.preset->id),
                  kPresetImage, kPresetImage);
      continue;
    }
    HTREEITEM bank = insertEntry(root, TVI_LAST, entry.bank, kBankItemValue, kBankImage, kOpenBankImage);
    for (const Preset* preset : entry.presets) {
      insertEntry(bank, TVI_LAST, preset->name, static_cast<uint32_t>(preset->id), kPresetImage,
                  kPresetImage);
    }
  }
  TreeView_Expand(tree, root, TVE_EXPAND);
  TreeView_SelectItem(tree, root);
  SendMessageA(tree, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree, nullptr, TRUE);
}

void PresetManagerDialog::selectPreset(int32_t id) {
  uint32_t wanted = static_cast<uint32_t>(id);
  for (HTREEITEM child = TreeView_GetChild(tree, root); child;
       child = TreeView_GetNextSibling(tree, child)) {
    if (itemValue(tree, child) == kBankItemValue) {
      for (HTREEITEM entry = TreeView_GetChild(tree, child); entry;
           entry = TreeView_GetNextSibling(tree, entry)) {
        if (itemValue(tree, entry) == wanted) {
          TreeView_SelectItem(tree, entry);
          return;
        }
      }
    } else if (itemValue(tree, child) == wanted) {
      TreeView_SelectItem(tree, child);
      return;
    }
  }
}

uint32_t PresetManagerDialog::selection() const { return itemValue(tree, TreeView_GetSelection(tree)); }

std::string PresetManagerDialog::selectedBankName() const {
  HTREEITEM first = TreeView_GetChild(tree, TreeView_GetSelection(tree));
  Preset* preset = store.findById(static_cast<int32_t>(itemValue(tree, first)));
  return preset ? preset->bank : "";
}

Preset* PresetManagerDialog::selectedPreset() {
  uint32_t value = selection();
  return isPresetItemValue(value) ? store.findById(static_cast<int32_t>(value)) : nullptr;
}

void PresetManagerDialog::enableButtons() {
  uint32_t value = selection();
  bool preset = isPresetItemValue(value);
  bool bankOrPreset = preset || value == kBankItemValue;
  bool havePresets = !store.presets.empty();
  for (const ButtonRule& rule : kButtonRules) {
    bool enabled = (!rule.needsPreset || preset) && (!rule.needsBankOrPreset || bankOrPreset) &&
                   (!rule.needsPresets || havePresets);
    EnableWindow(GetDlgItem(dialog, rule.id), enabled);
  }
}

void PresetManagerDialog::close(int32_t result, bool restore) {
  EndDialog(dialog, result);
  if (restore) store.restoreBackup();
}

// The dialog's own cancel and a double click: with changes, ask whether to save first.
void PresetManagerDialog::leaveAskingToSave(int32_t result) {
  if (!store.modified) {
    close(result, false);
    return;
  }
  switch (store.showMessage(dialog, MessageKind::YesNoCancel, kSaveBeforeExit)) {
    case Reply::Yes:
      saveAndClose(result);
      break;
    case Reply::No:
      close(result, true);
      break;
    default:
      break;
  }
}

// Leaving with a save: the edits go into the file's presets as they are now. Where one meets
// another instance's change of the same preset the user is asked which is to stand (Cancel stays
// here); the answers hold while the file is read again for the save. A save that could not be
// written (and said so) stays here too, so that nothing edited is lost.
void PresetManagerDialog::saveAndClose(int32_t result) {
  const PresetKey chosen = keyOf(store.findById(result));
  MergeDecisions decisions;
  std::vector<MergeConflict> open;
  while (!store.saveManagerEdits(decisions, open)) {
    if (open.empty()) return;
    for (const MergeConflict& conflict : open) {
      const Reply reply = store.showMessage(dialog, MessageKind::YesNoCancel,
                                            conflictQuestion(conflict, store.pluginName));
      if (reply != Reply::Yes && reply != Reply::No) return;
      decisions[{conflict.id, conflict.kind}] = reply == Reply::Yes;
    }
  }
  // A preset double-clicked is still applied when the file holds it.
  close(chosen.valid ? std::max<int32_t>(store.findByKey(chosen), 0) : 0, false);
}

void PresetManagerDialog::addPreset() {
  Preset added;
  if (!runAddPresetDialog(store, dialog, added)) return;
  const int32_t id = store.addPreset(added).id;
  fillTree();
  selectPreset(id);
  store.setCurrentId(id);
  store.modified = 1;
}

bool PresetManagerDialog::onCommand(int command) {
  switch (command) {
    case IDOK:
      saveAndClose(0);
      return true;
    case IDCANCEL:
      leaveAskingToSave(0);
      return true;
    case IDC_PM_CANCEL:
      close(0, true);
      return true;
    case IDC_PM_ADD:
      addPreset();
      focusTree();
      return true;
    case IDC_PM_RENAME:
      runRenameDialog(*this);
      focusTree();
      return true;
    case IDC_PM_UPDATE:
      updateSelected();
      return true;
    case IDC_PM_DELETE:
      deleteSelected();
      return true;
    case IDC_PM_IMPORT:
      importFile();
      return true;
    case IDC_PM_EXPORT:
      exportSelection();
      return true;
  }
  return false;
}

LRESULT PresetManagerDialog::onNotify(const NMHDR& header) {
  if (header.idFrom != IDC_PM_TREE) return 0;
  switch (header.code) {
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
      enableButtons();
      return 0;
    case TVN_KEYDOWN:
      if (reinterpret_cast<const NMTVKEYDOWN&>(header).wVKey == VK_DELETE && !store.presets.empty()) {
        deleteSelected();
      }
      return 0;
    case NM_DBLCLK: {
      uint32_t value = selection();
      if (!isPresetItemValue(value)) return 0;  // the tree expands or collapses the entry
      leaveAskingToSave(static_cast<int32_t>(value));
      return 1;
    }
  }
  return 0;
}

void PresetManagerDialog::updateSelected() {
  Preset* preset = selectedPreset();
  if (!preset) return;
  std::string question = formatText(kUpdateQuestion, preset->name.c_str());
  if (store.showMessage(dialog, MessageKind::YesNo, question) != Reply::Yes) return;
  store.requestCurrentData(*preset);
  store.modified = 1;
}

void PresetManagerDialog::deleteSelected() {
  uint32_t value = selection();
  PresetList& list = store.presets;
  const char* pluginName = store.pluginName.c_str();
  if (value == kRootItemValue) {
    if (store.showMessage(dialog, MessageKind::YesNo, formatText(kDeleteAll, pluginName)) != Reply::Yes) return;
    list.clear();
    fillTree();
  } else if (value == kBankItemValue) {
    std::string bank = selectedBankName();
    std::string question = formatText(kDeleteBank, pluginName, bank.c_str());
    if (store.showMessage(dialog, MessageKind::YesNo, question) != Reply::Yes) return;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::unique_ptr<Preset>& preset) {
                                return equalsIgnoringCase(preset->bank, bank);
                              }),
               list.end());
    fillTree();
    TreeView_SelectItem(tree, root);
  } else if (Preset* preset = selectedPreset()) {
    std::string question = formatText(kDeletePreset, pluginName, preset->name.c_str());
    if (store.showMessage(dialog, MessageKind::YesNo, question) != Reply::Yes) return;
    list.erase(std::find_if(list.begin(), list.end(),
                            [&](const std::unique_ptr<Preset>& entry) { return entry.get() == preset; }));
    HTREEITEM entry = TreeView_GetSelection(tree);
    if (TreeView_GetNextSibling(tree, entry)) {
      TreeView_DeleteItem(tree, entry);
    } else {
      fillTree();
    }
    focusTree();
  } else {
    return;
  }
  store.forgetCurrentIfGone();
  store.modified = 1;
  enableButtons();
}

void PresetManagerDialog::importFile() {
  std::string path;
  if (!runFileDialog(store, dialog, false, kImportTitle, "", path)) return;
  if (!store.importFile(path.c_str())) return;
  store.modified = 1;
  fillTree();
}

void PresetManagerDialog::exportSelection() {
  uint32_t value = selection();
  ExportSelection selection;
  std::string name;
  const char* title = "Export presets";  // nothing selected: nothing will be written
  if (value == kRootItemValue) {
    selection.kind = ExportSelection::Kind::Root;
    name = store.pluginName;
    title = "Export all presets";
  } else if (value == kBankItemValue) {
    selection.kind = ExportSelection::Kind::Bank;
    selection.bank = selectedBankName();
    name = selection.bank;
    title = "Export preset bank";
  } else if (Preset* preset = selectedPreset()) {
    selection.kind = ExportSelection::Kind::Preset;
    selection.presetId = preset->id;
    name = preset->name;
    title = "Export preset";
  }
  if (!name.empty()) name = safeFileName(name + ".ini");
  std::string path;
  if (!runFileDialog(store, dialog, true, title, name, path)) return;
  if (selection.kind == ExportSelection::Kind::Nothing) return;
  // The store file is rewritten only by saving: an export into it would mix two lists.
  if (store.isStoreFile(path)) {
    store.showMessage(dialog, MessageKind::Error,
                      formatText(kExportOverStore, store.pluginName.c_str(), path.c_str()));
    return;
  }
  if (!store.exportSelection(path.c_str(), selection)) {
    store.showMessage(dialog, MessageKind::Error, formatText(kExportFailed, path.c_str()));
  }
}

void PresetManagerDialog::showContextMenu(POINT screen) {
  HMENU menu = LoadMenuA(static_cast<HINSTANCE>(store.moduleHandle), MAKEINTRESOURCEA(IDM_PRESET_CONTEXT));
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, 0);
  uint32_t value = selection();
  Preset* selected = selectedPreset();
  auto grey = [&](int id, bool disabled) {
    EnableMenuItem(popup, id, MF_BYCOMMAND | (disabled ? MF_GRAYED : MF_ENABLED));
  };
  grey(IDC_PM_UPDATE, !selected);
  grey(IDC_PM_DELETE, store.presets.empty());
  grey(IDC_PM_RENAME, !selected && value != kBankItemValue);
  if (selected) {
    HMENU move = CreatePopupMenu();
    if (!selected->bank.empty()) AppendMenuA(move, MF_STRING, ID_MOVE_TO_ROOT, "to Root");
    AppendMenuA(move, MF_STRING, ID_MOVE_TO_NEW_BANK, "to New Bank...");
    bool separated = false;
    for (std::size_t i = 0; i < store.presets.size(); ++i) {
      const Preset& preset = *store.presets[i];
      if (preset.bank.empty() || equalsIgnoringCase(preset.bank, selected->bank)) continue;
      bool firstOfBank = std::none_of(store.presets.begin(), store.presets.begin() + i,
                                      [&](const std::unique_ptr<Preset>& earlier) {
                                        return equalsIgnoringCase(earlier->bank, preset.bank);
                                      });
      if (!firstOfBank) continue;
      if (!separated) AppendMenuA(move, MF_SEPARATOR, 0, nullptr);
      separated = true;
      AppendMenuA(move, MF_STRING, static_cast<UINT_PTR>(preset.id), menuText(preset.bank).c_str());
    }
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(move), "Move Preset");
  }
  int command = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                               dialog, nullptr);
  DestroyMenu(menu);
  if (command == 0) return;
  if (command == ID_MOVE_TO_ROOT || command == ID_MOVE_TO_NEW_BANK ||
      (selected && command >= kFirstIdBase && command <= largestId())) {
    moveSelected(command);
  } else {
    onCommand(command);
  }
}

int32_t PresetManagerDialog::largestId() const {
  int32_t largest = 0;
  for (const auto& preset : store.presets) largest = std::max(largest, preset->id);
  return largest;
}

void PresetManagerDialog::moveSelected(int command) {
  Preset* moved = selectedPreset();
  if (!moved) return;
  if (command == ID_MOVE_TO_ROOT) {
    moved->bank.clear();
  } else if (command == ID_MOVE_TO_NEW_BANK) {
    std::string bank;
    bool named = runNewBankDialog(*this, bank);
    focusTree();
    if (!named) return;
    moved->bank = bank;
  } else {
    Preset* inBank = store.findById(command);
    if (!inBank) return;
    moved->bank = inBank->bank;
  }
  fillTree();
  selectPreset(moved->id);
  store.modified = 1;
  if (command == ID_MOVE_TO_NEW_BANK) focusTree();
}

}  // namespace presets
