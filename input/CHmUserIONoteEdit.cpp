// In-place note editing: the user-input object keeps the document waiting
// while the note editor over a text takes every event, and the gate through
// which the drawing commands ask for it.

#include "input/CHmUserIOImpl.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdEdCommandContext.h"
#include "input/CHmModalEventLoop.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmORLIXQTGate.h"
#include "kernel/CHmSystemServices.h"
#include "render/CHmNoteEditorTracker.h"

#include <QCursor>
#include <QWidget>

#include <algorithm>

// Runs a note editor over an entity as a blocking request and returns a status code once the edit
// ends. EditNoteInPlace creates and shows the editor, then registers it in a tracker list for each
// round of waiting, while WaitForInputEvent runs a modal event loop and hands back the result it
// collected. Drawing commands get here through the gate object, which finds the user-input object
// in their context. Scope guards undo the registration, the pending state and the input bracket,
// so returns and exceptions unwind them in reverse order.
int CHmUserIOImpl::EditNoteInPlace(OdDbEntity* entity, int32_t mode, int32_t value, int32_t, CHmTrackerList* further,
                                   int32_t, bool flag)
{
    BeginInput();
    struct End
    {
        CHmUserIOImpl* io;
        ~End() { io->EndInput(); }
    } end{this};
    if (!Database())
        return kNormal;

    CHmNoteEditorTracker::WorkingPlane plane;
    OdGeVector3d zAxis;
    GetWorkingPlaneSystem(plane.origin, plane.xAxis, plane.yAxis, zAxis);
    CHmNoteEditorTracker editor(entity, mode, plane, flag, value);
    // Tested before Show, so an entity the editor refuses ends the request with nothing displayed.
    if (!editor.IsEditable())
        return kError;
    editor.Show(m_document->GetWidget(), GetDocumentView());

    // A caller's list is used by reference, not copied, so the editor has to be taken out of it
    // again before this frame ends.
    CHmTrackerList local;
    CHmTrackerList& list = further ? *further : local;
    for (;;) {
        m_lastInputText.clear();
        SetPending(true);
        OdResBufPtr result = OdResBuf::newRb(OdResBuf::kRtNone);
        list.push_back(&editor);
        // Runs at the end of each round as well as on a return or an exception. The editor lives
        // on this stack frame, so a pointer left in the caller's list would dangle, and a further
        // round would add a second entry.
        struct Unlist
        {
            CHmUserIOImpl* io;
            CHmTrackerList& list;
            CHmNoteEditorTracker* editor;
            ~Unlist()
            {
                list.erase(std::remove(list.begin(), list.end(), static_cast<CHmTracker*>(editor)), list.end());
                io->SetPending(false);
            }
        } unlist{this, list, &editor};
        // A wait that yields no result or kRtNone is repeated without registering the editor
        // again.
        while (result.isNull() || result->restype() == OdResBuf::kRtNone)
            WaitForInputEvent(true, true, 0, &editor, result, &list);
        switch (result->restype()) {
        case CHmNoteEditorTracker::kEditEnded:
            return kNormal;
        case OdResBuf::kRtPoint3d:
            return kNone;
        case OdResBuf::kRtCancel:
        case OdResBuf::kRtError:
            ReportInputCancelOrError(result.get());
            return result->restype();
        default:
            // Anything else (a keyword a program gave) does not end the edit.
            break;
        }
    }
}

void CHmUserIOImpl::WaitForInputEvent(bool acceptPress, bool acceptRelease, int32_t, CHmNoteEditorTracker* editor,
                                      OdResBufPtr& result, CHmTrackerList* further)
{
    CHmSystemServices* services = GetHmSystemServices();
    // Nobody can answer a wait that cannot be shown (a batch run, no main
    // window): it is cancelled instead of hanging.
    if ((services && services->IsExitRequested()) || !CanWait()) {
        result = OdResBuf::newRb(OdResBuf::kRtCancel);
        return;
    }
    PushInputTrackers(nullptr, further);
    struct Pop
    {
        CHmUserIOImpl* io;
        CHmTrackerList* further;
        ~Pop() { io->PopInputTrackers(nullptr, further); }
    } pop{this, further};
    {
        CHmCustomEvent started(m_document, kHmEventInputStarted);
        InitializeHitTestInfo(GetDocumentView(), &started);
        UpdateTrackers(&started);
    }
    CHmDocument* active = HmActiveDocument();
    QWidget* drawing = active ? active->GetWidget() : nullptr;
    const QCursor cursor = drawing ? drawing->cursor() : QCursor();
    std::exception_ptr error;
    {
        CHmModalEventLoop loop(m_document, acceptPress, acceptRelease);
        loop.SetEditorTracker(editor);
        loop.exec(QEventLoop::AllEvents);
        // Result and error are taken before the loop object is destroyed. The error is held until
        // the cursor is restored and the ended event is sent, and only then rethrown.
        result = loop.GetResult();
        error = loop.TakeError();
    }
    if (drawing)
        drawing->setCursor(cursor);
    {
        CHmCustomEvent ended(m_document, kHmEventInputEnded);
        InitializeHitTestInfo(GetDocumentView(), &ended);
        UpdateTrackers(&ended);
    }
    if (error)
        std::rethrow_exception(error);
}

namespace {

class CHmORLIXQTGateImpl : public CHmORLIXQTGate
{
public:
    int EditNote(OdEdCommandContext* context, OdDbEntity* entity, int32_t mode, int32_t value, int32_t reserved,
                 std::vector<CHmTracker*>* further, int32_t reserved2, bool flag) override
    {
        // The pointer form of the cast gives null for another kind of user-input object, which
        // ends in kError just as a null context does.
        auto* io = context ? dynamic_cast<CHmUserIOImpl*>(context->userIO()) : nullptr;
        if (!io)
            return CHmUserIOImpl::kError;
        return io->EditNoteInPlace(entity, mode, value, reserved, further, reserved2, flag);
    }
};

} // namespace

void HmRegisterNoteEditorGate()
{
    // Static storage keeps the gate alive after the return, as its address is registered. A gate
    // already set is left in place, so calling this twice is harmless.
    static CHmORLIXQTGateImpl gate;
    if (!GetHmORLIXQTGate())
        SetHmORLIXQTGate(&gate);
}
