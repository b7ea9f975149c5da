#pragma once

// The application's editor: it takes the drawing library's editor's place in
// the system registry for the run (taking its reactors over) and adds the
// main window's notifications. CHmEditorReactor hears them besides the
// editor's own events.

#include "drawing/OdEditor.h"

class QWidget;

class CHmEditorReactor : public OdEditorReactor
{
    ODRX_DECLARE_MEMBERS(CHmEditorReactor);

public:
    virtual void MainFrameCreated(QWidget* mainWindow);
    virtual void MainFrameDestroyed(QWidget* mainWindow);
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
};
typedef OdSmartPtr<CHmEditor> CHmEditorPtr;

// The editor in the system registry as the application's editor, or null.
CHmEditorPtr HmEditor();
