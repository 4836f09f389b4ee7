// The strip decoders over arbitrary bytes: the first byte picks a width, every decoder runs over
// the rest. None may read or write outside its buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ccitt.h"
#include "lzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static CCITTTABLES tables;
  static bool built = false;
  if (!built) CcittBuildTables(&tables), built = true;
  // The top 12 bits of the first two bytes give a width of 1 to 4096: 0x01 0x20 gives 19, so 3
  // bytes a row.
  const uint32_t width = 1 + (uint32_t(data[0]) << 4 | data[1] >> 4);
  const uint32_t rowBytes = (width + 7) / 8;
  data += 2, size -= 2;
  std::vector<uint8_t> line(rowBytes), reference(rowBytes);
  CCITTINPUT in{data, uint32_t(size), 0, 0};
  for (int row = 0; row < 64 && in.byte < size; ++row) {
    uint16_t end = 0;
    std::fill(line.begin(), line.end(), 0);
    CCITTINPUT before = in;
    // Odd rows are coded against the row before, even ones stand alone, so both decoders work on
    // the same moving input.
    int16_t r = (row & 1) ? CCITTDECODE2DLINE(&end, tables, in, line.data(), width, reference.data(), kCcittTiffAnswers)
                          : CCITTDECODELINE(tables, in, line.data(), width, true, kCcittTiffAnswers);
    // A failed row leaves in unmoved, so without a jump past an end-of-line code the same bits
    // would be met again.
    if (r != 0 || end || (in.byte == before.byte && in.bit == before.bit)) {
      if (CCITTFINDEOL(in, uint32_t(size - in.byte), true) == 0) break;
    }
    reference = line;
  }
  LZWSTATE lzw;
  LZWSETUP(lzw);
  // The 16 spare bytes keep out from being empty when no data is left.
  std::vector<uint8_t> out(size * 4 + 16);
  LZWDECODESTRIP(lzw, data, uint32_t(size), out.data(), uint32_t(out.size()));
  PACKBITSDECODESTRIP(data, uint32_t(size), out.data(), rowBytes, uint32_t(out.size() / rowBytes));
  return 0;
}
