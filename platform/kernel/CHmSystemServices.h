#pragma once

// The application's service locator as every module sees it: printing to the
// command line, modal questions, the support-file search, running and queuing
// command requests, the document manager, the application variables, the
// dialog folders and a few process-wide flags. The application implements it
// (CHmSystemServicesImpl) and registers the one object with
// SetHmSystemServices for the time the drawing library is initialised.
//
// Pointers handed out are borrowed; result chains are reference-counted and
// belong to the caller.

#include "drawing/OdCodePage.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdSmartPtr.h"
#include "kernel/CHmString.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <vector>

class CHmAppVariables;
class CHmDocument;
class CHmDocumentManager;
class CHmIO;
class CHmMainFrame;
class CHmProfileManager;
struct CHmScriptSource;
class CHmSettings;
class CHmUI;
class OdDbHostAppServices;
class OdDbObjectId;
class OdGiRasterImage;
class OdRxSystemServices;

// What a file dialog asked for through the system services shows.
struct CHmFileDialogRequest
{
    CHmString title;
    // The folder, or a file name in it, the dialog opens on. When empty and
    // folderKind names a kind, the folder last used for that kind.
    CHmString folder;
    // Qt's filter text ("Drawings (*.dxf *.dwg);;All files (*)").
    CHmString filter;
    // A save dialog: one name, which need not exist yet.
    bool save = false;
    // The kind of file (CHmSystemServices::DialogKind) whose folder the
    // dialog opens in and remembers; -1 for none.
    int folderKind = -1;
    // The name the dialog proposes; with a folder of its own (a drawing
    // saved before), a save dialog opens there.
    CHmString fileName;
    // Added to a name chosen without suffix ("dxf"), before a save dialog
    // asks whether to replace an existing file.
    CHmString defaultSuffix;
    // In: the entry of the filter shown first; out: the entry the user
    // chose, counted from 0.
    int filterIndex = 0;
};

// What a save dialog tells GetDialogFolder about the file being saved.
class CHmDialogFileRequest
{
public:
    virtual ~CHmDialogFileRequest() = default;
    // True: open in the folder last used for opening (or the first drawings
    // folder); false: open in the folder of the file's own name.
    virtual bool UseLastFolder() const = 0;
    virtual CHmString GetFullFileName() const = 0;
};

// What a user-input object tells of its last file-name request besides the
// name: the entry of the file dialog's filter that the user chose.
class CHmFileDialogAnswer
{
public:
    virtual ~CHmFileDialogAnswer() = default;
    // Counted from 0; -1 when the name was typed, queued or not given.
    virtual int GetChosenFileFilter() const = 0;
};

class CHmSystemServices
{
public:
    // Switches of a command run, one byte each, in this order.
    struct CHmExpressionParserData
    {
        bool suppressSystemOutput = false;
        bool suppressCommandOutput = false;
        bool suppressCommandNames = false;
        bool ignoreLisp = false;
        // Kept for the order of the record; nothing reads it.
        bool reserved = false;
        bool disableHistory = false;
        bool prohibitSelectionSetModifications = false;
        bool ignoreDoubleQuotes = false;
        bool userInput = false;
        bool ucs = false;
        bool lispResultWanted = false;
        bool ignoreWhiteSpace = false;
        bool continuousCommand = false;
        // The script the request list was read from, when it was: a stop of
        // the run names the script's line.
        std::shared_ptr<const CHmScriptSource> scriptSource;
    };

    // Kinds of file that FindFile is asked for; larger values count as kDefault.
    enum FindFileHint
    {
        kDefault = 0,
        kFontFile = 1,
        kCompiledShapeFile = 2,
        kTrueTypeFontFile = 3,
        kEmbeddedImageFile = 4,
        kXRefDrawing = 5,
        kPatternFile = 6,
        kArxApplication = 7,
        kFontMapFile = 8
    };

    // MessageBox type bits: the buttons in the low four bits, the icon in bits 4-7.
    enum MessageBoxType
    {
        kMbOk = 0x00,
        kMbOkCancel = 0x01,
        kMbAbortRetryIgnore = 0x02,
        kMbYesNoCancel = 0x03,
        kMbYesNo = 0x04,
        kMbSaveDiscardCancel = 0x09,
        kMbIconCritical = 0x10,
        kMbIconQuestion = 0x20,
        kMbIconWarning = 0x30,
        kMbIconInformation = 0x40
    };
    // MessageBox results.
    enum MessageBoxResult
    {
        kIdOk = 1,
        kIdCancel = 2,
        kIdAbort = 3,
        kIdRetry = 4,
        kIdIgnore = 5,
        kIdYes = 6, // also Save
        kIdNo = 7   // also Discard
    };

    // Dialog kinds of GetDialogFolder and SetDialogFolder.
    enum DialogKind
    {
        kDialogOpen = 0,
        kDialogAttach = 1,
        kDialogInsert = 2,
        kDialogShape = 3,
        kDialogScript = 4,
        kDialogLisp = 5,
        kDialogSave = 6
    };

    virtual ~CHmSystemServices();

    // ---- output and questions ----
    // Writes to the command window unless the document's command run
    // suppresses command output. With no document, the document the command
    // window shows, else the active one.
    virtual void Print(const CHmString& text, CHmDocument* document = nullptr) = 0;
    // A line break, then the text.
    virtual void PrintLine(const CHmString& text, CHmDocument* document = nullptr) = 0;
    // A modal message box; returns one of MessageBoxResult. An empty caption
    // shows "Alert".
    virtual int MessageBox(const CHmString& text, const CHmString& caption, int type) = 0;

    // Asks for the password of a drawing file. True with the password given;
    // false when the user cancelled, the password left unchanged.
    virtual bool GetPassword(const CHmString& /*fileName*/, bool /*isXref*/, OdString& /*password*/)
    {
        return false;
    }
    // A file dialog. 5100 with the file (or files) chosen, -5002 when the
    // user cancelled, -5001 for a null out pointer. GetFileName also tells
    // the filter entry chosen in the request.
    virtual int GetFileName(CHmString* /*fileName*/, CHmFileDialogRequest& /*request*/) { return -5001; }
    virtual int GetFileNames(std::vector<CHmString>* /*fileNames*/, const CHmFileDialogRequest& /*request*/)
    {
        return -5001;
    }
    // Opens the current profile's help file, or says that there is none.
    virtual void OpenHelp() {}
    // Shows and raises, or hides, the main window's dock or tool bar of
    // that object name; nothing before the main window exists.
    virtual void ShowMainFrameWidget(const CHmString& /*name*/, bool /*show*/) {}

    // ---- support files ----
    // The full path of a support file with native separators, or empty text.
    // database may be null; hint is one of FindFileHint.
    virtual CHmString FindFile(CHmString& fullPath, const CHmString& name, bool reportWhenMissing,
                               OdRxObject* database, int hint) = 0;
    // Forgets the files found so far, after the folders searched changed.
    // Does nothing where no search remembers its finds.
    virtual void ForgetFoundFiles() {}
    // True when the file exists or could be created.
    virtual bool CanAccessFile(const CHmString& name) = 0;
    // kind 0: shape fonts and TrueType families, 1: shape fonts, 2: TrueType families.
    virtual std::vector<CHmString>& GetShxFontFiles(std::vector<CHmString>& files, int kind) = 0;

    // ---- objects ----
    // Null before the main window exists.
    virtual CHmMainFrame* GetMainFrame() = 0;
    virtual CHmDocumentManager* GetDocumentManager() = 0;
    // The loader of the optional format modules (CHmIO.h); null where the
    // services have none.
    virtual CHmIO* GetIO() { return nullptr; }
    // The user-interface manager; null before the main window is built.
    virtual CHmUI* GetUI() { return nullptr; }
    // Null before Initialize and after Shutdown.
    virtual CHmAppVariables* GetAppVariables() = 0;
    virtual OdRxSystemServices* GetOdaSystemServices() = 0;
    // The current profile's settings store; null while there is no profile.
    virtual CHmSettings* GetCurrentProfileSettings() = 0;
    // The host-application services of the run; null outside Initialize..Shutdown.
    virtual OdDbHostAppServices* GetHostAppServices() const { return nullptr; }
    virtual CHmProfileManager* GetProfileManager() { return nullptr; }
    // A new, empty raster image that takes a picture (the view snapshots').
    virtual OdSmartPtr<OdGiRasterImage> GetRasterServices();

    // ---- version and files ----
    // "major.minor.build" of the program, the build padded to three digits.
    virtual CHmString GetProductVersion() { return CHmString(); }
    // The numbers of the version; false when it has none. Each may be null.
    virtual bool GetFileVersionString(int32_t* /*major*/, int32_t* /*minor*/, int32_t* /*build*/) { return false; }
    // The extension, with its dot, of the drawing files the open dialog
    // offers first (OPENFILTERINDEX).
    virtual CHmString GetDefaultDrawingExtension() { return CHmString(".dxf"); }
    // Opens an embedded object of a drawing in its own program; true when
    // the frame could be opened, whatever became of the object.
    virtual bool ActivateOleObject(const OdDbObjectId& /*frameId*/) { return false; }

    // ---- command requests ----
    // Runs the request now in the document with the command parser. Null
    // options stand for the default switches with the reserved one set.
    virtual OdResBufPtr& ExecuteRequest(OdResBufPtr& result, CHmDocument* document,
                                        const CHmExpressionParserData* options,
                                        OdResBuf* request) = 0;
    virtual OdResBufPtr& ExecuteRequestInActiveDocument(OdResBufPtr& result,
                                                        const CHmExpressionParserData* options,
                                                        OdResBuf* request) = 0;
    // The request built from (type code, value) pairs (BuildResBufList,
    // HmCommandExecution.h), run in the active document.
    virtual OdResBufPtr& ExecuteRequestV(OdResBufPtr& result, const CHmExpressionParserData* options,
                                         int firstType, va_list values) = 0;
    OdResBufPtr& ExecuteRequestList(OdResBufPtr& result, const CHmExpressionParserData* options,
                                    int firstType, ...);
    // One raw text line in the active document: typed input with options,
    // a menu macro without.
    virtual OdResBufPtr& ExecuteString(OdResBufPtr& result, const CHmString& text,
                                       const CHmExpressionParserData* options) = 0;
    // Queues the request for the main window, which runs it once the event
    // loop is free; requests run in the order they were queued.
    virtual void PostRequest(OdResBuf* request) = 0;
    virtual void PostRequestV(int firstType, va_list values) = 0;
    void PostRequestList(int firstType, ...);

    // ---- dialog folders ----
    // Writes the folder in which a file dialog of the kind opens; kinds
    // outside DialogKind, and kDialogSave without a request, leave it alone.
    virtual void GetDialogFolder(int kind, CHmString& folder, CHmDialogFileRequest* request) = 0;
    // Remembers the folder of the file the user chose.
    virtual void SetDialogFolder(int kind, const CHmString& fileName) = 0;

    // ---- flags ----
    // Ends the event loop with the code and remembers that an exit was asked for.
    virtual void Exit(int code) = 0;
    virtual bool IsExitRequested() = 0;
    // True once after SetUserBreak(true); otherwise whether Escape is pending.
    virtual bool UserBreak() = 0;
    virtual void SetUserBreak(bool pending) = 0;
    virtual OdCodePageId GetCodePage() = 0;
    virtual void SetCodePage(OdCodePageId codePage) = 0;
    // Nests: the first disable greys the interface, the enable that matches
    // it restores it. With commandWindow false the command window stays usable.
    virtual void EnableUserInterface(bool disable, bool commandWindow) = 0;
    virtual void SetServiceFlag(bool flag) = 0;
    virtual bool GetServiceFlag() = 0;

    // ---- life cycle ----
    virtual void OnIdle() = 0;
    virtual void Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual void InitializeUI() = 0;
    virtual void BeginShutdown() = 0;
    virtual void LoadStartupApplications() = 0;
    virtual void UnloadApplications() = 0;
};

// The registered services, or null outside the drawing library's lifetime.
CHmSystemServices* GetHmSystemServices();
void SetHmSystemServices(CHmSystemServices* services);

// The active document of the registered services, or null.
CHmDocument* HmActiveDocument();
