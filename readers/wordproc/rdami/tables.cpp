// rdami's frames and tables. The open lists the frames; a table's definition and its cells'
// text lie in the header, where the reading goes for each cell and comes back after the table.
#include <cstring>
#include <string_view>
#include <type_traits>

#include "rdami.h"

namespace {

// Grows a global block of entries by ten; false (the list unchanged) when it cannot.
template <class T>
bool Grow(HGLOBAL& handle, T*& items, uint16_t& alloc) {
  // The size is kept in 16 bits. At 65530 entries the sum wraps to 4, which is below alloc, so the
  // call refuses instead of shrinking the block.
  uint16_t grown = uint16_t(alloc + 10);
  if (grown < alloc) return false;
  HGLOBAL h;
  if (handle) {
    // The block is unlocked so that the resize may move it. When the resize fails the old block is
    // still there, and it is locked again so that items stays usable.
    GlobalUnlock(handle);
    h = GlobalReAlloc(handle, grown * sizeof(T), GMEM_MOVEABLE);
    if (!h) {
      items = static_cast<T*>(GlobalLock(handle));
      return false;
    }
  } else {
    h = GlobalAlloc(GMEM_MOVEABLE, grown * sizeof(T));
    if (!h) return false;
  }
  handle = h;
  // The block may have moved, so items is taken afresh; a pointer into the list from before the
  // call must not be used after it.
  items = static_cast<T*>(GlobalLock(h));
  alloc = grown;
  return true;
}

// Clearing the handle makes a second call on the same block do nothing.
void Free(HGLOBAL& h) {
  if (!h) return;
  GlobalUnlock(h);
  GlobalFree(h);
  h = 0;
}

}  // namespace

bool AmiGrowObjects(AMIPROC* p) {
  AMIWORK& w = p->work;
  return Grow(w.objectsHandle, w.objects, w.objectAlloc);
}

void AmiReadFrame(AMIPROC* p, AMIFRAMEREC* f) {
  std::memset(f, 0, sizeof *f);
  // The values lie in a fixed order. Those read and dropped here and below keep the stream in
  // step, so one read more or fewer would shift every field after it.
  AmiReadNumber(p);
  f->flags = AmiReadLong(p);
  f->left = AmiReadNumber(p);
  f->top = AmiReadNumber(p);
  f->right = AmiReadNumber(p);
  f->bottom = AmiReadNumber(p);
  f->lineFlags = uint16_t(AmiReadNumber(p));
  // Bit 0x01 stands for the other line bits too: a value of 0x01 becomes 0x1F, and AmiPutObject,
  // which tests the bits one by one, then sets all four borders.
  if (f->lineFlags & 0x01) f->lineFlags |= 0x1E;
  AmiReadNumber(p);
  f->lineType = AmiReadNumber(p);
  AmiReadLine(p, p->work.work, sizeof p->work.work);
  AmiReadLong(p);
  AmiReadLong(p);
  f->objectNumber = uint16_t(AmiReadNumber(p));
  f->frameId = uint16_t(AmiReadNumber(p));
  AmiReadNumber(p);
  f->p = AmiReadNumberLine(p);
  f->q = AmiReadNumber(p);
}

void AmiCollectFrame(AMIPROC* p) {
  AMIWORK& w = p->work;
  // The position is taken before the record is read, because AmiRecordPicture and AmiPutPicture
  // later seek back here to read the record again.
  int32_t at = AmiTell(p);
  AMIFRAMEREC f;
  AmiReadFrame(p, &f);
  // Set before the list is grown, so a frame that finds no room still counts as seen.
  w.frameSinceFrmlay = 1;
  if (w.frameCount == w.frameAlloc && !Grow(w.framesHandle, w.frames, w.frameAlloc)) return;
  w.lastFrameFlags = f.flags;
  // The zeros mean nothing found yet; an objectPos of 0, for one, makes AmiPutPicture send
  // nothing.
  w.frames[w.frameCount] = {f.objectNumber, f.frameId, 0, at, 0, 0, 0, 0, 0, 0};
  w.lastFrame = int16_t(w.frameCount++);
}

void AmiRecordTable(AMIPROC* p) {
  AMIWORK& w = p->work;
  if (w.lastFrame < 0 || !(w.lastFrameFlags & AMI_TABLEFRAME)) return;
  // For a table frame this replaces the position of the frame record with that of the table's
  // definition, which is where AmiLoadTable starts reading. It is stored before the counts are
  // checked, so ReadTable has to refuse a table without rows or columns itself.
  w.frames[w.lastFrame].framePos = AmiTell(p);
  int rows = AmiReadNumber(p), cols = AmiReadNumber(p);
  if (rows <= 0 || cols <= 0) return;
  // Rows and columns have separate maxima, so the arrays may be sized for a table that does not
  // exist: after 10 x 2 and 3 x 8 the maxima are 10 and 8, and maxCells is 80.
  if (size_t(rows) > w.maxRows) w.maxRows = size_t(rows);
  if (size_t(cols) > w.maxColumns) w.maxColumns = size_t(cols);
  if (size_t(rows) * size_t(cols) > w.maxCells) w.maxCells = w.maxRows * w.maxColumns;
}

void AmiRecordPicture(AMIPROC* p) {
  AMIWORK& w = p->work;
  if (w.lastFrame < 0 || !(w.lastFrameFlags & AMI_PICTUREFRAME)) return;
  AMIFRAME& fr = w.frames[w.lastFrame];
  fr.picturePos = AmiTell(p);
  AMIPICTURE pic;
  AmiReadPicture(p, &pic);
  // The frame's rectangle and p, q settle the size.
  int32_t back = AmiTell(p);
  AMIFRAMEREC rec;
  // Reading the frame again moves the stream; back returns it to the end of the picture so that
  // the header goes on from there.
  AmiSeek(p, fr.framePos);
  AmiReadFrame(p, &rec);
  AmiSeek(p, back);
  AmiSettlePicture(p, rec, &pic);
  fr.pictureFlags = pic.flags;
  fr.pictureWidth = pic.width;
  fr.pictureHeight = pic.height;
  fr.offsetX = pic.offsetX;
  fr.offsetY = pic.offsetY;
  // The first entry with the frame's number wins. Without a match objectPos is left alone, and
  // while it is 0 the picture is not sent.
  for (int i = 0; i < w.objectCount; i++) {
    if (w.objects[i].number == fr.objectNumber) {
      fr.objectPos = w.objects[i].position;
      break;
    }
  }
}

void AmiReadPicture(AMIPROC* p, AMIPICTURE* pic) {
  for (int i = 0; i < 3; i++) AmiReadLine(p, p->work.work, sizeof p->work.work);
  pic->flags = uint16_t(AmiReadNumber(p));
  for (int i = 0; i < 3; i++) AmiReadNumber(p);
  int32_t width = AmiReadLong(p), height = AmiReadLong(p);
  // The sign of a stored size is dropped, so later steps work with magnitudes.
  pic->width = width < 0 ? -width : width;
  pic->height = height < 0 ? -height : height;
  AmiReadNumber(p);
  AmiReadNumber(p);
  int n = AmiReadNumber(p);
  for (int i = 0; i < n; i++) {
    // The count comes from the file and may be far too large. The end is tested before each read,
    // so the loop does one last read there and stops.
    bool end = AmiTell(p) >= p->work.fileSize;
    AmiReadNumber(p);
    if (end) break;
  }
  AmiReadLine(p, p->work.work, sizeof p->work.work);
  pic->offsetX = AmiReadLong(p);
  pic->offsetY = AmiReadLong(p);
}

// Fixes the size a picture is shown at. The remembered size carries over from one picture to the
// next, so the result depends on pictures being settled in the order of the header.
void AmiSettlePicture(AMIPROC* p, const AMIFRAMEREC& f, AMIPICTURE* pic) {
  AMIWORK& w = p->work;
  int32_t frameW = int16_t(f.right - f.left), frameH = int16_t(f.bottom - f.top);
  auto fromFrame = [&]() {
    pic->width = w.rememberedWidth = frameW;
    pic->height = w.rememberedHeight = frameH;
  };
  if (pic->width && pic->height) {
    // A picture with a size of its own keeps it only when p and q are both nonzero; otherwise it
    // takes the frame's size, which is then remembered.
    if (!(f.p && f.q)) fromFrame();
    return;
  }
  // Neither a size of its own nor a remembered one: the frame decides, and its size is remembered
  // for later pictures.
  if (!w.rememberedWidth || !w.rememberedHeight) return fromFrame();
  bool keep = pic->flags & 0x10;
  uint32_t rw = uint32_t(w.rememberedWidth), rh = uint32_t(w.rememberedHeight);
  // The longer remembered side is fitted to the frame and the other follows when bit 0x10 is set.
  // With 2880 x 5760 remembered and a frame of 4000 x 3000, the height is 3000 and the width 3000
  // * 2880 / 5760 = 1500; without the bit both are 3000.
  if (w.rememberedHeight > w.rememberedWidth) {
    pic->height = frameH;
    pic->width = keep ? int32_t(uint32_t(pic->height) * rw / rh) : pic->height;
  } else {
    pic->width = frameW;
    pic->height = keep ? int32_t(uint32_t(pic->width) * rh / rw) : pic->width;
  }
}

// Called while the text is being read: it goes to the frame record, then to the object's line, and
// puts the stream back so that the text continues after the picture.
void AmiPutPicture(AMIPROC* p, int index) {
  AMIWORK& w = p->work;
  if (index < 0 || index >= w.frameCount) return;
  const AMIFRAME& fr = w.frames[index];
  if (!fr.objectPos) return;
  int32_t back = AmiTell(p);
  AMIFRAMEREC f;
  AmiSeek(p, fr.framePos);
  AmiReadFrame(p, &f);
  AmiSeek(p, fr.objectPos);
  AmiPutObject(p, f, fr);
  AmiSeek(p, back);
}

// The capacities of the table arrays are not reset here. Reserve also asks for a handle before it
// trusts a capacity, so it allocates anew after this.
void AmiFreeBlocks(AMIPROC* p) {
  AMIWORK& w = p->work;
  Free(w.widthsHandle);
  Free(w.rowsHandle);
  Free(w.cellsHandle);
  Free(w.objectsHandle);
  Free(w.framesHandle);
  w.widths = nullptr;
  w.rows = nullptr;
  w.cells = nullptr;
  w.objects = nullptr;
  w.frames = nullptr;
  w.objectCount = w.objectAlloc = w.frameCount = w.frameAlloc = 0;
}


namespace {

}  // namespace

CHBORDER AmiBorder(int type) {
  static const uint16_t kWidth[12] = {10, 20, 40, 80, 120, 160, 240, 60, 120, 60, 120, 120};
  CHBORDER b{};
  // Types 1 to 7 give style 0 and types 8 to 12 style 2; type 9, for example, is width 120 with
  // style 2. Any other type, 0 included, is width 0 with style 1.
  if (type >= 1 && type <= 12) {
    b.width = kWidth[type - 1];
    b.style = type >= 8 ? 2 : 0;
  } else {
    b.style = 1;
  }
  return b;
}

namespace {

// Makes the arrays hold a table of rows x cols; false for a table they may not hold.
bool Reserve(AMIPROC* p, size_t rows, size_t cols) {
  AMIWORK& w = p->work;
  // Checked before anything is allocated, since both counts come from the file.
  if (rows == 0 || cols == 0 || rows * cols > AMI_MAXTABLECELLS) return false;
  auto grow = [](HGLOBAL& h, auto*& items, size_t& cap, size_t need) {
    using T = std::remove_reference_t<decltype(*items)>;
    // The arrays only grow, so a small table after a large one uses the same blocks. New memory is
    // not cleared; ReadTable fills what it uses.
    if (need <= cap && h) return true;
    HGLOBAL n;
    if (h) {
      GlobalUnlock(h);
      n = GlobalReAlloc(h, DWORD(need * sizeof(T)), GMEM_MOVEABLE);
      if (!n) {
        items = static_cast<T*>(GlobalLock(h));
        return false;
      }
    } else {
      n = GlobalAlloc(GMEM_MOVEABLE, DWORD(need * sizeof(T)));
      if (!n) return false;
    }
    h = n;
    items = static_cast<T*>(GlobalLock(n));
    cap = need;
    return true;
  };
  // The capacity of each array is raised only once its block has grown, so a failure halfway
  // leaves the arrays already grown consistent.
  return grow(w.rowsHandle, w.rows, w.rowsCap, rows) && grow(w.widthsHandle, w.widths, w.columnsCap, cols) &&
         grow(w.cellsHandle, w.cells, w.cellsCap, rows * cols);
}

// Cells lie row after row. The limits are those of the loaded table, not of the arrays, so cells
// left from a larger table cannot be reached; callers must expect null.
AMICELL* Cell(AMIPROC* p, int row, int cell) {
  AMIWORK& w = p->work;
  if (row < 0 || cell < 0 || row >= w.tableRows || cell >= w.tableColumns) return nullptr;
  return &w.cells[size_t(row) * w.tableColumns + size_t(cell)];
}

// One cell line after "[data]": false when the list has ended.
bool ReadCellLine(AMIPROC* p) {
  AMIWORK& w = p->work;
  int c;
  // Anything before a digit or a bracket is passed over. The bracket is put back, as it opens the
  // next section and ends the list.
  do c = AmiGet(p);
  while (c >= 0 && c != '[' && !(c >= '0' && c <= '9'));
  AmiUnget(p, c);
  if (c < 0 || c == '[') return false;
  int row = AmiReadNumber(p), col = AmiReadNumber(p);
  uint16_t flags = uint16_t(AmiReadNumber(p));
  int down = AmiReadNumber(p), across = AmiReadNumber(p);
  AmiReadNumber(p);
  uint16_t border = uint16_t(AmiReadNumber(p));
  int kind = AmiReadNumberLine(p);
  AmiSkipLine(p);
  if (AMICELL* cell = Cell(p, row, col)) {
    cell->flags = flags;
    // Bit 0x8000 withholds the border unless bit 0x100, a span, is set as well.
    if (!(flags & 0x8000) || (flags & 0x100)) cell->border = border;
    if (kind == 1) cell->textPos = AmiTell(p);
    // A span marks each cell it covers with the neighbours it joins: 0x01 left, 0x02 right, 0x04
    // above, 0x08 below. Borders stay only on the outside: across three columns 0x4321 becomes
    // 0x4321, 0x4300 and 0x4320.
    if ((flags & 0x100) && across != 0) {
      for (int i = 0; i < (down > 1 ? down : 1); i++) {
        for (int k = 0; k < across; k++) {
          AMICELL* t = Cell(p, row + i, col + k);
          // A span may reach past the edge of the table; the part outside is ignored.
          if (!t) continue;
          if (across > 1) {
            if (i != 0 || k != 0) t->border = 0;
            if (k < across - 1) t->merge |= 0x02;
            else t->border |= border & 0x00F0;
            if (k != 0) {
              t->merge |= 0x01;
              if (i == 0) t->border |= border & 0xFF00;
            } else {
              t->border |= border & 0x000F;
            }
          }
          if (down > 1) {
            if (i < down - 1) t->merge |= 0x08;
            else t->border |= border & 0xF000;
            if (i != 0) t->merge |= 0x04;
          }
        }
      }
    }
    // A cell joined to its left or upper neighbour shows no text of its own. The bits come from
    // the line of the span, which has to have been read before this one.
    if (cell->merge & 0x05) cell->textPos = 0;
  }
  // The text is skipped wherever the line points: what follows it is the next cell line.
  if (kind == 1) AmiBracketBoy(p, (flags & 0x40) ? 2 : 1);
  // A row outside the table ends the list, whereas a column outside it only loses that cell.
  return row >= 0 && row < w.tableRows;
}

// Reads the definition at the stream into the arrays.
bool ReadTable(AMIPROC* p) {
  AMIWORK& w = p->work;
  int rows = AmiReadNumber(p), cols = AmiReadNumber(p);
  uint16_t height = uint16_t(AmiReadNumber(p));
  AmiReadNumber(p);
  uint16_t width = uint16_t(AmiReadNumber(p));
  uint16_t gap = uint16_t(AmiReadNumber(p));
  uint16_t rowFlags = uint16_t(AmiReadNumberLine(p));
  AmiSkipLine(p);
  // The table's counts are stored only once the arrays are known to hold it, because Cell checks
  // against those counts.
  if (rows <= 0 || cols <= 0 || !Reserve(p, size_t(rows), size_t(cols))) return false;
  w.tableRows = uint16_t(rows);
  w.tableColumns = uint16_t(cols);
  for (int r = 0; r < rows; r++) w.rows[r] = {height, gap, rowFlags};
  // A column's width includes the gap: 1440 and 100 give 1540.
  for (int c = 0; c < cols; c++) w.widths[c] = uint16_t(width + gap);
  // A zero textPos is what marks a cell as empty, so cells without a line of their own must start
  // cleared.
  std::memset(w.cells, 0, size_t(rows) * size_t(cols) * sizeof(AMICELL));
  char line[20];
  for (;;) {
    // The input ended before the cell list: the table stands with its default sizes and empty
    // cells.
    if (!AmiReadLine(p, line, sizeof line)) return true;
    int key = AmiLookupKeyword(line);
    if (key == AMIK_DATA) break;
    if (key == AMIK_W) {
      for (;;) {
        int index = AmiReadNumber(p);
        if (index < 0) break;
        uint16_t wd = uint16_t(AmiReadNumberLine(p));
        uint16_t g = uint16_t(AmiReadNumberLine(p));
        AmiSkipLine(p);
        // The line has already been read whole, so an entry for a column outside the table is
        // dropped without losing the place.
        if (index >= cols) continue;
        w.widths[index] = uint16_t(wd + g);
        // The gap of the first column becomes the gap of every row; PutRow sends half of it.
        if (index == 0)
          for (int r = 0; r < rows; r++) w.rows[r].gap = g;
      }
    } else if (key == AMIK_H) {
      for (;;) {
        int index = AmiReadNumber(p);
        if (index < 0) break;
        uint16_t h = uint16_t(AmiReadNumberLine(p));
        AmiSkipLine(p);
        if (index < rows) w.rows[index].height = h;
      }
    }
  }
  while (ReadCellLine(p)) {
  }
  return true;
}

// Sends the format of the row in the spot, which must lie inside the loaded table. It follows the
// row's text, so FinishRow calls it before moving the spot on.
void PutRow(AMIPROC* p) {
  AMIWORK& w = p->work;
  const AMIROW& r = w.rows[p->spot.row];
  AmiPut<SORTN_PUTTABLEROWFORMAT>(p, int32_t(0), r.height, uint16_t((r.flags & 1) ? 2 : 3), uint16_t(r.gap / 2),
                                  uint16_t(1), w.tableColumns);
  for (int c = 0; c < w.tableColumns; c++) {
    const AMICELL* cell = Cell(p, p->spot.row, c);
    CHCELLFORMAT f{};
    f.width = w.widths[c];
    f.mergeFlags = cell->merge;
    // The border word holds four types, lowest nibble first: 0x4321 is left 1, right 2, top 3 and
    // bottom 4, or widths 10, 20, 40 and 80.
    f.borderLeft = AmiBorder(cell->border & 0xF);
    f.borderRight = AmiBorder((cell->border >> 4) & 0xF);
    f.borderTop = AmiBorder((cell->border >> 8) & 0xF);
    f.borderBottom = AmiBorder((cell->border >> 12) & 0xF);
    AmiPut<SORTN_PUTTABLECELLINFO>(p, static_cast<const CHCELLFORMAT*>(&f));
  }
}

// Alignment set inside one cell must not reach the next, so it goes back to 1 when one is pending.
void ClearAlign(AMIPROC* p) {
  if (!p->work.pendingAlign) return;
  AmiPut<SORTN_PUTPARAALIGN>(p, uint16_t(1));
  p->work.align = 1;
  p->work.pendingAlign = 0;
}

// The row just ended: its format and breaks. Stop when a break says so; *ended when it was the
// last row and the table is over.
AmiFlow FinishRow(AMIPROC* p, bool* ended) {
  AMISPOT& s = p->spot;
  PutRow(p);
  s.row++;
  s.cell = 0;
  bool last = s.row >= p->work.tableRows;
  *ended = last;
  // Set before the breaks, so that a read stopped at either of them saves in its spot that the
  // last row is done.
  if (last) s.tableState = 1;
  if (AmiPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLECELL), int32_t(0)) == 1) {
    // The row break is owed: the next read sends it first.
    s.flags |= AMIF_ROWOWED;
    return AmiFlow::Stop;
  }
  if (AmiPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLEROW), int32_t(0)) == 1) return AmiFlow::Stop;
  s.tableState = 0;
  if (last) AmiEndTable(p);
  return AmiFlow::Go;
}

}  // namespace

bool AmiAllocTables(AMIPROC* p) {
  AMIWORK& w = p->work;
  if (!w.maxRows || !w.maxColumns) return false;
  if (!Reserve(p, w.maxRows, w.maxColumns)) {
    w.maxCells = 0;
    return false;
  }
  return true;
}

int AmiFindFrame(AMIPROC* p, int frameId) {
  AMIWORK& w = p->work;
  for (int i = 0; i < w.frameCount; i++)
    if (w.frames[i].frameId == uint16_t(frameId)) return i;
  return -1;
}

bool AmiLoadTable(AMIPROC* p, int frameIndex) {
  AMIWORK& w = p->work;
  // Cleared first, so that a failed load does not leave the former table marked as loaded.
  w.loadedTable = -1;
  if (frameIndex < 0 || frameIndex >= w.frameCount) return false;
  AmiSeek(p, w.frames[frameIndex].framePos);
  if (!ReadTable(p)) return false;
  w.loadedTable = frameIndex;
  return true;
}

AmiFlow AmiTableStart(AMIPROC* p, uint8_t& paraState) {
  AMISPOT& s = p->spot;
  // The place after the table code is kept in the spot, as the cells' text lies elsewhere in the
  // file and AmiEndTable has to come back here.
  s.tableReturn = AmiTell(p);
  s.row = s.cell = 0;
  s.flags &= uint8_t(~AMIF_INCELL);
  // Text stands before the table, so its paragraph is ended first. State 2 is in the spot during
  // that break, so a stop there is told apart from one inside the table.
  if (paraState >= 4) {
    s.tableState = 2;
    if (AmiPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_PARA), int32_t(0)) == 1) return AmiFlow::Stop;
    s.tableState = 0;
  }
  if (!AmiLoadTable(p, s.tableFrame)) {
    // A table the arrays cannot hold, or one without rows or columns, is no table.
    AmiSeek(p, s.tableReturn);
    s.tableReturn = 0;
    return AmiFlow::Go;
  }
  AmiPut<SORTN_BEGINTABLE>(p);
  if (AmiNextCell(p) == AmiFlow::Stop) return AmiFlow::Stop;
  paraState = 0;
  return AmiFlow::Go;
}

// Goes to the next cell that has text. The empty cells passed on the way still get their breaks
// and row formats, so the columns stay in line.
AmiFlow AmiNextCell(AMIPROC* p) {
  AMISPOT& s = p->spot;
  AmiPlain(p);
  s.flags &= uint8_t(~AMIF_INCELL);
  for (;;) {
    const AMICELL* cell = Cell(p, s.row, s.cell);
    if (!cell) {
      // Past the table (a spot the loaded definition does not hold): the table is over.
      AmiEndTable(p);
      return AmiFlow::Go;
    }
    if (cell->textPos != 0) break;
    // The spot moves on before the break is sent; a read stopped by the break then resumes at the
    // following cell and does not send this one twice.
    s.cell++;
    if (s.cell >= p->work.tableColumns) {
      bool ended;
      if (FinishRow(p, &ended) == AmiFlow::Stop) return AmiFlow::Stop;
      if (ended) return AmiFlow::Go;
    } else if (AmiPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLECELL), int32_t(0)) == 1) {
      return AmiFlow::Stop;
    }
    ClearAlign(p);
  }
  AmiSeek(p, Cell(p, s.row, s.cell)->textPos);
  s.flags |= AMIF_INCELL;
  return AmiFlow::Go;
}

// Closes the cell whose text has ended and goes on to the next. With flag 0x40 the text sits one
// bracket deeper, and the rest of the outer one is skipped first.
AmiFlow AmiCellEnd(AMIPROC* p) {
  AMISPOT& s = p->spot;
  AmiPlain(p);
  const AMICELL* cell = Cell(p, s.row, s.cell);
  if (cell && (cell->flags & 0x40)) AmiBracketBoy(p, 1);
  s.flags &= uint8_t(~AMIF_INCELL);
  s.cell++;
  if (s.cell < p->work.tableColumns) {
    if (AmiPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLECELL), int32_t(0)) == 1) return AmiFlow::Stop;
    ClearAlign(p);
    return AmiNextCell(p);
  }
  bool ended;
  if (FinishRow(p, &ended) == AmiFlow::Stop) return AmiFlow::Stop;
  if (ended) return AmiFlow::Go;
  return AmiNextCell(p);
}

void AmiEndTable(AMIPROC* p) {
  AMISPOT& s = p->spot;
  AmiSeek(p, s.tableReturn);
  s.tableReturn = 0;
  s.flags &= uint8_t(~AMIF_INCELL);
  AmiPut<SORTN_ENDTABLE>(p);
}

// Tries to read a whole cell as a number and send it in the style's format. Nothing is sent until
// the end of the cell is found, so a failed try leaves no output.
bool AmiPutNumber(AMIPROC* p) {
  AMIWORK& w = p->work;
  const AMISTYLE& st = w.styles[w.paraStyle];
  int32_t back = AmiTell(p);
  char text[100];
  int n = 0;
  bool number = true, complete = false, symbol = false, minus = false;
  int commas = 0, dots = 0, symbols = 0;
  while (number && !complete) {
    int c = AmiGet(p);
    if (c < 0) {
      number = false;
      break;
    }
    bool digitLike = (c >= '0' && c <= '9') || c == ',' || c == '-' || c == '.' || c == '%';
    bool isSymbol = !digitLike && st.numChars[2] >= 0x20 && c == st.numChars[2];
    if (digitLike || isSymbol) {
      // A second comma, point, minus or symbol makes it text, so "1,234,567" is not taken as a
      // number.
      if (c == ',' && ++commas > 1) number = false;
      if (c == '.' && ++dots > 1) number = false;
      if (c == '-') {
        if (minus) number = false;
        minus = true;
      }
      if (c == '%') symbol = true;
      if (isSymbol) {
        symbol = true;
        if (++symbols > 1) number = false;
      }
      if (n >= 99) number = false;
      else text[n++] = char(c);
    } else if (c == '<') {
      AmiBracketBoy(p, 1);
    } else if (c == '\r') {
    } else if (c == '\n') {
      // The cell ends at a line end, or a line end and an empty line, followed by ">". The bracket
      // is put back for the code that handles the end of the cell.
      int d = AmiGet(p);
      if (d == '>') {
        AmiUnget(p, d);
        complete = true;
      } else if (d == '\r') {
        int e = AmiGet(p), f = AmiGet(p);
        if (e == '\n' && f == '>') {
          AmiUnget(p, f);
          complete = true;
        } else {
          number = false;
        }
      }
    } else if (c >= 0x20) {
      number = false;
    }
  }
  if (!number) {
    // The stream is left one byte past where it stood at entry; the caller has to deal with that
    // first byte, or the text loses it.
    AmiSeek(p, back + 1);
    return false;
  }
  text[n] = 0;
  // "1.500" becomes "1.5" and "12.000" becomes "12". The test for a point keeps "100" from being
  // cut to "1".
  if (st.numKind == 1 && !commas && !symbol && dots) {
    while (n > 0 && text[n - 1] == '0') text[--n] = 0;
    if (n > 0 && text[n - 1] == '.') text[--n] = 0;
  }
  auto put = [&](int c) { AmiPut<SORTN_PUTCHAR>(p, uint16_t(uint8_t(c))); };
  uint16_t nf = st.numFlags;
  // The minus goes before or after the digits by bit 0x20 and brackets are added by bit 0x40, so
  // -3 with both bits gives "(3-)". The digit loop leaves the minus out, as it is sent here.
  if (minus && !(nf & 0x20)) put('-');
  if (minus && (nf & 0x40)) put('(');
  if (st.numKind == 3 && !symbol && (nf & 0x100)) put(st.numChars[2]);
  for (int i = 0; i < n; i++)
    if (text[i] != '-') put(text[i]);
  if (st.numKind == 3 && !symbol && !(nf & 0x100)) put(st.numChars[2]);
  if (minus && (nf & 0x20)) put('-');
  if (st.numKind == 4 && !symbol) put('%');
  if (minus && (nf & 0x40)) put(')');
  return true;
}

namespace {

// The product is formed in 64 bits, as two 32-bit values may overflow; a zero size gives no crop.
int32_t Crop(int64_t a, int64_t b, int64_t divisor) { return divisor ? int32_t(a * b / divisor) : 0; }

}  // namespace

// Expects the stream at an object line such as "2,pic.bmp,100,200,0,0,": a number, a name whose
// ending chooses the format, two pairs of offset and length, and a link path. A line without a
// point sends nothing.
void AmiPutObject(AMIPROC* p, const AMIFRAMEREC& f, const AMIFRAME& fr) {
  AmiReadNumber(p);
  int c;
  do c = AmiGet(p);
  while (c >= 0 && c != '\n' && c != '.');
  if (c != '.') return;
  char letters[4] = {0, 0, 0, 0};
  int n = 0;
  for (;;) {
    c = AmiGet(p);
    if (c < 'A' || c > 'z') break;
    // The ending is compared in lower case by its first three letters; a shorter one matches no
    // known kind.
    if (n < 3) letters[n] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    n++;
  }
  int32_t a = AmiReadLong(p), b = AmiReadLong(p), cc = AmiReadLong(p), d = AmiReadLong(p);
  char link[100];
  AmiReadLine(p, link, sizeof link);
  std::string_view kind(letters, n >= 3 ? 3 : 0);

  CHGRAPHICOBJECT g{};
  g.size = sizeof g;
  int32_t W = int16_t(f.right - f.left), H = int16_t(f.bottom - f.top);
  g.naturalHeight = g.shownHeight = H;
  g.naturalWidth = g.shownWidth = W;
  g.picture.offset = a;
  g.picture.length = b;
  if (kind == "bmp") g.formatId = 1500;
  else if (kind == "wmf") g.formatId = 5000;
  else if (kind == "sdw") g.formatId = 1511;
  else if (kind == "pcx") g.formatId = 1502;
  else if (kind == "tgf") g.formatId = 0;
  else if (cc != 0) g.formatId = 5002;
  else if (a != 0) g.formatId = 0;
  else return;
  // An ole object keeps its own data in the first pair and, when the third value is nonzero, a
  // picture of it in the second.
  if (kind == "ole") {
    g.sources = SOGO_OLE | (cc ? SOGO_PICTURE : 0);
    g.object.offset = a;
    g.object.length = b;
    g.picture.offset = cc ? cc : 0;
    g.picture.length = cc ? d : 0;
  } else if (g.formatId == 5002) {
    g.sources = SOGO_PICTURE;
    g.picture.offset = cc;
    g.picture.length = d;
  } else {
    g.sources = SOGO_PICTURE;
  }
  int32_t pw = fr.pictureWidth, ph = fr.pictureHeight;
  // A picture up to 30 units smaller than its frame counts as fitting it: 5740 in a frame of 5760
  // is taken as 5760 and gets no crop.
  if (W > pw && W - pw <= 30) pw = W;
  if (H > ph && H - ph <= 30) ph = H;
  // The crops are scaled from picture to frame units. A frame of 5760 x 2880, a picture of 11520 x
  // 5760 and offsets 2880 and 1440 give 720, -1440, 720 and 4320.
  g.crop[0] = Crop(H, fr.offsetY, ph);
  g.crop[1] = -Crop(W, fr.offsetX, pw);
  g.crop[2] = Crop(H, int64_t(ph) - H - fr.offsetY, ph);
  g.crop[3] = Crop(W, int64_t(fr.offsetX) - W + pw, pw);
  if (f.lineFlags & 0x01) g.borders[1] = AmiBorder(f.lineType);
  if (f.lineFlags & 0x02) g.borders[0] = AmiBorder(f.lineType);
  if (f.lineFlags & 0x04) g.borders[3] = AmiBorder(f.lineType);
  if (f.lineFlags & 0x10) g.borders[2] = AmiBorder(f.lineType);
  // Without data at the first offset a link path makes it a linked picture. With neither a path
  // nor a second pair nothing is sent.
  if (a == 0) {
    if (link[0]) {
      g.picture.offset = g.picture.length = 0;
      g.picture.linked = 1;
      g.formatId = 0;
      // The object was zeroed, and one byte is left out of the copy, so a path that is too long is
      // cut but still ends in NUL.
      std::strncpy(g.picture.path, link, sizeof g.picture.path - 1);
    } else if (cc == 0) {
      return;
    }
  }
  AmiPut<SORTN_PUTGRAPHICOBJECT>(p, static_cast<const CHGRAPHICOBJECT*>(&g));
}
