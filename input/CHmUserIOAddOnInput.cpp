// The low-level input of the add-on interface: tracked input and the raw
// read.

#include "input/CHmUserIOImpl.h"

#include "input/CHmInputText.h"
#include "input/CHmInputTrackers.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmUtils.h"

namespace {

// Links the items in the order given and returns the head, or null for an empty list. Items must
// not be null: a null one would make the item after it the new head.
OdResBufPtr Chain(std::initializer_list<OdResBufPtr> items)
{
    OdResBufPtr first;
    OdResBuf* last = nullptr;
    for (const OdResBufPtr& item : items) {
        if (last)
            last->setNext(item.get());
        else
            first = item;
        last = item.get();
    }
    return first;
}

OdResBufPtr Short(int value)
{
    return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(value));
}

OdResBufPtr Text(const QString& text)
{
    return OdResBuf::newRb(OdResBuf::kRtString, OdString(text));
}

// Strips trailing blanks and line ends only; leading ones stay, so " 5 \r\n" becomes " 5".
QString Cut(QString text)
{
    while (text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

void SetErrno(OdDbDatabase* db, int value)
{
    if (CHmDatabase* database = HmDatabaseOf(db))
        database->setERRNO(OdInt16(value));
}

} // namespace

// Returns a list whose first number tells what was entered: 0 error, 1 cancel, 2 number, 4 point,
// 8 other text, 512 keyword. Only a point outside the limits makes the loop ask again. Every exit
// is a break, so that EndInput still matches BeginInput.
OdResBufPtr CHmUserIOImpl::ZebGetInputWithTracker(const QString& prompt, int trackerFlags)
{
    BeginInput();
    m_currentPrompt = prompt;
    m_lastInputText.clear();
    SetErrno(Database(), 0);
    OdResBufPtr list;
    for (;;) {
        CHmZEBInputTracker tracker(trackerFlags);
        OdResBufPtr result = AcquireInput(prompt, true, false, false, &tracker, nullptr);
        const int type = result->restype();
        if (type == OdResBuf::kRtString)
            m_lastInputText = Cut(result->getString().qString());
        if (type == OdResBuf::kRtCancel) {
            ReportInputCancelOrError(result.get());
            list = Short(1);
            break;
        }
        if (type == OdResBuf::kRtError) {
            ReportInputCancelOrError(result.get());
            list = Short(0);
            break;
        }
        OdGePoint3d point;
        bool isPoint = type == OdResBuf::kRtPoint2d || type == OdResBuf::kRtPoint3d;
        if (isPoint)
            point = result->getPoint3d();
        // Input that is not a point is tried as coordinates first, and only then as a modifier,
        // whose outcome may itself be a point or a text holding coordinates. The breaks in this
        // block leave the whole loop, so those results skip the limit check; a point found here
        // falls through to it.
        if (!isPoint) {
            CHmString converted;
            // The comma expression fills converted before its text is read; a typed string is used
            // in its trimmed form.
            const QString text =
                type == OdResBuf::kRtString ? m_lastInputText
                                            : (CHmUtils::ConvertToString(converted, result.get()), converted.qstring());
            isPoint = HmInputText::StringToPoint(text, LastPointOfDrawing(), point, Database());
            if (!isPoint) {
                OdResBufPtr modified = ProcessInputModifier(text, nullptr, nullptr, true);
                double number = 0.0;
                if (modified->restype() == OdResBuf::kRtPoint3d) {
                    point = modified->getPoint3d();
                    isPoint = true;
                } else if (modified->restype() == OdResBuf::kRtString
                           && HmInputText::StringToPoint(modified->getString().qString(), LastPointOfDrawing(), point,
                                                         Database())) {
                    isPoint = true;
                } else if (modified->restype() == OdResBuf::kRtString && HmInputText::StringToReal(text, number)) {
                    // Typing 2.5, when it does not read as a point and the modifier step returns a
                    // string, gives the list 2, 2.5, "2.5", 2.
                    list = Chain({Short(2), OdResBuf::newRb(OdResBuf::kRtDouble, number), Text(text), Short(2)});
                    break;
                } else if (modified->restype() == OdResBuf::kRtKeyword) {
                    list = Chain({Short(512), Text(text), Text(modified->getString().qString()), Short(1), Short(2)});
                    break;
                } else if (modified->restype() == OdResBuf::kRtCancel || modified->restype() == OdResBuf::kRtError) {
                    list = Short(modified->restype() == OdResBuf::kRtCancel ? 1 : 0);
                    break;
                } else {
                    list = Chain({Short(8), Text(text), Short(2)});
                    break;
                }
            }
        }
        if (!IsPointWithinLimits(point)) {
            WriteText(GetValueCheckMessage(5));
            continue;
        }
        // World and current coordinates are the same: this build has no
        // user coordinate systems.
        list = Chain({Short(4), OdResBuf::newRb(OdResBuf::kRtPoint3d, point),
                      OdResBuf::newRb(OdResBuf::kRtPoint3d, point), Text(m_lastInputText), Short(3)});
        break;
    }
    EndInput();
    return list;
}

// Waits for one event and reports it in eventType: 2 for a key or text, 3 for a point, 5 for a
// cursor move. On cancel or error, eventType and result keep what the caller put there, so the
// return code has to be checked first.
int CHmUserIOImpl::ZebGrRead(int flags, int32_t& eventType, OdResBuf* result, const int32_t* cursorValue)
{
    BeginInput();
    SetErrno(Database(), 0);
    // The input has already begun, so this early return must end it itself.
    if (!result) {
        SetErrno(Database(), 52);
        EndInput();
        return kError;
    }
    int code = kNormal;
    for (;;) {
        // Queued input (a script's) answers first; else one event of the
        // user: a key at once, a button, or a cursor move when asked to track.
        CHmZEBGrReadTracker tracker(flags, (flags & kGrReadTrackMotion) != 0, cursorValue);
        OdResBufPtr input = AcquireInput(QString(), true, false, false, &tracker, nullptr);
        // What the tracker reported replaces the raw input: a move takes the rubber line's current
        // point, a key its own text. Cancel and error are left alone, or pressing a key could hide
        // them from the tests below.
        if (tracker.MoveReported() && input->restype() == OdResBuf::kRtPoint3d)
            input = OdResBuf::newRb(OdResBuf::kRtPoint3d, GetRubberLinePoint());
        else if (tracker.KeyReported() && input->restype() != OdResBuf::kRtCancel
                 && input->restype() != OdResBuf::kRtError)
            input = OdResBuf::newRb(OdResBuf::kRtString, OdString(tracker.KeyText()));
        const int type = input->restype();
        if (type == OdResBuf::kRtCancel) {
            code = kCancel;
            break;
        }
        if (type == OdResBuf::kRtError) {
            ReportInputCancelOrError(input.get());
            code = kError;
            break;
        }
        OdGePoint3d point;
        bool isPoint = type == OdResBuf::kRtPoint2d || type == OdResBuf::kRtPoint3d;
        QString text;
        if (isPoint) {
            point = input->getPoint3d();
        } else {
            CHmString converted;
            text = type == OdResBuf::kRtString ? input->getString().qString()
                                               : (CHmUtils::ConvertToString(converted, input.get()), converted.qstring());
            // Text that reads as coordinates counts as a point, so a script's queued coordinates
            // are answered with event 3 like a picked point.
            isPoint = HmInputText::StringToPoint(text, LastPointOfDrawing(), point, Database());
            m_lastInputText = Cut(text);
        }
        if (isPoint) {
            if (!IsPointWithinLimits(point)) {
                WriteText(GetValueCheckMessage(5));
                // Asks again with a new tracker, so a move or key reported in this pass does not
                // colour the next one.
                continue;
            }
            eventType = tracker.MoveReported() ? 5 : 3;
            result->setRestype(OdResBuf::kRtPoint3d);
            result->setPoint3d(point);
            break;
        }
        eventType = 2;
        // A key with text answers with its first UTF-16 unit, so "A" gives 65. Queued text, or a
        // key without text, answers with the trimmed string instead; the type set on result tells
        // the caller which one it got.
        if (tracker.KeyReported() && !text.isEmpty()) {
            // A key pressed: its character code.
            result->setRestype(OdResBuf::kRtInt16);
            result->setInt16(OdInt16(text.at(0).unicode()));
        } else {
            result->setRestype(OdResBuf::kRtString);
            result->setString(OdString(m_lastInputText));
        }
        break;
    }
    EndInput();
    return code;
}
