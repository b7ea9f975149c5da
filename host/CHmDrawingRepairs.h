#pragma once

// Repairs made to a drawing the drawing library has just read, recovered or
// created, before the editor sees it. The host services run them after every
// read, a recovering one included, in this order (RepairAfterRead):
//
//   1. RecomputeTextAlignment   - only for a drawing read from DXF
//   2. CheckLayoutDictionary    - false: the read fails with
//                                 OdError(eInvalidDrawing); nothing follows
//   3. EnsureStandardTableStyle - only when CTABLESTYLE is null
//   4. ActivateLayoutAfterLoad
//
// createDatabase with default contents calls EnsureStandardTableStyle alone.
// Each takes a reference to the database for its run and says what it did.

#include "drawing/OdDbDatabase.h"

#include <functional>

class CHmDrawingRepairs
{
public:
    // What a paper-space layout needs after loading: an empty layout gets its
    // viewport, zoomed to its contents, and the layout's plot settings are
    // checked. The commands and export libraries do that; the host passes it
    // in. Called with the current layout's name.
    using PaperLayoutFix = std::function<void(OdDbDatabase* db, const OdString& layoutName)>;

    struct Outcome
    {
        int textsRealigned = 0;
        bool layoutDictionaryValid = true;
        bool tableStyleMadeCurrent = false;
        bool tableStyleCreated = false;
        bool activeViewportReset = false;
        bool paperLayoutFixed = false;
    };

    // Texts, attribute definitions and the attributes of block references in
    // model space, paper spaces and named blocks get an alignment that agrees
    // with their justification. Anonymous blocks (dimensions, hatches) are
    // left as they are. Returns how many texts changed.
    static int RecomputeTextAlignment(const OdDbDatabasePtr& db);

    // False when two layouts of the dictionary have the same name (compared
    // exactly: "Layout1" and "layout1" differ). OdError_NotThatKindOfClass for
    // an entry that is not a layout.
    static bool CheckLayoutDictionary(const OdDbDatabasePtr& db);

    // Makes the "Standard" table style current, creating it when the table-
    // style dictionary has none; does nothing when a style is current. No undo
    // is recorded, and undo recording is back as it was afterwards, also when
    // this throws (254, eNotInitializedYet, when the table-style class is not
    // registered). Returns whether a style was made current; created tells
    // whether it had to be made.
    static bool EnsureStandardTableStyle(const OdDbDatabasePtr& db, bool* created = nullptr);

    // Model tab: a single "*ACTIVE" viewport record that does not cover the
    // whole window is made to (0,0)-(1,1) with render mode 0; several (a tiled
    // configuration) are kept. Layout tab: paperFix is called with the
    // current layout's name. Returns whether anything was changed or called.
    static bool ActivateLayoutAfterLoad(const OdDbDatabasePtr& db, const PaperLayoutFix& paperFix = {});

    // The four in order. A damaged layout dictionary stops the run with
    // layoutDictionaryValid false; the caller then fails the read with
    // OdError(eInvalidDrawing).
    static Outcome RepairAfterRead(const OdDbDatabasePtr& db, bool readFromDxf,
                                   const PaperLayoutFix& paperFix = {});
};
