// The word-processing token stream: characters, attributes, paragraph properties placed at
// the paragraph's start, paragraph and section breaks, the cutting of the stream into chunks
// and the rebuild of a chunk, including one that starts inside a paragraph.
#include <byterun.h>

#include <algorithm>

#include "wp.h"

namespace chunker {

namespace {

// Result 2 or more is the byte to store, 1 marks a character with no mapping, and 0 one that
// PutCharX has to write with 0xFF in place of the byte. A code of 256 or above is past the table
// and counts as unmapped.
inline BYTE Translate(const ChState& st, uint16_t c) { return c < 256 ? st.xlat[c] : 1; }

// Needs 4 bytes: the two-byte token head and two operand bytes. The call is counted even when
// nothing was written, because a rebuild finds its place by the number of calls and not by the
// bytes stored.
void PutSpecial(ChState& st, uint16_t kind, uint16_t flags) {
  // A full chunk is dealt with before the call is counted, so the position recorded for the cut is
  // the one just before this call, and a continued chunk begins with it.
  if (WpRoom(st, 4)) {
    BYTE op[2] = {static_cast<BYTE>(flags), static_cast<BYTE>(kind)};
    WpToken(st, CHT_SPECIALCHAR, op, 2);
  }
  if (flags & SOCF_COUNT) WpCounted(st); else WpUncounted(st);
}

// Both outcomes take 4 bytes, so one room check covers them. An unmapped character becomes a
// special character but keeps the caller's flags, and so moves the character count exactly when
// the caller asked for it.
void PutCharX(ChState& st, uint16_t c, uint16_t flags) {
  if (WpRoom(st, 4)) {
    BYTE t = Translate(st, c);
    if (t == 1) {
      BYTE op[2] = {static_cast<BYTE>(flags), SOSPECIAL_UNMAPPED};
      WpToken(st, CHT_SPECIALCHAR, op, 2);
    } else {
      BYTE op[2] = {static_cast<BYTE>(flags), static_cast<BYTE>(t ? t : 0xFF)};
      WpToken(st, CHT_CHARX, op, 2);
    }
  }
  if (flags & SOCF_COUNT) WpCounted(st); else WpUncounted(st);
}

// Each path moves the character count by one: directly for a plain byte, through SOCF_COUNT for
// the two token forms.
void PutChar(ChState& st, uint16_t c) {
  BYTE t = Translate(st, c);
  if (t >= 2) {
    if (WpRoom(st, 1)) st.buffer[st.fill++] = t;
    WpCounted(st);
  } else if (t == 1) {
    PutSpecial(st, SOSPECIAL_UNMAPPED, SOCF_COUNT);
  } else {
    PutCharX(st, c, SOCF_COUNT);
  }
}

[[gnu::noinline, gnu::cold]] void PutCharSlow(ChState& st, uint16_t c) { PutChar(st, c); }

// Reserves empty tab slots at the front of a chunk, so the first paragraph's tab stops can be
// filled in without moving text. Layout: two head bytes, a two-byte slot count, then 10 bytes per
// slot, which puts slot 0 at offset 4 and slot 1 at 14.
void WriteOpening(ChState& st) {
  BYTE tok[CH_OPENINGTOKENSIZE] = {};
  tok[0] = CHT_ESCAPE;
  tok[1] = CHT_TABSTOPS;
  tok[2] = CH_OPENINGTABS;
  for (int i = 0; i < CH_OPENINGTABS; i++) tok[4 + 10 * i] = CHTAB_UNUSED;
  WpPut(st, tok, sizeof(tok));
}

// Inserts a paragraph-property token at the paragraph's start, after the properties already
// there; the paragraph's text written so far moves up.
void InsertProp(ChState& st, BYTE code, const void* op, WORD opLen, LONG& off) {
  // Property calls are counted neither as characters nor as events, so dropping one here does not
  // shift the positions a rebuild looks for.
  if (st.wp.propsOff || st.discard || !st.buffer) return;
  WORD len = static_cast<WORD>(2 + opLen);
  if (st.fill + len > CH_CHUNKLIMIT) {
    WpChunkFull(st);  // the property is dropped
    return;
  }
  // Example: with paraStart 100, nothing inserted and fill 150, a two-byte operand gives len 4.
  // The text at 100 to 149 moves to 104 to 153, the operand offset is 102, and the next property
  // goes in at 104. Offsets handed out earlier stay valid because each new token lands behind
  // them.
  WORD pos = static_cast<WORD>(st.wp.paraStart + st.wp.inserted);
  memmove(st.buffer + pos + len, st.buffer + pos, st.fill - pos);
  st.buffer[pos] = CHT_ESCAPE;
  st.buffer[pos + 1] = code;
  memcpy(st.buffer + pos + 2, op, opLen);
  st.wp.inserted = static_cast<WORD>(st.wp.inserted + len);
  st.fill = static_cast<WORD>(st.fill + len);
  // The offset of the operand, past the two head bytes, which is where UpdateProp overwrites it.
  off = pos + 2;
}

// Overwrites an operand in place, so its length has to match the inserted one. A negative offset
// means the paragraph has no such token.
void UpdateProp(ChState& st, const void* op, WORD opLen, LONG off) {
  if (off < 0 || !st.buffer || off + opLen > st.fill) return;
  memcpy(st.buffer + off, op, opLen);
}

// Picks the routine for each property slot from the recorded offsets: the first call in a
// paragraph inserts a token, later ones overwrite it, so a paragraph holds one token of each kind.
// Has to run again whenever the offsets or propsOff are reset.
void BindProps(ChState& st) {
  WpState& w = st.wp;
  if (w.propsOff) {
    for (int id : {6, 7, 8, 9, 10, 11, 46}) st.Unbind(id);
    return;
  }
  if (w.offAlign >= 0) st.Bind<SORTN_PUTPARAALIGN>(&_SOUPDATEPARAALIGN);
  else st.Bind<SORTN_PUTPARAALIGN>(&_SOPUTPARAALIGN);
  if (w.offIndents >= 0) st.Bind<SORTN_PUTPARAINDENTS>(&_SOUPDATEPARAINDENTS);
  else st.Bind<SORTN_PUTPARAINDENTS>(&_SOPUTPARAINDENTS);
  if (w.offSpacing >= 0) st.Bind<SORTN_PUTPARASPACING>(&_SOUPDATEPARASPACING);
  else st.Bind<SORTN_PUTPARASPACING>(&_SOPUTPARASPACING);
  if (w.offMargins >= 0) st.Bind<SORTN_PUTMARGINS>(&_SOUPDATEPAGEMARGINS);
  else st.Bind<SORTN_PUTMARGINS>(&_SOPUTMARGINS);
  st.Bind<SORTN_STARTTABSTOPS>(&_SOSTARTTABSTOPS);
  st.Bind<SORTN_PUTTABSTOP>(&_SOPUTTABSTOP);
  st.Bind<SORTN_ENDTABSTOPS>(&_SOENDTABSTOPS);
}

// ---- Skipping: the forms installed while a continued chunk is rebuilt up to its start ------

int16_t SkipSpecialCharX(uint16_t kind, uint16_t flags, int32_t user1, int32_t user2);

// Begin and end of a table as the pass in progress writes them.
int16_t BeginTableNow(int32_t user1, int32_t user2) {
  // The choice is made when the call arrives, since one skip form serves both a first build and a
  // rebuild.
  WP_STATE(0);
  return st->Building() ? _SOBEGINTABLE(user1, user2) : _SOBEGINTABLEAGAIN(user1, user2);
}
int16_t EndTableNow(int32_t user1, int32_t user2) {
  WP_STATE(0);
  return st->Building() ? _SOENDTABLE(user1, user2) : _SOENDTABLEAGAIN(user1, user2);
}

// Each form here has to count a call just as its normal form does, or the skip would end at the
// wrong call. The string slot keeps its normal routine because that one sends characters through
// whatever the character slot holds.
void BindSkipForms(ChState& st) {
  st.Bind<SORTN_PUTCHAR>(&_SOPUTDELETEDCHAR);
  st.Bind<SORTN_PUTCHARX>(&_SOPUTDELETEDCHARX);
  st.Bind<SORTN_PUTSPECIALCHARX>(&SkipSpecialCharX);
  st.Bind<SORTN_PUTSTRING>(&_SOPUTSTRING);
  st.Bind<SORTN_PUTCHARATTR>(&_SOPUTDELETEDCHARATTR);
  st.Bind<SORTN_PUTCHARHEIGHT>(&_SOPUTDELETEDCHARHEIGHT);
  st.Bind<SORTN_PUTBREAK>(&_SOPUTDELETEDBREAK);
  st.Bind<SORTN_TAGBEGIN>(&SkipUncounted<int32_t>::Run<&_SOTAGBEGIN>);
  st.Bind<SORTN_TAGEND>(&SkipUncounted<>::Run<&_SOTAGEND>);
  st.Bind<SORTN_PUTCHARFONTBYID>(&SkipUncounted<int32_t>::Run<&_SOPUTCHARFONTBYID>);
  st.Bind<SORTN_PUTCHARFONTBYNAME>(&SkipUncounted<uint16_t, LPCSTR>::Run<&_SOPUTCHARFONTBYNAME>);
  st.Bind<SORTN_BEGINTABLE>(&SkipUncounted<>::Run<&BeginTableNow>);
  st.Bind<SORTN_ENDTABLE>(&SkipUncounted<>::Run<&EndTableNow>);
  st.Bind<SORTN_PUTGRAPHICOBJECT>(&SkipUncounted<const CHGRAPHICOBJECT*>::Run<&_SOPUTGRAPHICOBJECT>);
  // Paragraph properties are ignored while skipping: the paragraph's start lies in an earlier
  // chunk, so there is no place here to insert them.
  for (int id : {6, 7, 8, 9, 10, 11, 46, 56, 57}) st.Unbind(id);
}

// The chunk starts at the call that finds the count at target with that many uncounted calls
// already made since the last counted one.
void StartSkip(ChState& st, LONG target, LONG events) {
  st.skipTarget = target;
  st.wp.skipEvents = events;
  st.flags |= CHF_SKIPPING;
  st.flags &= ~CHF_SKIPBREAK;
  BindSkipForms(st);
}

// The caller still has to pass on the call that ended the skip: the slots are rebound here, but
// that call already came in through the old routine.
void EndSkip(ChState& st) {
  st.flags &= ~(CHF_SKIPPING | CHF_SKIPBREAK);
  WpInstallTextSet(st);
}

// A sub-document can open during a skip as well as in normal text. CHF_SKIPPING stays set
// throughout, and so tells which set of routines to put back.
void RestoreAfterSubdoc(ChState& st) {
  if (Skipping(st)) BindSkipForms(st);
  else WpInstallTextSet(st);
}

// Returns 1 when the chunk takes no more, 0 to go on.
int16_t ParaBreak(ChState& st) {
  if (st.discard || !WpBreakToken(st, CHBREAK_PARA)) return 1;
  WpCounted(st);
  if (!st.Building()) {
    // Tested after the break is counted, since the restart point was also recorded after counting.
    // A match means the first build was cut right behind this break.
    if (WpAtRecordedEnd(st)) {
      WpClose(st);
      return 1;
    }
    WpResetParaProps(st);
    return 0;
  }
  WpResetParaProps(st);
  // Inside a table a paragraph's end is no place to cut, so the earlier restart point stays in
  // force.
  if (!st.wp.table.inTable) WpRecordRestart(st);
  return 0;
}

// Whether the chunk holds anything besides its opening token: a section whose chunks hold
// nothing stays empty, and the view reports it as such.
bool HasContent(const ChState& st) { return st.fill > st.wp.opening; }

// Ends the input. The break token may itself overflow the chunk: if that cuts the chunk at a
// restart point, discard is set and the end is left to the next chunk's read; if the paragraph
// continues in a fresh buffer, the token goes there.
int16_t EofBreak(ChState& st) {
  bool content = HasContent(st);  // before the end-of-input token
  if (st.Building() && content) st.Section().flags &= ~CHSF_EMPTY;
  if (st.discard) return 1;
  WpBreakToken(st, CHBREAK_EOF);
  if (st.discard) return 1;
  WpCounted(st);
  if (st.Building()) {
    // Fetched after the break token is written, because a full chunk may have made another entry
    // the current one.
    CHCHUNKENTRY* e = st.CurEntry();
    e->u.wp.endCount = st.count;
    // Taken before WpClose adds the end token, so the recorded size leaves that token out, as it
    // does wherever a chunk is ended.
    e->u.wp.bytes = st.fill;
    st.Section().flags |= CHSF_COMPLETE;
    st.atEnd = true;
    CompleteChunk(st, st.chunk, content);
  }
  WpClose(st);
  return 1;
}

// Ends the chunk without writing a break token. In a first build it also creates the record of the
// following section; a rebuild just closes.
int16_t SectionBreak(ChState& st) {
  if (st.discard) return 1;
  if (st.Building()) {
    // Saved before the new record is made, so the complete flag goes to the section that has just
    // ended.
    int cur = st.sectionIndex;
    CreateSectionRecord(st);
    st.sections[cur].flags |= CHSF_COMPLETE;
    CHCHUNKENTRY* e = st.CurEntry();
    e->u.wp.bytes = st.fill;
    e->u.wp.endCount = st.count;
    CompleteChunk(st, st.chunk, HasContent(st));
  }
  WpClose(st);
  return 1;
}

// Row and cell are stored along with CHCF_INTABLE, so they mean something just when that flag is
// set. Flags are added and not cleared, which suits a newly made entry.
void SetTablePos(CHCHUNKENTRY* e, const WpTablePos& p) {
  e->u.wp.table = p.table;
  if (p.inTable) {
    e->flags2 |= CHCF_INTABLE;
    e->u.wp.row = p.row;
    e->u.wp.cell = p.cell;
    if (p.rowFormatGiven) e->flags2 |= CHCF_ROWFORMATGIVEN;
  }
}

}  // namespace

bool WpSkipReached(ChState& st) {
  if (!Skipping(st)) return true;
  // Example: with target 120 and skipEvents 2, calls arriving at count 120 with 0 or 1 events are
  // still skipped, and the one that finds 2 events is the first written. A count beyond the target
  // ends the skip too, in case a counted call came before the events were used up.
  if (st.count > st.skipTarget || (st.count == st.skipTarget && st.wp.events >= st.wp.skipEvents)) {
    EndSkip(st);
    return true;
  }
  return false;
}

void WpInstallTextSet(ChState& st) {
  // A closed chunk keeps its break slot bound, so that the reader's next break can still return 1
  // and tell it to stop.
  if (st.discard) {
    UnbindTextSet(st);
    st.Bind<SORTN_PUTBREAK>(&_SOPUTBREAK);
    return;
  }
  st.Bind<SORTN_PUTCHAR>(&_SOPUTCHAR);
  st.Bind<SORTN_PUTCHARX>(&_SOPUTCHARX);
  st.Bind<SORTN_PUTSPECIALCHARX>(&_SOPUTSPECIALCHARX);
  st.Bind<SORTN_PUTSTRING>(&_SOPUTSTRING);
  st.Bind<SORTN_PUTCHARATTR>(&_SOPUTCHARATTR);
  st.Bind<SORTN_PUTCHARHEIGHT>(&_SOPUTCHARHEIGHT);
  st.Bind<SORTN_PUTBREAK>(&_SOPUTBREAK);
  st.Unbind(SORTN_SUBDOCINFO);
  st.Bind<SORTN_TAGBEGIN>(&_SOTAGBEGIN);
  st.Bind<SORTN_TAGEND>(&_SOTAGEND);
  st.Bind<SORTN_PUTCHARFONTBYID>(&_SOPUTCHARFONTBYID);
  st.Bind<SORTN_PUTCHARFONTBYNAME>(&_SOPUTCHARFONTBYNAME);
  BindProps(st);
  WpBindTableRoutines(st);
  st.Bind<SORTN_PUTGRAPHICOBJECT>(&_SOPUTGRAPHICOBJECT);
}

// Makes the present fill the start of a new paragraph. Clearing propsOff lets the paragraph after
// a continued one have properties again; BindProps comes last because it reads the fields set
// above.
void WpResetParaProps(ChState& st) {
  WpState& w = st.wp;
  w.paraStart = st.fill;
  w.inserted = 0;
  w.offAlign = w.offIndents = w.offSpacing = w.offMargins = w.offTabs = -1;
  w.tabSlots = w.tabsGiven = 0;
  w.propsOff = false;
  BindProps(st);
}

// Remembers the present position as the place to cut if the chunk fills up later: where to read
// from, how many bytes to keep, and the counts as they stand. Must run after the break before it
// is counted and written.
void WpRecordRestart(ChState& st) {
  CaptureSpot(st);
  WpRestart& r = st.wp.restart;
  r.spot = st.stores.capture;
  r.offset = st.fill;
  r.count = st.count;
  r.events = st.wp.events;
  r.table = st.wp.table;
  r.graphicNumber = st.wp.graphicNumber;
  r.build = st.build;
  // The section's table and graphic totals live outside st.build, so they are put into the copy;
  // WpChunkFull hands it to WpTablesRestore when the text behind this point is to be read again.
  r.build.tableCount = st.Section().hdr.wp.tableCount;
  r.build.graphicCount = st.Section().graphicCount;
  WpSnapshotRow(st, r.build);
}

// The end token goes past st.fill with no check against the limit, so the buffer needs two bytes
// beyond CH_CHUNKLIMIT. Requires a buffer.
void WpClose(ChState& st) {
  st.discard = true;
  st.buffer[st.fill] = CHT_ESCAPE;
  st.buffer[st.fill + 1] = CHT_END;
  UnbindTextSet(st);
  st.Bind<SORTN_PUTBREAK>(&_SOPUTBREAK);
}

// Afterwards the caller must look at st.discard: when it is set nothing more may be written,
// otherwise the pending call goes into the fresh, empty buffer of a continued chunk.
void WpChunkFull(ChState& st) {
  if (!st.Building()) {
    // A rebuilt chunk ends exactly where its first build ended.
    WpClose(st);
    st.fill = 0;
    return;
  }
  if (AtChunkCap(st)) {
    // No further chunk may be made: the section (and the reading) ends with this one, which
    // keeps everything it holds, and says it was cut.
    st.buffer[st.fill] = CHT_ESCAPE;
    st.buffer[st.fill + 1] = CHT_END;
    CHCHUNKENTRY* e = st.CurEntry();
    e->u.wp.bytes = st.fill;
    e->u.wp.endCount = st.count;
    // Here -1 says the chunk ended by being full and not at a recorded break, so WpAtRecordedEnd
    // does not match in a rebuild, which then stops when it fills up in turn.
    st.Aux(st.sectionIndex, st.chunk).endEvents = -1;
    st.Section().flags |= CHSF_COMPLETE | CHSF_CUT;
    st.atEnd = true;
    CompleteChunk(st, st.chunk, true);
    WpClose(st);
    return;
  }
  int sec = st.sectionIndex;
  WORD cur = st.chunk;
  WORD next = EndChunkAndStartNext(st);
  CHCHUNKENTRY* e = st.Entry(sec, cur);
  CHCHUNKENTRY* n = st.Entry(sec, next);
  WpRestart& r = st.wp.restart;
  // An offset above 0 means a restart point was recorded in this chunk. Example: recorded at
  // offset 3000 and count 2900, it leaves this chunk 3000 bytes and starts the next one at count
  // 2900; whatever was written behind offset 3000 is read again.
  if (r.offset > 0) {
    // Cut at the last paragraph (or row) start: the rest of the paragraph is read again into
    // the next chunk, which starts there with the bookkeeping as it stood there.
    st.buffer[r.offset] = CHT_ESCAPE;
    st.buffer[r.offset + 1] = CHT_END;
    e->u.wp.bytes = r.offset;
    e->u.wp.endCount = r.count;
    st.Aux(sec, cur).endEvents = r.events;
    n->flags |= CHCF_REMEASURE;
    n->spot = SaveSpot(st, r.spot.data());
    n->u.wp.startCount = n->u.wp.paraStartCount = r.count;
    n->u.wp.graphicsBefore = r.graphicNumber;
    SetTablePos(n, r.table);
    st.Aux(sec, next).skipEvents = 0;
    // The text behind the cut will be read a second time, so tables and graphics met there must
    // not stay in the totals.
    WpTablesRestore(st, r.build);
    st.discard = true;
    UnbindTextSet(st);
    st.Bind<SORTN_PUTBREAK>(&_SOPUTBREAK);
  } else {
    // One paragraph fills the chunk: it goes on in a continued chunk.
    st.buffer[st.fill] = CHT_ESCAPE;
    st.buffer[st.fill + 1] = CHT_END;
    e->u.wp.bytes = st.fill;
    e->u.wp.endCount = st.count;
    st.Aux(sec, cur).endEvents = -1;
    n->flags |= CHCF_REMEASURE;
    n->flags2 |= CHCF_CONTINUED;
    // The next chunk is read from the same spot as this one and skips forward. Example: a
    // paragraph starting at count 500 that fills the chunk at 4500, one event later, gives
    // paraStartCount 500, startCount 4500 and skipEvents 1. A third chunk copies 500 again, so
    // each of them counts from the paragraph's start.
    n->spot = e->spot;
    n->u.wp.paraStartCount = e->u.wp.paraStartCount;
    n->u.wp.startCount = st.count;
    n->u.wp.graphicsBefore = st.wp.graphicNumber;
    SetTablePos(n, st.wp.table);
    st.Aux(sec, next).skipEvents = st.wp.events;

    ContinueInFreshBuffer(st, cur, next, CH_CHUNKSIZE);
    WpState& w = st.wp;
    w.paraStart = w.inserted = 0;
    w.offAlign = w.offIndents = w.offSpacing = w.offMargins = w.offTabs = -1;
    w.tabSlots = w.tabsGiven = 0;
    // The paragraph's start is not in this buffer, so there is nowhere to insert its properties
    // until the next paragraph begins.
    w.propsOff = true;
    w.opening = 0;
    // The old offset belongs to the previous buffer. Left in place, it would make the next
    // overflow cut this chunk at a position that was not recorded in it.
    r.offset = 0;
    BindProps(st);
  }
  st.fill = 0;
}

// Prepares the state for one read of the current chunk, whether first build or rebuild. The buffer
// must be there already, since the opening token is written into it.
void WpSetup(ChState& st) {
  st.discard = false;
  st.fill = 0;
  st.subdocDepth = 0;
  st.flags &= ~(CHF_SKIPPING | CHF_SKIPBREAK | CHF_INTABLE);
  CHCHUNKENTRY* e = st.CurEntry();
  if (st.Building() && (st.Section().flags & CHSF_FIRSTPASS) && st.chunk == 0)
    e->u.wp.startCount = e->u.wp.paraStartCount = e->u.wp.endCount = 0;
  // The spot's storage is moved out and back so that it outlives the reset of the rest.
  std::vector<BYTE> keep = std::move(st.wp.restart.spot);
  st.wp = WpState{};
  st.wp.restart.spot = std::move(keep);
  e->flags |= CHCF_REMEASURE;
  if (!st.Building()) e->flags2 &= ~0x03;
  bool continued = (e->flags2 & CHCF_CONTINUED) != 0;
  if (!continued) {
    WriteOpening(st);
    st.wp.paraStart = 0;
    // The opening token counts as already inserted, so the first paragraph's properties go behind
    // it, and its tab slots are used for that paragraph's stops.
    st.wp.inserted = CH_OPENINGTOKENSIZE;
    st.wp.offTabs = 0;
    st.wp.tabSlots = CH_OPENINGTABS;
    st.wp.opening = CH_OPENINGTOKENSIZE;
  } else {
    st.wp.propsOff = true;
  }
  WpTablesOnSetup(st, e);
  st.wp.graphicNumber = e->u.wp.graphicsBefore;
  // Counting starts at the paragraph's start, where the read begins. For a continued chunk this
  // can lie before startCount, and the difference is what the skip covers.
  st.count = e->u.wp.paraStartCount;
  // Has to come before StartSkip, which replaces these routines with the skip forms.
  WpInstallTextSet(st);
  if (continued) {
    LONG events = st.Aux(st.sectionIndex, st.chunk).skipEvents;
    if (e->u.wp.paraStartCount != e->u.wp.startCount || events != 0)
      StartSkip(st, e->u.wp.startCount, events);
  }
}

// Does nothing when a break or a full chunk has already closed the chunk. Otherwise an open
// sub-document or an unfinished skip is dropped, so that the end is written normally.
void WpEndRead(ChState& st) {
  if (st.discard) return;
  // The reader returned without ending the chunk: its input is over.
  st.subdocDepth = 0;
  st.flags &= ~(CHF_SKIPPING | CHF_SKIPBREAK);
  EofBreak(st);
}

int16_t WpBreak(ChState& st, int16_t code) {
  switch (code) {
    case SOBREAK_PARA:
      return ParaBreak(st);
    case SOBREAK_EOF:
      return EofBreak(st);
    case SOBREAK_SECTION:
      return SectionBreak(st);
    // The text routines are taken away for the length of the sub-document, so its content is
    // neither stored nor counted, in a build or a rebuild.
    case SOBREAK_SUBDOCSTART:
      UnbindTextSet(st);
      st.subdocDepth++;
      st.Bind<SORTN_PUTBREAK>(&_SOSUBDOCPUTBREAK);
      return 0;
    // An end with no open sub-document changes nothing; the end of an open one goes to
    // _SOSUBDOCPUTBREAK.
    case SOBREAK_SUBDOCEND:
      return 0;
    case SOBREAK_TABLEROW:
      return WpTableRowBreak(st);
    case SOBREAK_TABLECELL:
      return WpTableCellBreak(st);
    default:
      return st.discard ? 1 : 0;
  }
}

// Clears the section's table fields and the build bookkeeping, then binds the routines.
void WpDeclare(ChState& st) {
  CHSECTIONINFO& s = st.Section();
  s.hdr.wp.tableCount = 0;
  s.hdr.wp.tableData = 0;
  s.hdr.wp.tableIndex = 0;
  st.build = WpBuild{};
  st.Bind<SORTN_STARTFONTTABLE>(&_SOSTARTFONTTABLE);
  st.Bind<SORTN_BEGINTABLE>(&_SOBEGINTABLE);
  st.Bind<SORTN_PUTGRAPHICOBJECT>(&_SOPUTGRAPHICOBJECT);
  WpInstallTextSet(st);
}

namespace {

// Stands apart from SkipUncounted because the flags decide whether the call moves the character
// count, as in PutSpecial.
int16_t SkipSpecialCharX(uint16_t kind, uint16_t flags, int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (WpSkipReached(*st)) return _SOPUTSPECIALCHARX(kind, flags, user1, user2);
  if (flags & SOCF_COUNT) WpCounted(*st); else WpUncounted(*st);
  return 0;
}

}  // namespace

}  // namespace chunker

using namespace chunker;

int16_t _SOPUTCHAR(uint16_t ch, int32_t user1, int32_t user2) {
  WP_STATE(0);
  // Most characters translate to themselves and fit: stored here; the rest take the full path.
  if (ch < 256 && st->fill < CH_CHUNKLIMIT && !st->discard && st->buffer) {
    BYTE t = st->xlat[ch];
    if (t >= 2) [[likely]] {
      st->buffer[st->fill++] = t;
      WpCounted(*st);
      return 0;
    }
  }
  PutCharSlow(*st, ch);
  return 0;
}

int16_t _SOPUTCHARX(uint16_t ch, uint16_t flags, int32_t user1, int32_t user2) {
  WP_STATE(0);
  PutCharX(*st, ch, flags);
  return 0;
}

int16_t _SOPUTSPECIALCHARX(uint16_t kind, uint16_t flags, int32_t user1, int32_t user2) {
  WP_STATE(0);
  PutSpecial(*st, kind, flags);
  return 0;
}

int16_t _SOPUTSTRING(LPCSTR text, uint16_t count, int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (!text) return 0;
  // Each character goes through whatever the character slot holds now, so a string sent while
  // skipping, or after the chunk closed, is treated exactly as its characters one by one.
  // While the slot holds the plain routine, characters that translate to something printable
  // and fit in the chunk are stored here in one loop, and while skipping, characters before
  // the chunk's start are counted in one step; any other character takes the full path.
  const VWSORTNPROC plain = SortnErase<SORTN_PUTCHAR>(&_SOPUTCHAR);
  const VWSORTNPROC deleted = SortnErase<SORTN_PUTCHAR>(&_SOPUTDELETEDCHAR);
  const BYTE* p = reinterpret_cast<const BYTE*>(text);
  // The slot is read again on each pass, because a call may change it: a full chunk can close and
  // a skip can end in the middle of the string. Once the slot is empty the rest of the string is
  // dropped.
  for (uint16_t i = 0; i < count;) {
    VWSORTNPROC r = st->bound[SORTN_PUTCHAR];
    if (!r) break;
    if (r == plain && !st->discard && st->buffer) {
      uint16_t run = count - i;
      // A chunk filled to the limit gives a run of 0, so nothing is stored here and the next
      // character goes through the slot, which applies the chunk-full rule.
      if (run > CH_CHUNKLIMIT - st->fill) run = uint16_t(CH_CHUNKLIMIT - st->fill);
      BYTE* out = st->buffer + st->fill;
      const BYTE* in = p + i;
      uint16_t k = 0;
      while (k < run) {
        if (st->asciiSame) {
          // A stretch of 32 to 126 is stored as it stands.
          size_t n = ByteRun(in + k, run - k, [](auto b) { return (b < 32) | (b > 126); });
          memcpy(out + k, in + k, n);
          k = uint16_t(k + n);
          if (k == run) break;
        }
        BYTE t = st->xlat[in[k]];
        // Stops before a character that needs a token. What was gathered so far is booked below,
        // the character itself goes through the slot, and the loop then resumes.
        if (t < 2) break;
        out[k++] = t;
      }
      if (k) {
        st->fill = static_cast<WORD>(st->fill + k);
        st->count += k;
        st->wp.events = 0;
        i = uint16_t(i + k);
        continue;
      }
    } else if (r == deleted && st->count < st->skipTarget) {
      // Each of these would only move the count: the character that reaches the target, and
      // what follows, go one by one.
      LONG k = std::min<LONG>(count - i, st->skipTarget - st->count);
      st->count += k;
      st->wp.events = 0;
      i = uint16_t(i + k);
      continue;
    }
    SortnCall<SORTN_PUTCHAR>(r, user1, user2, static_cast<uint16_t>(p[i]));
    i++;
  }
  return 0;
}

// Takes no part in the character count, so it is booked as an event; that lets a chunk begin
// between two attribute calls at the same count.
int16_t _SOPUTCHARATTR(uint16_t attr, uint16_t on, int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (WpRoom(*st, 4)) {
    BYTE op[2] = {static_cast<BYTE>(attr), static_cast<BYTE>(on ? 1 : 0)};
    WpToken(*st, CHT_ATTR, op, 2);
  }
  WpUncounted(*st);
  return 0;
}

int16_t _SOPUTCHARHEIGHT(uint16_t halfPoints, int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (WpRoom(*st, 4)) WpToken(*st, CHT_HEIGHT, &halfPoints, 2);
  WpUncounted(*st);
  return 0;
}

int16_t _SOTAGBEGIN(int32_t tag, int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (WpRoom(*st, 6)) WpToken(*st, CHT_TAGBEGIN, &tag, 4);
  WpUncounted(*st);
  return 0;
}

int16_t _SOTAGEND(int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (WpRoom(*st, 2)) WpToken(*st, CHT_TAGEND);
  WpUncounted(*st);
  return 0;
}

int16_t _SOPUTPARAALIGN(uint16_t align, int32_t user1, int32_t user2) {
  WP_STATE(0);
  InsertProp(*st, CHT_PARAALIGN, &align, 2, st->wp.offAlign);
  // The update form is bound when a token really went in. If the property was dropped, WpChunkFull
  // has already unbound this slot, and it must stay that way.
  if (st->wp.offAlign >= 0) st->Bind<SORTN_PUTPARAALIGN>(&_SOUPDATEPARAALIGN);
  return 0;
}

int16_t _SOUPDATEPARAALIGN(uint16_t align, int32_t user1, int32_t user2) {
  WP_STATE(0);
  UpdateProp(*st, &align, 2, st->wp.offAlign);
  return 0;
}

int16_t _SOPUTPARAINDENTS(int32_t left, int32_t right, int32_t first, int32_t user1, int32_t user2) {
  WP_STATE(0);
  LONG op[3] = {left, right, first};
  InsertProp(*st, CHT_PARAINDENTS, op, 12, st->wp.offIndents);
  if (st->wp.offIndents >= 0) st->Bind<SORTN_PUTPARAINDENTS>(&_SOUPDATEPARAINDENTS);
  return 0;
}

int16_t _SOUPDATEPARAINDENTS(int32_t left, int32_t right, int32_t first, int32_t user1, int32_t user2) {
  WP_STATE(0);
  LONG op[3] = {left, right, first};
  UpdateProp(*st, op, 12, st->wp.offIndents);
  return 0;
}

namespace {
#pragma pack(push, 1)
// Copied byte for byte into the stream, so it is packed: 2 + 3 * 4 = 14 bytes, where normal
// alignment would put a gap after kind.
struct SpacingOperand {
  WORD kind;
  LONG line, before, after;
};
#pragma pack(pop)
static_assert(sizeof(SpacingOperand) == 14);
}  // namespace

int16_t _SOPUTPARASPACING(uint16_t kind, int32_t line, int32_t before, int32_t after, int32_t user1,
                          int32_t user2) {
  WP_STATE(0);
  SpacingOperand op{kind, line, before, after};
  InsertProp(*st, CHT_PARASPACING, &op, sizeof(op), st->wp.offSpacing);
  if (st->wp.offSpacing >= 0) st->Bind<SORTN_PUTPARASPACING>(&_SOUPDATEPARASPACING);
  return 0;
}

int16_t _SOUPDATEPARASPACING(uint16_t kind, int32_t line, int32_t before, int32_t after, int32_t user1,
                             int32_t user2) {
  WP_STATE(0);
  SpacingOperand op{kind, line, before, after};
  UpdateProp(*st, &op, sizeof(op), st->wp.offSpacing);
  return 0;
}

int16_t _SOPUTMARGINS(int32_t left, int32_t right, int32_t user1, int32_t user2) {
  WP_STATE(0);
  LONG op[2] = {left, right};
  InsertProp(*st, CHT_MARGINS, op, 8, st->wp.offMargins);
  if (st->wp.offMargins >= 0) st->Bind<SORTN_PUTMARGINS>(&_SOUPDATEPAGEMARGINS);
  return 0;
}

int16_t _SOUPDATEPAGEMARGINS(int32_t left, int32_t right, int32_t user1, int32_t user2) {
  WP_STATE(0);
  LONG op[2] = {left, right};
  UpdateProp(*st, op, 8, st->wp.offMargins);
  return 0;
}

// A second list in the same paragraph reuses the token already there: its slots are marked unused
// and filled again from the first. Five slots followed by a list of two leave the last three
// marked unused.
int16_t _SOSTARTTABSTOPS(int32_t user1, int32_t user2) {
  WP_STATE(0);
  WpState& w = st->wp;
  if (w.propsOff || st->discard || !st->buffer) return 0;
  w.tabsGiven = 0;
  if (w.offTabs < 0) {
    BYTE n[2] = {0, 0};
    InsertProp(*st, CHT_TABSTOPS, n, 2, w.offTabs);
    if (w.offTabs >= 0) {
      // The other offsets point at an operand, this one at the token's head: the slot count is at
      // offTabs + 2 and slot i at offTabs + 4 + 10 * i.
      w.offTabs -= 2;  // the token's start, not its operand
      w.tabSlots = 0;
    }
  } else {
    for (WORD i = 0; i < w.tabSlots; i++) {
      WORD unused = CHTAB_UNUSED;
      memcpy(st->buffer + w.offTabs + 4 + 10 * i, &unused, 2);
    }
  }
  return 0;
}

int16_t _SOPUTTABSTOP(const CHTABSTOP* stop, int32_t user1, int32_t user2) {
  WP_STATE(0);
  WpState& w = st->wp;
  if (!stop || w.propsOff || st->discard || !st->buffer) return 0;
  if (w.offTabs < 0) {
    // A stop without a start: the paragraph's tab token begins here.
    _SOSTARTTABSTOPS(user1, user2);
    if (w.offTabs < 0) return 0;
  }
  if (w.tabsGiven < w.tabSlots) {
    memcpy(st->buffer + w.offTabs + 4 + 10 * w.tabsGiven, stop, 10);
  } else {
    if (st->fill + 10 > CH_CHUNKLIMIT) {
      WpChunkFull(*st);  // the stop is dropped
      return 0;
    }
    // No free slot is left, so the token grows by one. With offTabs 0 and 3 slots, end is 34:
    // everything from there moves up to 44, the stop goes in at 34 and the count becomes 4.
    WORD end = static_cast<WORD>(w.offTabs + 4 + 10 * w.tabSlots);
    memmove(st->buffer + end + 10, st->buffer + end, st->fill - end);
    memcpy(st->buffer + end, stop, 10);
    w.tabSlots++;
    memcpy(st->buffer + w.offTabs + 2, &w.tabSlots, 2);
    // Keeps the insertion point for further properties behind the longer token.
    w.inserted = static_cast<WORD>(w.inserted + 10);
    st->fill = static_cast<WORD>(st->fill + 10);
    // Properties inserted after the tab token moved up with the text, so their offsets follow;
    // those in front of it stay. Otherwise a later update would overwrite the wrong bytes.
    for (LONG* off : {&w.offAlign, &w.offIndents, &w.offSpacing, &w.offMargins})
      if (*off > w.offTabs) *off += 10;
  }
  w.tabsGiven++;
  return 0;
}

// Nothing is left to do at the end, since each stop is written and the slot count updated as the
// stop arrives.
int16_t _SOENDTABSTOPS(int32_t, int32_t) { return 0; }

// The test comes before the counting: the call that finds the start reached is already part of the
// chunk and must be written, and _SOPUTCHAR then counts it.
int16_t _SOPUTDELETEDCHAR(uint16_t ch, int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (WpSkipReached(*st)) return _SOPUTCHAR(ch, user1, user2);
  WpCounted(*st);
  return 0;
}

int16_t _SOPUTDELETEDCHARX(uint16_t ch, uint16_t flags, int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (WpSkipReached(*st)) return _SOPUTCHARX(ch, flags, user1, user2);
  if (flags & SOCF_COUNT) WpCounted(*st); else WpUncounted(*st);
  return 0;
}

// An attribute set before the chunk's start leaves no token in the rebuilt chunk; it just adds to
// the events.
int16_t _SOPUTDELETEDCHARATTR(uint16_t attr, uint16_t on, int32_t user1, int32_t user2) {
  return SkipUncounted<uint16_t, uint16_t>::Run<&_SOPUTCHARATTR>(attr, on, user1, user2);
}

int16_t _SOPUTDELETEDCHARHEIGHT(uint16_t halfPoints, int32_t user1, int32_t user2) {
  return SkipUncounted<uint16_t>::Run<&_SOPUTCHARHEIGHT>(halfPoints, user1, user2);
}

int16_t _SOPUTDELETEDBREAK(int16_t code, int32_t reserved, int32_t user1, int32_t user2) {
  WP_STATE(0);
  (void)reserved;
  switch (code) {
    case SOBREAK_PARA:
    case SOBREAK_TABLECELL:
    case SOBREAK_TABLEROW:
      if (WpSkipReached(*st)) return WpBreak(*st, code);
      if (code == SOBREAK_PARA) st->flags |= CHF_SKIPBREAK;
      // A row's end is booked as an event, while paragraph and cell ends move the character count.
      if (code == SOBREAK_TABLEROW) WpUncounted(*st); else WpCounted(*st);
      return 0;
    case SOBREAK_EOF:
    case SOBREAK_SECTION:
      // The input ended before the chunk's start: write what is there.
      EndSkip(*st);
      return WpBreak(*st, code);
    case SOBREAK_SUBDOCSTART:
      UnbindTextSet(*st);
      st->subdocDepth++;
      st->Bind<SORTN_PUTBREAK>(&_SOSUBDOCPUTBREAK);
      return 0;
    default:
      return 0;
  }
}

// Stands in the break slot while a sub-document is open. Paragraph, cell and row breaks inside it
// are swallowed, and depth counts nesting, so that the outermost end alone brings the text
// routines back.
int16_t _SOSUBDOCPUTBREAK(int16_t code, int32_t reserved, int32_t user1, int32_t user2) {
  WP_STATE(0);
  switch (code) {
    case SOBREAK_SUBDOCSTART:
      st->subdocDepth++;
      return 0;
    case SOBREAK_SUBDOCEND:
      if (st->subdocDepth) st->subdocDepth--;
      if (st->subdocDepth == 0) RestoreAfterSubdoc(*st);
      return 0;
    case SOBREAK_EOF:
    case SOBREAK_SECTION:
      // An unclosed sub-document must not swallow the end of the input.
      st->subdocDepth = 0;
      RestoreAfterSubdoc(*st);
      // With a skip still running, the end goes through the skip form, which ends the skip first
      // and then writes the break.
      return Skipping(*st) ? _SOPUTDELETEDBREAK(code, reserved, user1, user2) : WpBreak(*st, code);
    default:
      return 0;
  }
}
