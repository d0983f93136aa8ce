// The plug-in's URI and the bundle's names, shared by the plug-in and the Turtle generator.
#pragma once

constexpr const char* kQzDelayUri = "urn:orvane:qzDelay";
constexpr const char* kBundleBinary = "qzDelay.so";
constexpr const char* kUiUri = "urn:orvane:qzDelay#ui";
constexpr const char* kUiBinary = "qzDelay_ui.so";

// The editor's state that the plug-in keeps for its UI and saves with the host's project: a
// text (editor/editor_state_text.h says what it holds), the value of this property in a
// patch:Set between the two, and the key it is saved under.
constexpr const char* kEditorStateUri = "urn:orvane:qzDelay#editorState";
