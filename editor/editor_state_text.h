// The editor's state (EditorState: the other setup, Undo's steps and control, the active setup,
// the current preset and its key) as a text: what a plug-in format that outlives its UI in
// another object (LV2) keeps for the next UI and saves with the host's project. One line per
// field, "key value"; the first line names the format and its version. A reader takes the
// fields it knows and skips the others, so a later version with more fields still reads; a
// field it cannot read keeps what the state held. The bypass is not part of it: the formats
// keep it as a parameter of the host's.
#pragma once

#include <string>

#include "editor_effect.h"

constexpr const char* kEditorStateHeader = "qzDelay editor state";
constexpr int kEditorStateVersion = 1;

std::string editorStateText(const EditorState& state);

// False (and the state untouched) for a text of another format; steps are held to their
// parameters' ranges.
bool readEditorStateText(const char* text, EditorState& state);
