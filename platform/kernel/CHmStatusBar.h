#pragma once

// The main window's status bar as the documents see it: the space button and
// the drafting toggles that follow the active drawing.

class CHmDocument;

class CHmStatusBar
{
public:
    virtual ~CHmStatusBar();
    // Nothing unless the document is the active one; otherwise the model
    // button, the layout button and the ORTHO, GRID, SNAP and LWT buttons
    // follow its drawing.
    virtual void OnActiveLayoutChanged(CHmDocument* document) = 0;
    // Shows paper space ("SHEET") or model space ("MODEL").
    virtual void UpdateModelButton(bool paperSpace) = 0;
    virtual void SetGridButtonChecked(bool checked) = 0;
    virtual void SetSnapButtonChecked(bool checked) = 0;
    virtual void SetLwtButtonChecked(bool checked) = 0;
};
