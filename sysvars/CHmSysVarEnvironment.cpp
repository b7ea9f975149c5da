#include "sysvars/CHmSysVarEnvironment.h"

#include "drawing/OdEditor.h"

namespace {

CHmSysVarEnvironment* g_registered = nullptr;

// The editor as the class that fires variable notifications; null without an
// editor. Another class of editor is a wiring fault worth an error.
OdEditorImplPtr Editor()
{
    OdRxEventPtr editor = odedEditor();
    if (editor.isNull())
        return OdEditorImplPtr();
    return OdEditorImplPtr(editor.get());
}

} // namespace

CHmSysVarEnvironment::~CHmSysVarEnvironment() = default;

void CHmSysVarEnvironment::FireSysVarWillChange(const OdString& name)
{
    if (OdEditorImplPtr editor = Editor(); !editor.isNull())
        editor->FireSysVarWillChange(nullptr, name);
}

void CHmSysVarEnvironment::FireSysVarChanged(const OdString& name)
{
    if (OdEditorImplPtr editor = Editor(); !editor.isNull())
        editor->FireSysVarChanged(nullptr, name);
}

void CHmSysVarEnvironment::WriteUndoRecord(HmSysVarId, const CHmResBufVariant&) {}

bool CHmSysVarEnvironment::CanOpenObject(const OdDbObjectId& id)
{
    return !id.isNull();
}

CHmSysVarEnvironment& HmSysVarEnvironment()
{
    static CHmSysVarEnvironment fallback;
    return g_registered ? *g_registered : fallback;
}

CHmSysVarEnvironment* HmSetSysVarEnvironment(CHmSysVarEnvironment* environment)
{
    CHmSysVarEnvironment* previous = g_registered;
    g_registered = environment;
    return previous;
}
