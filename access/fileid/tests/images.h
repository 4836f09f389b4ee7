// Images that a built-in test accepts: shared by the tests of the built-in tests and by the
// rows of the pattern table whose pattern ends in a test.
#pragma once

#include "fitest.h"

// A WordStar 4 document: high-bit word ends followed by letters, four lines, padded to 128.
inline Image WordStar4Image() {
  Image img("0:58");
  for (int line = 0; line < 4; ++line) img.Append("\xE1 a\xE1 b\xE1 c\r\n");
  img.Resize(128, 0x1A);
  return img;
}
inline Image MultiMateAdvImage() { return Image("420:01 440:00 441:00 467:41 508:01 511:00 512:02 1026:FF 03 B3"); }
inline Image MultiMateNoteImage() { return Image("0:82 00 00 00 63 00 C8 01 00 00 00 00 10 00 00 1840:B3"); }
// SmartWare: words 0x1234 and 0x0001 at 32, check word 0x10000 - 0x1235.
inline Image SmartWareImage() { return Image("0:53 04 02 01 04 00 00 00 CB ED 32:34 12 01 00"); }
inline Image WordMarcImage() { return Image("0:00 02 00 02 00 02 00 02"); }
inline Image NavyDifImage() { return Image("0:1B 5B 30 30 31 24 4B"); }
// Text, its record padded with 0x1A, the layout record, padding, and three layout bytes.
inline Image VolkswriterImage(uint8_t third = 0x02) {
  Image img;
  img.Text(0, "Hello").Fill(5, 123, 0x1A);
  img.Fill(128, 2, 0x1A).Text(130, "LAYOUT 000\r\n").Fill(142, 114, 0x1A);
  img.U8(256, 0x01).U8(257, 0x02).U8(258, third).Resize(384, 0x20);
  return img;
}
inline Image DecDxImage() { return Image("0:74 00 118:40 00 120:7C 4E 40 7C 4F").Resize(220, 0x20); }
inline Image DecDx31Image() { return Image("118:7C 4E 40 7C 4F").Resize(218, 0x20); }
inline Image Wp42Image() { return Image("0:C0 01 02 03 04 C0 C0 01 02 03 04 C0 C0 01 02 03 04 C0"); }
inline Image WangImage() { return Image("256:01 00 266:02 00 2048:86"); }
inline Image DcaFftImage() { return Image("0:2B D1 2B D2"); }
inline Image DbaseImage(uint8_t version = 0x03) {
  return Image("0:03 5F 07 1A 8:41 00 63:0D").U8(0, version);
}
inline Image ParadoxImage() { return Image("33:01 62:1F 0F 88:01 00 01 00 05 00 02 00 05 00"); }
inline Image RbaseSysVImage() { return Image().Le32(0, 16).Le32(15, 32).Le32(35, 16); }
inline Image RbaseFile1Image(size_t copyAt = 1024) {
  return Image("0:37 FF 14:F1 03").Text(34, "RBASENAM").Text(copyAt, "RBASENAM");
}
inline Image RbaseFile3Image() { return Image("24:FF FF FF 7F").Resize(512); }
// A WKS header record, the range record, records 2 and 3, and two others.
inline Image WksImage() {
  return Image("0:00 00 02 00 99 99 06 00 08 00 00 00 00 00 00 00 00 00 "
               "02 00 01 00 00 03 00 01 00 00 10 00 00 00 10 00 00 00");
}
// Two end-of-line codes with a white 1728 run, each byte's bits least significant first.
inline Image FaxImage() { return Image("0:00 28 9B 00 28 9B"); }
inline Image IconImage(uint8_t kind = 1) { return Image("0:00 00 01 00 18:16 00 00 00 22:28 00 00 00").U8(2, kind); }
// Eleven rows of one run of 72 bytes each.
inline Image MacPaintImage() {
  Image img;
  for (int row = 0; row < 11; ++row) img.U8(512 + 2 * row, 0xB9).U8(513 + 2 * row, 0x00);
  return img;
}
inline Image CgmImage() { return Image("0:00 22 41 42 10 22 00 01 00 40"); }

// The image of the test a selector names.
inline Image TestImage(int selector) {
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
    default: return Image();
  }
}
