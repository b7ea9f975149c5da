/*
 * Passes main window and save events on to the registered reactors and lets them stop a save. The
 * order of calls matters: AllowVeto opens the veto window, fire_beginSaveEx announces the save,
 * gathers the answers and closes the window, and IsVeto is read after that. Each reactor holds its
 * own veto bits, which the editor sets and collects.
 */
#include "kernel/CHmEditor.h"

#include "drawing/OdRxClass.h"

ODRX_DEFINE_ABSTRACT_MEMBERS(CHmEditorReactor, OdEditorReactor)
ODRX_DEFINE_MEMBERS(CHmEditor, OdEditorImpl)

void CHmEditorReactor::MainFrameCreated(QWidget*) {}
void CHmEditorReactor::MainFrameDestroyed(QWidget*) {}
void CHmEditorReactor::beginSaveEx(OdDbDatabase*, const OdString&, int, int) {}

void CHmEditorReactor::veto()
{
    // While a veto is allowed the state goes from 2 to 3; outside the window it stays 0.
    if (m_vetoState & kVetoAllowed)
        m_vetoState |= kVetoed;
}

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

void CHmEditor::AllowVeto()
{
    m_veto = false;
    m_vetoAllowed = true;
    // Overwrites the whole state, so a veto left from before is dropped too (3 becomes 2). A
    // reactor added after this call still has state 0, and its veto does not count.
    fanOut<CHmEditorReactor>([](CHmEditorReactor* reactor) { reactor->SetVetoState(CHmEditorReactor::kVetoAllowed); });
}

void CHmEditor::fire_beginSaveEx(OdDbDatabase* database, const OdString& fileName, int fileType, int version)
{
    // Closes the window whichever way the fan-out ends, so a later veto()
    // cannot stop a save that never asked.
    struct CloseWindow
    {
        CHmEditor& editor;
        ~CloseWindow()
        {
            bool vetoed = false;
            editor.fanOut<CHmEditorReactor>([&vetoed](CHmEditorReactor* reactor) {
                // Only the reading of the bit stops after the first veto; the reset below must
                // still reach the remaining reactors.
                vetoed = vetoed || (reactor->VetoState() & CHmEditorReactor::kVetoed);
                reactor->SetVetoState(0);
            });
            // Must come before the flag is cleared. Without a preceding AllowVeto this also wipes
            // the result of an earlier save.
            editor.m_veto = editor.m_vetoAllowed && vetoed;
            editor.m_vetoAllowed = false;
        }
    } closeWindow{*this};
    fanOut<CHmEditorReactor>([&](CHmEditorReactor* reactor) {
        reactor->beginSaveEx(database, fileName, fileType, version);
    });
}

CHmEditorPtr HmEditor()
{
    OdRxEventPtr editor = odedEditor();
    // A null class descriptor means the class is not registered at run time, so there is nothing
    // to cast to.
    if (editor.isNull() || !CHmEditor::desc())
        return CHmEditorPtr();
    return CHmEditor::cast(editor.get());
}
