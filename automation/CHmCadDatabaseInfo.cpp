/*
 * Serves three sets of drawing data to automation clients: header preferences and summary texts,
 * the files the drawing depends on, and its section objects with their live state. Member tables
 * are built once per class and shared, so a handler finds its instance through self and the
 * drawing through that instance's Owner. Reads run inside Guard and writes inside Change, which
 * turn a vanished drawing or a library error into a failure code and make a change one undo step.
 * The dependency and section lists are gathered afresh from the drawing on each call, so an index
 * holds only while the drawing stays as it is. Helpers check a client's value before it reaches
 * the drawing and give a refusal its text.
 */
#include "automation/CHmCadDatabaseInfo.h"

#include "automation/CHmCadApplication.h"
#include "dispatch/CHmDispVariant.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbEntityWalk.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdDbSummaryInfo.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbUnderlayReference.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"

#include <QFileInfo>

namespace {

// The longest text a drawing keeps as one value here.
constexpr int kLongestText = 4096;

// A text the drawing's file can hold as one value: one line, not too long.
HRESULT CheckText(const QString& text, const char* what)
{
    // The length is counted in UTF-16 units, as QString counts it; a text of exactly 4096 still
    // passes, and so does an empty one. The word in what goes into the refusal text, so callers
    // pass a noun that reads well after "The".
    if (text.size() > kLongestText)
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The %1 is longer than %2 characters.")
                                             .arg(QLatin1String(what))
                                             .arg(kLongestText));
    // Line feed, carriage return and tab all lie below 0x20, so this one test keeps the value on a
    // single line; 0x7f is the one control character above that range that it looks for.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return HmCadRefuse(E_INVALIDARG,
                               QStringLiteral("The %1 holds a control character.").arg(QLatin1String(what)));
    return S_OK;
}

// A collection's Count: what count finds in the drawing now.
void AddCount(CHmMemberTable& members, size_t (*count)(OdDbDatabase&))
{
    // The cast holds only when the table belongs to a class derived from CHmCadDrawingPart, so use
    // this helper for no other class. The count pointer is captured by value because the handler
    // outlives this function.
    members.Add(QStringLiteral("Count"), 1).get = [count](CHmDispatch& self, CHmDispVariant& result) {
        return static_cast<CHmCadDrawingPart&>(self).Owner().Guard([&](OdDbDatabase& database) {
            result = HmToVariant(int32_t(count(database)));
            return S_OK;
        });
    };
}

// A zero-based array of two variants: the name at index 0, the value at index 1.
CHmDispVariant Pair(const QString& first, const QString& second)
{
    auto array = CHmSafeArray::Vector(VT_VARIANT, 2);
    array->PutElement(0, CHmDispVariant::String(first));
    array->PutElement(1, CHmDispVariant::String(second));
    return CHmDispVariant::Array(array);
}

// ---- preferences ----

// One preference: a header variable, or bits of one.
struct Preference
{
    // Serves as the member's name and as the subject of refusal texts. Handlers keep the bare
    // pointer, so it has to be a string literal or something that lives as long.
    const char* name;
    // Reads and writes the value as the client sees it; write raises the
    // drawing's error for a value the variable refuses.
    std::function<CHmDispVariant(const OdDbDatabase&)> read;
    // Runs inside Change, so a failure code or an error raised here undoes whatever was already
    // written.
    std::function<HRESULT(OdDbDatabase&, const CHmDispVariant&)> write;
};

// Builds a yes/no preference from a getter and setter pair of the database, given as member
// pointers.
template <class Get, class Set>
Preference Flag(const char* name, Get get, Set set)
{
    // Automation's true is -1, not 1, so the value goes out as VARIANT_TRUE or VARIANT_FALSE
    // rather than as a plain bool.
    return {name, [get](const OdDbDatabase& d) { return HmToVariant(VARIANT_BOOL((d.*get)() ? VARIANT_TRUE : VARIANT_FALSE)); },
            [set](OdDbDatabase& d, const CHmDispVariant& value) {
                VARIANT_BOOL on = VARIANT_FALSE;
                const HRESULT hr = HmFromVariant(value, on);
                // The setter runs only after a successful conversion, so a value that is no truth
                // value leaves the variable untouched. On the way in, anything other than
                // VARIANT_FALSE counts as on.
                if (HmSucceeded(hr))
                    (d.*set)(on != VARIANT_FALSE);
                return hr;
            }};
}

// A bit of SORTENTS: which operations keep the draw order.
Preference SortBit(const char* name, int bit)
{
    // Seven preferences share this one variable, so a write reads it first and alters its own bit
    // only. With SORTENTS at 96, switching off bit 32 gives 64 and then switching on bit 1 gives
    // 65. All seven bits together make 127, the most a signed 8-bit value holds.
    return {name,
            [bit](const OdDbDatabase& d) {
                return HmToVariant(VARIANT_BOOL((d.getSORTENTS() & bit) ? VARIANT_TRUE : VARIANT_FALSE));
            },
            [bit](OdDbDatabase& d, const CHmDispVariant& value) {
                VARIANT_BOOL on = VARIANT_FALSE;
                const HRESULT hr = HmFromVariant(value, on);
                if (HmSucceeded(hr))
                    d.setSORTENTS(OdInt8(on != VARIANT_FALSE ? (d.getSORTENTS() | bit) : (d.getSORTENTS() & ~bit)));
                return hr;
            }};
}

// Builds a whole-number preference with limits, both of which are themselves accepted. Here set is
// a callable taking the database and the number, not a member pointer, so that it can narrow the
// number to the variable's own type.
template <class Get, class Set>
Preference Number(const char* name, Get get, Set set, int low, int high)
{
    return {name, [get](const OdDbDatabase& d) { return HmToVariant(int32_t((d.*get)())); },
            [set, low, high, name](OdDbDatabase& d, const CHmDispVariant& value) {
                int32_t number = 0;
                const HRESULT hr = HmFromVariant(value, number);
                if (HmFailed(hr))
                    return hr;
                // The range has to be tested before set narrows the number to 16 bits: 40000 would
                // otherwise wrap to -25536 and be stored without complaint.
                if (number < low || number > high)
                    return HmCadRefuse(E_INVALIDARG, QStringLiteral("%1 takes a number from %2 to %3.")
                                                         .arg(QLatin1String(name))
                                                         .arg(low)
                                                         .arg(high));
                set(d, number);
                return S_OK;
            }};
}

// A value the drawing keeps in its header for the surfaces and solids it
// may hold (this program draws them by their own data): the file's value,
// or the default while it has none. A written value goes into the header,
// for undo and for the saved file.
struct KeptValue
{
    // The header variable's name, with its dollar sign, as headerVarGroups looks it up.
    const char* dxfName;
    // The group code the value must carry. A stored group with another code counts as no value,
    // and the default is answered.
    int code;
    // Chooses both the conversion of the client's value and the type of group written: a 16-bit
    // integer when true, a double when false.
    bool integer;
    // The limits are inclusive. For an integer value they must also fit 16 bits, since the number
    // is narrowed to that when written.
    double byDefault, low, high;
};

Preference Kept(const char* name, KeptValue kept)
{
    return {name,
            [kept](const OdDbDatabase& d) {
                const OdDxfGroupList groups = d.headerVarGroups(OdString(kept.dxfName));
                // Just the first group is looked at, and only when its code is the expected one.
                // The emptiness test must come first, because front() on an empty list is
                // undefined.
                const bool given = !groups.empty() && groups.front().code() == kept.code;
                if (kept.integer)
                    return HmToVariant(int32_t(given ? groups.front().toInt() : int64_t(kept.byDefault)));
                return HmToVariant(given ? groups.front().toDouble() : kept.byDefault);
            },
            [kept, name](OdDbDatabase& d, const CHmDispVariant& value) {
                double number = 0;
                HRESULT hr = S_OK;
                // An integer preference is converted through int32_t, so the client's value
                // follows the conversion rules for whole numbers; the result is then held as a
                // double so that both kinds share the range test below.
                if (kept.integer) {
                    int32_t whole = 0;
                    hr = HmFromVariant(value, whole);
                    number = whole;
                } else {
                    hr = HmFromVariant(value, number);
                }
                if (HmFailed(hr))
                    return hr;
                // Written as a negated "inside the range" rather than as two "outside" tests so
                // that a NaN is refused too: each comparison with NaN is false.
                if (!(number >= kept.low && number <= kept.high))
                    return HmCadRefuse(E_INVALIDARG, QStringLiteral("%1 takes a number from %2 to %3.")
                                                         .arg(QLatin1String(name))
                                                         .arg(kept.low)
                                                         .arg(kept.high));
                const OdString dxfName(kept.dxfName);
                const OdDxfGroupList groups = {kept.integer ? OdDxfGroup::fromInt16(kept.code, OdInt16(number))
                                                            : OdDxfGroup::fromDouble(kept.code, number)};
                // The old groups serve twice: to skip a write that changes nothing, and as the
                // state that undo brings back. When the header has no value yet the list is empty,
                // so writing the default itself, say 4 for $ISOLINES, still stores it.
                const OdDxfGroupList old = d.headerVarGroups(dxfName);
                if (old == groups)
                    return S_OK;
                // The undo record has to come before the new groups go in, as it carries the state
                // to return to.
                d.recordHeaderVarForUndo(dxfName, old);
                d.restoreHeaderVarGroups(dxfName, groups);
                return S_OK;
            }};
}

// The list behind the preferences object, built on first use and unchanged afterwards. Member
// handlers keep references to its elements, so nothing may be added or removed once this has
// returned.
const std::vector<Preference>& Preferences()
{
    static const std::vector<Preference> preferences = [] {
        typedef OdDbDatabase D;
        // The order matters: Members numbers the preferences by their place here, from 1.
        // AllowLongSymbolNames is 1, MaxActiveViewports 9, ObjectSortBySelection 11 and Lineweight
        // 18. An entry put in the middle would shift the identifiers after it and break clients
        // that have stored them, so new ones belong at the end.
        std::vector<Preference> list = {
            Flag("AllowLongSymbolNames", &D::getEXTNAMES, &D::setEXTNAMES),
            Flag("DisplaySilhouette", &D::getDISPSILH, &D::setDISPSILH),
            Flag("LineweightDisplay", &D::getLWDISPLAY, &D::setLWDISPLAY),
            Flag("OLELaunch", &D::getOLESTARTUP, &D::setOLESTARTUP),
            Flag("SolidFill", &D::getFILLMODE, &D::setFILLMODE),
            Flag("TextFrameDisplay", &D::getQTEXTMODE, &D::setQTEXTMODE),
            Flag("XRefEdit", &D::getXEDIT, &D::setXEDIT),
            Flag("XRefLayerVisibility", &D::getVISRETAIN, &D::setVISRETAIN),
            Number(
                "MaxActiveViewports", &D::getMAXACTVP, [](D& d, int32_t v) { d.setMAXACTVP(OdInt16(v)); }, 2, 64),
            Number(
                "SegmentPerPolyline", &D::getSPLINESEGS, [](D& d, int32_t v) { d.setSPLINESEGS(OdInt16(v)); },
                -32768, 32767),
            SortBit("ObjectSortBySelection", 1),
            SortBit("ObjectSortBySnap", 2),
            SortBit("ObjectSortByRedraws", 4),
            SortBit("ObjectSortBySlides", 8),
            SortBit("ObjectSortByRegens", 16),
            SortBit("ObjectSortByPlotting", 32),
            SortBit("ObjectSortByPSOutput", 64),
        };
        // The line weight new objects take: one of the drawing's weights,
        // or by layer (-1), by block (-2) or the default (-3).
        list.push_back({"Lineweight", [](const OdDbDatabase& d) { return HmToVariant(int32_t(d.getCELWEIGHT())); },
                        [](OdDbDatabase& d, const CHmDispVariant& value) {
                            int32_t weight = 0;
                            const HRESULT hr = HmFromVariant(value, weight);
                            if (HmFailed(hr))
                                return hr;
                            // The positive entries are hundredths of a millimetre, so 25 means
                            // 0.25 mm. A number between two entries, such as 26, is refused and
                            // not rounded.
                            static const int kWeights[] = {-3, -2, -1, 0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50,
                                                           53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
                            if (std::find(std::begin(kWeights), std::end(kWeights), weight) == std::end(kWeights))
                                return HmCadRefuse(E_INVALIDARG,
                                                   QStringLiteral("%1 is no line weight a drawing keeps.").arg(weight));
                            d.setCELWEIGHT(OdDb::LineWeight(weight));
                            return S_OK;
                        }});
        // Whole numbers from 0 to 2047, with 4 answered while the header has no such group.
        list.push_back(Kept("ContourLinesPerSurface", {"$ISOLINES", 70, true, 4, 0, 2047}));
        // A real number from 0.01 to 10, with 0.5 answered while the header has no such group.
        list.push_back(Kept("RenderSmoothness", {"$FACETRES", 40, false, 0.5, 0.01, 10}));
        return list;
    }();
    return preferences;
}

// ---- summary information ----

// A text field of the summary information.
struct SummaryText
{
    // The member's name, and also the noun in CheckText's refusals, as in "The Title holds a
    // control character."
    const char* name;
    OdString (OdDbDatabaseSummaryInfo::*get)() const;
    void (OdDbDatabaseSummaryInfo::*set)(const OdString&);
};

// The place in this array gives the dispatch identifier, Author being 1 and Title 8; the members
// for custom properties are numbered on from there, so a new entry here moves them all.
const SummaryText kSummaryTexts[] = {
    {"Author", &OdDbDatabaseSummaryInfo::getAuthor, &OdDbDatabaseSummaryInfo::setAuthor},
    {"Comments", &OdDbDatabaseSummaryInfo::getComments, &OdDbDatabaseSummaryInfo::setComments},
    {"HyperlinkBase", &OdDbDatabaseSummaryInfo::getHyperlinkBase, &OdDbDatabaseSummaryInfo::setHyperlinkBase},
    {"Keywords", &OdDbDatabaseSummaryInfo::getKeywords, &OdDbDatabaseSummaryInfo::setKeywords},
    {"LastSavedBy", &OdDbDatabaseSummaryInfo::getLastSavedBy, &OdDbDatabaseSummaryInfo::setLastSavedBy},
    {"RevisionNumber", &OdDbDatabaseSummaryInfo::getRevisionNumber, &OdDbDatabaseSummaryInfo::setRevisionNumber},
    {"Subject", &OdDbDatabaseSummaryInfo::getSubject, &OdDbDatabaseSummaryInfo::setSubject},
    {"Title", &OdDbDatabaseSummaryInfo::getTitle, &OdDbDatabaseSummaryInfo::setTitle},
};

// Reads the summary information, lets change alter it and stores it back
// as one step; a change that answers a failure stores nothing.
HRESULT ChangeSummary(CHmCadDatabase& owner, const std::function<HRESULT(OdDbDatabaseSummaryInfo&)>& change)
{
    return owner.Change([&](OdDbDatabase& database) {
        // The whole record is read, altered and put back, so fields that change leaves alone
        // return as they were. Reading it inside Change means that the alteration starts from the
        // drawing's present state.
        OdDbDatabaseSummaryInfo info = oddbGetSummaryInfo(&database);
        const HRESULT hr = change(info);
        // Leaving before the put keeps a half-altered copy out of the drawing, so a change may
        // alter info step by step and still answer a failure.
        if (HmFailed(hr))
            return hr;
        oddbPutSummaryInfo(&database, info);
        return S_OK;
    });
}

// A custom property's name: not empty, one line, and no "=" (the drawing
// keeps a property as name=value).
HRESULT CheckKey(const QString& key)
{
    // Only the test trims. A name of nothing but blanks is refused, while blanks around a real
    // name are kept as part of it.
    if (key.trimmed().isEmpty())
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("A custom property needs a name."));
    if (key.contains(QLatin1Char('=')))
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The name of a custom property holds no \"=\"."));
    return CheckText(key, "name of a custom property");
}

// Converts the argument at a position to text, answering DISP_E_BADPARAMCOUNT when the call has
// too few, so a body never reads past the end of args.
HRESULT ArgText(const CHmDispArgs& args, size_t at, QString& text)
{
    return at < args.size() ? HmFromVariant(args[at], text) : DISP_E_BADPARAMCOUNT;
}

// Converts an argument to the index of a custom property and checks it against the same info the
// caller goes on to use. After success the index lies from 0 to numCustomInfo() - 1, which is what
// the callers rely on when they read, set or delete by it.
HRESULT ArgIndex(const CHmDispArgs& args, size_t at, const OdDbDatabaseSummaryInfo& info, int32_t& index)
{
    const HRESULT hr = at < args.size() ? HmFromVariant(args[at], index) : DISP_E_BADPARAMCOUNT;
    if (HmFailed(hr))
        return hr;
    if (index < 0 || index >= info.numCustomInfo())
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The drawing has no custom property %1.").arg(index));
    return S_OK;
}

// ---- file dependencies ----

struct Dependency
{
    // The kind of use: "Text", "XRef", "Image" or "Underlay". The same file used in two of these
    // ways makes two entries.
    QString feature;
    // The name as the drawing stores it, in the spelling met first.
    QString fileName;
    // Where the search found the file; empty when it found none or when no host services are set.
    QString foundPath;
    // How many definitions name the file, that is text styles, block records or dictionary
    // entries; the entities drawn with them are not counted.
    int references = 0;
};

// One entry of the dependency list, as a copy taken when Item was called. It holds no tie to the
// drawing, so its members answer without Guard and don't follow later changes of the drawing.
class CHmCadFileDependency : public CHmDispatch
{
public:
    CHmCadFileDependency(Dependency dependency, int index) : m_dependency(std::move(dependency)), m_index(index) {}

    const CHmMemberTable& Members() const override
    {
        static const CHmMemberTable table = [] {
            CHmMemberTable members(QStringLiteral("ICadFileDependency"));
            typedef CHmCadFileDependency F;
            // Adds a read-only text member. The inner handler captures just the function pointer,
            // since the members reference is gone once the table has been built.
            const auto text = [&members](const char* name, int32_t dispid, QString (*read)(const F&)) {
                members.Add(QString::fromLatin1(name), dispid).get = [read](CHmDispatch& self, CHmDispVariant& result) {
                    result = HmToVariant(read(static_cast<F&>(self)));
                    return S_OK;
                };
            };
            text("Feature", 1, [](const F& f) { return f.m_dependency.feature; });
            text("FileName", 2, [](const F& f) { return f.m_dependency.fileName; });
            text("FullFileName", 3, [](const F& f) { return f.m_dependency.foundPath; });
            // The folder of the found file with a slash at its end: "C:/fonts/a.shx" gives
            // "C:/fonts/". With no file found the text stays empty, rather than being a lone slash
            // that would look like a root folder.
            text("FoundPath", 4, [](const F& f) {
                return f.m_dependency.foundPath.isEmpty() ? QString() : QFileInfo(f.m_dependency.foundPath).path() + QLatin1Char('/');
            });
            members.Add(QStringLiteral("ReferenceCount"), 5).get = [](CHmDispatch& self, CHmDispVariant& result) {
                result = HmToVariant(int32_t(static_cast<F&>(self).m_dependency.references));
                return S_OK;
            };
            members.Add(QStringLiteral("Index"), 6).get = [](CHmDispatch& self, CHmDispVariant& result) {
                result = HmToVariant(int32_t(static_cast<F&>(self).m_index));
                return S_OK;
            };
            // Read from the disk on each call, so unlike the other members it follows the file.
            // The answer is a 32-bit number, so larger sizes are capped: a file of 3 GB answers
            // 2147483647. It is 0 when no file was found.
            members.Add(QStringLiteral("FileSize"), 7).get = [](CHmDispatch& self, CHmDispVariant& result) {
                const QString& path = static_cast<F&>(self).m_dependency.foundPath;
                result = HmToVariant(int32_t(path.isEmpty() ? 0 : std::min<qint64>(QFileInfo(path).size(), INT32_MAX)));
                return S_OK;
            };
            // The same answer for each dependency, so it needs neither the instance nor the
            // drawing.
            members.Add(QStringLiteral("AffectsGraphics"), 8).get = [](CHmDispatch&, CHmDispVariant& result) {
                result = HmToVariant(VARIANT_BOOL(VARIANT_TRUE));
                return S_OK;
            };
            return members;
        }();
        return table;
    }

private:
    Dependency m_dependency;
    int m_index;
};

// Looks for a file through the current host services, with the drawing and the kind of file as
// context. Without services the answer is an empty string, so the dependency is still listed, with
// no path.
OdString FindQuietly(OdDbDatabase& database, const QString& name, OdDbBaseHostAppServices::FindFileHint hint)
{
    OdDbHostAppServices* services = oddbCurrentHostAppServices();
    return services ? services->findFileQuietly(OdString(name), &database, hint) : OdString();
}

// The drawing's dependencies in a steady order: fonts and shape files,
// attached drawings, images, underlays.
std::vector<Dependency> DependenciesOf(OdDbDatabase& database)
{
    // Count and Item both come here, so the order must be the same on every walk for an index to
    // mean the same entry in both. Entries stand in the order of their first mention.
    std::vector<Dependency> found;
    // Adds one mention of a file. A file already noted under the same feature, compared without
    // regard to case, only has its count raised: styles naming "Arial.ttf" and "ARIAL.TTF" give
    // one entry with two references. The search on disk therefore runs once per entry, not once
    // per mention.
    const auto note = [&](const QString& feature, const QString& name, OdDbBaseHostAppServices::FindFileHint hint) {
        // A style without a big font, or a definition of another class, arrives here as an empty
        // name and adds nothing.
        if (name.trimmed().isEmpty())
            return;
        for (Dependency& known : found)
            if (known.feature == feature && known.fileName.compare(name, Qt::CaseInsensitive) == 0) {
                ++known.references;
                return;
            }
        found.push_back({feature, name, FindQuietly(database, name, hint).qString(), 1});
    };
    OdDbSymbolTablePtr styles = database.getTextStyleTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = styles->newIterator(); !it->done(); it->step()) {
        OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(it->getRecord().get());
        if (style.isNull())
            continue;
        // The extension decides where the host looks: a name ending in .ttf is sought as a
        // TrueType font, and anything else, with another extension or with none, as a font file of
        // the drawing program.
        const QString font = style->fileName().qString();
        note(QStringLiteral("Text"), font,
             font.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive) ? OdDbBaseHostAppServices::kTrueTypeFontFile
                                                                      : OdDbBaseHostAppServices::kFontFile);
        // A style can name two files, and each counts as a mention of its own.
        note(QStringLiteral("Text"), style->bigFontFileName().qString(), OdDbBaseHostAppServices::kFontFile);
    }
    OdDbSymbolTablePtr blocks = database.getBlockTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord().get());
        // Ordinary blocks live in the same table; only those that come from an external reference
        // name a file.
        if (!block.isNull() && block->isFromExternalReference())
            note(QStringLiteral("XRef"), block->pathName().qString(), OdDbBaseHostAppServices::kXRefDrawing);
    }
    OdDbDictionaryPtr named = database.getNamedObjectsDictionaryId().safeOpenObject();
    // Walks one named dictionary of definitions and notes the file that fileOf reads from each
    // entry. A drawing that never had such a definition has no such dictionary, which simply means
    // no entries. An entry of an unexpected class makes fileOf answer an empty name, which note
    // drops.
    const auto definitions = [&](const char16_t* dictionary, const QString& feature, auto fileOf) {
        OdDbDictionaryPtr entries = OdDbDictionary::cast(named->getAt(OdString(dictionary), OdDb::kForRead).get());
        if (entries.isNull())
            return;
        for (OdDbDictionaryIteratorPtr it = entries->newIterator(OdRx::kDictCollated); !it->done(); it->next())
            if (OdDbObjectPtr object = it->getObject(); !object.isNull())
                note(feature, fileOf(*object), OdDbBaseHostAppServices::kEmbeddedImageFile);
    };
    definitions(u"ACAD_IMAGE_DICT", QStringLiteral("Image"), [](const OdDbObject& object) {
        const OdDbRasterImageDef* image = OdDbRasterImageDef::cast(&object).get();
        return image ? image->sourceFileName().qString() : QString();
    });
    definitions(OdDbPdfUnderlayDefinition::kDictionary, QStringLiteral("Underlay"), [](const OdDbObject& object) {
        const OdDbPdfUnderlayDefinition* pdf = OdDbPdfUnderlayDefinition::cast(&object).get();
        return pdf ? pdf->sourceFileName().qString() : QString();
    });
    return found;
}

} // namespace

// Turns the list from Preferences into members, numbered by their place in it, with Application
// after the last. The handlers capture a reference to the list's element, which is sound because
// that list is static and never changes. Reading goes through Guard, writing through Change.
const CHmMemberTable& CHmCadDatabasePreferences::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadDatabasePreferences"));
        typedef CHmCadDatabasePreferences P;
        int32_t dispid = 1;
        for (const Preference& preference : Preferences()) {
            CHmMember& member = members.Add(QString::fromLatin1(preference.name), dispid++);
            member.get = [&preference](CHmDispatch& self, CHmDispVariant& result) {
                return static_cast<P&>(self).Owner().Guard([&](OdDbDatabase& database) {
                    result = preference.read(database);
                    return S_OK;
                });
            };
            member.put = [&preference](CHmDispatch& self, const CHmDispVariant& value) {
                return static_cast<P&>(self).Owner().Change([&](OdDbDatabase& database) {
                    // An error left to Change would reach the client as a bare E_FAIL. Caught
                    // here, it becomes E_INVALIDARG with a text that names the preference, and as
                    // that is still a failure code, Change takes back what was done.
                    try {
                        return preference.write(database, value);
                    } catch (const OdError&) {
                        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The drawing refuses that value of %1.")
                                                             .arg(QLatin1String(preference.name)));
                    }
                });
            };
        }
        // Answered without asking for the drawing, so neither Owner nor Guard is involved.
        members.Add(QStringLiteral("Application"), dispid++).get = [](CHmDispatch&, CHmDispVariant& result) {
            CHmDispatchPtr application;
            const HRESULT hr = HmApplicationProperty(nullptr, &application);
            result = CHmDispVariant::Object(application.get());
            return hr;
        };
        return members;
    }();
    return table;
}

// Builds the text fields from kSummaryTexts, then the count and the methods for custom properties,
// all numbered in one run: the texts 1 to 8, NumCustomInfo 9, AddCustomInfo 10 and so on to
// RemoveCustomByKey at 16. The order of the calls below is thus part of the interface.
const CHmMemberTable& CHmCadSummaryInfo::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadSummaryInfo"));
        typedef CHmCadSummaryInfo S;
        int32_t dispid = 1;
        for (const SummaryText& field : kSummaryTexts) {
            CHmMember& member = members.Add(QString::fromLatin1(field.name), dispid++);
            member.get = [&field](CHmDispatch& self, CHmDispVariant& result) {
                return static_cast<S&>(self).Owner().Guard([&](OdDbDatabase& database) {
                    result = HmToVariant((oddbGetSummaryInfo(&database).*field.get)().qString());
                    return S_OK;
                });
            };
            // The text is converted and checked before Change is entered, so a refused value never
            // starts an undo step.
            member.put = [&field](CHmDispatch& self, const CHmDispVariant& value) {
                QString text;
                HRESULT hr = HmFromVariant(value, text);
                if (HmSucceeded(hr))
                    hr = CheckText(text, field.name);
                if (HmFailed(hr))
                    return hr;
                return ChangeSummary(static_cast<S&>(self).Owner(), [&](OdDbDatabaseSummaryInfo& info) {
                    (info.*field.set)(OdString(text));
                    return S_OK;
                });
            };
        }
        members.Add(QStringLiteral("NumCustomInfo"), dispid++).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return static_cast<S&>(self).Owner().Guard([&](OdDbDatabase& database) {
                result = HmToVariant(int32_t(oddbGetSummaryInfo(&database).numCustomInfo()));
                return S_OK;
            });
        };
        // The methods: a custom property added, read, changed or removed by
        // its index (from 0) or its name.
        typedef std::function<HRESULT(const CHmDispArgs&, OdDbDatabaseSummaryInfo&, CHmDispVariant&)> Body;
        // Adds a method that takes exactly the required number of arguments. With changes set, the
        // body works on a copy that ChangeSummary stores when the body succeeds; without it, the
        // body gets a copy that is thrown away, so a body that alters info must be added with
        // changes true.
        const auto method = [&](const char* name, int required, bool changes, Body body) {
            CHmMember& member = members.Add(QString::fromLatin1(name), dispid++);
            member.requiredArgs = required;
            member.maxArgs = required;
            // Captured by value: the handler lives as long as the static table, long after the
            // arguments of this helper are gone.
            member.call = [changes, body](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
                CHmCadDatabase& owner = static_cast<S&>(self).Owner();
                if (changes)
                    return ChangeSummary(owner, [&](OdDbDatabaseSummaryInfo& info) { return body(args, info, result); });
                return owner.Guard([&](OdDbDatabase& database) {
                    OdDbDatabaseSummaryInfo info = oddbGetSummaryInfo(&database);
                    return body(args, info, result);
                });
            };
        };
        // Arguments are name, then value. Everything is converted and checked before info is
        // touched.
        method("AddCustomInfo", 2, true, [](const CHmDispArgs& args, OdDbDatabaseSummaryInfo& info, CHmDispVariant&) {
            QString key, value;
            HRESULT hr = ArgText(args, 0, key);
            if (HmSucceeded(hr))
                hr = ArgText(args, 1, value);
            if (HmSucceeded(hr))
                hr = CheckKey(key);
            if (HmSucceeded(hr))
                hr = CheckText(value, "value of a custom property");
            if (HmFailed(hr))
                return hr;
            // A false answer is taken to mean that the name is in use already, so adding never
            // overwrites; SetCustomByKey is the way to change a value.
            if (!info.addCustomSummaryInfo(OdString(key), OdString(value)))
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("The drawing has a custom property %1.").arg(key));
            return S_OK;
        });
        // Answers the name and value together as an array of two, since a caller with only an
        // index knows neither.
        method("GetCustomByIndex", 1, false, [](const CHmDispArgs& args, OdDbDatabaseSummaryInfo& info, CHmDispVariant& result) {
            int32_t index = 0;
            const HRESULT hr = ArgIndex(args, 0, info, index);
            if (HmFailed(hr))
                return hr;
            OdString key, value;
            info.getCustomSummaryInfo(index, key, value);
            result = Pair(key.qString(), value.qString());
            return S_OK;
        });
        method("GetCustomByKey", 1, false, [](const CHmDispArgs& args, OdDbDatabaseSummaryInfo& info, CHmDispVariant& result) {
            QString key;
            const HRESULT hr = ArgText(args, 0, key);
            if (HmFailed(hr))
                return hr;
            // The lookup's own answer tells a missing property from one with an empty value: the
            // first is refused, the second gives an empty text.
            OdString value;
            if (!info.getCustomSummaryInfo(OdString(key), value))
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("The drawing has no custom property %1.").arg(key));
            result = HmToVariant(value.qString());
            return S_OK;
        });
        // Arguments are index, name, value. Both name and value are replaced, so this is also the
        // way to rename a property, and the new name has to pass the same check as one being
        // added.
        method("SetCustomByIndex", 3, true, [](const CHmDispArgs& args, OdDbDatabaseSummaryInfo& info, CHmDispVariant&) {
            int32_t index = 0;
            QString key, value;
            HRESULT hr = ArgIndex(args, 0, info, index);
            if (HmSucceeded(hr))
                hr = ArgText(args, 1, key);
            if (HmSucceeded(hr))
                hr = ArgText(args, 2, value);
            if (HmSucceeded(hr))
                hr = CheckKey(key);
            if (HmSucceeded(hr))
                hr = CheckText(value, "value of a custom property");
            if (HmFailed(hr))
                return hr;
            if (!info.setCustomSummaryInfo(index, OdString(key), OdString(value)))
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("Another custom property is named %1.").arg(key));
            return S_OK;
        });
        // The key only looks up a property and is never stored, so it isn't put through CheckKey;
        // a key that no property could have just isn't found.
        method("SetCustomByKey", 2, true, [](const CHmDispArgs& args, OdDbDatabaseSummaryInfo& info, CHmDispVariant&) {
            QString key, value;
            HRESULT hr = ArgText(args, 0, key);
            if (HmSucceeded(hr))
                hr = ArgText(args, 1, value);
            if (HmSucceeded(hr))
                hr = CheckText(value, "value of a custom property");
            if (HmFailed(hr))
                return hr;
            const int at = info.findCustomSummaryInfo(OdString(key));
            if (at < 0)
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("The drawing has no custom property %1.").arg(key));
            // The setter needs a name as well, so the stored one is read and handed back. That
            // changes the value alone and keeps the name as the drawing spells it, whatever
            // spelling the client used.
            OdString name, old;
            info.getCustomSummaryInfo(at, name, old);
            info.setCustomSummaryInfo(at, name, OdString(value));
            return S_OK;
        });
        method("RemoveCustomByIndex", 1, true, [](const CHmDispArgs& args, OdDbDatabaseSummaryInfo& info, CHmDispVariant&) {
            int32_t index = 0;
            const HRESULT hr = ArgIndex(args, 0, info, index);
            if (HmSucceeded(hr))
                info.deleteCustomSummaryInfo(index);
            return hr;
        });
        // Finds the index first and deletes by it. A name the drawing doesn't have is refused, and
        // ChangeSummary then stores nothing.
        method("RemoveCustomByKey", 1, true, [](const CHmDispArgs& args, OdDbDatabaseSummaryInfo& info, CHmDispVariant&) {
            QString key;
            const HRESULT hr = ArgText(args, 0, key);
            if (HmFailed(hr))
                return hr;
            const int at = info.findCustomSummaryInfo(OdString(key));
            if (at < 0)
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("The drawing has no custom property %1.").arg(key));
            info.deleteCustomSummaryInfo(at);
            return S_OK;
        });
        return members;
    }();
    return table;
}

// Count and Item each gather the whole list again, including the search for every file, so a
// client's loop over all entries repeats that work at each step.
const CHmMemberTable& CHmCadFileDependencies::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadFileDependencies"));
        typedef CHmCadFileDependencies F;
        AddCount(members, [](OdDbDatabase& database) { return DependenciesOf(database).size(); });
        // Identifier 0 is automation's default member (DISPID_VALUE), which lets a client write
        // the index straight after the collection.
        CHmMember& item = members.Add(QStringLiteral("Item"), 0);
        item.requiredArgs = 1;
        item.maxArgs = 1;
        item.call = [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            int32_t index = 0;
            const HRESULT hr = HmFromVariant(args[0], index);
            if (HmFailed(hr))
                return hr;
            return static_cast<F&>(self).Owner().Guard([&](OdDbDatabase& database) {
                std::vector<Dependency> found = DependenciesOf(database);
                if (index < 0 || size_t(index) >= found.size())
                    return HmCadRefuse(E_INVALIDARG, QStringLiteral("The drawing has no file dependency %1.").arg(index));
                // The list is local to this call, so the entry is moved out of it instead of
                // copied. The index is kept for the entry's Index member.
                CHmDispatchPtr entry(new CHmCadFileDependency(std::move(found[size_t(index)]), index));
                result = CHmDispVariant::Object(entry.get());
                return S_OK;
            });
        };
        return members;
    }();
    return table;
}

namespace {

constexpr int32_t kGetLiveSection = 3;
// The bit of a section's 91 group that tells whether it is live. The group's other bits are
// carried through unchanged.
constexpr int64_t kLiveSectioning = 1;

// The drawing's sections with their names, in the order of the blocks.
std::vector<std::pair<OdDbObjectId, QString>> SectionsOf(OdDbDatabase& database)
{
    // Both Item by index and Count rest on this list. A section without a name is still included,
    // with an empty one, so that the two agree.
    std::vector<std::pair<OdDbObjectId, QString>> sections;
    odDbForEachEntity(database, [&](const OdDbEntity& entity) {
        const OdDbProxyEntity* proxy = OdDbProxyEntity::cast(&entity).get();
        if (!proxy || !HmCadSections::IsSection(*proxy))
            return;
        // The name is the first text of the section's own data.
        QString name;
        // True while the scan stands in the section's own data. Group 100 marks the start of each
        // class's part, so a code 1 text in a part before AcDbSection is passed over and not taken
        // for the name.
        bool own = false;
        for (const OdDxfGroup& group : proxy->groups()) {
            if (group.code() == 100)
                own = group.toString() == QLatin1String("AcDbSection");
            else if (own && group.code() == 1) {
                name = group.toString();
                break;
            }
        }
        sections.emplace_back(entity.objectId(), name);
    });
    return sections;
}

// Where the section's flags stand in its groups: [begin, end) of its own
// data; flags is the index of its 91 group, end when it has none.
struct SectionData
{
    // Positions in one particular group list; inserting or removing a group makes them stale. The
    // section has flags exactly when flags < end.
    size_t begin = 0, end = 0, flags = 0;
};

// For the codes 100 (AcDbEntity), 8, 100 (AcDbSection), 90, 91, 1 the result is begin 3, end 6,
// flags 4. Without the 91 group it would be begin 3, end 5, flags 5.
SectionData SectionDataOf(const OdDxfGroupList& groups)
{
    SectionData data;
    // Begin at the list's size doubles as "marker not seen yet", which the tests in the loop rely
    // on.
    data.begin = data.end = groups.size();
    for (size_t i = 0; i < groups.size(); ++i) {
        const OdDxfGroup& group = groups[i];
        if (group.code() == 100) {
            // Once the section's part has begun, the next class marker ends it; markers before it
            // are simply passed.
            if (data.begin < groups.size()) {
                data.end = i;
                break;
            }
            if (group.toString() == QLatin1String("AcDbSection"))
                data.begin = i + 1;
        } else if (group.code() >= 1000 && data.begin < groups.size()) {
            // Codes from 1000 up are extended data attached by applications, which may follow the
            // last class part and is not the section's own.
            data.end = i;
            break;
        }
    }
    // Set to end first, so that "no 91 group" needs no separate flag. When the marker was never
    // found, begin equals end and the loop doesn't run.
    data.flags = data.end;
    for (size_t i = data.begin; i < data.end; ++i)
        if (groups[i].code() == 91) {
            data.flags = i;
            break;
        }
    return data;
}

// The space a viewport shows: the model for the model's viewports and the
// viewports of a sheet, the sheet itself for the sheet's own.
OdDbObjectId SpaceShownBy(OdDbDatabase& database, const OdDbObjectId& viewport)
{
    // An object that is no viewport at all gives the null id, which GetLiveSection turns into a
    // refusal.
    OdDbObjectPtr object = viewport.openObject();
    if (!OdDbViewportTableRecord::cast(object.get()).isNull())
        return database.getModelSpaceId();
    if (OdDbViewportPtr sheetViewport = OdDbViewport::cast(object.get()); !sheetViewport.isNull()) {
        OdDbBlockTableRecordPtr sheet = OdDbBlockTableRecord::cast(sheetViewport->ownerId().openObject().get());
        OdDbLayoutPtr layout = OdDbLayout::cast(sheet.isNull() ? nullptr : sheet->getLayoutId().openObject().get());
        // Each sheet has one overall viewport, which stands for the sheet itself; it is told from
        // the others by the layout's own record of it. That one shows the sheet's block, the rest
        // look into the model.
        if (!layout.isNull() && layout->overallVportId() == viewport)
            return sheet->objectId();
        return database.getModelSpaceId();
    }
    return OdDbObjectId();
}

} // namespace

namespace HmCadSections {

// Sections are held here as proxy entities, so the class can't tell them apart; the DXF name the
// entity had originally does.
bool IsSection(const OdDbObject& object)
{
    const OdDbProxyEntity* proxy = OdDbProxyEntity::cast(&object).get();
    return proxy && proxy->originalDxfName() == OdString("SECTIONOBJECT");
}

// Reads the flag straight from the groups. A section whose data has no 91 group, or no AcDbSection
// part, counts as not live.
bool IsLive(const OdDbObject& section)
{
    const OdDxfGroupList& groups = section.groups();
    const SectionData data = SectionDataOf(groups);
    return data.flags < data.end && (groups[data.flags].toInt() & kLiveSectioning) != 0;
}

// Switches live sectioning and keeps the rule that a space has at most one live section: switching
// one on first switches off the others with the same owner. Call it inside Change, so that an
// error halfway takes back the ones already switched off.
void SetLive(OdDbObject& section, bool on)
{
    if (on) {
        for (const auto& other : SectionsOf(*section.database())) {
            if (other.first == section.objectId())
                continue;
            OdDbObjectPtr object = other.first.openObject();
            // Sections in another space keep their state, and those not live are left unopened for
            // writing, so only a real change gets into the undo record.
            if (object.isNull() || object->ownerId() != section.ownerId() || !IsLive(*object))
                continue;
            object->upgradeOpen();
            // Switching off skips the search above, so the recursion goes one level deep and no
            // further.
            SetLive(*object, false);
        }
    }
    // Comes after the loop on purpose: a section that is live already still has the others in its
    // space switched off. Past this point something really changes, so an unchanged section isn't
    // marked as modified.
    if (IsLive(section) == on)
        return;
    // Has to come before the groups are touched, so that the library can refuse an object not open
    // for writing and keep its state for undo.
    section.assertWriteEnabled();
    OdDxfGroupList& groups = section.groupsForWrite();
    // Worked out on the very list that is about to be altered, since the result is positions in
    // it.
    const SectionData data = SectionDataOf(groups);
    // Without an AcDbSection part there is no place for the flag. The error raised here makes the
    // surrounding Change fail and take everything back.
    if (data.begin >= groups.size())
        throw OdError(eInvalidInput);
    // Only the live bit is altered: flags of 4 become 5 when switched on and 4 again when switched
    // off. A section without the group starts from 0.
    const int64_t flags = data.flags < data.end ? groups[data.flags].toInt() : 0;
    const OdDxfGroup changed = OdDxfGroup::fromInt32(91, int32_t(on ? flags | kLiveSectioning : flags & ~kLiveSectioning));
    if (data.flags < data.end) {
        groups[data.flags] = changed;
    } else {
        // After the state (90) when the data has one.
        size_t at = data.begin;
        // In the codes 100, 8, 100, 90, 1 the data begins at 3, where the 90 stands, so the new 91
        // goes in at 4, between the 90 and the 1. The bound is tested first because the data may
        // be empty.
        if (at < data.end && groups[at].code() == 90)
            ++at;
        groups.insert(groups.begin() + qsizetype(at), changed);
    }
}

} // namespace HmCadSections

// Sections by index or name, the live section of a viewport's space, and an unused name. Each
// handler works on a fresh list from SectionsOf and hands sections out through ObjectFor, so a
// client gets the same object for the same section while it holds it.
const CHmMemberTable& CHmCadSectionManager::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadSectionManager"));
        typedef CHmCadSectionManager M;
        AddCount(members, [](OdDbDatabase& database) { return SectionsOf(database).size(); });
        CHmMember& item = members.Add(QStringLiteral("Item"), 0);
        item.requiredArgs = 1;
        item.maxArgs = 1;
        item.call = [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            CHmCadDatabase& owner = static_cast<M&>(self).Owner();
            return owner.Guard([&](OdDbDatabase& database) {
                const auto sections = SectionsOf(database);
                // Script clients often pass a variable by reference. The value behind it must be
                // looked at, or the test for a text below would miss a name given that way.
                const CHmDispVariant& key = args[0].Type() & VT_BYREF && args[0].Target() ? *args[0].Target() : args[0];
                OdDbObjectId found;
                // The type decides, not the content: the text "2" is looked up as a name, while
                // the number 2 is the third section. Names are compared without regard to case,
                // and as the loop runs on after a match, the last of several equal names is the
                // one answered.
                if (key.Type() == VT_BSTR) {
                    for (const auto& section : sections)
                        if (section.second.compare(key.Text(), Qt::CaseInsensitive) == 0)
                            found = section.first;
                } else {
                    // An index outside the list leaves found null, so it ends in the same refusal
                    // as an unknown name.
                    int32_t index = -1;
                    const HRESULT hr = HmFromVariant(key, index);
                    if (HmFailed(hr))
                        return hr;
                    if (index >= 0 && size_t(index) < sections.size())
                        found = sections[size_t(index)].first;
                }
                if (found.isNull())
                    return HmCadRefuse(E_INVALIDARG, QStringLiteral("The drawing has no such section."));
                result = CHmDispVariant::Object(owner.ObjectFor(found).get());
                return S_OK;
            });
        };
        CHmMember& live = members.Add(QStringLiteral("GetLiveSection"), kGetLiveSection);
        live.requiredArgs = 1;
        live.maxArgs = 1;
        live.call = [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            CHmCadDatabase& owner = static_cast<M&>(self).Owner();
            return owner.Guard([&](OdDbDatabase& database) {
                OdDbObjectId viewport;
                // Refuses the null object and objects of another drawing, so the viewport's id is
                // known to belong to this database.
                const HRESULT hr = HmCadDrawingObjectOf(database, args[0], viewport);
                if (HmFailed(hr))
                    return hr;
                const OdDbObjectId space = SpaceShownBy(database, viewport);
                if (space.isNull())
                    return HmCadRefuse(E_INVALIDARG, QStringLiteral("The object is no viewport."));
                // Having no live section is a normal answer: the call succeeds with a null object,
                // and only an object that is no viewport is refused.
                result = CHmDispVariant::Object(nullptr);
                for (const auto& section : SectionsOf(database)) {
                    OdDbObjectPtr object = section.first.openObject();
                    // The owner of a section is the block it lies in, so comparing it with the
                    // viewport's space leaves out live sections of other spaces. SetLive keeps at
                    // most one per space, so the first match will do.
                    if (object->ownerId() == space && HmCadSections::IsLive(*object)) {
                        result = CHmDispVariant::Object(owner.ObjectFor(section.first).get());
                        break;
                    }
                }
                return S_OK;
            });
        };
        // Proposes a name and changes nothing. Until the client has added a section under it, a
        // second call with the same base answers the same name.
        CHmMember& unique = members.Add(QStringLiteral("GetUniqueSectionName"), 2);
        unique.requiredArgs = 1;
        unique.maxArgs = 1;
        unique.call = [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            QString base;
            HRESULT hr = HmFromVariant(args[0], base);
            // Checked before the blank test below, so a base made of tabs is refused and not
            // replaced by the default name.
            if (HmSucceeded(hr))
                hr = CheckText(base, "section name");
            if (HmFailed(hr))
                return hr;
            if (base.trimmed().isEmpty())
                base = QStringLiteral("Section");
            return static_cast<M&>(self).Owner().Guard([&](OdDbDatabase& database) {
                const auto sections = SectionsOf(database);
                const auto taken = [&](const QString& name) {
                    for (const auto& section : sections)
                        if (section.second.compare(name, Qt::CaseInsensitive) == 0)
                            return true;
                    return false;
                };
                QString name = base;
                // The base itself is tried first, then numbers from 2: with "Section" and
                // "section(2)" in the drawing the answer is "Section(3)". The loop ends because
                // the drawing has finitely many sections and each round tries a new name.
                for (int n = 2; taken(name); ++n)
                    name = QStringLiteral("%1(%2)").arg(base).arg(n);
                result = HmToVariant(name);
                return S_OK;
            });
        };
        return members;
    }();
    return table;
}
