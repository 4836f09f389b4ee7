// Images that a built-in test accepts: shared by the tests of the built-in tests and by the
// rows of the pattern table whose pattern ends in a test.
#pragma once

#include "fitest.h"

// A WordStar 4 document: high-bit word ends followed by letters, four lines, padded to 128.
inline ByteBuilder WordStar4Image() {
  ByteBuilder img = Image("0:58");
  for (int line = 0; line < 4; ++line) img.Str("\xE1 a\xE1 b\xE1 c\r\n");
  img.Resize(128, 0x1A);
  return img;
}
inline ByteBuilder MultiMateAdvImage() { return Image("420:01 440:00 441:00 467:41 508:01 511:00 512:02 1026:FF 03 B3"); }
inline ByteBuilder MultiMateNoteImage() { return Image("0:82 00 00 00 63 00 C8 01 00 00 00 00 10 00 00 1840:B3"); }
// SmartWare: words 0x1234 and 0x0001 at 32, check word 0x10000 - 0x1235.
inline ByteBuilder SmartWareImage() { return Image("0:53 04 02 01 04 00 00 00 CB ED 32:34 12 01 00"); }
inline ByteBuilder WordMarcImage() { return Image("0:00 02 00 02 00 02 00 02"); }
inline ByteBuilder NavyDifImage() { return Image("0:1B 5B 30 30 31 24 4B"); }
// Text, its record padded with 0x1A, the layout record, padding, and three layout bytes.
inline ByteBuilder VolkswriterImage(uint8_t third = 0x02) {
  ByteBuilder img;
  img.Str("Hello").Repeat(0x1A, 123);
  img.Repeat(0x1A, 2).Str("LAYOUT 000\r\n").Repeat(0x1A, 114);
  img.U8(0x01).U8(0x02).U8(third).Resize(384, 0x20);
  return img;
}
inline ByteBuilder DecDxImage() { return Image("0:74 00 118:40 00 120:7C 4E 40 7C 4F").Resize(220, 0x20); }
inline ByteBuilder DecDx31Image() { return Image("118:7C 4E 40 7C 4F").Resize(218, 0x20); }
inline ByteBuilder Wp42Image() { return Image("0:C0 01 02 03 04 C0 C0 01 02 03 04 C0 C0 01 02 03 04 C0"); }
inline ByteBuilder WangImage() { return Image("256:01 00 266:02 00 2048:86"); }
inline ByteBuilder DcaFftImage() { return Image("0:2B D1 2B D2"); }
inline ByteBuilder DbaseImage(uint8_t version = 0x03) {
  return Image("0:03 5F 07 1A 8:41 00 63:0D").At(0).U8(version);
}
inline ByteBuilder ParadoxImage() { return Image("33:01 62:1F 0F 88:01 00 01 00 05 00 02 00 05 00"); }
inline ByteBuilder RbaseSysVImage() { return Image().At(0).Le32(16).At(15).Le32(32).At(35).Le32(16); }
inline ByteBuilder RbaseFile1Image(size_t copyAt = 1024) {
  return Image("0:37 FF 14:F1 03").At(34).Str("RBASENAM").At(copyAt).Str("RBASENAM");
}
inline ByteBuilder RbaseFile3Image() { return Image("24:FF FF FF 7F").Resize(512); }
// A WKS header record, the range record, records 2 and 3, and two others.
inline ByteBuilder WksImage() {
  return Image("0:00 00 02 00 99 99 06 00 08 00 00 00 00 00 00 00 00 00 "
               "02 00 01 00 00 03 00 01 00 00 10 00 00 00 10 00 00 00");
}
// Two end-of-line codes with a white 1728 run, each byte's bits least significant first.
inline ByteBuilder FaxImage() { return Image("0:00 28 9B 00 28 9B"); }
inline ByteBuilder IconImage(uint8_t kind = 1) { return Image("0:00 00 01 00 18:16 00 00 00 22:28 00 00 00").At(2).U8(kind); }
// Eleven rows of one run of 72 bytes each.
inline ByteBuilder MacPaintImage() {
  ByteBuilder img;
  img.At(512);
  for (int row = 0; row < 11; ++row) img.U8(0xB9).U8(0x00);
  return img;
}
inline ByteBuilder CgmImage() { return Image("0:00 22 41 42 10 22 00 01 00 40"); }

// The image of the test a selector names.
inline ByteBuilder TestImage(int selector) {
  switch (selector) {
    case 1003: return WordStar4Image();
    case 1007: return MultiMateAdvImage();
    case 1010: return SmartWareImage();
    case 1018: return WordMarcImage();
    case 1019: return NavyDifImage();
    case 1020: return VolkswriterImage();
    case 1021: return DecDxImage();
    case 1023: return Wp42Image();
    case 1025: return WangImage();
    case 1034: return DcaFftImage();
    case 1041: return MultiMateNoteImage();
    case 1077: return DecDx31Image();
    case 1201: return DbaseImage();
    case 1206: return ParadoxImage();
    case 1210: return RbaseSysVImage();
    case 1212: return RbaseFile1Image();
    case 1213: return RbaseFile3Image();
    case 1416: return WksImage();
    case 1505: return FaxImage();
    case 1515: return IconImage();
    case 1518: return MacPaintImage();
    case 1528: return CgmImage();
    default: return ByteBuilder();
  }
}
