#pragma once

// Writing a drawing to its file with a backup copy of the file it replaces.
//
// The drawing is written into a temporary file beside the target (the
// target's name with ".tmp" appended) and flushed to disk. Only then is the
// old file copied to the backup (the target's base name with ".bak", one
// generation) and the temporary file renamed over the target, so the target
// is never missing: whatever step fails, the old file stays as it was and the
// result names the temporary file.
//
// The database class calls SaveDatabaseWithBackup with its own file facts;
// what the save needs of the rest of the program comes in CHmSaveOptions.
// The drawing library's editor reactors hear beginSave, then saveComplete or
// abortSave, once a save gets as far as writing.
//
// GUI thread only.

#include "kernel/CHmFileData.h"

#include "drawing/OdStreamBuf.h"
#include "kernel/CHmString.h"

#include <functional>

class CHmIO;
class OdDbDatabase;

// This program's claims on the drawing files it has open for editing, by
// file name. The save gives up the drawing's own claim while it writes,
// holds the target's meanwhile, and claims the drawing's file again at the
// end.
class CHmSaveFileClaims
{
public:
    virtual ~CHmSaveFileClaims() = default;
    // Whether this program instance holds the claim on the file.
    virtual bool IsInUse(const CHmString& fileName) const = 0;
    // Takes (true) or gives up (false) this instance's claim.
    virtual void SetInUse(const CHmString& fileName, bool inUse) = 0;
    // Whether another running instance or another user has the file open
    // for editing.
    virtual bool IsInUseElsewhere(const CHmString& fileName) const = 0;
};

struct CHmSaveOptions
{
    // The replaced file is not kept as a backup copy (crash-recovery save,
    // the automation server's and the add-on interface's saves).
    bool skipBackup = false;
    // Null: nothing is known of claims; no file counts as in use elsewhere.
    CHmSaveFileClaims* claims = nullptr;
    // The format modules for QDX, DWF and SHP files; null: those formats
    // cannot be written.
    CHmIO* formatModules = nullptr;
    // Called right before the reactors hear beginSave: from here until
    // vetoSave has run, a veto counts.
    std::function<void()> allowVeto;
    // Asked after the reactors heard beginSave, with the target's name, its
    // file type and the version it is written in (the QDX version for QDX,
    // 0 for DWF and SHP, else the file version); true vetoes the save, which
    // then ends with abortSave and writes nothing. The database class hands
    // this on to the editor's vetoable begin-save notification.
    std::function<bool(const OdString& fileName, int fileType, int version)> vetoSave;
    // Called right before the drawing library writes: the database class
    // freezes the total editing time into the header here.
    std::function<void()> freezeEditingTime;
    // Called once the new file stands under the target's name, before the
    // reactors hear saveComplete: the drawing counts as titled from then on.
    std::function<void()> markTitled;
    // The stream the drawing library writes the temporary file through; by
    // default the file opened for writing (created or truncated).
    std::function<OdStreamBufPtr(const OdString& temporaryName)> openTemporaryFile;
    // Refusals and failures are shown in a message box of the system
    // services; the result carries the text in either case.
    bool tellUser = true;
};

enum class CHmSaveStatus
{
    kSaved,
    // Nothing written: a read-only drawing saved under its own name.
    kReadOnly,
    // Nothing written: a format this program does not write (DWG, DXB) or a
    // DWG name for a drawing that would not be DWG.
    kFormatRefused,
    // Nothing written: the target is not a regular file (a folder, a named
    // pipe, a device) or its name holds a NUL.
    kTargetRefused,
    // Nothing written: another instance or user has the target open.
    kInUseElsewhere,
    // Nothing written: vetoed when the save began.
    kVetoed,
    // Nothing written: the format has no place for some of the drawing, and
    // nobody agreed to leave it out (the message names it).
    kWouldLeaveOut,
    // The writer failed; the temporary file is removed.
    kWriteFailed,
    // The complete new drawing is in the temporary file, but the backup copy
    // could not be made; the target is untouched.
    kBackupFailed,
    // The complete new drawing is in the temporary file, but it could not
    // take the target's name; the target is untouched.
    kReplaceFailed
};

struct CHmSaveResult
{
    CHmSaveStatus status = CHmSaveStatus::kWriteFailed;
    // What went wrong, in the user's words; empty on success and for the
    // silent refusal of a read-only drawing.
    CHmString message;
    // The temporary file of this save; empty when the save stopped before
    // writing.
    CHmString temporaryFile;
    // Whether the temporary file is still on disk: it then holds the whole
    // new drawing.
    bool temporaryFileKept = false;

    bool Saved() const { return status == CHmSaveStatus::kSaved; }
};

// Saves the drawing under the target facts, or under its own facts when
// target is null; the database keeps no pointer to the target. After a save
// under a target, ownFacts take the target's facts, and the read-only mark
// says whether the new file can be written. A read-only mark that the save
// cleared to write under another name is set again when that save fails.
//
// Drawing-library errors of the write are caught and reported; any other
// exception of a writer (the format modules') passes to the caller after the
// reactors heard abortSave, the temporary file was removed and the claims
// were put back.
CHmSaveResult SaveDatabaseWithBackup(OdDbDatabase& database, CHmFileData& ownFacts, const CHmFileData* target,
                                     const CHmSaveOptions& options = CHmSaveOptions());

// Lets the reactors of the application's editor (HmEditor) veto: fills
// allowVeto and vetoSave of the options with the editor's AllowVeto and its
// fire_beginSaveEx for the database, then IsVeto. Without the application's editor in place
// nothing can veto and the options stay as they are.
void ConnectEditorVeto(CHmSaveOptions& options, OdDbDatabase* database);

// Saves under another file name: the target facts are the own facts with
// that name and the file type of its suffix (SaveFileTypeOfName); a binary
// DXF drawing stays binary under a ".dxf" name.
CHmSaveResult SaveDatabaseAs(OdDbDatabase& database, CHmFileData& ownFacts, const CHmString& fileName,
                             const CHmSaveOptions& options = CHmSaveOptions());

// The file type of a name by its suffix (any case): DWG and DWT 0, DXF 1,
// DXB 2 (binary DXF), DWF 4, SHP 6; fallback for any other suffix.
int SaveFileTypeOfName(const CHmString& fileName, int fallback);

// The temporary file of a save to fileName: the whole name with ".tmp".
CHmString SaveTemporaryName(const CHmString& fileName);
// The backup of fileName: the base name (without the last suffix) with
// ".bak" in the file's canonical folder, with native separators.
CHmString SaveBackupName(const CHmString& fileName);
