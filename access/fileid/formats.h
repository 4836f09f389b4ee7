// The format table: every format id with its display name, in enumeration order.
#pragma once

#include <fileid.h>

#include <span>

#pragma pack(push, 1)
struct FiFormatTableImage {
  FIFORMATREC records[FIFORMATCOUNT];
  BYTE tail[8];
};
#pragma pack(pop)
static_assert(sizeof(FiFormatTableImage) == FIFORMATTABLESIZE);

// The bytes of resource FIRT_FORMATTABLE / FIRES_FORMATTABLE.
extern const FiFormatTableImage kFiFormatTable;
