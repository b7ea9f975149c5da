/*
 * Plays a recorded macro in the active document, record by record, and applies recorded property
 * changes to the selected objects. PlayActionMacro sets up guards for the undo group and the
 * recorder's playing flag, then sends interactive records through ExecuteResBufList and property
 * changes through ApplyPropertyChange. Both paths yield an item whose type tells how the record
 * went, and that type decides whether the play goes on, asks the user or ends. The question asked
 * on an error is one hook shared by all macros.
 */
#include "command/actions/CHmActionMacroImpl.h"

#include "command/actions/CHmActionRecorderImpl.h"
#include "command/actions/CHmChangeRecordsImpl.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdDxfGroup.h"
#include "drawing/OdError.h"
#include "host/CHmHostAppServicesImpl.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmCommandExecution.h"
#include "properties/CHmProperty.h"

#include <QCoreApplication>

namespace {

// Serves both as the item type of an applied property change and as the return value of a finished
// play.
constexpr int kValueGiven = 5100;

CHmActionMacroImpl::ErrorQuestion& ErrorQuestionHook()
{
    // Built on first use, so the hook can be set or read at any time without depending on the
    // start-up order of other statics.
    static CHmActionMacroImpl::ErrorQuestion question;
    return question;
}

bool AskToPlayOn(const CHmString& macroName)
{
    // An installed hook replaces the message box entirely. With neither hook nor services nobody
    // can answer, and the play stops.
    if (const CHmActionMacroImpl::ErrorQuestion& hook = ErrorQuestionHook())
        return hook(macroName);
    CHmSystemServices* services = GetHmSystemServices();
    if (!services)
        return false;
    const OdString program =
        oddbCurrentHostAppServices() ? oddbCurrentHostAppServices()->program() : OdString();
    const QString text = QCoreApplication::translate(
                             "CHmActionMacroImpl",
                             "En error occured with '%1' action during playing.\n Would you like to continue "
                             "playing anyway?")
                             .arg(macroName.qstring());
    return services->MessageBox(CHmString(text), CHmString(program),
                                CHmSystemServices::kMbYesNo | CHmSystemServices::kMbIconInformation)
           == CHmSystemServices::kIdYes;
}

void Write(const QString& text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->Print(CHmString(text), HmActiveDocument());
}

// Keeps the whole play in one undo group: the commands it runs open no
// groups of their own. A play inside another one leaves the group to it.
class PlayUndoGroup
{
public:
    explicit PlayUndoGroup(OdDbDatabase* database) : m_database(database)
    {
        // A block already open belongs to someone else. m_owned remembers whether this object
        // opened one, so that the destructor closes only its own.
        if (m_database && !m_database->isUndoBlockStarted()) {
            m_database->blockUndoRecording(true);
            m_owned = true;
        }
    }
    ~PlayUndoGroup()
    {
        if (m_owned)
            m_database->blockUndoRecording(false);
    }
    PlayUndoGroup(const PlayUndoGroup&) = delete;
    PlayUndoGroup& operator=(const PlayUndoGroup&) = delete;

private:
    OdDbDatabase* m_database;
    bool m_owned = false;
};

// Sets the recorder's playing flag for the play and clears it on every way
// out of it.
class Playing
{
public:
    explicit Playing(CHmActionRecorderImpl* recorder) : m_recorder(recorder)
    {
        if (m_recorder)
            m_recorder->StartPlaying();
    }
    ~Playing()
    {
        if (m_recorder)
            m_recorder->StopPlaying();
    }
    Playing(const Playing&) = delete;
    Playing& operator=(const Playing&) = delete;
    // Without a recorder there is no flag to drop, so the play counts as running and a cancelled
    // record does not end it.
    bool IsPlaying() const { return !m_recorder || m_recorder->IsPlaying(); }

private:
    CHmActionRecorderImpl* m_recorder;
};

// Puts the pick-first selection back as it was before a command ran.
class KeptSelection
{
public:
    explicit KeptSelection(CHmMainSelectionSet* selection) : m_selection(selection)
    {
        // The ids are copied now, because the command about to run may change the selection
        // itself.
        if (m_selection)
            m_ids = m_selection->GetIds();
    }
    void Restore()
    {
        if (!m_selection)
            return;
        m_selection->Clear();
        for (const OdDbObjectId& id : m_ids)
            m_selection->Append(id, false);
    }

private:
    CHmMainSelectionSet* m_selection;
    std::vector<OdDbObjectId> m_ids;
};

// The item carries no value; its type alone is the message.
OdResBufPtr Item(int type)
{
    return OdResBuf::newRb(type);
}

// Sets a group of the object from a property value; false when the object
// has no such property or the value does not suit it.
bool SetProperty(OdDbObject* object, const CHmString& category, const CHmString& name, const CHmVariant& value)
{
    // The name is a group code with an optional occurrence: "10#2" is the second group 10, "10"
    // the first. A name that is no number, or an occurrence that reads as 0, is refused here,
    // which lets the caller try the palette property instead.
    const QStringList parts = name.qstring().split(QLatin1Char('#'));
    bool ok = false;
    const int code = parts[0].toInt(&ok);
    const int occurrence = parts.size() > 1 ? parts[1].toInt() : 1;
    if (!ok || occurrence < 1)
        return false;
    OdDxfGroupList& groups = object->groupsForWrite();
    // Groups ahead of the first 100 marker count under the object's class name; from then on each
    // marker's text names the section that the category is compared with.
    QString section = object->isA() ? object->isA()->name().qString() : QString();
    int seen = 0;
    for (OdDxfGroup& group : groups) {
        if (group.code() == 100) {
            section = group.toString();
            continue;
        }
        // The count must stay the last test, since it may only rise for groups with the right code
        // and section. For "10#2" the first match makes seen 1 and is passed over, the second
        // makes it 2 and is replaced.
        if (group.code() != code || section != category.qstring() || ++seen != occurrence)
            continue;
        OdDxfGroup changed;
        // The kind of the group in place picks the conversion, not the type of the recorded value,
        // so a group keeps its kind.
        switch (group.kind()) {
        case OdDxfGroup::Kind::String:
            changed = OdDxfGroup::fromString(code, value.GetString().qstring());
            break;
        case OdDxfGroup::Kind::Double:
            changed = OdDxfGroup::fromDouble(code, value.GetDouble());
            break;
        case OdDxfGroup::Kind::Point: {
            const OdGePoint3d point = value.GetPoint3d();
            changed = OdDxfGroup::fromPoint(code, point.x, point.y, point.z);
            break;
        }
        // All integer kinds read the value as 64 bits; passing on the group's own kind keeps its
        // declared width.
        case OdDxfGroup::Kind::Bool:
        case OdDxfGroup::Kind::Int8:
        case OdDxfGroup::Kind::Int16:
        case OdDxfGroup::Kind::Int32:
        case OdDxfGroup::Kind::Int64:
            changed = OdDxfGroup::fromInteger(code, group.kind(), value.GetInt64());
            break;
        default:
            return false;
        }
        // Reached only when a replacement is ready; a refused kind has returned before this.
        object->assertWriteEnabled();
        group = changed;
        return true;
    }
    return false;
}

// A change recorded from the properties palette names the property by its
// untranslated category and name; the tag is the part's index (a vertex).
bool SetPaletteProperty(OdDbObject* object, const CHmString& category, const CHmString& name,
                        const CHmVariant& value, const CHmVariant& tag)
{
    // The collection is held until the function returns, because the description found in it is
    // still used for setting the value.
    std::unique_ptr<CHmPropertyCollection> properties =
        CHmPropertyBase::CreatePropertyCollection(object, object->isA());
    const CHmPropertyDescription* description =
        properties ? CHmPropertyBase::FindProperty(*properties, category, name) : nullptr;
    return description && description->SetValue(object, value, tag) == kHmPropertyOk;
}

} // namespace

void CHmActionMacroImpl::SetErrorQuestion(ErrorQuestion question)
{
    // Passing an empty function brings the message box back, as AskToPlayOn tests the hook before
    // calling it.
    ErrorQuestionHook() = std::move(question);
}

const CHmActionRecordPtr& CHmActionMacroImpl::GetRecordAt(int index) const
{
    // The range is tested while the index is still an int, so a negative one is caught before the
    // cast to the array's size type.
    if (index < 0 || index >= GetRecordCount())
        throw OdError_InvalidIndex();
    return m_records[CHmActionRecordArray::size_type(index)];
}

CHmActionRecordPtr& CHmActionMacroImpl::GetRecordAt(int index)
{
    // The same check as in the const form, but the reference returned lets the caller replace the
    // record in place.
    if (index < 0 || index >= GetRecordCount())
        throw OdError_InvalidIndex();
    return m_records[CHmActionRecordArray::size_type(index)];
}

void CHmActionMacroImpl::SetNames(const CHmString& name)
{
    m_name = name;
    m_localName = name;
}

OdResBufPtr CHmActionMacroImpl::ApplyPropertyChange(CHmDocument* document, const CHmPropertyChanged& record)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    CHmMainSelectionSet* selection = own ? own->GetMainSelectionSet() : nullptr;
    // Read once, so that every selected object receives the same value.
    const CHmVariant value = record.GetValue(document);
    if (selection) {
        const std::vector<OdDbObjectId> ids = selection->GetIds();
        for (const OdDbObjectId& id : ids) {
            // An id that cannot be opened is passed over; the remaining objects still get the
            // change.
            OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
            if (object.isNull())
                continue;
            // An object without the property is left alone, as one without
            // properties would be.
            if (!SetProperty(object.get(), record.GetCategory(), record.GetName(), value))
                SetPaletteProperty(object.get(), record.GetCategory(), record.GetName(), value,
                                   record.GetTag(document));
        }
    }
    // Reports success even when nothing was selected or no object took the value.
    return Item(kValueGiven);
}

int CHmActionMacroImpl::PlayActionMacro(OdEdCommandContext*)
{
    CHmDocument* document = HmActiveDocument();
    if (!document)
        return OdResBuf::kRtError;
    // A command that is played may close the document. This reference is declared before the
    // guards and so is released after their destructors have run.
    CHmDocumentPtr keptAlive(document);
    auto* database = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
    auto* recorder = dynamic_cast<CHmActionRecorderImpl*>(document->GetHmActionRecorder());
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);

    // The guards unwind in reverse order on every return or exception: the playing flag is cleared
    // first, then the undo group is closed.
    PlayUndoGroup undoGroup(database);
    Playing playing(recorder);
    bool played = false;
    // The records are the macro's; a record run may change the macro list.
    const CHmActionRecordArray records = m_records;
    for (CHmActionRecordArray::size_type i = 0; i < records.size(); ++i) {
        const CHmActionRecordPtr& record = records[i];
        if (record.isNull())
            continue;
        OdResBufPtr outcome;
        // Records fall into three kinds: interactive ones are replayed as input, property changes
        // are applied directly, and others are skipped without counting as played.
        if (record->IsInteractive()) {
            OdResBufPtr chain = record->BuildReplayInput();
            try {
                const auto* command = dynamic_cast<const CHmUserCommandImpl*>(record.get());
                std::unique_ptr<KeptSelection> kept;
                // The selection has to be captured before the command runs; without a document
                // implementation the object holds null and restoring does nothing.
                if (command && command->GetRestoreSelection())
                    kept = std::make_unique<KeptSelection>(own ? own->GetMainSelectionSet() : nullptr);
                CHmSystemServices::CHmExpressionParserData options;
                options.suppressSystemOutput = false;
                options.suppressCommandOutput = false;
                options.suppressCommandNames = false;
                options.userInput = false;
                auto* host = dynamic_cast<CHmHostAppServicesImpl*>(oddbCurrentHostAppServices());
                // Writes the command prompt first, so the replayed input appears after it as typed
                // input would.
                Write(QStringLiteral("\n%1: ").arg(host ? host->getCMDLNTEXT().qString() : QString()));
                // A record with no input to replay counts as done, with an outcome that neither
                // asks nor stops.
                if (chain.isNull())
                    outcome = Item(OdResBuf::kRtNone);
                else
                    ExecuteResBufList(outcome, true, document, &options, chain.get());
                played = true;
                if (kept)
                    kept->Restore();
            } catch (const OdError&) {
                // A thrown drawing error is treated like a returned one, so the user gets the same
                // question for both.
                outcome = Item(OdResBuf::kRtError);
            }
        } else if (const auto* change = dynamic_cast<const CHmPropertyChanged*>(record.get())) {
            outcome = ApplyPropertyChange(document, *change);
            played = true;
        } else {
            continue;
        }
        // A null outcome means nothing went wrong, and the loop moves on.
        const int type = outcome.isNull() ? OdResBuf::kRtNone : outcome->restype();
        if (type == OdResBuf::kRtError) {
            // A yes continues with the next record; the failed one is not tried again.
            if (!AskToPlayOn(m_name)) {
                // Stopped short of its end: not a success.
                Write(QCoreApplication::translate("CHmActionMacroImpl", "\n** Play of \"%1\" macro stopped. **")
                          .arg(m_name.qstring()));
                return OdResBuf::kRtError;
            }
        } else if (type == OdResBuf::kRtCancel && !playing.IsPlaying()) {
            // The user cancelled a wait: the play ends here, reported as
            // cancelled, without the completion message.
            return OdResBuf::kRtCancel;
        }
    }
    // A macro in which nothing was played finishes silently, yet still returns 5100.
    if (played)
        Write(QCoreApplication::translate("CHmActionMacroImpl", "\n** Play of \"%1\" macro completed. **")
                  .arg(m_name.qstring()));
    return kValueGiven;
}
