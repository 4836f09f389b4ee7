// rdtiff: Tag Image File Format files, and the TIFF preview of EPS files that carry one. Every
// image (the first directory, those chained after it and the SubIFDs each names) is a bitmap
// section of whole scan lines, top line first.
//
// Uncompressed rows are read at their file positions; LZW and PackBits strips are decoded whole
// and served row by row; CCITT strips are decoded a line per row from a position kept in the
// spot with the reference line, so a chunk rebuilds from its spot alone.
//
// What the chunker cannot hold is converted or refused: 2-bit samples widen to 4, 16-bit ones
// keep their high byte, samples beyond the colour ones (alpha) are dropped.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>
#include <streamio.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "bitmapio.h"
#include "ccitt.h"
#include "lzw.h"
#include "rdtiff.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_TIFF, VWKIND_BITMAP, "TIFF"},
    {FIID_EPSTIFF, VWKIND_BITMAP, "TIFF"},
};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];

constexpr uint32_t kMaxImages = 4096;
constexpr uint32_t kMaxValues = 1u << 20;  // values of one tag read at most
constexpr uint64_t kMaxListedStrips = 8u << 20;
constexpr size_t kDecodedCache = size_t(128) << 20;

enum : uint16_t {
  kNone = 1,
  kCcittRle = 2,
  kCcittG3 = 3,
  kCcittG4 = 4,
  kLzw = 5,
  kPackBits = 32773,
};

struct TiffImage {
  uint32_t width = 0, height = 0;
  bool hasWidth = false, hasHeight = false;
  uint16_t bps = 1, spp = 1, compression = kNone, photometric = 0, fillOrder = 1, planar = 1, predictor = 1;
  uint32_t g3Options = 0;
  uint32_t rowsPerStrip = 65535;
  std::vector<uint32_t> offsets, counts, subIfds;
  bool hasOffsets = false, hasCounts = false;
  std::vector<uint32_t> colorMap;
  uint32_t nextIfd = 0;
  // Derived by the check.
  uint32_t rawRowBytes = 0;  // a row as stored (after decoding)
  uint32_t outRowBytes = 0;  // a row as delivered
  uint16_t outBits = 0;
  uint16_t colourSamples = 1;
  bool twoD = false;
};

}  // namespace

struct TiffState {
  bool big = false;      // "MM": values are big-endian
  uint32_t base = 0;     // offsets count from here (an EPS file's TIFF)
  uint32_t fileSize = 0;
  uint32_t firstIfd = 0;
  bool loaded = false;
  uint32_t loadedIfd = 0;
  TiffImage img;
  std::vector<uint8_t> strip;  // the CCITT strip's coded bytes
  int64_t stripIndex = -1;
  // Decoded LZW and PackBits strips, the oldest dropped first beyond kDecodedCache bytes: a
  // rebuild reads its tile column again from the top, and decoding every strip again each
  // time would cost far more than keeping them.
  std::map<uint32_t, std::vector<uint8_t>> decoded;
  std::deque<uint32_t> decodedOrder;
  size_t decodedBytes = 0;
  // CCITT rows already decoded, with the position after each, for the same reason.
  struct KeptRow {
    std::vector<uint8_t> row;
    uint32_t byte = 0;
    uint16_t bit = 0, blankRest = 0;
  };
  std::vector<KeptRow> kept;
  size_t keptBytes = 0;
  std::vector<uint8_t> raw, out, coded;
  const uint8_t* line = nullptr;  // the row to deliver: out, or the stored row when it needs no change
  LZWSTATE lzw;
  std::unique_ptr<CCITTTABLES> tables;
  uint8_t reverse[256];
  // The directories shown, in order, listed at open.
  std::vector<uint32_t> images;
};

namespace {

uint16_t Get16(const TiffState& s, const uint8_t* p) {
  return s.big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[0] | p[1] << 8);
}
uint32_t Get32(const TiffState& s, const uint8_t* p) {
  return s.big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
               : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

uint32_t TypeSize(uint16_t type) {
  switch (type) {
    case 3: case 6: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 1;
  }
}

// Reads n bytes at a TIFF offset (counted from the base).
uint32_t ReadTiff(HFILE file, const TiffState& s, uint32_t offset, void* dest, uint32_t n) {
  uint64_t at = uint64_t(s.base) + offset;
  if (n == 0) return 0;
  if (at > 0x7FFFFFFF) {
    std::memset(dest, 0, n);
    return 0;
  }
  return BitmapReadAt(file, uint32_t(at), dest, n);
}

// The values of one entry as unsigned numbers; false for a type no stored tag can take.
bool EntryValues(HFILE file, const TiffState& s, uint16_t type, uint32_t count, const uint8_t* field,
                 std::vector<uint32_t>& values) {
  if (type != 1 && type != 3 && type != 4 && type != 13) return false;
  uint32_t size = TypeSize(type);
  count = std::min(count, kMaxValues);
  std::vector<uint8_t> bytes(size_t(count) * size);
  if (bytes.empty()) return true;
  if (bytes.size() <= 4) {
    std::memcpy(bytes.data(), field, bytes.size());
  } else {
    uint32_t at = Get32(s, field);
    if (at >= s.fileSize) return true;  // nothing of it in the file: no values
    count = std::min<uint32_t>(count, (s.fileSize - at) / size);
    bytes.resize(size_t(count) * size);
    ReadTiff(file, s, at, bytes.data(), uint32_t(bytes.size()));
  }
  values.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = bytes.data() + size_t(i) * size;
    values[i] = size == 1 ? p[0] : size == 2 ? Get16(s, p) : Get32(s, p);
  }
  return true;
}

uint32_t Short(const std::vector<uint32_t>& v, uint32_t otherwise) {
  return v.empty() ? otherwise : std::min<uint32_t>(v[0], 65535);
}

// The most picture bytes a file of this size could code.
uint64_t PictureLimit(uint32_t fileSize) { return std::max<uint64_t>(1u << 26, 2048ull * fileSize); }

// The checks of a loaded directory, and what the rows need.
int16_t CheckImage(TiffImage& m, uint32_t fileSize) {
  if (!m.hasWidth) return TIFF_NOWIDTH;
  if (!m.hasHeight) return TIFF_NOLENGTH;
  if (m.width == 0) return TIFF_ZEROWIDTH;
  if (m.height == 0) return TIFF_ZEROLENGTH;
  if (!m.hasOffsets || m.offsets.empty()) return TIFF_NOSTRIPS;
  if (m.bps != 1 && m.bps != 2 && m.bps != 4 && m.bps != 8 && m.bps != 16) return TIFF_BADBITS;
  if (m.photometric > 3) return TIFF_BADPHOTOMETRIC;
  if (m.predictor != 1 && m.predictor != 2) return TIFF_BADPREDICTOR;
  if (m.predictor == 2 && m.compression == kLzw && m.bps != 8 && m.bps != 16) return TIFF_PREDICTORBITS;
  switch (m.compression) {
    case kNone: case kCcittRle: case kCcittG3: case kCcittG4: case kLzw: case kPackBits: break;
    default: return TIFF_BADCOMPRESSION;
  }
  bool ccitt = m.compression >= kCcittRle && m.compression <= kCcittG4;
  m.colourSamples = m.photometric == 2 ? 3 : 1;
  if (m.spp < m.colourSamples || m.spp == 0) return TIFF_BADSAMPLES;
  if (m.spp > 1 && (m.bps < 8 || m.planar == 2)) return TIFF_BADSAMPLES;
  if (m.photometric == 2 && m.bps < 8) return TIFF_BADBITS;
  if (m.photometric == 3 && (m.bps > 8 || m.colorMap.size() < 3)) return TIFF_NOCOLORMAP;
  if (ccitt && (m.bps != 1 || m.spp != 1)) return TIFF_BADBITS;
  if (m.rowsPerStrip == 0 || m.rowsPerStrip > m.height) m.rowsPerStrip = m.height;
  uint64_t rawBytes = (uint64_t(m.width) * m.bps * m.spp + 7) / 8;
  m.twoD = m.compression == kCcittG4 || (m.compression == kCcittG3 && (m.g3Options & 1));
  if (m.twoD && rawBytes > RDTIFF_REFERENCEMAX) return TIFF_ZEROWIDTH;
  m.outBits = m.photometric == 2 ? 24 : m.bps == 1 ? 1 : m.bps <= 4 ? 4 : 8;
  uint64_t outBytes = m.outBits == 24 ? 3ull * m.width : (uint64_t(m.width) * m.outBits + 7) / 8;
  // A picture far larger than any file could code is a damaged directory.
  const uint64_t limit = PictureLimit(fileSize);
  if (rawBytes * m.rowsPerStrip > limit || outBytes * m.height > limit) return TIFF_TOOLARGE;
  m.rawRowBytes = uint32_t(rawBytes);
  m.outRowBytes = uint32_t(outBytes);
  // Strips without byte counts reach to the next strip, else at most 4 KB, the last to the end.
  if (!m.hasCounts || m.counts.empty()) {
    m.counts.assign(m.offsets.size(), 0);
    for (size_t i = 0; i < m.offsets.size(); ++i) {
      uint32_t off = m.offsets[i];
      uint32_t rest = fileSize > off ? fileSize - off : 0;
      if (i + 1 == m.offsets.size()) {
        m.counts[i] = rest;
      } else if (m.offsets[i + 1] > off) {
        m.counts[i] = m.offsets[i + 1] - off;
      } else {
        m.counts[i] = std::min<uint32_t>(rest, 4096);
      }
    }
    m.hasCounts = true;
  }
  return 0;
}

// Loads the directory at offset d into the state's image.
int16_t ReadIfd(HFILE file, TiffState& s, uint32_t d) {
  s.loaded = false;
  s.stripIndex = -1;
  s.decoded.clear();
  s.decodedOrder.clear();
  s.decodedBytes = 0;
  s.kept.clear();
  s.keptBytes = 0;
  s.img = TiffImage{};
  TiffImage& m = s.img;
  uint8_t b[4];
  if (d >= s.fileSize || ReadTiff(file, s, d, b, 2) < 2) return TIFF_UNREADABLE;
  uint32_t n = Get16(s, b);
  std::vector<uint8_t> entries(size_t(n) * 12);
  ReadTiff(file, s, d + 2, entries.data(), uint32_t(entries.size()));
  std::vector<uint32_t> v;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* e = entries.data() + size_t(i) * 12;
    uint16_t tag = Get16(s, e), type = Get16(s, e + 2);
    uint32_t count = Get32(s, e + 4);
    switch (tag) {
      case 254: case 256: case 257: case 258: case 259: case 262: case 266: case 273: case 277: case 278:
      case 279: case 284: case 292: case 317: case 320: case 330: break;
      default: continue;  // not kept
    }
    v.clear();
    if (!EntryValues(file, s, type, count, e + 8, v)) return TIFF_BADTYPE;
    switch (tag) {
      case 256: m.hasWidth = !v.empty(), m.width = Short(v, 0); break;
      case 257: m.hasHeight = !v.empty(), m.height = Short(v, 0); break;
      case 258: m.bps = uint16_t(Short(v, 1)); break;
      case 259: m.compression = uint16_t(Short(v, 1)); break;
      case 262: m.photometric = uint16_t(Short(v, 0)); break;
      case 266: m.fillOrder = uint16_t(Short(v, 1)); break;
      case 273: m.offsets = v, m.hasOffsets = true; break;
      case 277: m.spp = uint16_t(Short(v, 1)); break;
      case 278: m.rowsPerStrip = v.empty() ? 65535 : std::min<uint32_t>(v[0], 65535); break;
      case 279: m.counts = v, m.hasCounts = true; break;
      case 284: m.planar = uint16_t(Short(v, 1)); break;
      case 292: m.g3Options = v.empty() ? 0 : v[0]; break;
      case 317: m.predictor = uint16_t(Short(v, 1)); break;
      case 320: m.colorMap = v; break;
      case 330: m.subIfds = v; break;
      default: break;
    }
  }
  uint8_t next[4];
  if (ReadTiff(file, s, d + 2 + 12 * n, next, 4) == 4) {
    uint32_t at = Get32(s, next);
    if (at != 0 && uint64_t(at) + 2 <= s.fileSize) m.nextIfd = at;
  }
  int16_t r = CheckImage(m, s.fileSize > s.base ? s.fileSize - s.base : 0);
  if (r) return r;
  s.loaded = true;
  s.loadedIfd = d;
  s.raw.assign(m.rawRowBytes + 16, 0);
  s.out.assign(m.outRowBytes + 16, 0);
  if (m.compression >= kCcittRle && m.compression <= kCcittG4 && !s.tables) {
    s.tables.reset(new (std::nothrow) CCITTTABLES);
    if (!s.tables) return TIFF_TOOLARGE;
    CcittBuildTables(s.tables.get());
  }
  return 0;
}

int16_t LoadIfd(HFILE file, TiffState& s, uint32_t d) {
  if (s.loaded && s.loadedIfd == d) return 0;
  return ReadIfd(file, s, d);
}

// The directories to show, in the order shown: the chain and the sub-directories, depth first,
// the first one loaded. Directories that cannot be read are passed over; a directory reached a
// second time (a chain that loops) is not shown again, and the list ends where the pictures
// together pass what the file could code (or name more strips than any file holds, each
// directory's values being read again for every image shown). Listed once at open, so that
// every spot agrees.
void ListImages(HFILE file, TiffState& s) {
  s.images.clear();
  std::set<uint32_t> seen{s.firstIfd};
  std::vector<uint32_t> stack;
  const uint64_t limit = PictureLimit(s.fileSize);
  uint64_t total = 0, strips = 0;
  for (uint32_t d = s.firstIfd;;) {
    if (ReadIfd(file, s, d) == 0) {
      total += uint64_t(s.img.outRowBytes) * s.img.height;
      strips += s.img.offsets.size();
      if (!s.images.empty() && (total > limit || strips > kMaxListedStrips)) break;
      s.images.push_back(d);
      if (s.images.size() >= kMaxImages) break;
      auto push = [&](uint32_t c) {
        if (c && stack.size() < RDTIFF_STACKMAX && seen.insert(c).second) stack.push_back(c);
      };
      push(s.img.nextIfd);
      for (uint32_t sub : s.img.subIfds) push(sub);
    }
    if (stack.empty()) break;
    d = stack.back();
    stack.pop_back();
  }
}

// The fill of rows no strip holds: white.
uint8_t WhiteByte(const TiffImage& m) { return m.photometric == 1 || m.photometric == 2 ? 0xFF : 0; }

// Bytes stored least significant bit first, put the other way round.
void Reverse(uint8_t* bytes, uint32_t n, const uint8_t* table) {
  for (uint32_t i = 0; i < n; i += 0x4000) TRANSLATEBYTES(bytes + i, int16_t(std::min<uint32_t>(n - i, 0x4000)), table);
}

uint32_t StripRows(const TiffImage& m, uint32_t s) {
  uint32_t first = s * m.rowsPerStrip;
  return std::min(m.rowsPerStrip, m.height - first);
}

// Reads strip s's coded bytes into `into` (bit order put right).
void ReadStrip(HFILE file, TiffState& s, uint32_t strip, std::vector<uint8_t>& into) {
  const TiffImage& m = s.img;
  uint32_t off = m.offsets[strip];
  uint32_t size = strip < m.counts.size() ? m.counts[strip] : 0;
  uint32_t inFile = s.fileSize > s.base + uint64_t(off) ? uint32_t(s.fileSize - s.base - off) : 0;
  size = std::min(size, inFile);
  into.assign(size_t(size) + 16, 0);
  into.resize(ReadTiff(file, s, off, into.data(), size));
  if (m.fillOrder == 2) Reverse(into.data(), uint32_t(into.size()), s.reverse);
}

int16_t DecodeCcittRow(TiffState& s, RDTIFFSPOT& spot, uint32_t k) {
  const TiffImage& m = s.img;
  uint8_t* row = s.raw.data();
  std::memset(row, 0, m.rawRowBytes);
  if (k == 0) {
    spot.ccittByte = 0, spot.ccittBit = 0;
    std::memset(spot.reference, 0, sizeof spot.reference);
  }
  const uint32_t size = uint32_t(s.strip.size());
  if (spot.ccittByte >= size) return 0;
  CCITTINPUT in{s.strip.data(), size, spot.ccittByte, uint8_t(spot.ccittBit & 7)};
  const CCITTTABLES& t = *s.tables;
  int16_t r;
  bool twoD = m.compression == kCcittG4;
  if (m.compression == kCcittG3) {
    CCITTFINDEOL(in, size - in.byte);
    if (m.g3Options & 1) {
      int tag = in.byte < size ? (s.strip[in.byte] >> (7 - in.bit)) & 1 : 1;
      if (++in.bit == 8) in.bit = 0, ++in.byte;
      twoD = tag == 0;
    }
  }
  r = twoD ? CCITTDECODE2DLINE(&spot.blankRest, t, in, row, m.width, spot.reference, kCcittTiffAnswers)
           : CCITTDECODELINE(t, in, row, m.width, true, kCcittTiffAnswers);
  if (r == kCcittTiffAnswers.cutShort) {
    // The data ends inside this line: what was decoded stays, the rest of the strip is white.
    in.byte = size, in.bit = 0;
    r = 0;
  }
  if (r) return r;
  if (m.compression == kCcittRle && in.bit) in.bit = 0, ++in.byte;
  spot.ccittByte = in.byte;
  spot.ccittBit = in.bit;
  if (m.twoD) std::memcpy(spot.reference, row, m.rawRowBytes);
  return 0;
}

// Puts row r of the loaded image, as delivered, into s.out.
int16_t GetRow(HFILE file, TiffState& s, RDTIFFSPOT& spot, uint32_t r) {
  const TiffImage& m = s.img;
  const uint32_t strip = r / m.rowsPerStrip, k = r % m.rowsPerStrip;
  const uint8_t* raw = s.raw.data();
  if (strip >= m.offsets.size()) {
    std::memset(s.out.data(), WhiteByte(m), m.outRowBytes);
    s.line = s.out.data();
    return 0;
  }
  if (m.compression == kNone) {
    ReadTiff(file, s, uint32_t(m.offsets[strip] + uint64_t(k) * m.rawRowBytes), s.raw.data(), m.rawRowBytes);
    if (m.fillOrder == 2) Reverse(s.raw.data(), m.rawRowBytes, s.reverse);
  } else if (m.compression == kLzw || m.compression == kPackBits) {
    auto it = s.decoded.find(strip);
    if (it == s.decoded.end()) {
      uint32_t rows = StripRows(m, strip);
      ReadStrip(file, s, strip, s.coded);
      std::vector<uint8_t> rowsOut(size_t(rows) * m.rawRowBytes, 0);
      if (m.compression == kLzw) {
        LZWDECODESTRIP(s.lzw, s.coded.data(), uint32_t(s.coded.size()), rowsOut.data(), uint32_t(rowsOut.size()));
      } else {
        PACKBITSDECODESTRIP(s.coded.data(), uint32_t(s.coded.size()), rowsOut.data(), m.rawRowBytes, rows);
      }
      if (m.compression == kLzw && m.predictor == 2) {
        // Horizontal differencing undone: each sample adds the one a pixel before it (16-bit
        // samples, as image tools write by default, in the file's byte order).
        for (uint32_t r = 0; r < rows; ++r) {
          uint8_t* p = rowsOut.data() + size_t(r) * m.rawRowBytes;
          if (m.bps == 16) {
            const uint32_t lo = s.big ? 1 : 0, hi = 1 - lo;
            for (uint32_t i = m.spp; i < m.rawRowBytes / 2; ++i) {
              uint8_t* v = p + 2 * size_t(i);
              const uint8_t* u = v - 2 * size_t(m.spp);
              const uint16_t sum = uint16_t((v[lo] | v[hi] << 8) + (u[lo] | u[hi] << 8));
              v[lo] = uint8_t(sum), v[hi] = uint8_t(sum >> 8);
            }
          } else {
            for (uint32_t i = m.spp; i < m.rawRowBytes; ++i) p[i] = uint8_t(p[i] + p[i - m.spp]);
          }
        }
      }
      while (!s.decodedOrder.empty() && s.decodedBytes + rowsOut.size() > kDecodedCache) {
        auto old = s.decoded.find(s.decodedOrder.front());
        s.decodedBytes -= old->second.size();
        s.decoded.erase(old);
        s.decodedOrder.pop_front();
      }
      s.decodedBytes += rowsOut.size();
      s.decodedOrder.push_back(strip);
      it = s.decoded.emplace(strip, std::move(rowsOut)).first;
    }
    raw = it->second.data() + size_t(k) * m.rawRowBytes;
  } else if (r < s.kept.size() && !s.kept[r].row.empty()) {
    const TiffState::KeptRow& kr = s.kept[r];
    std::memcpy(s.raw.data(), kr.row.data(), m.rawRowBytes);
    spot.ccittByte = kr.byte, spot.ccittBit = kr.bit, spot.blankRest = kr.blankRest;
    if (m.twoD) std::memcpy(spot.reference, kr.row.data(), m.rawRowBytes);
  } else {
    if (s.stripIndex != int64_t(strip)) {
      ReadStrip(file, s, strip, s.strip);
      s.stripIndex = strip;
    }
    if (int16_t e = DecodeCcittRow(s, spot, k)) return e;
    if (s.keptBytes + m.rawRowBytes <= kDecodedCache) {
      if (s.kept.size() <= r) s.kept.resize(size_t(r) + 1);
      s.kept[r] = {std::vector<uint8_t>(s.raw.begin(), s.raw.begin() + m.rawRowBytes), spot.ccittByte, spot.ccittBit,
                   spot.blankRest};
      s.keptBytes += m.rawRowBytes;
    }
  }
  // Into the delivered form.
  uint8_t* out = s.out.data();
  s.line = out;
  if (m.bps == 2) {
    bool grey = m.photometric <= 1;
    std::memset(out, 0, m.outRowBytes);
    for (uint32_t x = 0; x < m.width; ++x) {
      unsigned v = (raw[x / 4] >> (6 - 2 * (x % 4))) & 3;
      if (grey) v *= 5;  // 0..3 onto the 16 greys
      out[x / 2] |= uint8_t(x & 1 ? v : v << 4);
    }
  } else if (m.bps < 8 || (m.bps == 8 && m.spp == m.colourSamples)) {
    s.line = raw;
    return 0;
  } else {
    const uint32_t step = m.bps / 8u;
    const uint32_t high = (m.bps == 16 && !s.big) ? 1 : 0;
    for (uint32_t x = 0; x < m.width; ++x) {
      for (uint32_t c = 0; c < m.colourSamples; ++c) {
        out[x * m.colourSamples + c] = raw[(size_t(x) * m.spp + c) * step + high];
      }
    }
  }
  return 0;
}

TiffState* State(RDTIFFPROC* p) { return p ? p->state : nullptr; }

int16_t TiffStreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDTIFFPROC* p = VwProc<RDTIFFPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  p->state = nullptr;  // whatever an earlier life of the instance held is not ours
  std::memset(&p->spot, 0, sizeof p->spot);
  auto s = std::unique_ptr<TiffState>(new (std::nothrow) TiffState);
  if (!s) return VWERR_NOMEMORY;
  BITREVERSETABLE(s->reverse);
  s->fileSize = BitmapFileSize(file);
  uint8_t h[8];
  if (BitmapReadAt(file, 0, h, 8) < 8) return VWERR_NOTMINE;
  if (h[0] == 0xC5 && h[1] == 0xD0 && h[2] == 0xD3 && h[3] == 0xC6) {
    uint8_t at[4];
    if (BitmapReadAt(file, 20, at, 4) < 4) return VWERR_NOTMINE;
    s->base = uint32_t(at[0] | at[1] << 8 | at[2] << 16) | uint32_t(at[3]) << 24;
    if (s->base == 0 || BitmapReadAt(file, s->base, h, 8) < 8) return VWERR_NOTMINE;
  }
  if (h[0] == 'I' && h[1] == 'I') {
    s->big = false;
  } else if (h[0] == 'M' && h[1] == 'M') {
    s->big = true;
  } else {
    return VWERR_NOTMINE;
  }
  s->firstIfd = Get32(*s, h + 4);
  if (ReadIfd(file, *s, s->firstIfd) != 0) return VWERR_BADFILE;
  ListImages(file, *s);
  p->spot.ifd = s->firstIfd;
  p->state = s.release();
  if (info) {
    info->kind = VWKIND_BITMAP;
    info->charset = VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    std::memcpy(info->name, "TIFF", 4);
  }
  return VWERR_OK;
}

int16_t TiffStreamSection(HFILE file, HPROC proc) {
  RDTIFFPROC* p = VwProc<RDTIFFPROC>(proc);
  TiffState* s = State(p);
  if (!s) return VWERR_BADFILE;
  VWPROCFRAME* f = &p->frame;
  RDTIFFSPOT& spot = p->spot;
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_BITMAP));
  spot.row = 0, spot.ccittByte = 0, spot.ccittBit = 0, spot.blankRest = 0;
  if (LoadIfd(file, *s, spot.ifd) != 0) {
    VwSortn<SORTN_BAILOUT>(f, int16_t(1));
    return VWERR_BADFILE;
  }
  const TiffImage& m = s->img;
  ++spot.images;

  CHBITMAPHEADER h{};
  h.size = sizeof h;
  if (m.photometric <= 1) {
    h.flags = uint16_t((m.outBits == 1 ? CHBF_BILEVEL : CHBF_GREY) | (m.photometric == 0 ? CHBF_WHITEZERO : 0));
  } else {
    h.flags = m.photometric == 2 ? CHBF_RGBORDER : CHBF_PALETTE;
  }
  h.width = h.tileWidth = uint16_t(m.width);
  h.height = uint16_t(m.height);
  h.tileHeight = uint16_t(m.compression >= kCcittRle && m.compression <= kCcittG4 ? 1 : m.rowsPerStrip);
  if (m.compression == kNone) h.tileHeight = 1;
  h.bitsPerPixel = m.outBits;
  h.planes = 1;
  VwSortn<SORTN_PUTBITMAPHEADER>(f, &h);
  if (m.photometric == 3) {
    // 2^bits entries, as far as the map holds them; 16-bit values scaled down to 8 bits as
    // image tools scale them (65535 / 257 is 255).
    uint32_t n = 1u << m.bps, third = uint32_t(m.colorMap.size() / 3);
    auto c8 = [](uint32_t v) { return uint16_t(std::min<uint32_t>(v, 65535) / 257); };
    VwSortn<SORTN_STARTPALETTE>(f);
    for (uint32_t i = 0; i < std::min(n, third); ++i) {
      VwSortn<SORTN_PUTPALETTEENTRY>(f, c8(m.colorMap[i]), c8(m.colorMap[third + i]), c8(m.colorMap[2 * third + i]));
    }
    VwSortn<SORTN_ENDPALETTE>(f);
  }
  return VWERR_OK;
}

int16_t TiffStreamRead(HFILE file, HPROC proc) {
  RDTIFFPROC* p = VwProc<RDTIFFPROC>(proc);
  TiffState* s = State(p);
  if (!s) return 0;
  VWPROCFRAME* f = &p->frame;
  RDTIFFSPOT& spot = p->spot;
  if (!s->loaded || s->loadedIfd != spot.ifd) {
    VwSortn<SORTN_BAILOUT>(f, int16_t(1));
    return 0;
  }
  for (;;) {
    const TiffImage& m = s->img;
    if (spot.row >= m.height) {
      VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
      return 0;
    }
    if (spot.blankRest) {
      std::memset(s->out.data(), 0, m.outRowBytes);
      s->line = s->out.data();
    } else if (GetRow(file, *s, spot, spot.row) != 0) {
      VwSortn<SORTN_BAILOUT>(f, int16_t(1));
      return 0;
    }
    ++spot.row;
    VwSortn<SORTN_PUTSCANLINEDATA>(f, static_cast<const BYTE*>(s->line));
    if (spot.row >= m.height) {
      if (spot.images < s->images.size() && LoadIfd(file, *s, s->images[spot.images]) == 0) {
        spot.ifd = s->images[spot.images];
        VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SECTION), int32_t(0));
        return 0;
      }
      VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
      return 0;
    }
    if (VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SCANLINE), int32_t(0)) == 1) return 0;
  }
}

int16_t TiffStreamTell(HFILE, HPROC) { return 0; }  // the spot holds the whole position

int16_t TiffStreamSeek(HFILE file, HPROC proc) {
  RDTIFFPROC* p = VwProc<RDTIFFPROC>(proc);
  TiffState* s = State(p);
  if (!s) return -1;
  if (LoadIfd(file, *s, p->spot.ifd) != 0) {
    VwSortn<SORTN_BAILOUT>(&p->frame, int16_t(1));
    return -1;
  }
  return 0;
}

void TiffStreamClose(HFILE, HPROC proc) {
  RDTIFFPROC* p = VwProc<RDTIFFPROC>(proc);
  if (!p) return;
  delete p->state;
  p->state = nullptr;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDTIFFSPOT),
    .dynamicSize = offsetof(RDTIFFPROC, frame),
    .procSize = sizeof(RDTIFFPROC),
    .staticSize = 443,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = kFormatCount,
    .streamOpen = TiffStreamOpen,
    .streamSection = TiffStreamSection,
    .streamRead = TiffStreamRead,
    .streamTell = TiffStreamTell,
    .streamSeek = TiffStreamSeek,
    .streamClose = TiffStreamClose,
};
