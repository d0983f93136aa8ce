/*
 * Reads and writes WAV audio as separate left and right float channels, converting to and from
 * 16-bit, 24-bit and float samples. The reader's open walks the chunks up to the sample data, and
 * each read then continues from there. The writer puts out a header without sizes, appends frames
 * and fills the sizes in on close, so a file is complete only after a successful close. readWav
 * and writeWav wrap these streams for whole files held in memory.
 */
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// In this form the real format code sits further on in the chunk, and open reads it from there.
constexpr uint16_t kFormatExtensible = 0xFFFE;
// PCM headers carry a 16-byte format chunk; float ones the 18-byte form with cbSize 0.
constexpr size_t kPcmHeaderBytes = 44;
constexpr size_t kFloatHeaderBytes = 46;

// Values are assembled byte by byte, so the file's little-endian order is kept on any processor
// and the pointer needs no alignment.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, static_cast<uint16_t>(v));
  put16(p + 2, static_cast<uint16_t>(v >> 16));
}

bool readExact(std::FILE* f, void* buffer, size_t n) { return std::fread(buffer, 1, n, f) == n; }

int bytesOf(WavFormat format) {
  return format == WavFormat::Pcm16 ? 2 : format == WavFormat::Pcm24 ? 3 : 4;
}

float decode(const uint8_t* p, WavFormat format) {
  switch (format) {
    case WavFormat::Pcm16:
      return static_cast<int16_t>(le16(p)) / 32768.0f;
    case WavFormat::Pcm24: {
      // The three bytes go into the top of the word so that the sample's sign bit becomes the
      // word's; shifting down by 8 then extends it. FF FF FF becomes 0xFFFFFF00, which is -256,
      // and then -1.
      int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) |
                                       (static_cast<uint32_t>(p[1]) << 16) |
                                       (static_cast<uint32_t>(p[2]) << 24));
      return static_cast<float>(v >> 8) / 8388608.0f;
    }
    case WavFormat::Float32:
    default: {
      uint32_t bits = le32(p);
      float v;
      // Copying the bits avoids the undefined behaviour of reading an integer through a float
      // pointer.
      std::memcpy(&v, &bits, 4);
      return v;
    }
  }
}

// Rounds to the nearest step and clamps, since full scale has no positive counterpart: for 16
// bits, 1.0 gives 32768 and is limited to 32767, while -1.0 gives exactly -32768. NaN, the only
// value unequal to itself, becomes 0. The clamp is done in double, before the cast, because
// converting an out-of-range value to an integer is undefined.
int32_t quantize(float v, double scale, int32_t lo, int32_t hi) {
  if (!(v == v)) return 0;
  double q = std::floor(static_cast<double>(v) * scale + 0.5);
  if (q < lo) return lo;
  if (q > hi) return hi;
  return static_cast<int32_t>(q);
}

// Float samples are stored bit for bit, so values beyond 1.0 survive; the PCM formats clip them.
void encode(uint8_t* p, float v, WavFormat format) {
  switch (format) {
    case WavFormat::Pcm16:
      put16(p, static_cast<uint16_t>(quantize(v, 32768.0, -32768, 32767)));
      break;
    case WavFormat::Pcm24: {
      uint32_t q = static_cast<uint32_t>(quantize(v, 8388608.0, -8388608, 8388607));
      p[0] = static_cast<uint8_t>(q);
      p[1] = static_cast<uint8_t>(q >> 8);
      p[2] = static_cast<uint8_t>(q >> 16);
      break;
    }
    case WavFormat::Float32: {
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      put32(p, bits);
      break;
    }
  }
}

}  // namespace

bool parseWavFormat(const std::string& text, WavFormat& format) {
  if (text == "16")
    format = WavFormat::Pcm16;
  else if (text == "24")
    format = WavFormat::Pcm24;
  else if (text == "32" || text == "float")
    format = WavFormat::Float32;
  else
    return false;
  return true;
}

WavReader::~WavReader() {
  if (file_) std::fclose(file_);
}

// On success the file is positioned at the first sample, where read takes over. On failure the
// file may still be open, and the destructor closes it.
bool WavReader::open(const std::string& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    error = "cannot open '" + path + "'";
    return false;
  }
  const std::string name = "'" + path + "'";
  uint8_t header[12];
  if (!readExact(file_, header, 12) || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0) {
    error = name + " is not a RIFF/WAVE file";
    return false;
  }
  bool haveFormat = false;
  uint16_t tag = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  for (;;) {
    uint8_t chunk[8];
    if (!readExact(file_, chunk, 8)) {
      error = name + " has no data chunk";
      return false;
    }
    const uint32_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || size > 1024) {
        error = name + " has a malformed format chunk";
        return false;
      }
      // Room for the largest accepted chunk plus its pad byte: RIFF chunks are padded to even
      // length, so the byte after an odd-sized one must be consumed too.
      uint8_t fmt[1026];
      if (!readExact(file_, fmt, size + (size & 1))) {
        error = name + " is truncated in its format chunk";
        return false;
      }
      tag = le16(fmt);
      channels = le16(fmt + 2);
      rate = le32(fmt + 4);
      blockAlign = le16(fmt + 12);
      bits = le16(fmt + 14);
      // The first two bytes of the sub-format identifier at offset 24 hold the actual format code.
      // The size test makes sure that the chunk really contains it.
      if (tag == kFormatExtensible && size >= 40) tag = le16(fmt + 24);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = name + " has its data before its format";
        return false;
      }
      if (tag == kFormatFloat && bits == 32)
        format_ = WavFormat::Float32;
      else if (tag == kFormatPcm && bits == 16)
        format_ = WavFormat::Pcm16;
      else if (tag == kFormatPcm && bits == 24)
        format_ = WavFormat::Pcm24;
      else {
        error = name + " uses an unsupported sample format (16/24-bit PCM or 32-bit float only)";
        return false;
      }
      // The frame size must match the channels and bits, for example 4 bytes for 16-bit stereo.
      // This also rules out zero, which the division below depends on.
      if (channels < 1 || channels > 2 || blockAlign != channels * (bits / 8)) {
        error = name + " must have one or two channels";
        return false;
      }
      if (rate < 1000 || rate > 768000) {
        error = name + " has an unsupported sample rate";
        return false;
      }
      rate_ = static_cast<int32_t>(rate);
      channels_ = channels;
      bytesPerSample_ = bits / 8;
      // Whole frames only; leftover bytes at the end of the chunk are ignored. The count comes
      // from the header, so read may find fewer.
      totalFrames_ = framesLeft_ = size / blockAlign;
      return true;
    } else if (std::fseek(file_, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
      error = name + " is truncated";
      return false;
    }
  }
}

// Returns the frames delivered, which are fewer than requested only at the end of the data, and 0
// from then on. Both output arrays need room for the requested number.
size_t WavReader::read(float* left, float* right, size_t frames) {
  if (!file_) return 0;
  const size_t blockAlign = static_cast<size_t>(channels_ * bytesPerSample_);
  // Limiting the request to the data chunk keeps any chunks that follow it from being decoded as
  // sound.
  frames = std::min(frames, framesLeft_);
  raw_.resize(frames * blockAlign);
  // The division drops a frame that is cut off at the end of the file.
  const size_t got = std::fread(raw_.data(), 1, raw_.size(), file_) / blockAlign;
  // A short read ends the stream for good, even if the header promised more.
  framesLeft_ = got < frames ? 0 : framesLeft_ - got;
  const uint8_t* p = raw_.data();
  for (size_t i = 0; i < got; ++i, p += blockAlign) {
    left[i] = decode(p, format_);
    // Mono is copied to both sides, so callers can always work in stereo.
    right[i] = channels_ == 2 ? decode(p + bytesPerSample_, format_) : left[i];
  }
  return got;
}

// Closes the file without filling in the sizes, so an abandoned output keeps zeros there.
WavWriter::~WavWriter() {
  if (file_) std::fclose(file_);
}

bool WavWriter::open(const std::string& path, int32_t sampleRate, WavFormat format,
                     std::string& error) {
  path_ = path;
  format_ = format;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot write '" + path + "'";
    return false;
  }
  const uint16_t channels = 2, bytes = static_cast<uint16_t>(bytesOf(format));
  const bool isFloat = format == WavFormat::Float32;
  headerBytes_ = isFloat ? kFloatHeaderBytes : kPcmHeaderBytes;
  uint8_t h[kFloatHeaderBytes] = {};
  std::memcpy(h, "RIFF", 4);  // sizes are written by close
  std::memcpy(h + 8, "WAVEfmt ", 8);
  // The float form is two bytes longer for its size field, which the zeroed array already holds as
  // 0. This moves the data chunk's header from offset 36 to 38.
  put32(h + 16, isFloat ? 18 : 16);
  put16(h + 20, isFloat ? kFormatFloat : kFormatPcm);
  put16(h + 22, channels);
  put32(h + 24, static_cast<uint32_t>(sampleRate));
  put32(h + 28, static_cast<uint32_t>(sampleRate) * channels * bytes);
  put16(h + 32, static_cast<uint16_t>(channels * bytes));
  put16(h + 34, static_cast<uint16_t>(bytes * 8));
  uint8_t* data = h + (isFloat ? 38 : 36);  // after cbSize for float
  std::memcpy(data, "data", 4);
  // A failed header write does not fail open; it is remembered and makes every later write, and
  // close, return false.
  failed_ = std::fwrite(h, 1, headerBytes_, file_) != headerBytes_;
  return true;
}

bool WavWriter::write(const float* left, const float* right, size_t frames) {
  if (!file_ || failed_) return false;
  const size_t bytes = static_cast<size_t>(bytesOf(format_));
  // Frames are written as interleaved stereo. Two channels make the byte count even in every
  // format, so the data chunk needs no pad byte.
  raw_.resize(frames * 2 * bytes);
  uint8_t* p = raw_.data();
  for (size_t i = 0; i < frames; ++i, p += 2 * bytes) {
    encode(p, left[i], format_);
    encode(p + bytes, right[i], format_);
  }
  failed_ = std::fwrite(raw_.data(), 1, raw_.size(), file_) != raw_.size();
  dataBytes_ += raw_.size();
  return !failed_;
}

bool WavWriter::close(std::string& error) {
  if (!file_) return false;
  // Sizes in the header have 32 bits, so longer data cannot be described and the close fails
  // instead of storing a wrapped number.
  bool ok = !failed_ && dataBytes_ <= 0xFFFFFFFFull - headerBytes_;
  if (ok) {
    uint8_t size[4];
    // The RIFF size leaves out its own 8-byte header: 1000 data bytes after a 44-byte header give
    // 1036.
    put32(size, static_cast<uint32_t>(dataBytes_ + headerBytes_ - 8));
    ok = std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
    put32(size, static_cast<uint32_t>(dataBytes_));
    // The data size is the last field of the header, at offset 40 for PCM and 42 for float.
    const long dataSizeAt = static_cast<long>(headerBytes_ - 4);
    ok = ok && std::fseek(file_, dataSizeAt, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
  }
  // fclose comes first so that it runs even after an earlier error; it may also report buffered
  // data that could not be written. Clearing the pointer keeps the destructor from closing the
  // file again.
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  if (!ok) error = "cannot write '" + path_ + "'";
  return ok;
}

bool readWav(const std::string& path, WavData& data, WavFormat* format, std::string& error) {
  WavReader reader;
  if (!reader.open(path, error)) return false;
  data.sampleRate = reader.sampleRate();
  // This is the channel count of the file; both vectors are filled even for mono.
  data.channels = reader.channels();
  // In pieces: the header's frame count is not trusted for an allocation.
  const size_t piece = 65536;
  size_t got = 0;
  for (;;) {
    data.left.resize(got + piece);
    data.right.resize(got + piece);
    size_t n = reader.read(data.left.data() + got, data.right.data() + got, piece);
    got += n;
    // If the length is an exact multiple of the piece, one more pass reads 0 frames and ends the
    // loop. The vectors are then cut back to the frames received.
    if (n < piece) break;
  }
  data.left.resize(got);
  data.right.resize(got);
  if (format) *format = reader.format();
  return true;
}

bool writeWav(const std::string& path, const WavData& data, WavFormat format, std::string& error) {
  WavWriter writer;
  if (!writer.open(path, data.sampleRate, format, error)) return false;
  // The result can be ignored because a failed write makes close fail as well. The right channel
  // must be at least as long as the left, whose length sets the count.
  writer.write(data.left.data(), data.right.data(), data.left.size());
  return writer.close(error);
}
