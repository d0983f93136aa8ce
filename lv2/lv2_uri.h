// The plug-in's URI and the bundle's names, shared by the plug-in and the Turtle generator.
#pragma once

constexpr const char* kQzDelayUri = "urn:orvane:qzDelay";
constexpr const char* kBundleBinary = "qzDelay.so";
