#pragma once

// What a Document object does with its drawing: variables by name, saving
// and closing, writing objects to a new drawing, the current layer, styles,
// space and running object snap, commands sent to the drawing, undo marks,
// purging and auditing, and the drawing's command and save events.
//
// One part per Document object; the Document binds it with its document and
// unbinds it when the document goes. Every member answers E_FAIL while
// unbound.

#include "automation/CHmCadInterfaces.h"

#include <functional>
#include <memory>

class CHmCadDocument;
class CHmDatabase;
class CHmDocument;
class OdDbDatabase;
struct OdSecurityParams;

// The events of _DCadDocumentEvents, by dispatch identifier (those raised).
enum CHmCadDocumentEvent : int32_t
{
    kDocEventBeginSave = 1,
    kDocEventEndSave = 2,
    kDocEventBeginCommand = 6,
    kDocEventEndCommand = 7
};
// The event interface's members (every event it declares, raised or not).
const CHmMemberTable& HmCadDocumentEvents();

// The AcSaveAsType values that name file kinds and versions.
struct CHmSaveAsFormat
{
    bool dwg = false;
    // OdDb::DwgVersion; 0 means the version the drawing was read in.
    int version = 0;
};
CHmSaveAsFormat HmSaveAsFormat(int32_t saveAsType);

// Writes the drawing as a DXF file of the version (OdDb::DwgVersion) under
// the name, through a temporary file beside it: a failure leaves an
// existing file as it was. E_FAIL with words when it cannot.
HRESULT HmWriteDxfFile(OdDbDatabase& drawing, const QString& fileName, int version);

class CHmCadDocumentDrawing
{
public:
    explicit CHmCadDocumentDrawing(CHmCadDocument& owner);
    ~CHmCadDocumentDrawing();
    CHmCadDocumentDrawing(const CHmCadDocumentDrawing&) = delete;
    CHmCadDocumentDrawing& operator=(const CHmCadDocumentDrawing&) = delete;

    // Follows the Document's binding: hears the drawing's commands while
    // bound; an undo mark left open is closed when the document goes.
    void Bind(CHmDocument* document);
    CHmConnectionPoint* ConnectionPoint() { return &m_events; }
    void Fire(int32_t dispid, const QString& text);

    // Variables by name.
    HRESULT GetVariable(const QString& name, CHmDispVariant* value);
    HRESULT SetVariable(const QString& name, const CHmDispVariant& value);

    // Saving, closing and writing objects to a new drawing.
    HRESULT SaveAs(const QString& fileName, const CHmDispVariant& saveAsType, const CHmDispVariant& security);
    HRESULT Save();
    HRESULT Close(const CHmDispVariant& saveChanges, const CHmDispVariant& fileName);
    HRESULT Wblock(const QString& fileName, const CHmDispVariant& selectionSet);

    // Current settings.
    HRESULT GetActiveRecord(int table, CHmDispVariant* value);
    HRESULT PutActiveRecord(int table, const CHmDispVariant& value);
    HRESULT GetActiveLayout(CHmDispVariant* value);
    HRESULT PutActiveLayout(const CHmDispVariant& value);
    HRESULT get_ActiveSpace(int32_t* space);
    HRESULT put_ActiveSpace(int32_t space);
    HRESULT get_ObjectSnapMode(VARIANT_BOOL* on);
    // The coordinate system: a UCS object (or its name) in, the UCS object
    // or the null object (the world) out.
    HRESULT GetActiveUCS(CHmDispVariant* value);
    HRESULT PutActiveUCS(const CHmDispVariant& value);
    // Whether the model is worked in through a viewport of the sheet.
    HRESULT get_MSpace(VARIANT_BOOL* on);
    HRESULT put_MSpace(VARIANT_BOOL on);
    // The viewport worked in: a viewport record of the model while it is
    // current, else a viewport of the sheet; sheetOnly takes only the latter.
    HRESULT GetActiveViewport(bool sheetOnly, CHmDispVariant* value);
    HRESULT PutActiveViewport(bool sheetOnly, const CHmDispVariant& value);
    HRESULT put_ObjectSnapMode(VARIANT_BOOL on);

    // Commands and drawing maintenance.
    HRESULT SendCommand(const QString& text);
    HRESULT StartUndoMark();
    HRESULT EndUndoMark();
    int UndoMarkDepth() const { return m_undoMarks; }
    HRESULT PurgeAll();
    HRESULT AuditInfo(VARIANT_BOOL fix);
    HRESULT Regen(int32_t which);
    HRESULT Import(const QString& fileName, const CHmDispVariant& insertionPoint, double scale);
    HRESULT Export(const QString& fileName, const QString& extension);

    // The tables whose current record the settings members read and set.
    enum Table
    {
        kLayer,
        kLinetype,
        kDimStyle,
        kTextStyle
    };

private:
    class Reactor;

    // E_FAIL when unbound or when the drawing library raises an error.
    HRESULT Guard(const std::function<HRESULT(CHmDatabase&)>& body);
    // Writes the drawing under the facts; the refusal's words go with E_FAIL.
    HRESULT WriteDrawing(CHmDatabase& database, const QString& fileName, const CHmSaveAsFormat& format,
                         const OdSecurityParams* security);
    void CloseUndoMarks();

    CHmCadDocument& m_owner;
    CHmDocument* m_document = nullptr;
    int m_undoMarks = 0;
    CHmConnectionPoint m_events;
    std::unique_ptr<Reactor> m_reactor;
};

// The Document's members that the drawing part answers, entered in the
// Document's member table.
void HmAddDocumentDrawingMembers(CHmMemberTable& table);

// The security parameters and layer state manager classes, creatable by
// program identifier.
void HmRegisterDocumentClasses();
