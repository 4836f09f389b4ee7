// OLE 1.0 client: objects loaded from a client's stream and drawn from their presentation.
// There are no object servers here: activation answers that none can be started, and every call
// completes at once (no OLE_WAIT_FOR_RELEASE) unless the test setting PlxOleSetAsync is on.
#pragma once
#include "wintypes.h"

typedef enum {
  OLE_OK = 0,
  OLE_WAIT_FOR_RELEASE = 1,
  OLE_BUSY = 2,
  OLE_ERROR_PROTECT_ONLY = 3,
  OLE_ERROR_MEMORY = 4,
  OLE_ERROR_STREAM = 5,
  OLE_ERROR_STATIC = 6,
  OLE_ERROR_BLANK = 7,
  OLE_ERROR_DRAW = 8,
  OLE_ERROR_METAFILE = 9,
  OLE_ERROR_ABORT = 10,
  OLE_ERROR_CLIPBOARD = 11,
  OLE_ERROR_FORMAT = 12,
  OLE_ERROR_OBJECT = 13,
  OLE_ERROR_OPTION = 14,
  OLE_ERROR_PROTOCOL = 15,
  OLE_ERROR_ADDRESS = 16,
  OLE_ERROR_NOT_EQUAL = 17,
  OLE_ERROR_HANDLE = 18,
  OLE_ERROR_GENERIC = 19,
  OLE_ERROR_CLASS = 20,
  OLE_ERROR_SYNTAX = 21,
  OLE_ERROR_DATATYPE = 22,
  OLE_ERROR_PALETTE = 23,
  OLE_ERROR_NOT_LINK = 24,
  OLE_ERROR_NOT_EMPTY = 25,
  OLE_ERROR_SIZE = 26,
  OLE_ERROR_DRIVE = 27,
  OLE_ERROR_NETWORK = 28,
  OLE_ERROR_NAME = 29,
  OLE_ERROR_TEMPLATE = 30,
  OLE_ERROR_NEW = 31,
  OLE_ERROR_EDIT = 32,
  OLE_ERROR_OPEN = 33,
  OLE_ERROR_NOT_OPEN = 34,
  OLE_ERROR_LAUNCH = 35,
  OLE_ERROR_COMM = 36,
  OLE_ERROR_TERMINATE = 37,
  OLE_ERROR_COMMAND = 38,
  OLE_ERROR_SHOW = 39,
  OLE_ERROR_DOVERB = 40,
  OLE_WARN_DELETE_DATA = 1000
} OLESTATUS;

typedef enum {
  OLE_CHANGED = 0,
  OLE_SAVED = 1,
  OLE_CLOSED = 2,
  OLE_RENAMED = 3,
  OLE_QUERY_PAINT = 4,
  OLE_RELEASE = 5,
  OLE_QUERY_RETRY = 6
} OLE_NOTIFICATION;

// The object's kind, as its stream's format id says.
#define OT_LINK 1L
#define OT_EMBEDDED 2L
#define OT_STATIC 3L

typedef LONG LHCLIENTDOC;
typedef struct OLEOBJECT* LPOLEOBJECT;  // opaque
typedef struct OLECLIENT* LPOLECLIENT;
typedef struct OLESTREAM* LPOLESTREAM;

struct OLECLIENTVTBL {
  int (*CallBack)(LPOLECLIENT client, OLE_NOTIFICATION notification, LPOLEOBJECT object);
};
struct OLECLIENT {
  OLECLIENTVTBL* lpvtbl;
};
// Get answers the bytes read (a short count is an error); Put the bytes written.
struct OLESTREAMVTBL {
  DWORD (*Get)(LPOLESTREAM stream, void* buffer, DWORD count);
  DWORD (*Put)(LPOLESTREAM stream, const void* buffer, DWORD count);
};
struct OLESTREAM {
  OLESTREAMVTBL* lpstbl;
};
typedef OLECLIENTVTBL* LPOLECLIENTVTBL;
typedef OLESTREAMVTBL* LPOLESTREAMVTBL;

PLXAPI OLESTATUS OleRegisterClientDoc(LPCSTR className, LPCSTR docName, LONG reserved, LHCLIENTDOC* doc);
// OLE_ERROR_NOT_EMPTY while objects of the document are not released.
PLXAPI OLESTATUS OleRevokeClientDoc(LHCLIENTDOC doc);
// The OLE 1.0 object stream: version, format id (OT_LINK, OT_EMBEDDED, OT_STATIC), the class,
// topic and item names (linked: also the network name and link options; embedded: the native
// data), then the presentation ("METAFILEPICT", "DIB" or "BITMAP", each within its declared
// size). protocol "StdFileEditing" or "Static" (an object loaded as a plain picture).
PLXAPI OLESTATUS OleLoadFromStream(LPOLESTREAM stream, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc,
                                   LPCSTR objectName, LPOLEOBJECT* object);
// Plays the presentation into bounds (logical units of hdc); the client is asked
// OLE_QUERY_PAINT first, and a 0 answer stops the drawing (OLE_ERROR_ABORT).
PLXAPI OLESTATUS OleDraw(LPOLEOBJECT object, HDC hdc, const RECT* bounds, const RECT* windowBounds, HDC formatDC);
PLXAPI OLESTATUS OleQueryBounds(LPOLEOBJECT object, RECT* bounds);  // MM_HIMETRIC
PLXAPI OLESTATUS OleQueryType(LPOLEOBJECT object, LONG* type);      // OT_*
PLXAPI OLESTATUS OleActivate(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus, HWND hwnd, const RECT* bounds);
PLXAPI OLESTATUS OleQueryOpen(LPOLEOBJECT object);  // OLE_ERROR_NOT_OPEN: no server ever has it
PLXAPI OLESTATUS OleClose(LPOLEOBJECT object);
PLXAPI OLESTATUS OleRelease(LPOLEOBJECT object);
PLXAPI OLESTATUS OleQueryReleaseStatus(LPOLEOBJECT object);  // OLE_OK: nothing pending
PLXAPI OLESTATUS OleQueryReleaseError(LPOLEOBJECT object);
// The test setting: when on, loading, drawing and releasing answer OLE_WAIT_FOR_RELEASE and the
// client's callback hears OLE_RELEASE from a timer, as with a server that answers later.
PLXAPI void PlxOleSetAsync(BOOL on);
