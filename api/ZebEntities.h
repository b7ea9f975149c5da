#pragma once

// Drawing objects as DXF-coded lists for add-on modules: reading an object's
// list, changing an object from a list (its extended data merged by
// application), erasing, walking and finding entities of the bound drawing.
// Every operation answers -5001 (or null) without a bound drawing.

#include "api/include/orlix_addon.h"

#include "drawing/OdDbObject.h"
#include "drawing/OdResBuf.h"

class CZEBWrapper;
class OdDbDatabase;

namespace ZebEntities {

// The object's whole list: (-1 name), (0 type), its groups in the order the
// drawing keeps them, then (-3) and the extended data when it has any.
// 64-bit groups carry their decimal text, binary groups keep their code.
// Null when memory runs out.
zeb_resbufW* ListOf(const OdDbObject* object);

// The drawing-library chain of a list, to be read into target: a point
// record whose code target keeps as a 2-D point (z 0) stays 2-D.
OdResBufPtr ChainFor(const zeb_resbufW* list, const OdDbObject* target);

// Reads the list into the object. With merge, the object's extended data of
// the applications the list does not name is kept behind the list's own.
// 5100; -5001 when the list does not suit the object, which is then left
// exactly as it was (ERRNO 33 for a value of the wrong kind).
int ApplyList(CZEBWrapper& wrapper, OdDbObject* object, const zeb_resbufW* list, bool merge);

// A name a symbol table record may have.
bool IsValidRecordName(const QString& name);
// Gives the entity's layer a record when the drawing has none of that name.
void KeepLayerRecord(OdDbDatabase* db, OdDbObject* object);

// The first record with that code, or null.
const zeb_resbufW* Find(const zeb_resbufW* list, int code);
// The text of the first record with that code: true when there is one with text.
bool TextOf(const zeb_resbufW* list, int code, QString& text);

zeb_resbufW* EntGetW(CZEBWrapper& wrapper, const ZebName* name, const zeb_resbufW* applications, bool withXData);
int EntModW(CZEBWrapper& wrapper, const zeb_resbufW* list);
int EntDel(CZEBWrapper& wrapper, const ZebName* name);
int EntNext(CZEBWrapper& wrapper, const ZebName* name, ZebName* next);
int EntLast(CZEBWrapper& wrapper, ZebName* last);
// Mode 0 the first entity of the current space, 1 the last, 2 the one after
// the walk position, 3 the one before it, 4 the one at it.
int EntWalk(CZEBWrapper& wrapper, int mode, ZebName* out);
// 5100 when the name is an entity's, erased or not.
int IsEntityNameOrErased(CZEBWrapper& wrapper, const ZebName* name);
int HandEntW(CZEBWrapper& wrapper, const char16_t* handle, ZebName* name);

// Hands these lists to the hooks: a database hook reads the object it hears
// of (erased too, when asked) and a hook's filter changes it.
void PlugIntoHooks();

} // namespace ZebEntities
