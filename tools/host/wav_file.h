// WAV files for the host harness and the native renderer: 16/24-bit PCM and 32-bit float,
// read and written block by block so that long files never sit in memory whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class WavFormat { Pcm16, Pcm24, Float32 };

bool parseWavFormat(const std::string& text, WavFormat& format);

class WavReader {
public:
  ~WavReader();
  // Parses the header up to the data chunk. On failure returns false with a one-line reason.
  bool open(const std::string& path, std::string& error);
  // Reads up to `frames` frames as two channels (a mono file gives the same samples twice);
  // returns the frames read, 0 at the end. A truncated data chunk yields its whole frames.
  size_t read(float* left, float* right, size_t frames);

  int32_t sampleRate() const { return rate_; }
  int channels() const { return channels_; }
  WavFormat format() const { return format_; }
  size_t frames() const { return totalFrames_; }  // as the header says

private:
  std::FILE* file_ = nullptr;
  int32_t rate_ = 0;
  int channels_ = 0;
  int bytesPerSample_ = 0;
  WavFormat format_ = WavFormat::Float32;
  size_t totalFrames_ = 0;
  size_t framesLeft_ = 0;
  std::vector<uint8_t> raw_;
};

class WavWriter {
public:
  ~WavWriter();
  bool open(const std::string& path, int32_t sampleRate, WavFormat format, std::string& error);
  bool write(const float* left, const float* right, size_t frames);
  // Writes the chunk sizes into the header and closes the file.
  bool close(std::string& error);

private:
  std::FILE* file_ = nullptr;
  std::string path_;
  WavFormat format_ = WavFormat::Float32;
  uint64_t dataBytes_ = 0;
  size_t headerBytes_ = 44;
  bool failed_ = false;
  std::vector<uint8_t> raw_;
};

// Whole files, for test signals and tests.
struct WavData {
  int32_t sampleRate = 48000;
  int channels = 2;
  std::vector<float> left;
  std::vector<float> right;
};

bool readWav(const std::string& path, WavData& data, WavFormat* format, std::string& error);
bool writeWav(const std::string& path, const WavData& data, WavFormat format, std::string& error);
