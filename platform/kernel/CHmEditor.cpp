#include "kernel/CHmEditor.h"

#include "drawing/OdRxClass.h"

ODRX_DEFINE_ABSTRACT_MEMBERS(CHmEditorReactor, OdEditorReactor)
ODRX_DEFINE_MEMBERS(CHmEditor, OdEditorImpl)

void CHmEditorReactor::MainFrameCreated(QWidget*) {}
void CHmEditorReactor::MainFrameDestroyed(QWidget*) {}

void CHmEditor::CopyFrom(const OdEditorImpl* source)
{
    if (source)
        OdRxEventImpl::copyFrom(source);
}

void CHmEditor::CopyTo(OdEditorImpl* target) const
{
    if (!target)
        return;
    for (const OdRxEventReactorPtr& reactor : reactors())
        target->addReactor(reactor.get());
}

void CHmEditor::Clear()
{
    for (const OdRxEventReactorPtr& reactor : reactors())
        removeReactor(reactor.get());
}

void CHmEditor::FireMainFrameCreated(QWidget* mainWindow)
{
    fanOut<CHmEditorReactor>([mainWindow](CHmEditorReactor* reactor) { reactor->MainFrameCreated(mainWindow); });
}

void CHmEditor::FireMainFrameDestroyed(QWidget* mainWindow)
{
    fanOut<CHmEditorReactor>([mainWindow](CHmEditorReactor* reactor) { reactor->MainFrameDestroyed(mainWindow); });
}

CHmEditorPtr HmEditor()
{
    OdRxEventPtr editor = odedEditor();
    if (editor.isNull() || !CHmEditor::desc())
        return CHmEditorPtr();
    return CHmEditor::cast(editor.get());
}
