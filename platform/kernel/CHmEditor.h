#pragma once

// The application's editor: it takes the drawing library's editor's place in
// the system registry for the run (taking its reactors over) and adds the
// main window's notifications. CHmEditorReactor hears them besides the
// editor's own events.

#include "drawing/OdEditor.h"

#include <cstdint>

class OdDbDatabase;
class QWidget;

class CHmEditorReactor : public OdEditorReactor
{
    ODRX_DECLARE_MEMBERS(CHmEditorReactor);

public:
    virtual void MainFrameCreated(QWidget* mainWindow);
    virtual void MainFrameDestroyed(QWidget* mainWindow);

    // A drawing is about to be written: the name it goes under, its file
    // kind and the version written. A reactor that must stop the save calls
    // veto() from here.
    virtual void beginSaveEx(OdDbDatabase* database, const OdString& fileName, int fileType, int version);

    // Asks the editor to stop the save being announced. Counts only while
    // the editor allows a veto; at any other time it is ignored.
    void veto();

    // The veto state: kVetoAllowed while the editor takes a veto, kVetoed
    // once this reactor gave one. The editor opens and closes the window.
    enum VetoBits : uint8_t
    {
        kVetoed = 1,
        kVetoAllowed = 2
    };
    uint8_t VetoState() const { return m_vetoState; }
    void SetVetoState(uint8_t state) { m_vetoState = state; }

private:
    uint8_t m_vetoState = 0;
};
typedef OdSmartPtr<CHmEditorReactor> CHmEditorReactorPtr;

class CHmEditor : public OdEditorImpl
{
    ODRX_DECLARE_MEMBERS(CHmEditor);

public:
    // Takes the reactors of another editor; they stay registered there too.
    void CopyFrom(const OdEditorImpl* source);
    // Hands this editor's reactors to another editor.
    void CopyTo(OdEditorImpl* target) const;
    // Removes every reactor.
    void Clear();

    void FireMainFrameCreated(QWidget* mainWindow);
    void FireMainFrameDestroyed(QWidget* mainWindow);

    // Lets the editor reactors veto the save about to begin; forgets an
    // earlier veto. The window stays open until fire_beginSaveEx has run.
    void AllowVeto();
    // Tells every editor reactor of this editor that the save begins and
    // closes the veto window (also when a reactor throws). Without AllowVeto
    // before it, no veto counts.
    void fire_beginSaveEx(OdDbDatabase* database, const OdString& fileName, int fileType, int version);
    // Whether a reactor vetoed during the last fire_beginSaveEx.
    bool IsVeto() const { return m_veto; }

private:
    bool m_vetoAllowed = false;
    bool m_veto = false;
};
typedef OdSmartPtr<CHmEditor> CHmEditorPtr;

// The editor in the system registry as the application's editor, or null.
CHmEditorPtr HmEditor();
