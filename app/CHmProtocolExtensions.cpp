/*
 * Puts the program's extensions on the drawing library's layout and view classes and takes them
 * off again. One table, kViewAttachments, drives both adding and removing the view extensions, so
 * the two cannot drift apart. The flag g_registered makes a repeated call of either function do
 * nothing. Registering creates the run-time classes before attaching; unregistering detaches first
 * and then removes those classes in reverse order.
 */
#include "app/CHmProtocolExtensions.h"

#include "document/CHmLayoutPaper.h"
#include "host/CHmAbstractViewPE.h"
#include "drawing/OdAbstractViewPE.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLayoutPaperPE.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdGsView.h"
#include "drawing/OdRxObjectImpl.h"

namespace {

// Static objects: the classes hold them without counting, for the run.
OdStaticRxObject<CHmLayoutPaper> g_layoutPaper;
OdStaticRxObject<CHmAbstractViewPE> g_viewPE;
OdStaticRxObject<CHmAbstractViewportPE> g_viewportPE;
OdStaticRxObject<CHmAbstractViewportTableRecordPE> g_viewportRecordPE;
OdStaticRxObject<CHmAbstractViewTableRecordPE> g_viewRecordPE;
bool g_registered = false;

// Holds the desc functions rather than their results, so the classes are looked up when the table
// is walked, not when it is built.
struct Attachment
{
    OdRxClass* (*subject)();
    OdRxClass* (*protocol)();
    OdRxObject* extension;
};

// Which extension goes on which class, as which protocol.
const Attachment kViewAttachments[] = {
    {&OdGsView::desc, &OdAbstractViewPE::desc, &g_viewPE},
    {&OdDbViewport::desc, &OdAbstractViewPE::desc, &g_viewportPE},
    {&OdDbViewportTableRecord::desc, &OdAbstractViewPE::desc, &g_viewportRecordPE},
    {&OdDbViewTableRecord::desc, &OdAbstractViewPE::desc, &g_viewRecordPE},
    {&OdDbViewport::desc, &OdDbAbstractViewportData::desc, &g_viewportPE},
    {&OdDbViewportTableRecord::desc, &OdDbAbstractViewportData::desc, &g_viewportRecordPE},
    {&OdDbViewTableRecord::desc, &OdDbAbstractViewportData::desc, &g_viewRecordPE},
};

// Removes by class and protocol, whichever extension is there, so it serves both to clear the
// library's own and to take ours off.
void RemoveViewExtensions()
{
    for (const Attachment& a : kViewAttachments)
        a.subject()->delX(a.protocol());
}

// A class whose rxInit was not reached has no desc and is skipped, which lets a half-finished
// registration be undone.
template <class T>
void Uninit()
{
    if (T::desc())
        T::rxUninit();
}

} // namespace

void RegisterHmProtocolExtensions()
{
    if (g_registered)
        return;
    // Set first: a start-up that fails half-way is taken back as far as it got.
    g_registered = true;
    OdDbLayout::desc()->addX(OdDbLayoutPaperPE::desc(), &g_layoutPaper);

    CHmGsViewGate::rxInit();
    CHmAbstractViewPE::rxInit();
    CHmAbstractViewportPE::rxInit();
    CHmAbstractViewportTableRecordPE::rxInit();
    CHmAbstractViewTableRecordPE::rxInit();

    // The library's own view extensions give way to ours.
    RemoveViewExtensions();
    for (const Attachment& a : kViewAttachments)
        a.subject()->addX(a.protocol(), a.extension);
}

void UnregisterHmProtocolExtensions()
{
    if (!g_registered)
        return;
    g_registered = false;
    RemoveViewExtensions();
    Uninit<CHmAbstractViewTableRecordPE>();
    Uninit<CHmAbstractViewportTableRecordPE>();
    Uninit<CHmAbstractViewportPE>();
    Uninit<CHmAbstractViewPE>();
    Uninit<CHmGsViewGate>();
    OdDbLayout::desc()->delX(OdDbLayoutPaperPE::desc());
}

bool AreHmProtocolExtensionsRegistered()
{
    return g_registered;
}
