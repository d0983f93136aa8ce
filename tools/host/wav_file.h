// WAV files for the host harness and the native renderer: 16/24-bit PCM and 32-bit float.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavData {
  int32_t sampleRate = 48000;
  int channels = 2;
  std::vector<float> left;
  std::vector<float> right;  // a copy of left for mono files
};

enum class WavFormat { Pcm16, Pcm24, Float32 };

// On failure returns false and puts a one-line reason into error.
bool readWav(const std::string& path, WavData& data, WavFormat* format, std::string& error);
bool writeWav(const std::string& path, const WavData& data, WavFormat format, std::string& error);
bool parseWavFormat(const std::string& text, WavFormat& format);
