#include "editor/presets_menu_logic.h"

#include <vector>

#include "presets/preset_format.h"
#include "presets/preset_store.h"
#include "resources/resource_ids.h"

namespace presets {

namespace {

const char kUpdateEntry[] = "Update Preset: %s...";

struct BankSubmenu {
  std::string bank;
  size_t entry;  // the submenu's index among the menu's entries
};

}  // namespace

void addPresetsToMenu(PresetStore& store, MenuModel& menu, size_t updateAt, bool offerUpdate) {
  store.refreshFromFile();
  if (offerUpdate) {
    if (Preset* current = store.findById(store.currentId()))
      menu.insertCommand(updateAt, formatText(kUpdateEntry, menuText(current->name).c_str()),
                         IDC_PM_UPDATE);
  }
  if (!store.presets.empty() && !menu.entries.empty()) menu.addSeparator();
  // The submenus made so far, by bank: the fixed commands and the presets outside any bank
  // have none, so a bank named like one of them still gets its own.
  std::vector<BankSubmenu> banks;
  for (const auto& preset : store.presets) {
    std::vector<MenuEntry>* holder = &menu.entries;
    if (!preset->bank.empty()) {
      size_t index = menu.entries.size();
      for (const BankSubmenu& made : banks)
        if (made.bank == preset->bank) index = made.entry;
      if (index == menu.entries.size()) {
        banks.push_back({preset->bank, index});
        menu.addSubmenu(menuText(preset->bank));
      }
      holder = &menu.entries[index].entries;
    }
    MenuEntry& entry = addCommand(*holder, menuText(preset->name), preset->id);
    entry.checked = preset->id == store.currentId();
  }
}

bool chooseStoredPreset(PresetStore& store, int32_t command, std::string& data) {
  if (command <= kFirstIdBase) return false;
  Preset* chosen = store.findById(command);
  if (!chosen) return false;
  store.setCurrentId(command);
  data = chosen->data;
  return true;
}

}  // namespace presets
