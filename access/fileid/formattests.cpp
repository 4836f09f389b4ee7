// The built-in format tests: formats whose signatures depend on lengths, checksums, statistics
// of the text or chains of pointers read from the file.
//
// A test answers a format id (not always its selector's: one test tells related formats apart)
// or 0, and never an error: a short file or an unexpected value simply does not match. Every
// test seeks before it reads, except the WKS census, which goes on where its pattern stopped.
// The scanning tests bound their reading (3071 bytes for WordStar, 4096 for the command
// statistics, a 5120-byte window for Volkswriter, 2048 for fax, 100 for DEC DX, eleven rows for
// MacPaint); the others read a few fixed places.
#include <fileid.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "patterns.h"

namespace {

bool IsMultipleOf128OrOneMore(int64_t length) { return length % 128 == 0 || length % 128 == 1; }

// ---- WordStar 4.0: high-bit words and ruler lines ----------------------------------------
int TestWordStar4(FiStream& s) {
  if (!IsMultipleOf128OrOneMore(s.Length())) return 0;
  s.Seek(1);
  int prev = 0;
  unsigned words = 0, total = 0;
  for (int looked = 0; looked < 3071; ++looked) {
    int c = s.Get();
    if (c < 0) return (words >= 5 && total + words > 20) ? FIID_WORDSTAR4 : 0;
    if ((c == 0x20 || c == 0x0F || c == 0x1E) && prev > 160) {
      int next = s.Get();
      if (next < 0) return (words >= 5 && total + words > 20) ? FIID_WORDSTAR4 : 0;
      words += (next >= 0x41 && next <= 0x7A) ? 2 : 1;
      prev = next;
      continue;
    }
    if (c == 0x0A && prev == 0x0D) {
      if (words >= 5) {
        total += words;
        if (total > 20) return FIID_WORDSTAR4;
      }
      words = 0;
      int64_t at = s.Tell();
      if (s.Get() == 0x2E && s.Get() == 0x52 && s.Get() == 0x52) {  // a ruler line
        total += 5;
        for (int i = 0; i < 512; ++i) {
          int r = s.Get();
          if (r < 0 || r == 0x0D) break;
          if (r == 0x2D && ++total >= 20) return FIID_WORDSTAR4;
        }
      } else {
        s.Seek(at);  // not a ruler: those bytes are text like any other
      }
    }
    prev = c;
  }
  return 0;
}

// ---- MultiMate family: Advantage II, 3.6 and 4.0 --------------------------------------------
bool HasBlockMark(FiStream& s, int64_t block) {
  s.Seek(512 * block + 2);
  return s.Get() == 0xFF && s.Get() == 0x03 && s.Get() == 0xB3;
}

int TestMultiMate(FiStream& s) {
  bool adv = true, v36 = true, v40 = true;
  int b420 = s.ByteAt(420);
  if (b420 != 0) v36 = false;
  int b440 = s.ByteAt(440);
  if (b440 < 0 || b440 > 9 || s.Get() != 0) return 0;
  int b467 = s.ByteAt(467);
  if (b467 >= 'A' && b467 <= 'Z') {
    v36 = false;
  } else if (b467 == 0) {
    if (b420 == 0) adv = false;
  } else {
    return 0;
  }
  for (int i = 0; i < 4; ++i) {
    int b = s.Get();
    if (b < 0) return 0;
    if (b != 0) v36 = adv = false;
  }
  if (s.ByteAt(499) != 0 || s.Get() != 0) return 0;
  int b508 = s.ByteAt(508);
  if (b508 < 0) return 0;
  if (b508 == 0 || b508 == 255) v36 = adv = false;
  int b511 = s.ByteAt(511);
  if (b511 < 0) return 0;
  if (b511 != 0) v36 = adv = false;
  if (b511 != 4) v40 = false;
  if (v36 || adv) {
    int b = s.ByteAt(512);
    if (b < 0) return 0;
    if (b < 2 || !HasBlockMark(s, b)) v36 = adv = false;
  }
  if (adv) return FIID_MULTIMATEADV2;
  if (v36) return FIID_MULTIMATE36;
  if (!v40) return 0;
  s.Seek(512);
  int32_t w = s.LeWord();
  if (w < 2) return 0;
  return HasBlockMark(s, w) ? FIID_MULTIMATE40 : 0;
}

// ---- SmartWare II: a word checksum over the header --------------------------------------------
int TestSmartWare(FiStream& s) {
  s.Seek(4);
  int32_t end = s.LeWord(), start = s.LeWord(), check = s.LeWord();
  if (end < 0 || start < 0 || check < 0) return 0;
  if (end + 32 > 2048) return 0;
  uint16_t sum = 0;
  if (end > start) {  // an empty or reversed range sums to 0
    s.Seek(start + 32);
    for (int32_t i = 0; i < (end - start) / 2; ++i) {
      int32_t w = s.LeWord();
      if (w < 0) return 0;
      sum = static_cast<uint16_t>(sum + w);
    }
  }
  return static_cast<uint16_t>(sum + check) == 0 ? FIID_SMARTWARE2 : 0;
}

// ---- WordMarc: four length-framed blocks ------------------------------------------------------
int TestWordMarc(FiStream& s) {
  uint16_t p = 0;
  for (int block = 0; block < 4; ++block) {
    s.Seek(p);
    int32_t len = s.BeWord();
    if (len < 0) return 0;
    uint16_t last = static_cast<uint16_t>(p + len - 2);
    if (p > 2048 || last > 2048) return 0;
    s.Seek(last);
    if (s.BeWord() != len) return 0;
    p = static_cast<uint16_t>(p + len);
  }
  return FIID_WORDMARC;
}

// ---- Navy DIF: ESC [ 0... 1 $ K -------------------------------------------------------------
int TestNavyDif(FiStream& s) {
  s.Seek(0);
  if (s.Get() != 0x1B || s.Get() != 0x5B) return 0;
  int c;
  while ((c = s.Get()) == 0x30) {
  }
  return (c == 0x31 && s.Get() == 0x24 && s.Get() == 0x4B) ? FIID_NAVYDIF : 0;
}

// ---- Volkswriter and Total Word: the layout record after the text ------------------------------
int TestVolkswriter(FiStream& s) {
  static constexpr std::array<uint8_t, 14> kLayout = {0x1A, 0x1A, 'L', 'A', 'Y', 'O', 'U',
                                                      'T',  ' ',  '0', '0', '0', 0x0D, 0x0A};
  int64_t length = s.Length();
  if (!IsMultipleOf128OrOneMore(length)) return 0;
  int64_t start = length <= 5120 ? 0 : length - 5120 - length % 128;
  // The first record of the window that ends in 0x1A ends the text.
  int64_t last = start + 127;
  for (;; last += 128) {
    int b = s.ByteAt(last);
    if (b < 0) return 0;
    if (b == 0x1A) break;
  }
  s.Seek(std::max<int64_t>(0, last - 255));
  for (;;) {
    // Find the layout sequence; a broken partial match restarts one byte after its start.
    size_t matched = 0;
    while (matched < kLayout.size()) {
      int64_t at = s.Tell();
      int c = s.Get();
      if (c < 0) return 0;
      if (c == kLayout[matched]) {
        ++matched;
      } else if (matched > 0) {
        s.Seek(at - static_cast<int64_t>(matched) + 1);
        matched = 0;
      }
    }
    // Padding to the record's end, at least one byte.
    bool padded = true;
    for (;;) {
      int c = s.Get();
      if (c < 0) return 0;
      if (c != 0x1A) {
        padded = false;
        break;
      }
      if (s.Tell() % 128 == 0) break;
    }
    if (!padded) continue;
    int third = -1;
    for (int i = 0; i < 3; ++i)
      if ((third = s.Get()) < 0) return 0;
    return third <= 2 ? FIID_VOLKSWRITER : FIID_TOTALWORD;
  }
}

// ---- DEC DX: the |N ... @ ... |O markers ------------------------------------------------------
int TestDecDx(FiStream& s, int64_t from, int id) {
  s.Seek(from);
  int state = 0;
  for (int i = 0; i < 100; ++i) {
    int c = s.Get();
    if (c < 0) return 0;
    switch (state) {
      case 0: state = c == 0x7C ? 1 : 0; break;
      case 1: state = c == 0x4E ? 2 : 0; break;
      case 2: state = c == 0x40 ? 3 : 2; break;
      case 3: state = c == 0x7C ? 4 : 3; break;
      case 4: state = c == 0x4F ? 5 : 3; break;
      default: break;
    }
  }
  return state == 5 ? id : 0;
}

// ---- Wang IWP: block pointers to 0x86 marks --------------------------------------------------
int TestWangIwp(FiStream& s) {
  s.Seek(0);
  if (s.Get() != 0 || s.Get() != 0 || s.Get() != 0) return 0;
  s.Seek(256);
  int32_t count = s.LeWord();
  if (count <= 0) return 0;
  if (s.LeWord() != 0) return 0;  // 258
  int n = count;
  for (int i = 0; i < 2; ++i) {   // 260, 262
    int32_t w = s.LeWord();
    if (w < 0) return 0;
    if (w != 0) --n;
  }
  if (s.LeWord() != 0) return 0;  // 264
  n = n < 0 ? 3 : std::min(n, 3);
  int32_t blocks[3] = {};
  for (int i = 0; i < n; ++i) {
    blocks[i] = s.LeWord();
    if (blocks[i] <= 0) return 0;
  }
  for (int i = 0; i < n; ++i)
    if (s.ByteAt(1024 * static_cast<int64_t>(blocks[i])) != 0x86) return 0;
  return FIID_WANGIWP;
}

// ---- Command statistics: DCA/FFT, Sprint and XyWrite ----------------------------------------
constexpr std::array<uint16_t, 49> kXyCommands = {
    0x414C, 0x4242, 0x4254, 0x434F, 0x4354, 0x4441, 0x4543, 0x454C, 0x4643, 0x4644,
    0x464C, 0x464D, 0x464E, 0x4652, 0x4653, 0x4950, 0x4A55, 0x4C42, 0x4C44, 0x4C4C,
    0x4C4D, 0x4C53, 0x4D44, 0x4E42, 0x4E4A, 0x4E53, 0x4F46, 0x5041, 0x5047, 0x504C,
    0x504E, 0x5053, 0x5054, 0x5246, 0x5248, 0x524D, 0x5254, 0x5346, 0x534E, 0x5350,
    0x5353, 0x544D, 0x5450, 0x5452, 0x5453, 0x5553, 0x4E46, 0x4446, 0x554C};

int TestCommandStatistics(FiStream& s) {
  s.Seek(0);
  unsigned f = 0, p = 0, x = 0;
  int prev2 = 0, prev1 = 0;
  for (int64_t pos = 0; pos < 4096;) {
    int c = s.Get();
    if (c < 0) break;
    ++pos;
    if (pos == 1 && c == 0x2B) f = 30;
    if (prev1 == 0x2B && (c == 209 || c == 210 || c == 212)) ++f;
    if ((prev2 == 0x0A && prev1 == 0x0B && c == 0x52) || (prev2 == 0x0E && prev1 == 0x0D && c == 0x0A) ||
        (prev2 == 0x0D && prev1 == 0x0A && c == 0x0F))
      ++p;
    prev2 = prev1;
    prev1 = c;
    if (c == 0xAE) {
      int hi = s.Get(), lo = s.Get();
      if (hi < 0 || lo < 0) break;
      uint16_t w = static_cast<uint16_t>(hi << 8 | lo);
      if (std::find(kXyCommands.begin(), kXyCommands.end(), w) != kXyCommands.end()) {
        ++x;
        pos += 2;
        prev2 = hi;
        prev1 = lo;
      } else {
        s.Seek(s.Tell() - 2);  // looked at again as ordinary bytes
      }
    }
  }
  if (f > 31 && f >= p && x <= f) return FIID_DCAFFT;
  if (p > 2 && f <= p && x <= p) return FIID_SPRINT;
  if (x > 2 && f <= x && x >= p) return FIID_XYWRITE;
  return 0;
}

// ---- MultiMate Note: the index entry of type 99 ----------------------------------------------
int TestMultiMateNote(FiStream& s) {
  s.Seek(0);
  int32_t n = s.LeWord();
  int64_t base;
  if (n == 130) base = 1824;
  else if (n == 256) base = 3588;
  else return 0;
  if (!s.Skip(2)) return 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t type = s.LeWord();
    if (type < 0) return 0;
    if (type != 99) {
      if (!s.Skip(12)) return 0;
      continue;
    }
    if (s.LeWord() != 456 || !s.Skip(4)) return 0;
    int64_t o = 0;
    for (int k = 0; k < 3; ++k) {
      int b = s.Get();
      if (b < 0) return 0;
      o |= static_cast<int64_t>(b) << (8 * k);
    }
    return s.ByteAt(base + o) == 0xB3 ? FIID_MULTIMATENOTE : 0;
  }
  return 0;
}

// ---- dBASE: version byte, date and header terminator -----------------------------------------
int TestDbase(FiStream& s) {
  int version = s.ByteAt(0);
  if (version < 0) return 0;
  int id = (version == 0x03 || version == 0x83) ? FIID_DBASE3 : FIID_DBASE4;
  if (s.Get() < 0) return 0;
  int month = s.Get(), day = s.Get();
  if (month < 0 || month > 12 || day < 0 || day > 31) return 0;
  s.Seek(8);
  int32_t header = s.LeWord();
  if (header < 0) return 0;
  s.Seek(header - 2);  // a header shorter than 2 leaves nothing to read there
  int a = s.Get(), b = s.Get();
  return (a == 0x0D || b == 0x0D) ? id : 0;
}

// ---- Paradox: header, field types and the field-size table ----------------------------------
int TestParadox(FiStream& s) {
  s.Seek(2);
  int32_t version = s.LeWord();
  if (version < 0) return 0;
  if (s.ByteAt(32) != 0) return 0;
  int fields = s.Get();
  if (fields <= 0) return 0;
  bool v4 = s.ByteAt(57) == 9;
  if (s.ByteAt(62) != 0x1F || s.Get() != 0x0F) return 0;
  s.Seek(v4 ? 120 : 88);
  for (int i = 0; i < fields; ++i) {
    int type = s.Get();
    if (!((type >= 1 && type <= 6) || (type >= 12 && type <= 16)) || s.Get() < 0) return 0;
  }
  int32_t a0 = s.LeWord(), b0 = s.LeWord();
  if (a0 < 0 || b0 < 0) return 0;
  for (int i = 0; i < fields; ++i) {
    int32_t a = s.LeWord(), b = s.LeWord();
    if (a < 0 || b < 0 || a <= a0 || b != b0) return 0;
  }
  if (v4) return FIID_PARADOX4;
  return version == 0x0800 ? FIID_PARADOX35 : FIID_PARADOX3;
}

// ---- R:Base System V: a chain of file pointers ------------------------------------------------
// Signed dwords and words; offsets that come out negative or huge leave nothing to read.
bool SignedDwordAt(FiStream& s, int64_t at, int64_t* out) {
  s.Seek(at);
  int64_t v = s.LeDword();
  if (v < 0) return false;
  *out = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}
bool AbsWordAt(FiStream& s, int64_t at, int64_t* out) {
  s.Seek(at);
  int32_t v = s.LeWord();
  if (v < 0) return false;
  *out = std::abs(static_cast<int16_t>(v));
  return true;
}

int TestRbaseSysV(FiStream& s) {
  int64_t p, q, r, t;
  if (!SignedDwordAt(s, 0, &p)) return 0;
  if (p == 0 && (!AbsWordAt(s, 8, &q) || !SignedDwordAt(s, 10 + q, &p))) return 0;
  int64_t a = p - 1;
  if (!SignedDwordAt(s, a, &r)) return 0;
  if (r == 0) {
    a += 8;
    if (!AbsWordAt(s, a, &q)) return 0;
    a += q + 2;
    if (!SignedDwordAt(s, a, &r)) return 0;
  }
  if (!SignedDwordAt(s, r + 3, &t)) return 0;
  return (t - 1 == a && t - 1 > 0) ? FIID_RBASESYSV : 0;
}

// ---- R:Base File 1: a name repeated further on ------------------------------------------------
int TestRbaseFile1(FiStream& s) {
  s.Seek(0);
  if (s.LeWord() != 0xFF37) return 0;
  s.Seek(14);
  int32_t w = s.LeWord();
  if (w < 0) return 0;
  int64_t at = w + 15;
  if (at < 1024) return 0;
  std::array<int, 8> name{};
  s.Seek(34);
  for (int& b : name)
    if ((b = s.Get()) < 0) return 0;
  for (int64_t where : {at, at + 42}) {
    s.Seek(where);
    bool same = true;
    for (int b : name) same = same && s.Get() == b;
    if (same) return FIID_RBASEFILE1;
  }
  return 0;
}

// ---- R:Base File 3: a block marker in the first 512 bytes -----------------------------------
int TestRbaseFile3(FiStream& s) {
  if (s.Length() % 512 != 0) return 0;
  for (int64_t at = 0; at <= 492; at += 12) {
    s.Seek(at);
    if (s.Get() == 0xFF && s.Get() == 0xFF && s.Get() == 0xFF && s.Get() == 0x7F) return FIID_RBASEFILE3;
  }
  return 0;
}

// ---- WKS: a census of the first records ------------------------------------------------------
int TestWksCensus(FiStream& s) {
  if (!s.Skip(2)) return 0;
  bool range = false;
  unsigned marks = 0;  // bits for opcodes 2, 3, 47, 75, 150
  for (int i = 0; i < 5; ++i) {
    int32_t op = s.LeWord(), len = s.LeWord();
    if (op < 0 || len < 0 || len > 128) return 0;
    switch (op) {
      case 6:
        if (len != 8) return 0;
        range = true;
        break;
      case 2: case 3: case 47:
        if (len != 1) return 0;
        marks |= op == 2 ? 1 : op == 3 ? 2 : 4;
        break;
      case 75: marks |= 8; break;
      case 150: marks |= 16; break;
      default: break;
    }
    if (!s.Skip(len)) return 0;
  }
  return (range && std::popcount(marks) >= 2) ? FIID_WKS : 0;
}

// ---- CCITT Group 3 fax: two end-of-line codes with a white 1728 run ------------------------
int TestFax(FiStream& s) {
  static BYTE buffer[2048];  // identification never overlaps: one buffer is enough
  SHORT done = 0;
  VXBLOCKSEEK(s.Handle(), 0, 0);
  bool read = VXBLOCKREAD(s.Handle(), buffer, sizeof buffer, &done) == 0 && done >= 0;
  s.SyncHandle();
  if (!read) return 0;
  BYTE reverse[256];
  BITREVERSETABLE(reverse);
  TRANSLATEBYTES(buffer, done, reverse);
  // 0000 0000 0001 0100 1101 1001, most significant bit first.
  constexpr uint32_t kCode = 0x0014D9;
  const int64_t bits = int64_t{done} * 8;
  auto bitAt = [&](int64_t i) { return (buffer[i >> 3] >> (7 - (i & 7))) & 1; };
  int matches = 0;
  uint32_t window = 0;
  for (int64_t i = 0, from = 0; i < bits; ++i) {
    window = (window << 1 | bitAt(i)) & 0xFFFFFF;
    if (i - from >= 23 && window == kCode) {
      if (++matches == 2) return FIID_CCITTFAX;
      from = i + 1;  // the next search starts 24 bits after the first match's start
    }
  }
  return 0;
}

// ---- Windows icon or cursor ----------------------------------------------------------------
int TestIcon(FiStream& s) {
  s.Seek(0);
  if (s.Get() != 0 || s.Get() != 0) return 0;
  int kind = s.Get();
  int id = kind == 1 ? FIID_ICON : kind == 2 ? FIID_CURSOR : 0;
  if (!id || s.Get() != 0) return 0;
  s.Seek(18);
  int64_t image = s.LeDword();
  if (image < 0) return 0;
  s.Seek(image);
  return s.LeDword() == 40 ? id : 0;
}

// ---- MacPaint: eleven PackBits rows of 72 bytes ---------------------------------------------
int TestMacPaint(FiStream& s) {
  s.Seek(512);
  int zeros = 0;  // zero-length runs and their zero bytes since a run of another kind
  for (int row = 0; row < 11; ++row) {
    int width = 0;
    while (width < 72) {
      int n = s.Get();
      if (n < 0) return 0;
      if (n >= 128) {
        if (s.Get() < 0) return 0;
        width += 257 - n;
        zeros = 0;
      } else if (n >= 1 && n <= 72) {
        if (!s.Skip(n + 1)) return 0;
        width += n + 1;
        zeros = 0;
      } else if (n == 0) {
        int b = s.Get();
        if (b < 0) return 0;
        width += 1;
        ++zeros;
        if (b == 0 && ++zeros >= 16) return 0;
      } else {
        return 0;
      }
    }
    if (width > 72) return 0;
  }
  return FIID_MACPAINT;
}

// ---- CGM, binary encoding: BEGIN METAFILE, METAFILE VERSION 1, END METAFILE --------------------
int TestCgm(FiStream& s) {
  s.Seek(0);
  int b0 = s.Get(), b1 = s.Get();
  if (b0 != 0 || b1 < 0 || (b1 & 0xE0) != 0x20) return 0;
  int len = b1 & 0x1F;
  if (len & 1) ++len;
  if (!s.Skip(len)) return 0;
  if (s.Get() != 0x10 || s.Get() != 0x22 || s.Get() != 0x00 || s.Get() != 0x01) return 0;
  s.SeekEnd(-2);
  return (s.Get() == 0x00 && s.Get() == 0x40) ? FIID_CGM : 0;
}

}  // namespace

bool FiHasFormatTest(int selector) {
  switch (selector) {
    case 1003: case 1007: case 1010: case 1018: case 1019: case 1020: case 1021: case 1023:
    case 1025: case 1034: case 1041: case 1077: case 1201: case 1206: case 1210: case 1212:
    case 1213: case 1416: case 1505: case 1515: case 1518: case 1528:
      return true;
    default:
      return false;
  }
}

int FiFormatTest(int selector, FiStream& s) {
  switch (selector) {
    case 1003: return TestWordStar4(s);
    case 1007: return TestMultiMate(s);
    case 1010: return TestSmartWare(s);
    case 1018: return TestWordMarc(s);
    case 1019: return TestNavyDif(s);
    case 1020: return TestVolkswriter(s);
    case 1021: return TestDecDx(s, 120, FIID_DECDX);
    case 1023: return FiWp42Scan(s);
    case 1025: return TestWangIwp(s);
    case 1034: return TestCommandStatistics(s);
    case 1041: return TestMultiMateNote(s);
    case 1077: return TestDecDx(s, 118, FIID_DECDX31);
    case 1201: return TestDbase(s);
    case 1206: return TestParadox(s);
    case 1210: return TestRbaseSysV(s);
    case 1212: return TestRbaseFile1(s);
    case 1213: return TestRbaseFile3(s);
    case 1416: return TestWksCensus(s);
    case 1505: return TestFax(s);
    case 1515: return TestIcon(s);
    case 1518: return TestMacPaint(s);
    case 1528: return TestCgm(s);
    default: return 0;
  }
}
