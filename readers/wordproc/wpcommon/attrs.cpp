/*
 * Sends a word-processor reader's character attributes to the chunker from the flag bits the
 * reader keeps. Constant tables pair each bit with an attribute code in sending order, and each is
 * published as a list with its length. A reader passes its flags and its list to WPPUTATTRS, which
 * makes one call per entry.
 */
#include <chunker.h>

#include "wpcommon.h"

namespace {

// Bold is 0x02 and underline 0x01, the reverse of the WordStar table.
constexpr WPATTRBIT kPfs[] = {{0x02, SOATTR_BOLD},
                              {0x01, SOATTR_UNDERLINE},
                              {0x04, SOATTR_ITALIC},
                              {0x08, SOATTR_SUPERSCRIPT},
                              {0x10, SOATTR_SUBSCRIPT}};
constexpr WPATTRBIT kWordStar[] = {{0x01, SOATTR_BOLD},
                                   {0x04, SOATTR_ITALIC},
                                   {0x02, SOATTR_UNDERLINE},
                                   {0x08, SOATTR_SUPERSCRIPT},
                                   {0x10, SOATTR_SUBSCRIPT}};
constexpr WPATTRBIT kWordStar2000Word[] = {{0x01, SOATTR_BOLD},
                                           {0x04, SOATTR_ITALIC},
                                           {0x02, SOATTR_WUNDERLINE},
                                           {0x08, SOATTR_SUPERSCRIPT},
                                           {0x10, SOATTR_SUBSCRIPT}};
constexpr WPATTRBIT kSamna[] = {{0x40, SOATTR_BOLD},
                                {0x20, SOATTR_UNDERLINE},
                                {0x10, SOATTR_DUNDERLINE},
                                {0x08, SOATTR_SUPERSCRIPT},
                                {0x04, SOATTR_SUBSCRIPT}};
constexpr WPATTRBIT kQa[] = {{0x01, SOATTR_BOLD},        {0x02, SOATTR_UNDERLINE},
                             {0x08, SOATTR_SUPERSCRIPT}, {0x10, SOATTR_SUBSCRIPT},
                             {0x04, SOATTR_ITALIC},      {0x20, SOATTR_STRIKEOUT}};

// The count comes from the array type, so it follows the table when rows are added, up to 255. The
// list keeps a pointer, so the table must outlive it.
template <size_t N>
constexpr WPATTRLIST List(const WPATTRBIT (&bits)[N]) {
  return {bits, static_cast<uint8_t>(N)};
}

}  // namespace

const WPATTRLIST kWpAttrsPfs = List(kPfs);
const WPATTRLIST kWpAttrsWordStar = List(kWordStar);
const WPATTRLIST kWpAttrsWordStar2000 = List(kWordStar);
const WPATTRLIST kWpAttrsWordStar2000Word = List(kWordStar2000Word);
const WPATTRLIST kWpAttrsSamna = List(kSamna);
const WPATTRLIST kWpAttrsQa = List(kQa);

int16_t WPPUTATTRS(const VWPROCFRAME* frame, uint8_t attrs, const WPATTRLIST& list) {
  if (!frame) return 0;
  for (uint8_t i = 0; i < list.count; ++i) {
    const WPATTRBIT& b = list.bits[i];
    // The masked bit is reduced to 1 or 0, so 0x40 is sent as 1.
    VwSortn<SORTN_PUTCHARATTR>(frame, b.attr, uint16_t((attrs & b.bit) ? 1 : 0));
  }
  return 0;
}
