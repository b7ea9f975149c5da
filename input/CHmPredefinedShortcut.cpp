/*
 * Turns a function-key press into a change of a drafting setting. InstallMissing fills the gaps
 * left by the window's own bindings, and a press then reaches OnPredefinedShortcut, which does
 * nothing without an open document and its drawing database. Depending on the key it asks a status
 * bar button to switch, writes a variable, runs a command or shows a window, and it ends with a
 * redraw of the viewports unless it left early. The settings are read afresh at a press; the
 * shortcut itself keeps just its key.
 */
#include "input/CHmPredefinedShortcut.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmStatusBar.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmCommandExecution.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QWidget>

#include <cstdio>

namespace {

// The bit of OSMODE that keeps the chosen snap modes but switches them off.
constexpr int kOsmodeSuppressed = 16384;
// A bit of DYNASNAP, as is kTrackingBit; F10 and F11 test one each.
constexpr int kPolarBit = 8;
constexpr int kTrackingBit = 16;

// The context must match the one given to QT_TRANSLATE_NOOP in NextIsometricPlane, or the lookup
// falls back to the untranslated text.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmPredefinedShortcut", text);
}

CHmSystemServices* Services()
{
    return GetHmSystemServices();
}

int DrawingInt(const OdDbDatabase* db, const char16_t* name)
{
    return HmInputDrawingInt(db, name);
}

// Hands the status bar's button handler the new state; it sets the variable,
// the button and the echo.
void StatusBarButton(const char* slot, bool checked)
{
    CHmSystemServices* services = Services();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    auto* bar = frame ? dynamic_cast<QObject*>(frame->GetStatusBar()) : nullptr;
    // The slot is looked up by name at run time, so renaming a handler still compiles but leaves
    // its key dead. The direct connection runs it before this call returns, so the redraw that
    // follows sees the new state.
    if (bar)
        QMetaObject::invokeMethod(bar, slot, Qt::DirectConnection, Q_ARG(bool, checked));
}

// 0 and 1 swap; any other value has no partner.
int Toggled(int value)
{
    return value == 0 ? 1 : (value == 1 ? 0 : value);
}

// A variable at 0 asks for a checked button and 1 for an unchecked one. Another value, say 3,
// comes back from Toggled as 3 and so asks for unchecked too.
void ToggleDrawingFlag(const OdDbDatabase* db, const char16_t* variable, const char* slot)
{
    StatusBarButton(slot, Toggled(DrawingInt(db, variable)) == 1);
}

void NextIsometricPlane(CHmDocument* document, OdDbDatabase* db)
{
    static const char* const kPlanes[] = {QT_TRANSLATE_NOOP("CHmPredefinedShortcut", "IsometricPlane Left"),
                                          QT_TRANSLATE_NOOP("CHmPredefinedShortcut", "IsometricPlane Top"),
                                          QT_TRANSLATE_NOOP("CHmPredefinedShortcut", "IsometricPlane Right")};
    const int value = DrawingInt(db, u"SNAPISOPAIR");
    const bool known = value >= 0 && value <= 2;
    // Steps 0, 1, 2 and round again: from 2, (2 + 1) % 3 gives 0, the left plane. A value outside
    // that range is written back as it is and echoes nothing, because kPlanes has no entry for it.
    const int next = known ? (value + 1) % 3 : value;
    try {
        OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtInt16, static_cast<OdInt16>(next));
        db->setSysVar(OdString(u"SNAPISOPAIR"), item.get());
    } catch (const OdError& error) {
        std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
        // Leaves before the echo, so that the command line does not announce a plane that was not
        // set.
        return;
    }
    if (known)
        if (CHmSystemServices* services = Services())
            services->Print(CHmString(QStringLiteral(" <") + Tr(kPlanes[next]) + QStringLiteral(">\r")), document);
}

void RunDraftingOptions(CHmDocument* document)
{
    CHmSystemServices::CHmExpressionParserData defaults;
    OdResBufPtr result;
    ExecuteCommandList(result, false, document, &defaults, OdResBuf::kRtText, u"^P'_+DRAFTINGOPTIONS 0",
                       OdResBuf::kRtNone);
}

void ToggleTextWindow()
{
    CHmSystemServices* services = Services();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    CHmCommandWindow* commandWindow = frame ? frame->GetCommandWindow() : nullptr;
    // A null command window casts to null as well, so the one test below covers a missing frame or
    // window before commandWindow is used.
    auto* object = dynamic_cast<QObject*>(commandWindow);
    if (!object)
        return;
    QWidget* input = commandWindow->GetInputWidget();
    const bool focused = input && input->hasFocus();
    QMetaObject::invokeMethod(object, "ShowTextWindow", Qt::DirectConnection, Q_ARG(bool, !focused));
}

// Looks through descendants at any depth, the shortcuts made by InstallMissing included, so
// calling that again adds no second shortcut for a key.
bool IsBound(QWidget* window, const QKeySequence& sequence)
{
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
        if (shortcut->key() == sequence)
            return true;
    for (QAction* action : window->findChildren<QAction*>())
        if (action->shortcuts().contains(sequence))
            return true;
    return false;
}

} // namespace

CHmPredefinedShortcut::CHmPredefinedShortcut(int key, QWidget* parent, Qt::ShortcutContext context)
    : QShortcut(QKeySequence(key), parent, nullptr, nullptr, context), m_key(key)
{
    connect(this, &QShortcut::activated, this, &CHmPredefinedShortcut::OnPredefinedShortcut);
    setObjectName(QKeySequence(key).toString(QKeySequence::PortableText));
}

int CHmPredefinedShortcut::InstallMissing(QWidget* window)
{
    if (!window)
        return 0;
    int made = 0;
    // The Qt codes of F2 to F11 are consecutive, which lets the loop count through them. The
    // window is the parent of the new shortcuts and deletes them with itself.
    for (int key = Qt::Key_F2; key <= Qt::Key_F11; ++key) {
        if (IsBound(window, QKeySequence(key)))
            continue;
        // Application-wide: the keys act wherever the focus is, in the
        // drawing, the command line, the text window, a floating palette or
        // a drawing's own frame; a modal dialog still keeps them.
        new CHmPredefinedShortcut(key, window, Qt::ApplicationShortcut);
        ++made;
    }
    return made;
}

void CHmPredefinedShortcut::OnPredefinedShortcut()
{
    CHmSystemServices* services = Services();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    if (!manager || manager->GetDocumentCount() == 0)
        return;
    CHmDocument* document = manager->GetCurrentDocument();
    auto* db = document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr;
    if (!db)
        return;

    switch (m_key) {
    case Qt::Key_F2:
        ToggleTextWindow();
        break;
    case Qt::Key_F3: {
        const int osmode = HmInputAppInt(u"OSMODE", 0);
        // With no snap mode chosen there is nothing to switch on or off, so the user gets the
        // options instead, and the redraw below is skipped.
        if (osmode == 0) {
            RunDraftingOptions(document);
            return;
        }
        // The flipped bit is the state to come: OSMODE 33 becomes 16417, the bit is set and the
        // button is asked to go off; 16417 becomes 33 and asks for on.
        StatusBarButton("OnENTSNAPButton", ((osmode ^ kOsmodeSuppressed) & kOsmodeSuppressed) == 0);
        break;
    }
    case Qt::Key_F4:
        HmInputSetAppInt(u"TABMODE", Toggled(HmInputAppInt(u"TABMODE", 0)));
        break;
    case Qt::Key_F5:
        NextIsometricPlane(document, db);
        break;
    case Qt::Key_F6: {
        const int coords = HmInputAppInt(u"COORDS", 1);
        HmInputSetAppInt(u"COORDS", coords >= 0 && coords <= 2 ? (coords + 1) % 3 : coords);
        break;
    }
    case Qt::Key_F7:
        ToggleDrawingFlag(db, u"GRIDMODE", "OnGRIDButton");
        break;
    case Qt::Key_F8:
        ToggleDrawingFlag(db, u"ORTHOMODE", "OnORTHOButton");
        break;
    case Qt::Key_F9:
        ToggleDrawingFlag(db, u"SNAPMODE", "OnSNAPButton");
        break;
    case Qt::Key_F10:
        // Here a set bit means on, the reverse of the OSMODE test: DYNASNAP 0 flips to 8 and
        // checks the button, 8 flips to 0 and unchecks it.
        StatusBarButton("OnPOLARButton", ((HmInputAppInt(u"DYNASNAP", 0) ^ kPolarBit) & kPolarBit) != 0);
        break;
    case Qt::Key_F11:
        StatusBarButton("OnENTTRACKButton", ((HmInputAppInt(u"DYNASNAP", 0) ^ kTrackingBit) & kTrackingBit) != 0);
        break;
    default:
        return;
    }
    if (auto* impl = dynamic_cast<CHmDocumentImpl*>(document))
        if (CHmDisplayDevice* device = impl->GetHmDisplayDevice())
            device->InvalidateAllViewports();
}
