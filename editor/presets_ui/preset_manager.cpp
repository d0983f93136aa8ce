// The Preset Manager: a modal dialog with the tree of banks and presets, its buttons, the
// tree's context menu with the move submenu, import and export through the common file dialogs,
// and leaving with or without saving. It works on the copy of the list made by makeBackup.
#include <windows.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "preset_dialogs.h"
#include "resources/resource_ids.h"

namespace presets {

namespace {

const char kOldProcProperty[] = "oldproc";

constexpr int kImageCount = 9;
// Images in the list, in the order of the icons loaded.
constexpr int kIcons[] = {IDI_PLUG, IDI_PRESET, IDI_FOLDER_CLOSED, IDI_FOLDER_OPEN};
constexpr int kRootImage = 0;
constexpr int kPresetImage = 1;
constexpr int kBankImage = 2;
constexpr int kOpenBankImage = 3;

struct ButtonRule {
  int id;
  ManagerCommand command;
};

constexpr ButtonRule kButtonRules[] = {
    {IDC_PM_UPDATE, ManagerCommand::Update},
    {IDC_PM_RENAME, ManagerCommand::Rename},
    {IDC_PM_DELETE, ManagerCommand::Delete},
    {IDC_PM_EXPORT, ManagerCommand::Export},
};

uint32_t itemValue(HWND tree, HTREEITEM item) {
  if (!item) return 0;
  TVITEMA entry = {};
  entry.mask = TVIF_PARAM;
  entry.hItem = item;
  if (!TreeView_GetItem(tree, &entry)) return 0;
  return static_cast<uint32_t>(entry.lParam);
}

// The file types as the common dialogs take them: name and patterns, each ended by a NUL, and one
// more NUL after the last.
template <std::size_t N>
std::string dialogFilter(const FileFilter (&filters)[N]) {
  std::string text;
  for (const FileFilter& filter : filters) {
    text += filter.name;
    text += '\0';
    text += filter.patterns;
    text += '\0';
  }
  return text;
}

// The folder of a file path, with its trailing backslash; empty when there is none.
std::string folderOf(const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A common file dialog owned by owner. True with the confirmed path; a dialog that cannot be
// shown says so, a cancelled one says nothing.
bool runFileDialog(PresetStore& store, HWND owner, bool saving, const char* title,
                   const std::string& defaultName, std::string& path) {
  char file[MAX_PATH] = "";
  defaultName.copy(file, MAX_PATH - 1);
  int32_t& count = saving ? store.saveDialogCount : store.openDialogCount;
  std::string initialFolder = folderOf(store.storePath);
  const std::string filter = saving ? dialogFilter(kExportFilters) : dialogFilter(kImportFilters);
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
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
  INT_PTR result = DialogBoxParamA(static_cast<HINSTANCE>(store.moduleHandle),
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
    case WM_COMMAND: return self->onCommand(LOWORD(wParam));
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
    case WM_DESTROY: self->onDestroy(); return TRUE;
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
  SetWindowTextA(window, managerTitle(store).c_str());
  HANDLE icon = LoadImageA(static_cast<HINSTANCE>(store.moduleHandle), MAKEINTRESOURCEA(IDI_PLUG),
                           IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                           LR_SHARED);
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
int compareInTree(const std::string& a, const std::string& b) {
  return lstrcmpA(a.c_str(), b.c_str());
}

}  // namespace

// One pass, in the order worked out beforehand: each entry inserted last, no search in the tree
// and no sorted insert, with painting held off until all are in (a tree of thousands of entries
// filled entry by entry took half a minute).
void PresetManagerDialog::fillTree() {
  SendMessageA(tree, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(tree);
  root = insertEntry(TVI_ROOT, TVI_FIRST, rootText(store), kRootItemValue, kRootImage, kRootImage);
  for (const TreeEntry& entry : managerTree(store, compareInTree)) {
    if (entry.preset) {
      insertEntry(root, TVI_LAST, entry.preset->name, static_cast<uint32_t>(entry.preset->id),
                  kPresetImage, kPresetImage);
      continue;
    }
    HTREEITEM bank = insertEntry(root, TVI_LAST, entry.bank, kBankItemValue, kBankImage,
                                 kOpenBankImage);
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

uint32_t PresetManagerDialog::selection() const {
  return itemValue(tree, TreeView_GetSelection(tree));
}

std::string PresetManagerDialog::selectedBankName() const {
  HTREEITEM first = TreeView_GetChild(tree, TreeView_GetSelection(tree));
  Preset* preset = store.findById(static_cast<int32_t>(itemValue(tree, first)));
  return preset ? preset->bank : "";
}

ManagerSelection PresetManagerDialog::managerSelection() const {
  ManagerSelection chosen;
  chosen.value = selection();
  if (chosen.value == kBankItemValue) chosen.bank = selectedBankName();
  return chosen;
}

Preset* PresetManagerDialog::selectedPreset() {
  uint32_t value = selection();
  return isPresetItemValue(value) ? store.findById(static_cast<int32_t>(value)) : nullptr;
}

void PresetManagerDialog::enableButtons() {
  const uint32_t value = selection();
  for (const ButtonRule& rule : kButtonRules) {
    EnableWindow(GetDlgItem(dialog, rule.id), commandEnabled(store, rule.command, value));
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
    case Reply::Yes: saveAndClose(result); break;
    case Reply::No: close(result, true); break;
    default: break;
  }
}

void PresetManagerDialog::saveAndClose(int32_t result) {
  if (saveAndLeave(store, dialog, result)) close(result, false);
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
    case IDOK: saveAndClose(0); return true;
    case IDCANCEL: leaveAskingToSave(0); return true;
    case IDC_PM_CANCEL: close(0, true); return true;
    case IDC_PM_ADD:
      addPreset();
      focusTree();
      return true;
    case IDC_PM_RENAME:
      runRenameDialog(*this);
      focusTree();
      return true;
    case IDC_PM_UPDATE: updateSelected(); return true;
    case IDC_PM_DELETE: deleteSelected(); return true;
    case IDC_PM_IMPORT: importFile(); return true;
    case IDC_PM_EXPORT: exportSelection(); return true;
  }
  return false;
}

LRESULT PresetManagerDialog::onNotify(const NMHDR& header) {
  if (header.idFrom != IDC_PM_TREE) return 0;
  switch (header.code) {
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW: enableButtons(); return 0;
    case TVN_KEYDOWN:
      if (reinterpret_cast<const NMTVKEYDOWN&>(header).wVKey == VK_DELETE &&
          !store.presets.empty()) {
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
  const ManagerSelection chosen = managerSelection();
  std::string question;
  if (!deleteQuestion(store, chosen, question)) return;
  if (store.showMessage(dialog, MessageKind::YesNo, question) != Reply::Yes) return;
  deleteSelection(store, chosen);
  if (isPresetItemValue(chosen.value)) {
    HTREEITEM entry = TreeView_GetSelection(tree);
    if (TreeView_GetNextSibling(tree, entry)) {
      TreeView_DeleteItem(tree, entry);
    } else {
      fillTree();
    }
    focusTree();
  } else {
    fillTree();
    if (chosen.value == kBankItemValue) TreeView_SelectItem(tree, root);
  }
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
  const ExportChoice choice = exportChoice(store, managerSelection());
  std::string path;
  if (!runFileDialog(store, dialog, true, choice.title.c_str(), choice.fileName, path)) return;
  if (choice.selection.kind == ExportSelection::Kind::Nothing) return;
  if (store.isStoreFile(path) || !store.exportSelection(path.c_str(), choice.selection)) {
    store.showMessage(dialog, MessageKind::Error, exportFailure(store, path));
  }
}

void PresetManagerDialog::showContextMenu(POINT screen) {
  HMENU menu = LoadMenuA(static_cast<HINSTANCE>(store.moduleHandle),
                         MAKEINTRESOURCEA(IDM_PRESET_CONTEXT));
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
    for (const MoveEntry& entry : moveEntries(store, *selected)) {
      if (entry.command == 0)
        AppendMenuA(move, MF_SEPARATOR, 0, nullptr);
      else
        AppendMenuA(move, MF_STRING, static_cast<UINT_PTR>(entry.command),
                    menuText(entry.text).c_str());
    }
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(move), "Move Preset");
  }
  int command = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                               dialog, nullptr);
  DestroyMenu(menu);
  if (command == 0) return;
  if (selected && isMoveCommand(store, command)) {
    moveSelected(command);
  } else {
    onCommand(command);
  }
}

void PresetManagerDialog::moveSelected(int command) {
  Preset* moved = selectedPreset();
  if (!moved) return;
  std::string bank;
  if (command == ID_MOVE_TO_NEW_BANK) {
    bool named = runNewBankDialog(*this, bank);
    focusTree();
    if (!named) return;
  } else if (command != ID_MOVE_TO_ROOT && !store.findById(command)) {
    return;
  }
  movePreset(store, *moved, command, bank);
  fillTree();
  selectPreset(moved->id);
  if (command == ID_MOVE_TO_NEW_BANK) focusTree();
}

}  // namespace presets
