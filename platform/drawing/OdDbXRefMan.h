#pragma once

// External references: drawing files that a drawing shows without holding
// their objects. A block record flagged as a reference (flag 4, an overlay
// 8) names the file in its BLOCK entity; references to the block draw the
// file's model space. The files are read here, beside the drawing that
// attaches them, and kept with it (OdDbBlockTableRecord::xrefDatabase); the
// drawing saves only its block and references, never their objects.

#include "drawing/OdResult.h"
#include "drawing/OdString.h"

#include <functional>

class OdDbBlockTableRecord;
class OdDbDatabase;

class OdDbXRefMan
{
public:
    // Reads every reference of the drawing not read yet, and the references
    // those drawings hold in turn. Each file is read once however many
    // references name it, along whatever ways (found by its resolved path):
    // the references share its drawing. A reference that would lead back to
    // a drawing on its own way down is left unread (the database module's
    // hook, when there is one, says so on the command line); so is one whose
    // file is not found (the host's search names it), is no regular file,
    // does not read or lies too deep, each said with the file and why
    // through the host's warning.
    static OdResult loadAll(OdDbDatabase* db);

    // Reads the file of one reference block of the drawing, and the
    // references it holds; eOk when the drawing is read (or was already).
    static OdResult load(OdDbBlockTableRecord* xrefBlock);

    // The file a reference names, where it is found for that drawing: the
    // path as stored, a relative one beside the drawing, then the host's
    // search (its support folders and reference folder). Empty when nowhere.
    static OdString findXrefFile(const OdString& path, OdDbDatabase* db);

    // What tells that the user wants a long read stopped, asked between two
    // files (at most every few milliseconds); the files not read by then are
    // left out with a word on it. Set once for the run; without it nothing
    // stops.
    static void setBreakCheck(std::function<bool()> check);
};
