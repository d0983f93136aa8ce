// PNG files of 0x00RRGGBB pixels, for the UI tests' references and screenshots (libpng).
#pragma once

#include <string>

#include "controls/canvas.h"

bool readPng(const std::string& path, PixelBitmap& bitmap);
bool writePng(const std::string& path, const PixelBitmap& bitmap);
