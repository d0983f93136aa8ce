// The presets' system services inside the presets program: the files and the lock of the
// native build, message boxes as GTK dialogs with the buttons and icons of the Windows ones,
// the current settings asked of the editor, and the store file the editor named.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "editor_link.h"
#include "owner_window.h"
#include "presets/preset_platform.h"

namespace presets {

class GtkPresetPlatform : public SystemPresetPlatform {
public:
  GtkPresetPlatform(EditorLink& link, OwnerWindow& owner, std::string storePath, std::string data);

  // owner is the program's GtkWindow the box belongs to; null: the editor's window.
  Reply showMessage(WindowHandle owner, const char* text, const char* title,
                    MessageKind kind) override;
  // The editor's answer, else the settings the program was started with.
  bool requestCurrentData(WindowHandle owner, std::string& data) override;
  StoreLocation storeLocation(const char* identifier, ModuleHandle module) override;

  // While one lives, messages are not shown (they are answered as the close box would).
  class Quiet {
  public:
    explicit Quiet(GtkPresetPlatform& platform) : platform(platform) { ++platform.quiet; }
    ~Quiet() { --platform.quiet; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

  private:
    GtkPresetPlatform& platform;
  };

  // The file name of the store, for PresetStore::load.
  std::string storeFileName() const;
  EditorLink& editor() { return link; }
  OwnerWindow& ownerWindow() { return owner; }

private:
  EditorLink& link;
  OwnerWindow& owner;
  std::string storePath;
  std::string startData;
  int quiet = 0;
};

// A dialog of the program while it is shown: owned by parent (null: the editor's window), known
// to the editor's raise and query, destroyed with this.
class ShownDialog {
public:
  ShownDialog(GtkPresetPlatform& platform, GtkWidget* dialog, GtkWindow* parent);
  ~ShownDialog();
  ShownDialog(const ShownDialog&) = delete;
  ShownDialog& operator=(const ShownDialog&) = delete;

  // Runs the dialog modally until a response (a button, Escape, the close box).
  int run() { return gtk_dialog_run(GTK_DIALOG(dialog)); }
  GtkWidget* widget() const { return dialog; }
  GtkWindow* window() const { return GTK_WINDOW(dialog); }

private:
  GtkPresetPlatform& platform;
  GtkWidget* dialog;
};

}  // namespace presets
