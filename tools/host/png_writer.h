// PNG files of top-down 0x00RRGGBB pixels, written without a library (stored deflate blocks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool writePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);
