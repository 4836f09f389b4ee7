// The WordPerfect 4.2 scan: such documents have no signature, only text with function codes
// from 0xBC up. The scan checks every code it meets against the structure that code must have,
// scores the well-formed ones, and tells the PC form from the Macintosh one, whose multi-byte
// codes are longer or carry a length-framed body.
//
// A position budget of 3072 bounds the text and multi-byte codes; single-byte codes, framed
// bodies and the closing-byte search of code 233 are not counted against it, so the scan also
// stops after 64 KB read in all: an unrecognised file never makes it read to the end.
#include <fileid.h>

#include "patterns.h"

namespace {

constexpr uint16_t kBudget = 3072;
constexpr uint32_t kReadCap = 64 * 1024;

enum class Step { kGo, kFail, kEnd };

enum : unsigned { kOpen210 = 1, kOpen226 = 2, kOpen209 = 4, kOpen242 = 8 };

class Wp42Scan {
 public:
  explicit Wp42Scan(FiStream& s) : s_(s) {}

  int Run() {
    s_.Seek(0);
    while (p_ < kBudget) {
      int c = Get();
      if (c < 0) break;  // the end of the file, or of what the scan may read
      if (c < 0xBC) {
        ++p_;
        continue;
      }
      Step step = Code(c);
      if (step == Step::kFail) return 0;
      if (step == Step::kEnd) break;
      if (score_ >= 6) break;
    }
    if (score_ < 6) return 0;
    if (mac_ && !pc_) return FIID_MACWP1;
    if (!mac_) return FIID_WP42;
    return 0;
  }

 private:
  static constexpr int kCapped = -2;

  int Get() {
    if (++reads_ > kReadCap) return kCapped;
    return s_.Get();
  }
  // A byte that must be there: its value, or the step the scan takes without it.
  Step Byte(int* out = nullptr) {
    int b = Get();
    if (b == kCapped) return Step::kEnd;
    if (b < 0) return Step::kFail;
    if (out) *out = b;
    return Step::kGo;
  }
  Step Bytes(int n) {
    for (int i = 0; i < n; ++i)
      if (Step st = Byte(); st != Step::kGo) return st;
    return Step::kGo;
  }
  Step Expect(int want) {
    int b = 0;
    if (Step st = Byte(&b); st != Step::kGo) return st;
    return b == want ? Step::kGo : Step::kFail;
  }
  // n bytes then the code again.
  Step Closed(int c, int n) {
    if (Step st = Bytes(n); st != Step::kGo) return st;
    return Expect(c);
  }
  // PC: n bytes, the code. Mac: n bytes, a byte that is not the code, m bytes, the code.
  Step PcOrMac(int c, int n, int m) {
    if (Step st = Bytes(n); st != Step::kGo) return st;
    int b = 0;
    if (Step st = Byte(&b); st != Step::kGo) return st;
    if (b == c) {
      pc_ = true;
      return Step::kGo;
    }
    if (Step st = Closed(c, m); st != Step::kGo) return st;
    mac_ = true;
    return Step::kGo;
  }
  // A BE dword L (0 < L < 3072), L bytes, L again: the stream stays after it when it is there,
  // else returns to where it was.
  // What a failed attempt read still counts against the read cap.
  bool Framed() {
    int64_t at = s_.Tell();
    auto dword = [&](int64_t* v) {
      *v = 0;
      for (int i = 0; i < 4; ++i) {
        int b = Get();
        if (b < 0) return false;
        *v = *v << 8 | b;
      }
      return true;
    };
    int64_t len = 0, again = 0;
    bool ok = dword(&len) && len > 0 && len < kBudget;
    for (int64_t i = 0; ok && i < len; ++i) ok = Get() >= 0;
    ok = ok && dword(&again) && again == len;
    if (!ok) s_.Seek(at);
    return ok;
  }
  // Reads to the next byte equal to c, each byte after the first adding 1 to the budget. When
  // the budget runs out the run ends, taking back the score the code is about to add.
  Step RunTo(int c, int addsOnClose) {
    for (bool first = true;; first = false) {
      int b = 0;
      if (Step st = Byte(&b); st != Step::kGo) return st;
      if (!first && ++p_ > kBudget) {
        score_ = static_cast<uint8_t>(score_ - addsOnClose);
        return Step::kGo;
      }
      if (b == c) return Step::kGo;
    }
  }
  void Add(int score, int budget) {
    score_ = static_cast<uint8_t>(score_ + score);
    p_ = static_cast<uint16_t>(p_ + budget);
  }

  enum class Form { kEither, kPc, kMac };
  void Mark(Form form) {
    if (form == Form::kPc) pc_ = true;
    if (form == Form::kMac) mac_ = true;
  }
  // n bytes and the code again: score + 1, n + 2 positions.
  Step Fixed(int c, int n, Form form = Form::kEither) {
    Step st = Closed(c, n);
    if (st == Step::kGo) {
      Mark(form);
      Add(1, n + 2);
    }
    return st;
  }
  // PcOrMac with its score and positions.
  Step Either(int c, int n, int m, int score, int budget) {
    Step st = PcOrMac(c, n, m);
    if (st == Step::kGo) Add(score, budget);
    return st;
  }
  // A PC code whose body runs to the code again: score + 2.
  Step PcRun(int c) {
    Step st = RunTo(c, 2);
    if (st == Step::kGo) {
      pc_ = true;
      Add(2, 0);
    }
    return st;
  }
  // The Macintosh form with a length-framed body: score + 10.
  bool MacFramed() {
    if (!Framed()) return false;
    mac_ = true;
    Add(10, 0);
    return true;
  }
  // The second code of a PC pair closes it: score + 10. The first opens it (false).
  bool ClosesPair(unsigned bit) {
    if (open_ & bit) {
      open_ &= ~bit;
      pc_ = true;
      Add(10, 0);
      return true;
    }
    open_ |= bit;
    return false;
  }

  Step Code(int c) {
    Step st = Step::kGo;
    switch (c) {
      case 188: case 189: {
        int b = Get();
        if (b < 0) return Step::kEnd;
        if ((st = Byte(&b)) == Step::kGo && b == c) Add(1, 0);
        return st;
      }
      case 190: case 191:
        return st;
      case 192: case 197:
        return Either(c, 4, 3, 2, 6);
      case 193: case 198: case 211: case 212: case 213: case 217: case 219: case 224:
        return Fixed(c, 2);
      case 194: case 202:
        return Either(c, 1, 0, 1, 3);
      case 195: {
        int x = 0;
        if ((st = Byte(&x)) != Step::kGo || (st = Bytes(2)) != Step::kGo) return st;
        return Either(c, 0, 1, x < 4 ? 4 : 2, 7);
      }
      case 196: {
        int x = 0;
        if ((st = Byte(&x)) != Step::kGo) return st;
        if (x >= 128) return Bytes(3);
        if ((st = Bytes(2)) != Step::kGo) return st;
        return Either(c, 0, 1, 2, 7);
      }
      case 199: case 203: case 208: case 214: case 240:
        return Fixed(c, 4);
      case 200:
        return Fixed(c, 6);
      case 201:
        if (MacFramed()) return st;
        if ((st = Closed(c, 40)) == Step::kGo) {
          pc_ = true;
          Add(5, 42);
        }
        return st;
      case 204: case 206: case 222:
        return Either(c, 2, 0, 2, 4);
      case 205: case 207: case 225: case 231: case 232: {
        int x = 0;
        if ((st = Byte(&x)) == Step::kGo && (st = Expect(c)) == Step::kGo) Add(x == c ? 0 : 1, 3);
        return st;
      }
      case 209: {
        if (MacFramed()) {
          open_ &= ~kOpen209;
          return st;
        }
        open_ |= kOpen209;
        int t = 0;
        if ((st = Bytes(2)) != Step::kGo || (st = Expect(0xFF)) != Step::kGo ||
            (st = Expect(0xFF)) != Step::kGo || (st = Byte(&t)) != Step::kGo || (st = Bytes(1)) != Step::kGo)
          return st;
        if (t == 0xFF) {
          if ((st = Bytes(1)) != Step::kGo || (st = Expect(209)) != Step::kGo) return st;
          open_ &= ~kOpen209;
        }
        return st;
      }
      case 210:
        if (mac_) return Step::kFail;
        if (ClosesPair(kOpen210)) return st;
        if ((st = Bytes(2)) != Step::kGo || (st = Expect(0xFF)) != Step::kGo) return st;
        return Bytes(2);
      case 215: case 220:
        if (mac_) return Step::kFail;
        if ((st = PcRun(c)) != Step::kGo || c == 215) return st;
        {
          int b = Get();
          if (b < 0) return Step::kEnd;
          if (b == 11 || b == 12 || b == 175 || b == 176) Add(2, 0);
          if (b > 187) {  // the start of the next code
            s_.Seek(s_.Tell() - 1);
            --reads_;
          }
        }
        return st;
      case 216:
        if (mac_) return Step::kFail;
        return Fixed(c, 2, Form::kPc);
      case 218: {
        int y = 0;
        if ((st = Bytes(1)) == Step::kGo && (st = Byte(&y)) == Step::kGo && (st = Expect(c)) == Step::kGo)
          Add(y < 4 ? 1 : 0, 4);
        return st;
      }
      case 221:
        return Fixed(c, 22);
      case 223:
        if (MacFramed()) return st;
        if (mac_) return Step::kFail;
        return PcRun(c);
      case 226:
        return Code226();
      case 227:
        return Fixed(c, 148);
      case 228:
        return Either(c, 4, 0, 1, 6);
      case 229:
        return Fixed(c, 21);
      case 230:
        return Fixed(c, 9);
      case 233: {
        if ((st = Bytes(6)) != Step::kGo) return st;
        for (int b = 0; b != 233;)
          if ((st = Byte(&b)) != Step::kGo) return st;
        pc_ = true;
        Add(2, 9);
        return st;
      }
      case 234:
        return PcRun(c);
      case 235:
        return Fixed(c, 30);
      case 236:
        return Either(c, 2, 0, 1, 4);
      case 237:
        if (mac_) return Step::kFail;
        return PcRun(c);
      case 238:
        return Fixed(c, 42);
      case 239:
        return Fixed(c, 16);
      case 241:
        return Fixed(c, 104);
      case 242:
        if (mac_) return Step::kFail;
        if (ClosesPair(kOpen242)) return st;
        if ((st = Bytes(3)) != Step::kGo) return st;
        return Expect(0x00);
      case 243:
        return Either(c, 98, 95, 1, 100);
      case 244: case 247: case 248: case 251:
        if (pc_) return Step::kFail;
        return Fixed(c, 2, Form::kMac);
      case 245: case 250: case 254:
        return MacFramed() ? st : Step::kFail;
      case 249:
        return Fixed(c, 6, Form::kMac);
      case 255:
        if (!(open_ & kOpen209)) return st;
        open_ &= ~kOpen209;
        if ((st = Bytes(2)) != Step::kGo || (st = Expect(209)) != Step::kGo) return st;
        pc_ = true;
        Add(10, 0);
        return st;
      default:  // 246, 252, 253 never appear in a document
        return Step::kFail;
    }
  }

  Step Code226() {
    Step st = Step::kGo;
    if (ClosesPair(kOpen226) || MacFramed()) return st;
    int b = 0;
    if ((st = Bytes(5)) != Step::kGo || (st = Byte(&b)) != Step::kGo) return st;
    // Up to the next FF; past the budget, or with none among 15 more bytes (a sixteenth is read),
    // the scan ends where it stands.
    for (int further = 0; b != 0xFF;) {
      if ((st = Byte(&b)) != Step::kGo) return st;
      if (b == 0xFF) break;
      if (++p_ > kBudget) return Step::kEnd;
      if (++further == 15) {
        if ((st = Byte(&b)) != Step::kGo) return st;
        return Step::kEnd;
      }
    }
    int x = 0, y = 0;
    if ((st = Byte(&x)) != Step::kGo || (st = Byte(&y)) != Step::kGo) return st;
    if (static_cast<int8_t>(y) < static_cast<int8_t>(x)) return Step::kFail;
    Add(0, 3);
    return st;
  }

  FiStream& s_;
  uint16_t p_ = 0;
  uint8_t score_ = 0;
  bool pc_ = false, mac_ = false;
  unsigned open_ = 0;
  uint32_t reads_ = 0;
};

}  // namespace

int FiWp42Scan(FiStream& s) { return Wp42Scan(s).Run(); }
