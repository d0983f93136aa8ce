// The text of a store file's sections, for writing test files by hand.
#pragma once

#include <string>

const std::string kPluginSection =
    "[Plug-in]\r\nPluginName=qz:Delay\r\n"
    "CLSID=SOFTWARE\\Classes\\CLSID\\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}\r\n";

inline std::string presetSection(int number, const std::string& name, const std::string& bank,
                                 const std::string& data, const std::string& version = "3") {
  return "[Preset" + std::to_string(number) + "]\r\nVersion=" + version + "\r\nName=" + name +
         "\r\nBank=" + bank + "\r\nData=" + data + "\r\n";
}
