#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool readExact(FILE* f, void* buffer, size_t n) { return std::fread(buffer, 1, n, f) == n; }

float decodeSample(const uint8_t* p, int bytes, bool isFloat) {
  if (isFloat) {
    float v;
    uint32_t bits = le32(p);
    std::memcpy(&v, &bits, 4);
    return v;
  }
  if (bytes == 2) return static_cast<int16_t>(le16(p)) / 32768.0f;
  int32_t v = (p[0] << 8) | (p[1] << 16) | (p[2] << 24);  // 24-bit, sign from the top byte
  return static_cast<float>(v >> 8) / 8388608.0f;
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}

int32_t quantize(float v, double scale, int32_t lo, int32_t hi) {
  if (!(v == v)) return 0;
  double q = std::floor(static_cast<double>(v) * scale + 0.5);
  if (q < lo) return lo;
  if (q > hi) return hi;
  return static_cast<int32_t>(q);
}

}  // namespace

bool parseWavFormat(const std::string& text, WavFormat& format) {
  if (text == "16") format = WavFormat::Pcm16;
  else if (text == "24") format = WavFormat::Pcm24;
  else if (text == "32" || text == "float") format = WavFormat::Float32;
  else return false;
  return true;
}

bool readWav(const std::string& path, WavData& data, WavFormat* format, std::string& error) {
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    error = "cannot open '" + path + "'";
    return false;
  }
  uint8_t header[12];
  if (!readExact(f.get(), header, 12) || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0) {
    error = "'" + path + "' is not a RIFF/WAVE file";
    return false;
  }
  bool haveFormat = false;
  uint16_t tag = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  for (;;) {
    uint8_t chunk[8];
    if (!readExact(f.get(), chunk, 8)) {
      error = "'" + path + "' has no data chunk";
      return false;
    }
    uint32_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || size > 1024) {
        error = "'" + path + "' has a malformed format chunk";
        return false;
      }
      uint8_t fmt[1024];
      if (!readExact(f.get(), fmt, size + (size & 1))) {
        error = "'" + path + "' is truncated in its format chunk";
        return false;
      }
      tag = le16(fmt);
      channels = le16(fmt + 2);
      rate = le32(fmt + 4);
      blockAlign = le16(fmt + 12);
      bits = le16(fmt + 14);
      if (tag == kFormatExtensible && size >= 40) tag = le16(fmt + 24);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "'" + path + "' has its data before its format";
        return false;
      }
      bool isFloat = tag == kFormatFloat && bits == 32;
      bool isPcm = tag == kFormatPcm && (bits == 16 || bits == 24);
      if (!isFloat && !isPcm) {
        error = "'" + path + "' uses an unsupported sample format (16/24-bit PCM or 32-bit float only)";
        return false;
      }
      if (channels < 1 || channels > 2 || blockAlign != channels * (bits / 8)) {
        error = "'" + path + "' must have one or two channels";
        return false;
      }
      if (rate < 1000 || rate > 768000) {
        error = "'" + path + "' has an unsupported sample rate";
        return false;
      }
      const int bytes = bits / 8;
      // Read what is there: a truncated data chunk gives the whole frames it holds.
      std::vector<uint8_t> raw;
      raw.reserve(std::min<size_t>(size, size_t{1} << 30));  // no regrowth while reading
      uint8_t piece[65536];
      while (raw.size() < size) {
        size_t want = std::min<size_t>(sizeof piece, size - raw.size());
        size_t n = std::fread(piece, 1, want, f.get());
        raw.insert(raw.end(), piece, piece + n);
        if (n < want) break;
      }
      size_t got = raw.size();
      size_t frames = got / blockAlign;
      data.sampleRate = static_cast<int32_t>(rate);
      data.channels = channels;
      data.left.resize(frames);
      data.right.resize(frames);
      for (size_t i = 0; i < frames; ++i) {
        const uint8_t* p = raw.data() + i * blockAlign;
        data.left[i] = decodeSample(p, bytes, isFloat);
        data.right[i] = channels == 2 ? decodeSample(p + bytes, bytes, isFloat) : data.left[i];
      }
      if (format) *format = isFloat ? WavFormat::Float32 : bits == 16 ? WavFormat::Pcm16 : WavFormat::Pcm24;
      return true;
    } else {
      if (std::fseek(f.get(), static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
        error = "'" + path + "' is truncated";
        return false;
      }
    }
  }
}

bool writeWav(const std::string& path, const WavData& data, WavFormat format, std::string& error) {
  const int bytes = format == WavFormat::Pcm16 ? 2 : format == WavFormat::Pcm24 ? 3 : 4;
  const uint16_t channels = 2;
  const size_t frames = data.left.size();
  const uint32_t dataSize = static_cast<uint32_t>(frames * channels * bytes);
  std::vector<uint8_t> out;
  out.reserve(44 + dataSize);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put32(out, 36 + dataSize);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(out, 16);
  put16(out, format == WavFormat::Float32 ? kFormatFloat : kFormatPcm);
  put16(out, channels);
  put32(out, static_cast<uint32_t>(data.sampleRate));
  put32(out, static_cast<uint32_t>(data.sampleRate) * channels * bytes);
  put16(out, static_cast<uint16_t>(channels * bytes));
  put16(out, static_cast<uint16_t>(bytes * 8));
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(out, dataSize);
  if (format == WavFormat::Float32) {
    // Whole samples at once: a byte at a time made writing dominate a render's run time.
    const size_t at = out.size();
    out.resize(at + dataSize);
    for (size_t i = 0; i < frames; ++i) {
      const float pair[2] = {data.left[i], data.right[i]};
      for (int c = 0; c < 2; ++c) {
        uint32_t bitsOut;
        std::memcpy(&bitsOut, &pair[c], 4);
        uint8_t* p = &out[at + 8 * i + 4 * c];
        p[0] = static_cast<uint8_t>(bitsOut);
        p[1] = static_cast<uint8_t>(bitsOut >> 8);
        p[2] = static_cast<uint8_t>(bitsOut >> 16);
        p[3] = static_cast<uint8_t>(bitsOut >> 24);
      }
    }
  }
  for (size_t i = 0; format != WavFormat::Float32 && i < frames; ++i) {
    for (float v : {data.left[i], data.right[i]}) {
      if (format == WavFormat::Float32) {
        uint32_t bitsOut;
        std::memcpy(&bitsOut, &v, 4);
        put32(out, bitsOut);
      } else if (format == WavFormat::Pcm16) {
        put16(out, static_cast<uint16_t>(quantize(v, 32768.0, -32768, 32767)));
      } else {
        uint32_t q = static_cast<uint32_t>(quantize(v, 8388608.0, -8388608, 8388607));
        out.push_back(static_cast<uint8_t>(q));
        out.push_back(static_cast<uint8_t>(q >> 8));
        out.push_back(static_cast<uint8_t>(q >> 16));
      }
    }
  }
  FilePtr f(std::fopen(path.c_str(), "wb"));
  if (!f || std::fwrite(out.data(), 1, out.size(), f.get()) != out.size()) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}
