#include "dialog_protocol.h"

#include <cstdlib>

namespace presets {

namespace {

struct Named {
  int value;
  const char* name;
};

constexpr Named kReplies[] = {{static_cast<int>(Reply::Ok), "ok"},
                              {static_cast<int>(Reply::Yes), "yes"},
                              {static_cast<int>(Reply::No), "no"},
                              {static_cast<int>(Reply::Cancel), "cancel"}};
constexpr Named kDialogKinds[] = {{static_cast<int>(DialogKind::AddPreset), "add"},
                                  {static_cast<int>(DialogKind::UpdatePreset), "update"},
                                  {static_cast<int>(DialogKind::PresetManager), "manager"},
                                  {static_cast<int>(DialogKind::Message), "message"}};
constexpr Named kMessageKinds[] = {{static_cast<int>(MessageKind::Error), "error"},
                                   {static_cast<int>(MessageKind::YesNo), "yesno"},
                                   {static_cast<int>(MessageKind::YesNoCancel), "yesnocancel"}};

template <std::size_t N>
const char* nameOf(const Named (&table)[N], int value) {
  for (const Named& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return table[0].name;
}

template <std::size_t N>
bool valueOf(const Named (&table)[N], const std::string& name, int& value) {
  for (const Named& entry : table) {
    if (name == entry.name) {
      value = entry.value;
      return true;
    }
  }
  return false;
}

std::string escapeField(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string unescapeField(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain += text[i];
      continue;
    }
    switch (text[++i]) {
      case 't': plain += '\t'; break;
      case 'n': plain += '\n'; break;
      case 'r': plain += '\r'; break;
      default: plain += text[i];
    }
  }
  return plain;
}

// Options with one value each, in the order dialogArguments writes them.
constexpr char kStoreOption[] = "--store";
constexpr char kWindowOption[] = "--window";
constexpr char kDisplayOption[] = "--display";
constexpr char kParentOption[] = "--parent";
constexpr char kDataOption[] = "--data";
constexpr char kCurrentNameOption[] = "--current-name";
constexpr char kCurrentBankOption[] = "--current-bank";
constexpr char kCurrentDataOption[] = "--current-data";
constexpr char kTextOption[] = "--text";
constexpr char kTitleOption[] = "--title";
constexpr char kKindOption[] = "--kind";

bool readNumber(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = static_cast<int64_t>(std::strtoull(text.c_str(), &end, 0));
  return *end == '\0';
}

}  // namespace

std::string encodeMessage(const DialogMessage& message) {
  std::string line = message.verb;
  for (const std::string& field : message.fields) line += '\t' + escapeField(field);
  return line;
}

DialogMessage decodeMessage(const std::string& line) {
  DialogMessage message;
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    const std::string part = line.substr(start, tab == std::string::npos ? tab : tab - start);
    if (first)
      message.verb = part;
    else
      message.fields.push_back(unescapeField(part));
    first = false;
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return message;
}

std::vector<std::string> takeLines(std::string& buffer) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
    std::size_t length = end - start;
    if (length > 0 && buffer[end - 1] == '\r') --length;
    lines.push_back(buffer.substr(start, length));
  }
  buffer.erase(0, start);
  return lines;
}

const char* replyName(Reply reply) { return nameOf(kReplies, static_cast<int>(reply)); }

Reply replyFromName(const std::string& name) {
  int value = static_cast<int>(Reply::Cancel);
  valueOf(kReplies, name, value);
  return static_cast<Reply>(value);
}

const char* dialogKindName(DialogKind kind) { return nameOf(kDialogKinds, static_cast<int>(kind)); }

bool dialogKindFromName(const std::string& name, DialogKind& kind) {
  int value;
  if (!valueOf(kDialogKinds, name, value)) return false;
  kind = static_cast<DialogKind>(value);
  return true;
}

const char* messageKindName(MessageKind kind) {
  return nameOf(kMessageKinds, static_cast<int>(kind));
}

bool messageKindFromName(const std::string& name, MessageKind& kind) {
  int value;
  if (!valueOf(kMessageKinds, name, value)) return false;
  kind = static_cast<MessageKind>(value);
  return true;
}

std::vector<std::string> dialogArguments(const DialogRequest& request) {
  std::vector<std::string> arguments = {dialogKindName(request.kind)};
  auto add = [&](const char* option, const std::string& value) {
    arguments.push_back(option);
    arguments.push_back(value);
  };
  add(kStoreOption, request.storePath);
  if (request.editorWindow != 0) add(kWindowOption, std::to_string(request.editorWindow));
  if (!request.display.empty()) add(kDisplayOption, request.display);
  if (request.parentProcess != 0) add(kParentOption, std::to_string(request.parentProcess));
  if (!request.data.empty()) add(kDataOption, request.data);
  if (request.current.valid) {
    add(kCurrentNameOption, request.current.name);
    add(kCurrentBankOption, request.current.bank);
    add(kCurrentDataOption, request.current.data);
  }
  if (request.kind == DialogKind::Message) {
    add(kKindOption, messageKindName(request.messageKind));
    add(kTitleOption, request.title);
    add(kTextOption, request.text);
  }
  return arguments;
}

bool parseDialogArguments(const std::vector<std::string>& arguments, DialogRequest& request,
                          std::string& error) {
  request = DialogRequest();
  if (arguments.empty() || !dialogKindFromName(arguments[0], request.kind)) {
    error = "the first argument names the dialog: add, update, manager or message";
    return false;
  }
  for (std::size_t i = 1; i < arguments.size(); i += 2) {
    const std::string& option = arguments[i];
    if (i + 1 == arguments.size()) {
      error = option + " needs a value";
      return false;
    }
    const std::string& value = arguments[i + 1];
    int64_t number = 0;
    if (option == kStoreOption) {
      request.storePath = value;
    } else if (option == kWindowOption && readNumber(value, number)) {
      request.editorWindow = static_cast<uint64_t>(number);
    } else if (option == kDisplayOption) {
      request.display = value;
    } else if (option == kParentOption && readNumber(value, number)) {
      request.parentProcess = number;
    } else if (option == kDataOption) {
      request.data = value;
    } else if (option == kCurrentNameOption) {
      request.current.valid = true;
      request.current.name = value;
    } else if (option == kCurrentBankOption) {
      request.current.bank = value;
    } else if (option == kCurrentDataOption) {
      request.current.data = value;
    } else if (option == kTextOption) {
      request.text = value;
    } else if (option == kTitleOption) {
      request.title = value;
    } else if (option == kKindOption && messageKindFromName(value, request.messageKind)) {
    } else {
      error = "cannot take " + option + " " + value;
      return false;
    }
  }
  if (request.storePath.empty() && request.kind != DialogKind::Message) {
    error = "no store file given (--store)";
    return false;
  }
  return true;
}

std::vector<std::string> keyFields(const PresetKey& key) {
  if (!key.valid) return {};
  return {key.name, key.bank, key.data};
}

PresetKey keyFromFields(const std::vector<std::string>& fields) {
  PresetKey key;
  if (fields.size() < 3) return key;
  key = PresetKey{true, fields[0], fields[1], fields[2]};
  return key;
}

}  // namespace presets
