// The presets program's line to the editor that started it: its standard input and output.
// Requests of the editor (raise, query) are heard from the main loop, also while a dialog runs;
// when the editor's side closes, every dialog closes without writing what was not confirmed.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/presets_ui/dialog_protocol.h"

namespace presets {

class EditorLink {
public:
  EditorLink(int input, int output);
  ~EditorLink();
  EditorLink(const EditorLink&) = delete;
  EditorLink& operator=(const EditorLink&) = delete;

  void send(const DialogMessage& message);
  // Asks the editor for the current settings and waits for them, the program's windows working
  // on meanwhile. False when the editor has gone or did not answer in time.
  bool requestData(std::string& data);
  // Whether the editor's side has closed.
  bool editorGone() const { return gone; }

  // The program's windows, the last one in front: raise and query act on that one.
  void pushWindow(GtkWindow* window);
  void popWindow(GtkWindow* window);
  GtkWindow* frontWindow() const { return windows.empty() ? nullptr : windows.back(); }

  // While one lives, a confirmed change is being written: the editor going away then lets it
  // finish (the program ends when its request is done), rather than ending the program at once.
  class Writing {
  public:
    explicit Writing(EditorLink& link) : link(link) { ++link.writing; }
    ~Writing() { --link.writing; }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

  private:
    EditorLink& link;
  };

private:
  static gboolean onInput(GIOChannel* channel, GIOCondition condition, gpointer self);
  bool readInput();
  void handle(const std::string& line);
  void onEditorGone();

  int output;
  GIOChannel* channel = nullptr;
  guint watch = 0;
  std::string received;
  std::vector<GtkWindow*> windows;
  bool gone = false;
  int writing = 0;
  bool waitingForData = false;
  bool dataCame = false;
  std::string data;
};

// What the front window shows, as name=value fields: the title, the focused widget, the texts
// and states of the named widgets, the rows of a tree. For tests, through kVerbQuery.
std::vector<std::string> describeWindow(GtkWindow* window, int windowCount);

}  // namespace presets
