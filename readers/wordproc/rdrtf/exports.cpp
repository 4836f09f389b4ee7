// The reader's description for the frame and its export table.
#include "rdrtf.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_RTF, VWKIND_WP, "Microsoft Rich Text Format"},
};

}  // namespace

const VWREADERDESC VwReaderDesc = {
    sizeof(RTFSPOT),
    offsetof(RTFPROC, frame),
    sizeof(RTFPROC),
    664,
    VWFILTERLEVEL_350,
    kFormats,
    1,
    0,
    0,
    0,
    nullptr,
    nullptr,
    RtfStreamOpen,
    RtfStreamSection,
    RtfStreamRead,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

PLX_EXPORT_TABLE = {
    VW_FRAME_FIXED_EXPORTS,
    PLX_EXPORT(1, GETNUM),
    PLX_EXPORT(2, VWBLOCKOPEN),
    PLX_EXPORT_END,
};
