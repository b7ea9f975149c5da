#pragma once

// Builds drawing objects from DXF-coded lists, one list per call
// (EntMakeW, EntMakeXW), for one document. Most lists make one object. Three
// kinds of list open a sequence that later calls continue and close: a
// polyline (POLYLINE, VERTEX lists, SEQEND), a block reference with
// attributes (INSERT, ATTRIB lists, SEQEND) and a block definition (BLOCK,
// the lists of its contents, ENDBLK).
//
// Every object is filled from its list before it reaches the drawing, so a
// list that fails leaves the drawing as it was: a failed polyline or block
// definition never appears, and any failure abandons every open sequence.

#include "api/include/orlix_addon.h"

#include "drawing/OdDbObjectId.h"

#include <QString>

#include <map>
#include <vector>

class CZEBWrapper;
class OdRxClass;

class CZEBEntityMaker
{
public:
    explicit CZEBEntityMaker(CZEBWrapper& wrapper);
    ~CZEBEntityMaker();
    CZEBEntityMaker(const CZEBEntityMaker&) = delete;
    CZEBEntityMaker& operator=(const CZEBEntityMaker&) = delete;

    // Kinds of list, by the type name of group 0.
    enum Kind
    {
        kOrdinary = 1,
        kTableRecord = 2,
        kDimension = 3,
        kVertex = 4,
        kAttribute = 5,
        kSequenceEnd = 6,
        kBlockEnd = 7,
        kPolyline = 8,
        kInsert = 9,
        kBlock = 10
    };

    // One list. 5100 with made set to the object the call completed (null
    // while a sequence stays open); -5005 with the block's record after a
    // block definition; -5001 on failure (every open sequence abandoned),
    // ERRNO 77 for a table record whose name is taken.
    int Make(const zeb_resbufW* list, OdDbObjectId& made);

    // The kind of a list (0 for one without a type name); type gets the
    // type name in capitals.
    int KindOf(const zeb_resbufW* list, QString& type);

    // Whether a sequence is open (for tests and the state of the maker).
    bool IsPolylineOpen() const { return m_polyline.open; }
    bool IsInsertOpen() const { return !m_insertId.isNull() || m_deferredInsert.open; }
    bool IsBlockOpen() const { return m_block.open; }

private:
    // A list with the lists that belong to it (vertices or attributes).
    struct Item
    {
        int kind = kOrdinary;
        bool open = false;
        zeb_resbufW* list = nullptr;
        std::vector<zeb_resbufW*> parts;
    };
    struct Block
    {
        bool open = false;
        QString name;
        zeb_resbufW* header = nullptr;
        std::vector<Item> items;
    };

    int Dispatch(int kind, const QString& type, const zeb_resbufW* list, OdDbObjectId& made);
    int MakeInCurrentSpace(const zeb_resbufW* list, const QString& type, OdDbObjectId& made);
    int MakeTableRecord(const zeb_resbufW* list, const QString& type, OdDbObjectId& made);
    int EndPolyline(Item& item, OdDbObjectId& made);
    int BeginInsert(const zeb_resbufW* list, OdDbObjectId& made);
    int EndInsert(OdDbObjectId& made);
    int EndBlock(OdDbObjectId& made);
    // Ends an open insert sequence that a list of another kind follows.
    void CloseInsert();
    void Abandon();

    OdRxClass* ClassFor(const QString& type);
    void Free(Item& item);
    bool Keep(std::vector<zeb_resbufW*>& lists, const zeb_resbufW* list);

    CZEBWrapper& m_wrapper;
    Item m_polyline;
    Item m_deferredInsert;
    OdDbObjectId m_insertId;
    std::vector<zeb_resbufW*> m_attributes;
    Block m_block;
    std::map<QString, OdRxClass*> m_classes;
};
