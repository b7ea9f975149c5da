// Selection requests, the interactive selection dialogue and the selection
// area input of the user-input object.

#include "input/CHmUserIOImpl.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdError.h"
#include "input/CHmInputTrackers.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUtils.h"
#include "render/CHmNestedPick.h"
#include "render/CHmView.h"

#include <cmath>

namespace {

// Two corners no further apart than this count as one point, so GetCrosslineInput makes a pick of
// them instead of an area without extent.
constexpr double kTolerance = 1e-10;

// One row ties a bit of the allowed mask to a keyword's two spellings. SelectEntitiesInteractive
// offers the row when the bit is set in the mask, passes the local spelling through Tr and
// compares answers with the global one.
struct SelectionKeyword
{
    // Bits need not be unique: 0x20 stands on both the fence and the crossline row, so setting it
    // offers two words that lead to the same mode.
    uint32_t bit;
    const char* local;
    const char* global;
};

// Row order is the order in which the keywords are offered. A new row also needs a branch in the
// keyword chain of SelectEntitiesInteractive, because a chosen word without a branch ends the
// dialogue with kError.
const SelectionKeyword kSelectionKeywords[] = {
    {0x1, "Window", "_Window"},       {0x2, "Last", "_Last"},         {0x4, "Crossing", "_Crossing"},
    {0x10, "BOX", "_BOX"},            {0x8, "ALL", "_ALL"},           {0x20, "Fence", "_Fence"},
    {0x20, "CRossline", "_CRossline"}, {0x40, "WPolygon", "_WPolygon"}, {0x80, "CPolygon", "_CPolygon"},
    {0x100, "EGroup", "_Group"},      {0x1000, "Add", "_Add"},        {0x2000, "Remove", "_Remove"},
    {0x4000, "Multiple", "_Multiple"}, {0x8000, "Previous", "_Previous"}, {0x10000, "Undo", "_Undo"},
    {0x20000, "AUto", "_AUto"},       {0x40000, "SIngle", "_SIngle"}, {0x80000, "SUbobject", "_SUbobject"},
    {0x100000, "Object", "_Object"},
};

// The selection mode a single pick's allowed-modes mask asks for; 0 for a
// plain pick.
int PickModeOfMask(uint32_t allowed)
{
    // Just the bits that describe an area matter here. A mask of, say, 0x2 or 0x1000 alone gives
    // 0, and the caller then asks for a plain pick.
    if (!(allowed & (0x1 | 0x4 | 0x10 | 0x20 | 0x40 | 0x80)))
        return 0;
    // The tests run from the widest request to the narrowest and the first hit wins. Mask 0x30
    // gives 1 because the box bit is looked at before the fence bit.
    if (allowed & 0x10)
        return 1;
    // Window and crossing together, mask 0x5, become mode 1, where the direction of the cursor
    // decides between them. Window alone, mask 0x1, becomes 9.
    if (allowed & 0x1)
        return (allowed & 0x4) ? 1 : 9;
    if (allowed & 0x4)
        return 3;
    if (allowed & 0x20)
        return 6;
    if (allowed & 0x40)
        return 10;
    // Of the bits let through by the first test just 0x80 is left here, so the answer is the
    // crossing polygon.
    return 5;
}

// Case is ignored, which lets the callers write "_WINDOW" while the table spells it "_Window".
bool Is(const QString& global, const char* name)
{
    return global.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Handed a typed value of a kind the point loop does not take: an entity
// name, a selection set or a point, as a list or alone.
bool ApplyTypedSelectionValue(const OdResBuf* value, int& code, CHmUserIOImpl* io)
{
    // The value is put straight into the engine of the active context, and what arrived is noted
    // in the two flags of typed. The requesting method reads those flags after its prompt has
    // ended. Without an engine the value is refused, so a request must set the engine before a
    // value can come in.
    CHmUserIOContext* context = io->GetActiveInputContext();
    if (!context || !context->typed.engine)
        return false;
    CHmUserIOContext::TypedSelection& typed = context->typed;
    // Both flags start afresh for each value, so they describe the latest typed value and not one
    // from an earlier prompt.
    typed.selectionGiven = false;
    typed.pointGiven = false;
    for (const OdResBuf* item = value; item; item = item->next()) {
        switch (item->restype()) {
        // List brackets are stepped over, which lets a list and a lone value go through the same
        // loop.
        case OdResBuf::kRtListBeg:
        case OdResBuf::kRtListEnd:
            break;
        case OdResBuf::kRtPoint3d:
            typed.pointGiven = true;
            typed.point = item->getPoint3d();
            break;
        case OdResBuf::kRtPickSet: {
            // A drawing's set, or one LISP or a module holds by name.
            OdDbObjectIdArray ids;
            // A set that can't be resolved to ids is refused as a whole, with the error code for
            // the prompt.
            if (odGetSelectionSetIds(item->getPickSet().get(), ids)) {
                typed.selectionGiven = true;
                typed.engine->SetIdArray(ids, true);
                break;
            }
            code = CHmUserIOImpl::kError;
            return false;
        }
        case OdResBuf::kRtEntName: {
            typed.selectionGiven = true;
            OdDbObjectIdArray ids;
            ids.push_back(item->getObjectId());
            // Passing true is the adding form, the same argument GetCrosslineInput fills from
            // PICKADD, so several names in one list gather in the set.
            typed.engine->SetIdArray(ids, true);
            break;
        }
        default:
            code = CHmUserIOImpl::kError;
            return false;
        }
    }
    // The code is kError even though the value was accepted. It breaks off the point prompt, and
    // SelectEntities, EntSel and NEntSel turn it into kNormal when they find selectionGiven set.
    code = CHmUserIOImpl::kError;
    return true;
}

} // namespace

// The pick box is a size on the screen, so its length in the drawing changes with the zoom. It is
// worked out anew for each pick and must not be kept between prompts. Without a view the result is
// 0.
double CHmUserIOImpl::PickAperture() const
{
    const CHmView* view = GetDocumentView();
    const int pickbox = HmInputAppInt(u"PICKBOX", 3);
    return view ? view->DeviceToInputLength(pickbox) : 0.0;
}

// ---- the requests -------------------------------------------------------------------------------

int CHmUserIOImpl::SelectEntities(int modeWord, CHmSelectionSetImplPrivate& set, uint32_t allowed,
                                  const QString& prompt, const QString& removePrompt, const OdResBuf* filter,
                                  OdArray<OdGePoint3d>* givenPoints, bool single, uint32_t removeFlags,
                                  CHmTrackerList* further)
{
    // A request opens a context, lets SelectByMode do the selecting, translates the result and
    // then puts the set's flags back. The body has one exit at its end: a return added in between
    // would skip EndInput and leave the changed flags on the caller's set.
    BeginInput();
    CHmUserIOContext* context = GetActiveInputContext();
    context->singlePick = false;
    context->selecting = true;
    context->selectionSet = &set;
    // The flags belong to the caller's set and are changed just for this request, so the old value
    // is kept for the end.
    const uint32_t savedRemoveFlags = set.GetRemoveFlags();
    set.SetRemoveFlags(removeFlags);
    const bool savedNested = set.IsNestedMode();
    // The mode word carries two things: the low byte is the selection mode and 0x200 asks for
    // nested selection. A word of 0x201 is mode 1 with nesting.
    const bool nested = (modeWord & 0x200) != 0;
    if (nested) {
        set.SetNestedMode(true);
        // Nested selection drops 0x8 from the remove flags, whatever the caller passed.
        set.SetRemoveFlags(removeFlags & ~0x8u);
    }
    const int mode = modeWord & 0xFF;
    const QString selectPrompt = prompt.isEmpty() ? FormatPlainPrompt(Tr("Specify entities")) : prompt;
    const QString removeText = removePrompt.isEmpty() ? FormatPlainPrompt(Tr("Remove entities")) : removePrompt;
    OdArray<OdGePoint3d> local;
    // With no array from the caller a local one takes its place, so the code below can use points
    // without a null test.
    OdArray<OdGePoint3d>* points = givenPoints ? givenPoints : &local;
    Fire([this](CHmInputContextReactor* r) { r->BeginSSGet(this); });
    // The typed state is cleared first and the engine set after it, since the assignment would
    // wipe the engine. The handler refuses values as long as the engine is missing.
    context->typed = CHmUserIOContext::TypedSelection();
    context->typed.engine = &set;
    context->handler = &ApplyTypedSelectionValue;

    int result = SelectByMode(mode, selectPrompt, removeText, set, filter, points, allowed, single, removeFlags,
                              further, true);
    // Mode 1 goes round again after a kNormal result. A typed entity name, for example, comes back
    // as kError, becomes kNormal below and leads to the next prompt; an empty answer then ends the
    // loop. A cancel skips the body altogether.
    while (result != kCancel) {
        context = GetActiveInputContext();
        // A fixed mode that leaves the set empty has failed. Mode 1 may be empty at this point,
        // since it can ask again.
        if (mode != 1 && set.GetLength() == 0)
            result = kError;
        // This undoes the kError with which ApplyTypedSelectionValue ended the prompt. It has to
        // come before the test that leaves the loop on kError.
        if (context->typed.selectionGiven) {
            result = kNormal;
            if (!IsSystemOutputSuppressed() && m_selectionOption)
                set.PrintResults([this](const QString& text) { WriteText(text); });
        }
        // A typed point is recorded but does not change the result. With a point alone the kError
        // stays and the loop ends below.
        if (context->typed.pointGiven) {
            points->push_back(context->typed.point);
            SetLastPointDirect(context->typed.point);
        }
        if (result == kNone || result == kCancel || result == kError)
            break;
        // kKeyword without text is the dialogue's way to say that it is finished: it becomes
        // kNormal when the set holds something and kNone when not. With text it is a keyword for
        // the caller and is passed on unchanged.
        if (result == kKeyword) {
            if (m_lastInputText.isEmpty())
                result = set.GetLength() > 0 ? kNormal : kNone;
            break;
        }
        if (mode != 1)
            break;
        // The handler's flags and the handler itself are prepared again, or the value from the
        // last round would be counted a second time.
        context->typed.selectionGiven = false;
        context->typed.pointGiven = false;
        context->handler = &ApplyTypedSelectionValue;
        result = SelectByMode(mode, selectPrompt, removeText, set, filter, points, allowed, single, removeFlags,
                              further, true);
    }
    if (nested)
        set.SetNestedMode(savedNested);
    // The option that silences the result lines holds for one request, so it is switched on again
    // for the next.
    m_selectionOption = true;
    set.ClearObjectFilters();
    // After a cancel the remembered selection stays as it was before the request.
    if (result != kCancel)
        SetSelectedIds(set.GetIdArray());
    set.SetRemoveFlags(savedRemoveFlags);
    // The test reads the caller's argument and not the set's flags, which were put back one line
    // earlier.
    if (removeFlags & 0x10)
        set.Remove(16);
    // The set the listeners are shown is made only for listeners: it is a
    // copy of every member.
    if (!InputContextReactors().empty()) {
        OdDbSelectionSetPtr selected = SelectionOf(set.GetIdArray());
        // Listeners hear the end for every result, cancel included, and while the context is still
        // open.
        Fire([&](CHmInputContextReactor* r) { r->EndSSGet(result, this, selected.get()); });
    }
    EndInput();
    return result;
}

// Asks for one entity and the point it was picked at. It runs on the same path as SelectEntities,
// but singlePick makes the dialogue treat a point as a pick, and the selecting is done once
// without a loop. A miss, which the dialogue reports as kNormal in mode 14, becomes kError here
// because the set is empty.
int CHmUserIOImpl::EntSel(const QString& prompt, CHmSelectionSetImplPrivate& set, const OdResBuf* filter,
                          OdGePoint3d& pickPoint, bool& picked, uint32_t allowed, uint32_t removeFlags,
                          CHmTrackerList* further)
{
    BeginInput();
    CHmUserIOContext* context = GetActiveInputContext();
    context->singlePick = true;
    context->selecting = true;
    context->selectionSet = &set;
    // The length before the prompt shows later whether an answer without text has brought
    // something into the set.
    const uint32_t length = set.GetLength();
    // Put back on every way out, without undo records.
    struct PickVariables
    {
        // Member initialisers run before the constructor body, so the user's values are read
        // before the body sets them to 0. Moving the reads into the body after the writes would
        // lose them.
        int style = HmInputAppInt(u"PICKSTYLE", 1);
        int drag = HmInputAppInt(u"PICKDRAG", 0);
        PickVariables()
        {
            // PICKSTYLE 0 keeps a pick from widening to the whole group of the entity. PICKDRAG 0
            // makes a window take two clicks.
            HmInputSetAppInt(u"PICKSTYLE", 0);
            HmInputSetAppInt(u"PICKDRAG", 0);
        }
        // The destructor runs when EntSel returns, so listeners told of the end below still see
        // both variables at 0.
        ~PickVariables()
        {
            HmInputSetAppInt(u"PICKSTYLE", style);
            HmInputSetAppInt(u"PICKDRAG", drag);
        }
    } pickVariables;
    const uint32_t savedRemoveFlags = set.GetRemoveFlags();
    set.SetRemoveFlags(removeFlags);
    Fire([this](CHmInputContextReactor* r) { r->BeginEntsel(this); });
    context->typed = CHmUserIOContext::TypedSelection();
    context->typed.engine = &set;
    context->handler = &ApplyTypedSelectionValue;
    picked = false;
    OdArray<OdGePoint3d> points;
    int result = kError;
    // A mask with area bits asks for that kind of area. Any other mask goes to mode 14, one pick
    // that ends with the first point, hit or miss.
    if (const int mode = PickModeOfMask(allowed)) {
        result = SelectByMode(mode, prompt, prompt, set, filter, &points, allowed, true, removeFlags, further, true);
    } else {
        result = SelectEntitiesInteractive(prompt, prompt, 14, set, filter, points, allowed, true, further, true,
                                           nullptr);
    }
    context = GetActiveInputContext();
    // After kNone or kCancel nothing typed is looked at, and picked stays false.
    if (result != kNone && result != kCancel) {
        if (context->typed.selectionGiven) {
            result = kNormal;
            if (!IsSystemOutputSuppressed() && m_selectionOption)
                set.PrintResults([this](const QString& text) { WriteText(text); });
        }
        if (context->typed.pointGiven) {
            pickPoint = context->typed.point;
            SetLastPointDirect(pickPoint);
            picked = true;
        }
        // An answer without text can mean that the preselected entities were taken over. If the
        // set went from 0 to 2 members the result is kNormal. If the length is unchanged, kNoNull
        // turns the empty answer into kError, and without that flag kKeyword is returned.
        if (result == kKeyword && m_lastInputText.isEmpty()) {
            if (set.GetLength() != length)
                result = kNormal;
            else if (HasFlag(kNoNull))
                result = kError;
        }
        if (result != kKeyword) {
            if (set.GetLength() == 0)
                result = kError;
            // The first point of the dialogue is the pick point. For a window that is its first
            // corner.
            if (result != kError && !points.empty()) {
                picked = true;
                pickPoint = points.first();
            }
        }
    }
    if (!InputContextReactors().empty()) {
        OdDbSelectionSetPtr selected = SelectionOf(set.GetIdArray());
        Fire([&](CHmInputContextReactor* r) { r->EndEntsel(result, this, selected.get()); });
    }
    m_selectionOption = true;
    set.ClearObjectFilters();
    set.SetRemoveFlags(savedRemoveFlags);
    if (removeFlags & 0x10)
        set.Remove(16);
    // The context must not keep a pointer to a set that belongs to the caller.
    context->selectionSet = nullptr;
    EndInput();
    return result;
}

// Modes whose points are already there are carried out at once, and those that lack points go to
// the dialogue. The numbers are 3 crossing, 5 crossing polygon, 6 fence, 7 last, 8 previous, 9
// window, 10 polygon, 11 all, 12 box and 14 a single pick. kNormal means that the step was run,
// not that it found something, so callers look at the set.
int CHmUserIOImpl::SelectByMode(int mode, const QString& prompt, const QString& removePrompt,
                                CHmSelectionSetImplPrivate& set, const OdResBuf* filter,
                                OdArray<OdGePoint3d>* givenPoints, uint32_t allowed, bool single,
                                uint32_t removeFlags, CHmTrackerList* further, bool pickFirst)
{
    (void)removeFlags;
    OdArray<OdGePoint3d> local;
    OdArray<OdGePoint3d>& points = givenPoints ? *givenPoints : local;
    if (mode == 1)
        return SelectEntitiesInteractive(prompt, removePrompt, mode, set, filter, points, allowed, single, further,
                                         pickFirst, nullptr);
    const bool areaMode = mode == 3 || mode == 5 || mode == 6 || mode == 9 || mode == 10 || mode == 12 || mode == 14;
    // Without a point an area mode has nothing to work on and has to ask. Last, previous and all
    // need no points and go on to the switch.
    if (areaMode && points.empty())
        return SelectEntitiesInteractive(prompt, removePrompt, mode, set, filter, points, allowed, single, further,
                                         pickFirst, nullptr);
    if ((mode == 3 || mode == 9 || mode == 12) && points.size() == 1) {
        // The corner is copied before the array is cleared, since it lives in that array.
        // GetCrosslineInput adds the first corner itself, so leaving it in would record it twice.
        const OdGePoint3d start = points.first();
        points.clear();
        return SelectEntitiesInteractive(prompt, removePrompt, mode, set, filter, points, allowed, single, further,
                                         pickFirst, &start);
    }
    const CHmView* view = GetDocumentView();
    // Listeners are told before the selection is made, so the set does not yet hold the result.
    TellSelectionStep(mode, points);
    switch (mode) {
    case 2:
        // Takes over the document's main selection. Passing false asks for the set's members to be
        // replaced, as the undo step in the dialogue does.
        if (CHmDocumentImpl* own = CHmDocumentImpl::From(m_document))
            if (CHmMainSelectionSet* main = own->GetMainSelectionSet()) {
                OdDbObjectIdArray ids;
                for (const OdDbObjectId& id : main->GetIds())
                    ids.push_back(id);
                set.SetIdArray(ids, false);
            }
        break;
    case 3:
        // Both corners exist here, because none or one point was sent to the dialogue above.
        // Points after the second are ignored.
        set.SelectByCrossingWindow(points[0], points[1], view, filter);
        break;
    case 4:
        break;
    case 5:
        set.SelectByCrossingPolygon(points, view, filter);
        break;
    case 6:
        set.SelectByFence(points, view, filter);
        break;
    case 7:
        set.SelectLast();
        break;
    case 8:
        set.SelectPrevious(filter);
        break;
    case 9:
        set.SelectByWindow(points[0], points[1], view, filter);
        break;
    case 10:
        set.SelectByPolygon(points, view, filter);
        break;
    case 11:
        set.SelectAll(filter);
        break;
    case 12:
        // A box given with points must have exactly two. Three points give kError, while none or
        // one never get this far.
        if (points.size() != 2)
            return kError;
        set.SelectByBox(points[0], points[1], view, filter);
        break;
    case 14:
        if (points.size() != 1)
            return kError;
        set.SelectByPoint(points[0], PickAperture(), view, filter, true);
        break;
    default:
        // An unknown mode counts as a cancel, which also keeps SelectEntities out of its loop.
        return kCancel;
    }
    return kNormal;
}

// ---- the interactive dialogue ---------------------------------------------------------------------

int CHmUserIOImpl::SelectEntitiesInteractive(const QString& prompt, const QString& removePrompt, int startMode,
                                             CHmSelectionSetImplPrivate& set, const OdResBuf* filter,
                                             OdArray<OdGePoint3d>& points, uint32_t allowed, bool singleGiven,
                                             CHmTrackerList* further, bool pickFirst, const OdGePoint3d* startPoint)
{
    // Each pass of the dialogue asks for a point or a keyword and acts on it, until an empty
    // answer, a caller's keyword, a cancel or an error ends it. The text is cleared first because
    // kKeyword with empty text means "finished" to the callers, and old text would be taken for a
    // keyword.
    m_lastInputText.clear();
    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    // In a single-pass selection main stays null, so the document's main selection is neither used
    // nor cleared.
    CHmMainSelectionSet* main = own && !m_singlePassSelect ? own->GetMainSelectionSet() : nullptr;
    if (main) {
        // With PICKFIRST at 1, entities selected before the command are the answer and no prompt
        // appears. They are taken out of the main selection so that they serve one request. If
        // there are none, the dialogue asks as usual.
        if (pickFirst && HmInputAppInt(u"PICKFIRST", 1) == 1) {
            if (!main->GetIds().empty()) {
                OdDbObjectIdArray ids;
                for (const OdDbObjectId& id : main->GetIds())
                    ids.push_back(id);
                set.SetIdArray(ids, true);
                main->Clear();
                if (!IsSystemOutputSuppressed() && m_selectionOption)
                    set.PrintResults([this](const QString& text) { WriteText(text); });
                // The text is still empty here, so the callers read this as a finished selection
                // and return kNormal.
                return kKeyword;
            }
        } else {
            main->Clear();
        }
    }
    const auto print = [this, &set]() {
        if (!IsSystemOutputSuppressed() && m_selectionOption)
            set.PrintResults([this](const QString& text) { WriteText(text); });
    };
    // Both values change during the dialogue: keywords can switch single on and choose another
    // mode, and after an area the mode falls back to startMode.
    bool single = singleGiven;
    int mode = startMode;
    CHmKeywordArray selection;
    for (const SelectionKeyword& keyword : kSelectionKeywords)
        if (allowed & keyword.bit)
            selection.push_back(CHmString(keyword.global),
                                CHmString(Tr(keyword.local,
                                             "[IV KEYWORDS] Command Option: Upper- and Lowercase letters are relevant.")));
    // The resolver knows the selection keywords alone. A keyword of the caller is therefore not
    // found in it, and that is how the dialogue knows to hand it back.
    CHmKeywordsResolver selectionResolver;
    selectionResolver.SetKeywords(selection);
    // The caller's lists are copied before the merged ones replace them in m_keywords, since End
    // puts them back on return.
    const QStringList callerGlobals = m_keywords.GetKeywords();
    const QStringList callerLocals = m_keywords.GetKeywordsLocal();
    QStringList mergedGlobals;
    QStringList mergedLocals;
    for (const auto& [global, local] : selection) {
        mergedGlobals << global.qstring();
        mergedLocals << local.qstring();
    }
    for (int i = 0; i < int(callerGlobals.size()); ++i)
        if (!mergedGlobals.contains(callerGlobals[i], Qt::CaseInsensitive)) {
            mergedGlobals << callerGlobals[i];
            // A caller's keyword without a local form shows its global name minus the first
            // character, so "_Exit" would appear as "Exit".
            mergedLocals << callerLocals.value(i, callerGlobals[i].mid(1));
        }
    CHmUserIOContext* context = GetActiveInputContext();
    const CHmUserIOContext::TypedValueHandler handler = context ? context->handler : nullptr;
    // Holds a copy of the members from before each selection step. After picking A and then B it
    // holds the empty set and A, so the first Undo gives A and the second an empty set.
    std::vector<OdDbObjectIdArray> undo;
    // Held Shift removes picked members while objects are picked.
    CHmShiftTracker shift(set);
    AddTracker(&shift, true);
    // Cleans up on each of the many returns below. It is declared after shift and so destroyed
    // before it, which means the tracker is taken off the list while it still exists.
    struct End
    {
        CHmUserIOImpl* io;
        QStringList globals;
        QStringList locals;
        CHmShiftTracker* shift;
        CHmSelectionSetImplPrivate& set;
        ~End()
        {
            io->m_keywords.SetKeywords(globals, locals);
            io->RemoveTracker(shift);
            set.SetToggleMode(false);
        }
    } end{this, callerGlobals, callerLocals, &shift, set};
    // A start point given by the caller answers the first prompt alone. Later passes have to ask.
    bool firstPass = true;

    for (;;) {
        context = GetActiveInputContext();
        QString shown = prompt;
        // In remove mode a pick already takes members out, so Shift must not toggle on top of
        // that. Otherwise the state of the key is read again on each pass.
        if (set.IsRemoveMode()) {
            set.SetToggleMode(false);
            shown = removePrompt;
        } else {
            set.SetToggleMode(shift.IsShiftDown());
        }
        const uint32_t flags = kNoLimits | (context && (context->flags & kArbitrary) ? kArbitrary : 0u);
        // The lists are set on every pass, because the prompts for a group name or for polygon
        // points replace them with their own.
        SetKeywordLists(flags, mergedGlobals, mergedLocals);
        QString invalid;
        const QString list = m_keywords.GetKeywordsPrompt(m_enterChoice);
        // A single pick stays a pick in every mode but 6, since a fence needs several points even
        // when one entity is wanted.
        const bool pickMode = (context && context->singlePick && mode != 6) || mode == 1 || mode == 14;
        if (pickMode) {
            const QString head = QStringLiteral("\n")
                                 + CHmUtils::quoteString(CHmString(Tr("Invalid selection"))).qstring()
                                 + QLatin1Char(' ');
            if (list.isEmpty())
                invalid = head + Tr("Specify a point");
            else if (context && context->singlePick)
                invalid = head + Tr("Specify a point or %1.").arg(list);
            else
                invalid = head + Tr("Specify a point or %1").arg(list);
        } else if (mode == 3 || mode == 9 || mode == 12) {
            shown = QStringLiteral("\n<b>") + Tr("Specify first corner") + QStringLiteral("</b>&raquo;");
        } else if (mode == 5 || mode == 10) {
            shown = QStringLiteral("\n<b>") + Tr("First polygon point") + QStringLiteral("</b>&raquo;");
            if (context)
                context->polygonInput = true;
        } else if (mode == 6) {
            shown = QStringLiteral("\n<b>") + Tr("Specify crossline start point") + QStringLiteral("</b>&raquo;");
            if (context)
                context->polygonInput = true;
        }
        // Object snap would pull a pick or a window corner away from the cursor, so it is off for
        // these. The points of a polygon or fence may snap.
        if (mode != 5 && mode != 6 && mode != 10)
            EnableOsnapCalculation(false);
        // The handler is set again before each prompt, so that typed entity names are accepted on
        // every pass and not just the first.
        if (context)
            context->handler = handler;
        // A window's, crossing's, box's or polygon's first point is asked
        // with cross-hairs across the view, kept for the box's other corner.
        const bool crossHairs = !pickMode && (mode == 3 || mode == 9 || mode == 12 || mode == 5 || mode == 6
                                              || mode == 10);
        CHmBigCrossCursor bigCross;
        // A copy is extended, so the caller's list doesn't end up with a pointer to bigCross,
        // which lives for one pass only.
        CHmTrackerList stepTrackers = further ? *further : CHmTrackerList();
        if (crossHairs)
            stepTrackers.push_back(&bigCross);
        OdGePoint3d point;
        int step = kNormal;
        if (startPoint && firstPass)
            point = *startPoint;
        else
            step = GetPointLoop(false, shown, nullptr, point, nullptr, invalid, &stepTrackers);
        firstPass = false;
        EnableOsnapCalculation(true);

        if (step == kNormal) {
            context = GetActiveInputContext();
            if (mode == 14 || (context && context->singlePick && mode != 6)) {
                points.push_back(point);
                set.SelectByPoint(point, PickAperture(), GetDocumentView(), filter, true);
                // Something lay under the cursor but the set did not change. The report is printed
                // so that the user sees why nothing happened.
                if (set.GetFound() > 0 && set.GetChanged() == 0)
                    print();
                // Mode 14 ends with the first point even when it missed. Other single picks ask
                // again until the set's total is no longer 0.
                if (mode == 14 || set.GetTotal() != 0)
                    return kNormal;
                continue;
            }
            // The copy must be made before the area is selected, or Undo would bring back the
            // state it is meant to leave.
            undo.push_back(set.GetIdArray());
            // The polygon's own steps add their cross-hairs.
            const bool box = mode == 3 || mode == 9 || mode == 12;
            // The returned code is not looked at. What counts is the set, so an area that was
            // broken off leads back to the prompt, or to kNone when single is on and the set is
            // empty.
            GetCrosslineInput(point, set, mode, filter, points, box ? &stepTrackers : further);
            mode = startMode;
            print();
            if (single) {
                const bool found = set.GetLength() > 0;
                // The area prompts may have left text behind. It is cleared so that kKeyword is
                // read as "finished".
                m_lastInputText.clear();
                return found ? kKeyword : kNone;
            }
            continue;
        }
        if (step == kKeyword) {
            if (m_lastInputText.isEmpty())
                return kKeyword;
            QString chosen;
            std::vector<int> indices;
            // A failed lookup has three outcomes: an exact global name is accepted after all,
            // several candidates lead to a question, and the rest is taken for a caller's keyword.
            if (!selectionResolver.FindKeyword(m_lastInputText, chosen, indices)) {
                // The global name of a selection keyword matches itself.
                bool own = false;
                for (const auto& pair : selection)
                    if (pair.first.qstring().compare(m_lastInputText, Qt::CaseInsensitive) == 0) {
                        chosen = pair.first.qstring();
                        own = true;
                    }
                if (!own && indices.size() > 1) {
                    const int code = ResolveAmbiguousKeyword(selectionResolver, indices, chosen);
                    if (code == kCancel) {
                        // A cancel while choosing between keywords ends the whole dialogue and
                        // empties the set, like a cancel at the main prompt.
                        set.Clear();
                        return kCancel;
                    }
                    if (code == kError) {
                        if (!IsSystemOutputSuppressed())
                            WriteText(invalid);
                        continue;
                    }
                } else if (!own) {
                    // The text stays in m_lastInputText, where the caller finds which of its
                    // keywords was entered.
                    return kKeyword;
                }
            }
            // An area keyword does no selecting. It sets the mode, and the next pass asks for the
            // first point with the prompt that suits it.
            if (Is(chosen, "_WINDOW"))
                mode = 9;
            else if (Is(chosen, "_CROSSING"))
                mode = 3;
            else if (Is(chosen, "_WPOLYGON"))
                mode = 10;
            else if (Is(chosen, "_CPOLYGON"))
                mode = 5;
            else if (Is(chosen, "_ADD")) {
                // 11 and 12 are numbers the listeners know, not selection modes, and go out
                // without TellSelectionStep. Sent through it, 11 would be told as 7 and 12 as 1.
                Fire([](CHmInputContextReactor* r) { r->SelectionInteraction(11, OdArray<OdGePoint3d>()); });
                set.SetRemoveMode(false);
            } else if (Is(chosen, "_REMOVE")) {
                Fire([](CHmInputContextReactor* r) { r->SelectionInteraction(12, OdArray<OdGePoint3d>()); });
                set.SetRemoveMode(true);
            }
            else if (Is(chosen, "_LAST")) {
                undo.push_back(set.GetIdArray());
                TellSelectionStep(7, OdArray<OdGePoint3d>());
                set.SelectLast();
                print();
                if (single)
                    return kNormal;
            } else if (Is(chosen, "_BOX"))
                mode = 12;
            else if (Is(chosen, "_ALL")) {
                undo.push_back(set.GetIdArray());
                const uint32_t saved = set.GetRemoveFlags();
                // Flag 4 is added to the remove flags for this one step and taken off again, so
                // later picks are not affected.
                set.SetRemoveFlags(saved | 4);
                TellSelectionStep(11, OdArray<OdGePoint3d>());
                set.SelectAll(filter);
                set.SetRemoveFlags(saved);
                print();
                if (single)
                    return kNormal;
            } else if (Is(chosen, "_GROUP")) {
                // The undo list goes along because the copy is made just when a valid group name
                // has been entered.
                SelectGroupsByName(set, filter, undo);
            } else if (Is(chosen, "_MULTIPLE")) {
            } else if (Is(chosen, "_PREVIOUS")) {
                undo.push_back(set.GetIdArray());
                TellSelectionStep(8, OdArray<OdGePoint3d>());
                if (set.SelectPrevious(filter))
                    print();
                else
                    WriteText(QStringLiteral("\n") + Tr("No previous selection set."));
                // In single mode the dialogue ends here even if there was no previous selection.
                // The caller notices that by the empty set.
                if (single)
                    return kNormal;
            } else if (Is(chosen, "_FENCE") || Is(chosen, "_CROSSLINE"))
                mode = 6;
            else if (Is(chosen, "_UNDO")) {
                if (undo.empty()) {
                    WriteText(QStringLiteral("\n") + Tr("All selections have been undone."));
                } else {
                    // The members are replaced by the copy and the copy is dropped, so repeated
                    // Undo walks back one step at a time.
                    set.SetIdArray(undo.back(), false);
                    undo.pop_back();
                }
            } else if (Is(chosen, "_AUTO"))
                mode = 1;
            else if (Is(chosen, "_SINGLE"))
                single = true;
            else
                return kError;
            continue;
        }
        if (step == kCancel) {
            // A cancel gives up everything selected so far, including members the set had before
            // the dialogue.
            set.Clear();
            return kCancel;
        }
        // A typed selection also arrives here, and the requesting method turns it into kNormal by
        // the flags in typed.
        if (step == kError)
            return kError;
    }
}

// ---- groups by name ---------------------------------------------------------------------------------

void CHmUserIOImpl::SelectGroupsByName(CHmSelectionSetImplPrivate& set, const OdResBuf* filter,
                                       std::vector<OdDbObjectIdArray>& undo)
{
    // Asks until a group is selected or the user gives up. There is no result code: whatever
    // happens, the dialogue goes on with its next pass and sees the outcome in the set.
    OdDbDatabase* db = Database();
    if (!db)
        return;
    const QString prompt = QStringLiteral("\n<b>") + Tr("Specify EGroup name") + QStringLiteral("</b>&raquo;");
    const auto print = [this, &set]() {
        if (!IsSystemOutputSuppressed() && m_selectionOption)
            set.PrintResults([this](const QString& text) { WriteText(text); });
    };
    for (;;) {
        // The dialogue's keywords are taken off, so that a group with the name of a keyword can be
        // entered.
        ClearKeywords(kNoLimits);
        QString name;
        const int code = GetStringInput(true, prompt, QString(), name, nullptr, nullptr);
        if (code == kCancel) {
            print();
            return;
        }
        if (code != kNormal || name.isEmpty())
            return;
        // The smart pointer keeps the dictionary open while the plain pointer below is in use, so
        // it has to live as long as the loop pass.
        OdDbObjectPtr object = db->getGroupDictionaryId(true).openObject();
        OdDbDictionary* groups = dynamic_cast<OdDbDictionary*>(object.get());
        // The cast gives null for a null object as well as for one of another class, so both cases
        // throw.
        if (!groups)
            throw OdError_NotThatKindOfClass(object.isNull() ? nullptr : object->isA(), OdDbDictionary::desc());
        if (name == QLatin1String("?")) {
            CHmSystemServices* services = GetHmSystemServices();
            // A question mark lists the names and asks again. The set and the undo list are not
            // touched.
            for (OdDbDictionaryIteratorPtr it = groups->newIterator(); !it->done(); it->next())
                if (services)
                    services->PrintLine(CHmString(it->name().qString()), m_document);
            continue;
        }
        if (name == QLatin1String("*")) {
            // One copy is made for all groups together, so a single Undo takes back the whole
            // step.
            undo.push_back(set.GetIdArray());
            for (OdDbDictionaryIteratorPtr it = groups->newIterator(); !it->done(); it->next())
                set.SelectGroup(it->objectId(), filter);
            print();
            return;
        }
        // The name is checked before it is looked up and before an undo copy is made. An unknown
        // name therefore leaves no empty step in the undo list.
        if (groups->has(OdString(name))) {
            undo.push_back(set.GetIdArray());
            set.SelectGroup(groups->getAt(OdString(name)), filter);
            print();
            return;
        }
        WriteText(QStringLiteral("\n") + Tr("Invalid EGroup name."));
    }
}

// ---- what listeners hear of a selection -----------------------------------------------------

OdDbSelectionSetPtr CHmUserIOImpl::SelectionOf(const OdDbObjectIdArray& ids) const
{
    // The listeners get a set object of their own, built from the ids, and not the engine the
    // request is working with.
    return OdDbSelectionSet::createObject(Database(), ids);
}

// Translates the internal mode into the listeners' number; the two series overlap but differ. Mode
// 7, last, is told as 8, and mode 11, all, is told as 7. Modes without an entry, such as 1 and 2,
// are not told at all.
void CHmUserIOImpl::TellSelectionStep(int mode, const OdArray<OdGePoint3d>& points)
{
    // The listeners' numbering: 0 a single pick, 1 "_BOX", 2 "_WINDOW",
    // 3 "_CWINDOW", 4 "_WPOLYGON", 5 "_CPOLYGON", 6 "_FENCE", 7 "_ALL",
    // 8 "_LAST", 10 "_PREVIOUS".
    int told = -1;
    switch (mode) {
    case 3: told = 3; break;
    case 5: told = 5; break;
    case 6: told = 6; break;
    case 7: told = 8; break;
    case 8: told = 10; break;
    case 9: told = 2; break;
    case 10: told = 4; break;
    case 11: told = 7; break;
    case 12: told = 1; break;
    case 14: told = 0; break;
    default: return;
    }
    Fire([&](CHmInputContextReactor* r) { r->SelectionInteraction(told, points); });
}

// ---- selection areas ------------------------------------------------------------------------------

int CHmUserIOImpl::GetCrosslineInput(const OdGePoint3d& first, CHmSelectionSetImplPrivate& set, int mode,
                                     const OdResBuf* filter, OdArray<OdGePoint3d>& points, CHmTrackerList* further)
{
    // Takes the first point of an area, asks for the rest and selects. Mode 1 tries a pick at the
    // point first and opens a box if nothing is there. Points are added to the caller's array as
    // they come in, so it may already hold those of earlier areas.
    points.push_back(first);
    const QStringList savedGlobals = m_keywords.GetKeywords();
    const QStringList savedLocals = m_keywords.GetKeywordsLocal();
    // The second corner is asked without the dialogue's keywords. The saved lists are put back
    // before returning, except after a cancel in modes 1 and 12.
    ClearKeywords(kNoLimits);
    const CHmView* view = GetDocumentView();
    // With PICKDRAG at 1 the area is closed by letting go of the mouse button instead of by a
    // second click.
    const bool release = HmInputAppInt(u"PICKDRAG", 0) == 1;
    const QString corner = QStringLiteral("\n<b>") + Tr("Specify opposite corner") + QStringLiteral("</b>&raquo;");
    int code = kNormal;
    bool restore = true;
    if (mode == 1 || mode == 12) {
        // With PICKADD at 0 a new selection replaces the old one. Removing and toggling count as
        // adding even then, because they need the present members to work on.
        const bool add = HmInputAppInt(u"PICKADD", 2) != 0 || set.IsRemoveMode() || set.IsToggleMode();
        if (mode == 1) {
            // The pick is tried on a set of its own, so a miss leaves the caller's set as it was
            // and the box can follow.
            CHmSelectionSetImplPrivate found(set.Space());
            const bool multiple = HmInputAppInt(u"ZMMULTISEL", 0) == 0;
            if (found.SelectByPoint(first, PickAperture(), view, filter, multiple)) {
                // Removing or toggling, the set takes the pick itself: its
                // modes decide whether a member leaves it.
                if (set.IsRemoveMode() || set.IsToggleMode())
                    set.SelectByPoint(first, PickAperture(), view, filter, multiple);
                else
                    set.SetIdArray(found.GetIdArray(), add);
                // A recorded selection keeps the pick, to find it again.
                OdArray<OdGePoint3d> picked;
                picked.push_back(first);
                TellSelectionStep(14, picked);
                // This return comes before the common end of the method, so it has to put the
                // keywords back itself.
                SetKeywordLists(0, savedGlobals, savedLocals);
                return kNormal;
            }
        }
        EnableOsnapCalculation(false);
        OdGePoint3d second;
        // A window or a crossing by the way the cursor goes.
        CHmSelectionFrameTracker frame(this, first, CHmSelectionFrameTracker::kByDirection);
        code = GetPointLoop(release, mode == 12 ? corner : QString(), nullptr, second, &frame, QString(), further);
        EnableOsnapCalculation(true);
        // The old members must go before the box is selected, or its result would be cleared along
        // with them.
        if (!add)
            set.Clear();
        if (code == kNormal) {
            points.push_back(second);
            // Corners (0,0) and (5,3) make a box, told as mode 12. The same point twice makes a
            // pick, told as mode 14 with one point.
            const bool box = first.distanceTo(second) > kTolerance;
            OdArray<OdGePoint3d> corners;
            corners.push_back(first);
            if (box)
                corners.push_back(second);
            TellSelectionStep(box ? 12 : 14, corners);
            if (box)
                set.SelectByBox(first, second, view, filter);
            else
                set.SelectByPoint(first, PickAperture(), view, filter, true);
        }
        restore = code != kCancel;
    } else if (mode == 3 || mode == 9) {
        EnableOsnapCalculation(false);
        OdGePoint3d second;
        CHmSelectionFrameTracker frame(this, first,
                                       mode == 3 ? CHmSelectionFrameTracker::kCrossing : CHmSelectionFrameTracker::kWindow);
        code = GetPointLoop(release, corner, nullptr, second, &frame, QStringLiteral("\n") + Tr("Invalid response."),
                            further);
        EnableOsnapCalculation(true);
        if (code == kNormal) {
            points.push_back(second);
            OdArray<OdGePoint3d> corners;
            corners.push_back(first);
            corners.push_back(second);
            // The same test decides what is told and what is selected. The two must stay in step,
            // or listeners would record a window where a pick was made.
            TellSelectionStep(first.distanceTo(second) <= kTolerance ? 14 : mode, corners);
            if (first.distanceTo(second) <= kTolerance)
                set.SelectByPoint(first, PickAperture(), view, filter, true);
            else if (mode == 3)
                set.SelectByCrossingWindow(first, second, view, filter);
            else
                set.SelectByWindow(first, second, view, filter);
        }
    } else if (mode == 5 || mode == 6 || mode == 10) {
        CHmKeywordArray undoKeyword;
        undoKeyword.push_back(CHmString("_Undo"),
                              CHmString(Tr("Undo", "[CROSSING] Command Option: Upper- and Lowercase letters are "
                                                   "relevant.")));
        // The outline is kept apart from points, which can hold points of earlier areas. Each new
        // corner goes into both.
        OdArray<OdGePoint3d> polygon;
        polygon.push_back(first);
        const bool fence = mode == 6;
        // The outline so far and the cursor, drawn while the next point is asked.
        CHmRubberBandTracker outline(this, fence ? CHmRubberBandTracker::kChain : CHmRubberBandTracker::kPolygon);
        // Cross-hairs across the view while the corners are asked.
        CHmBigCrossCursor bigCross;
        CHmTrackerList withCross = further ? *further : CHmTrackerList();
        withCross.push_back(&bigCross);
        bool cancelled = false;
        for (;;) {
            OdGePoint3d point;
            // The outline can become empty when Undo takes back the first point too. The loop then
            // asks for a new start point below.
            if (!polygon.empty()) {
                SetKeywords(kNoLimits, undoKeyword);
                SetDefaultOptionText(Tr("Enter to exit"));
                const QString next = FormatPlainPrompt(fence ? Tr("Specify next crossline point")
                                                             : Tr("Specify next point"));
                outline.SetPolygon(std::vector<OdGePoint3d>(polygon.begin(), polygon.end()));
                code = GetPointLoop(release, next, nullptr, point, &outline,
                                    QStringLiteral("\n") + Tr("Invalid response."), &withCross);
                if (code == kNormal) {
                    polygon.push_back(point);
                    points.push_back(point);
                    continue;
                }
                // After corners A, B and C an Undo leaves A and B in the outline, and the last
                // entry of the caller's array goes as well.
                if (code == kKeyword && Is(m_lastInputText, "_Undo")) {
                    polygon.removeLast();
                    if (!points.empty())
                        points.removeLast();
                    continue;
                }
                // Any other answer, such as an empty one, closes the outline. Cancel and error
                // drop it, and nothing is selected.
                cancelled = code == kCancel || code == kError;
                break;
            }
            ClearKeywords(kNoLimits);
            const QString start = FormatPlainPrompt(fence ? Tr("Specify crossline start point")
                                                          : Tr("Specify polygon start point"));
            code = GetPointLoop(release, start, nullptr, point, nullptr, QString(), &withCross);
            if (code != kNormal) {
                cancelled = code == kCancel || code == kError;
                break;
            }
            polygon.push_back(point);
            points.push_back(point);
        }
        if (!cancelled) {
            // The prompt ended with the code of the closing answer, which for a finished outline
            // has to become kNormal.
            code = kNormal;
            TellSelectionStep(mode, polygon);
            if (mode == 5)
                set.SelectByCrossingPolygon(polygon, view, filter);
            else if (mode == 10)
                set.SelectByPolygon(polygon, view, filter);
            else
                set.SelectByFence(polygon, view, filter);
        }
    }
    if (restore)
        SetKeywordLists(0, savedGlobals, savedLocals);
    return code;
}

// ---- nested pick ----------------------------------------------------------------------------------

int CHmUserIOImpl::NEntSel(const QString& prompt, CHmSelectionSetImplPrivate& set, const OdResBuf* filter,
                           OdArray<OdGePoint3d>& points, bool& picked, OdGeMatrix3d& transform,
                           OdDbObjectIdArray& containers, uint32_t allowed, uint32_t removeFlags,
                           CHmTrackerList* further)
{
    // Picks an entity inside a block or another container and returns the way to it. The normal
    // selection first finds the outermost entity, then HmPickNested goes down from there at the
    // pick point, and the set is left holding the inner entity.
    BeginInput();
    CHmUserIOContext* context = GetActiveInputContext();
    context->nestedPick = true;
    context->selecting = true;
    context->selectionSet = &set;
    const uint32_t total = set.GetTotal();
    const uint32_t savedRemoveFlags = set.GetRemoveFlags();
    set.SetRemoveFlags(removeFlags);
    Fire([this](CHmInputContextReactor* r) { r->BeginNentsel(this); });
    context->typed = CHmUserIOContext::TypedSelection();
    context->typed.engine = &set;
    context->handler = &ApplyTypedSelectionValue;
    const bool savedNested = set.IsNestedMode();
    // The caller's nested setting was saved before this line, since it is put back at the end.
    set.SetNestedMode(true);
    picked = false;

    int result = kError;
    if (const int mode = PickModeOfMask(allowed)) {
        result = SelectByMode(mode, prompt, prompt, set, filter, &points, allowed, true, removeFlags, further, true);
    } else if (points.size() == 1) {
        const double aperture = PickAperture();
        set.SelectByPoint(points.first(), aperture, GetDocumentView(), filter);
        result = kNormal;
    } else if (points.size() > 1) {
        result = kError;
    } else {
        result = SelectEntitiesInteractive(prompt, prompt, 14, set, filter, points, allowed, true, further, true,
                                           nullptr);
    }

    context = GetActiveInputContext();
    // After a cancel the transform and the containers keep whatever the caller had in them.
    if (result != kCancel) {
        if (context->typed.selectionGiven) {
            result = kNormal;
            if (!IsSystemOutputSuppressed() && m_selectionOption)
                set.PrintResults([this](const QString& text) { WriteText(text); });
        }
        if (context->typed.pointGiven) {
            // A typed point takes the place of the picked ones, because the nested search reads
            // the first entry.
            points.clear();
            points.push_back(context->typed.point);
        }
        if (result == kKeyword && m_lastInputText.isEmpty() && set.GetLength() != total)
            result = kNormal;
        // A keyword counts as one, so an empty set does not turn the caller's keyword into an
        // error.
        const uint32_t count = result == kKeyword ? 1 : set.GetLength();
        if (count == 0) {
            result = kError;
        } else if (result != kError && !points.empty()) {
            picked = true;
            SetLastPointDirect(points.first());
        }
        // Identity and no containers is the right answer for an entity that lies directly in the
        // drawing. It stays so unless a deeper path is found.
        transform.setToIdentity();
        containers.clear();
        if (result != kError && set.GetLength() > 0) {
            CHmNestedPick path;
            const OdGePoint3d at = points.empty() ? OdGePoint3d() : points.first();
            // A path of length 1 is the outer entity itself, so there is no container to report
            // and the set can stay as it is.
            if (!points.empty() && HmPickNested(set.GetId(0), at, PickAperture(), path) && path.path.size() > 1) {
                containers = path.Containers();
                transform = path.transform;
                // The set holds what was picked: the entity inside.
                set.SetIdArray(OdDbObjectIdArray{path.Entity()}, false, false);
            }
        }
    }
    {
        // Listeners are shown at most the first member, which after a nested hit is the inner
        // entity.
        OdDbSelectionSetPtr selected = SelectionOf(set.GetLength() > 0 ? OdDbObjectIdArray{set.GetId(0)}
                                                                        : OdDbObjectIdArray());
        Fire([&](CHmInputContextReactor* r) { r->EndNentsel(result, this, selected.get()); });
    }
    m_selectionOption = true;
    set.SetNestedMode(savedNested);
    set.ClearObjectFilters();
    set.SetRemoveFlags(savedRemoveFlags);
    if (removeFlags & 0x10)
        set.Remove(16);
    context->selectionSet = nullptr;
    EndInput();
    return result;
}

// Runs a complete pick on an engine of its own and reduces the outcome to kNormal, kCancel or
// kError. The output's id is written on success alone, while its transform, containers and point
// may change even when the pick fails.
int CHmUserIOImpl::PickEntity(const CHmString& prompt, bool nested, PickedEntity& out)
{
    std::unique_ptr<CHmSelectionSetImplPrivate> engine = CreateSelectionEngine();
    if (!engine)
        return kError;
    // A pick of its own, often inside a prompt that waits (LISP typed at
    // "Select objects"): it offers none of the outer request's keywords, and
    // the outer request has them back afterwards.
    struct OuterKeywords
    {
        CHmUserIOImpl* io;
        uint32_t flags;
        QStringList globals;
        QStringList locals;
        QString prompt;
        QString enterChoice;
        // Runs on every return after this point. The values are copied when outer is set up, which
        // has to be before the keywords are cleared below.
        ~OuterKeywords()
        {
            io->SetKeywordLists(flags, globals, locals);
            io->m_currentPrompt = prompt;
            io->m_enterChoice = enterChoice;
        }
    } outer{this, GetInputContextMode(), m_keywords.GetKeywords(), m_keywords.GetKeywordsLocal(), m_currentPrompt,
            m_enterChoice};
    ClearKeywords(0);
    // A caller's prompt is shown as given, on a line of its own.
    QString text = prompt.qstring().toHtmlEscaped();
    if (text.isEmpty())
        text = FormatPlainPrompt(Tr("Select object"));
    else if (!text.startsWith(QLatin1Char('\n')))
        text.prepend(QLatin1Char('\n'));
    int result = kError;
    bool picked = false;
    if (nested) {
        OdArray<OdGePoint3d> points;
        // An allowed mask of 0 offers no selection keywords and leads to the plain pick.
        result = NEntSel(text, *engine, nullptr, points, picked, out.transform, out.containers, 0, 0, nullptr);
        if (!points.empty())
            out.point = points.first();
    } else {
        // EntSel knows nothing of containers, so the values for an entity outside any block are
        // filled in here.
        out.transform.setToIdentity();
        out.containers.clear();
        result = EntSel(text, *engine, nullptr, out.point, picked, 0, 0, nullptr);
    }
    // The caller was offered no keywords, so a keyword result, an empty answer included, carries
    // no entity and becomes an error.
    if (result == kKeyword)
        return kError;
    if (result != kNormal || engine->GetLength() == 0)
        return result == kCancel ? kCancel : kError;
    out.id = engine->GetId(0);
    return kNormal;
}
