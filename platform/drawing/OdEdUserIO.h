#pragma once

// The user-input interfaces through which commands ask for values. The
// application implements them per document; OdEdQueuedUserIO answers from a
// queue (tests, scripted stand-ins).
//
// Every request takes a keyword string: words separated by blanks; when the
// string holds an underscore, the words before it are the local names and
// those after it the global names, pairwise; otherwise each word is its own
// local name and, with "_" in front, its global name. A keyword given instead
// of a value raises OdEdKeyword (index in the list, keyword); a cancel raises
// OdEdCancel; any other failure raises OdError with the request's text
// ("error in getInt()" ...).

#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdGe.h"
#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

#include <memory>
#include <vector>

class OdCmColor;
class OdGsView;

namespace OdEd {

// Option bits of the value requests; the values are those of the input flags
// of the application's input contexts.
enum InputOptions {
    kInpDefault = 0,
    kInpRefuseEmpty = 0x01,
    kInpRefuseZero = 0x02,
    kInpRefuseNegative = 0x04,
    kInpNoLimitsCheck = 0x08,
    kInpDashedRubberBand = 0x20,
    kInpPlanarDistance = 0x40,
    kInpArbitraryText = 0x80,
    // getPoint: text that is neither a point nor a keyword raises
    // OdEdOtherInput with the text, for the command to read (a zoom scale).
    kInpThrowOther = 0x100,
    // getPoint: a box from the last point to the cursor is drawn while the
    // request waits (the opposite corner of a window).
    kInpRectFrame = 0x200
};

// Option bits of select.
enum SelectOptions {
    kSelDefault = 0,
    // One pick, window or option, then the selection ends without an Enter.
    kSelSinglePass = 0x01
};

// Option bits of getFilePath. Besides open or save, the kind of file,
// whose folder a file dialog opens in and remembers; none of them: a
// drawing to open (or to save, with kFilePathForSave).
enum FilePathOptions {
    kFilePathForOpen = 0,
    kFilePathForSave = 0x01,
    kFilePathInsert = 0x02,
    kFilePathScript = 0x04,
    kFilePathLisp = 0x08
};

} // namespace OdEd

// Shows what a command would do with the value being entered. The
// application adds the tracker's drawables to a view while a request runs.
class OdEdInputTracker : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdEdInputTracker);

public:
    // Returns the number of drawables added.
    virtual int addDrawables(OdGsView* view) = 0;
    virtual void removeDrawables(OdGsView* view) = 0;
};
typedef OdSmartPtr<OdEdInputTracker> OdEdInputTrackerPtr;

class OdEdPointTracker : public OdEdInputTracker
{
    ODRX_DECLARE_MEMBERS(OdEdPointTracker);

public:
    // Each new point while the cursor moves, and the point finally entered.
    virtual void setValue(const OdGePoint3d& value) = 0;
};
typedef OdSmartPtr<OdEdPointTracker> OdEdPointTrackerPtr;

class OdEdUserIO : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdEdUserIO);

public:
    // The index of the keyword entered; the default index for an empty answer.
    virtual int getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex = -1,
                           int options = OdEd::kInpDefault, OdEdInputTracker* tracker = nullptr) = 0;
    virtual int getInt(const OdString& prompt, int options = OdEd::kInpDefault, int defaultValue = 0,
                       const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) = 0;
    virtual double getReal(const OdString& prompt, int options = OdEd::kInpDefault,
                           double defaultValue = 0.0, const OdString& keywords = OdString(),
                           OdEdInputTracker* tracker = nullptr) = 0;
    virtual OdString getString(const OdString& prompt, int options = OdEd::kInpDefault,
                               const OdString& defaultValue = OdString(),
                               const OdString& keywords = OdString(),
                               OdEdInputTracker* tracker = nullptr) = 0;
    virtual void putString(const OdString& text) = 0;
    // A new colour (shared with the caller).
    virtual std::shared_ptr<OdCmColor> getCmColor(const OdString& prompt,
                                                  int options = OdEd::kInpDefault,
                                                  const OdCmColor* defaultValue = nullptr,
                                                  const OdString& keywords = OdString(),
                                                  OdEdInputTracker* tracker = nullptr) = 0;
    // options: OdEd::FilePathOptions. filter: "description|pattern" pairs.
    virtual OdString getFilePath(const OdString& prompt, int options = OdEd::kFilePathForOpen,
                                 const OdString& dialogCaption = OdString(),
                                 const OdString& defaultExtension = OdString(),
                                 const OdString& fileName = OdString(),
                                 const OdString& filter = OdString(),
                                 const OdString& keywords = OdString(),
                                 OdEdInputTracker* tracker = nullptr) = 0;
};
typedef OdSmartPtr<OdEdUserIO> OdEdUserIOPtr;

// The user-input interface of a drawing: points, distances, angles and
// selections besides the plain values. Points are in world coordinates.
class OdDbUserIO : public OdEdUserIO
{
    ODRX_DECLARE_MEMBERS(OdDbUserIO);

public:
    // Slots with neutral answers that an implementation may refine.
    virtual OdGePoint3d lastPoint() const;                    // the origin
    virtual void setLastPoint(const OdGePoint3d& point);      // nothing
    virtual void setPickfirst(OdSelectionSet* selection);     // nothing
    virtual OdSelectionSetPtr pickfirst();                    // null
    virtual OdSelectionSetPtr previousSelection();            // null
    virtual OdEdInputTrackerPtr currentTracker();             // null

    // The tracker is given each new point and the point entered.
    virtual OdGePoint3d getPoint(const OdString& prompt, int options = OdEd::kInpDefault,
                                 const OdGePoint3d* defaultValue = nullptr,
                                 const OdString& keywords = OdString(),
                                 OdEdPointTracker* tracker = nullptr) = 0;
    // Radians.
    virtual double getAngle(const OdString& prompt, int options = OdEd::kInpDefault,
                            double defaultValue = 0.0, const OdString& keywords = OdString(),
                            OdEdInputTracker* tracker = nullptr) = 0;
    virtual double getDist(const OdString& prompt, int options = OdEd::kInpDefault,
                           double defaultValue = 0.0, const OdString& keywords = OdString(),
                           OdEdInputTracker* tracker = nullptr) = 0;
    // The same three requests from a point the command already has (the start
    // of the next segment, a circle's centre, the base of a move): a rubber
    // line runs from the base point to the cursor (dashed with
    // kInpDashedRubberBand), ortho and polar tracking hold the cursor to it,
    // typed relative coordinates and a typed distance start from it, and a
    // distance or an angle is taken to the first point given. An
    // implementation without base points asks as the plain request does.
    virtual OdGePoint3d getPointFrom(const OdGePoint3d& basePoint, const OdString& prompt,
                                     int options = OdEd::kInpDefault, const OdGePoint3d* defaultValue = nullptr,
                                     const OdString& keywords = OdString(), OdEdPointTracker* tracker = nullptr);
    virtual double getAngleFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options = OdEd::kInpDefault,
                                double defaultValue = 0.0, const OdString& keywords = OdString(),
                                OdEdInputTracker* tracker = nullptr);
    virtual double getDistFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options = OdEd::kInpDefault,
                               double defaultValue = 0.0, const OdString& keywords = OdString(),
                               OdEdInputTracker* tracker = nullptr);
    // A colour index (0 by block, 256 by layer); the default unless refined.
    virtual int getColorIndex(const OdString& prompt, int options = OdEd::kInpDefault,
                              int defaultValue = 256, const OdString& keywords = OdString(),
                              OdEdInputTracker* tracker = nullptr);
    // A new set of the drawing's objects; an empty set when nothing was selected.
    virtual OdDbSelectionSetPtr select(const OdString& prompt, int options = OdEd::kInpDefault,
                                       const OdDbSelectionSet* defaultValue = nullptr,
                                       const OdString& keywords = OdString(),
                                       OdEdInputTracker* tracker = nullptr) = 0;
};
typedef OdSmartPtr<OdDbUserIO> OdDbUserIOPtr;

// One keyword of a keyword string.
struct OdEdKeywordPair
{
    OdString globalName; // with the leading "_"
    OdString localName;
};

// Splits a keyword string as described at the top of this file. Two halves
// with different numbers of words give no keywords.
std::vector<OdEdKeywordPair> odedParseKeywords(const OdString& keywords);

// The index of the keyword that text names, or -1: the text equals (ignoring
// letter case) a global name, a global name without its "_", or a local name;
// else it fits exactly one of them by odedKeywordFits (a text beginning with
// "_" the global names, "_M" naming "_MAKE" as "M" names "Make"), or several
// of which exactly one exactly.
int odedFindKeyword(const std::vector<OdEdKeywordPair>& keywords, const OdString& text);

// The capital letters of a name mark what must be typed: its abbreviation is
// its capitals in order ("CRossline" -> "CR"); a name without capitals is its
// own abbreviation.
QString odedKeywordAbbreviation(const QString& name);
// Whether typed text names name: it equals the name or its abbreviation
// (exact), or begins the name and reaches at least to its last capital.
// Letter case is ignored.
bool odedKeywordFits(const QString& text, const QString& name, bool& exact);
// The spelling whose capitals mark a global name's abbreviation (given
// without its "_"): a global name written all in capitals ("MAKE") that is
// its local name in other letters ("Make") takes the local name's marks, so
// that "_M" is typed as "M" is.
QString odedGlobalKeywordSpelling(const QString& global, const QString& local);
