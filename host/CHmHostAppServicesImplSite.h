#pragma once

// What the host-application services ask of the program above them: the
// documents, the windows, the profile, the resources and the system
// services. The host services live below those layers, so they call up
// through this interface; the application implements it at start-up and
// hands it to the services (CHmHostAppServicesImpl::SetSite).
//
// Every operation answers as if nothing were there (no document, no window,
// no system services) unless overridden, so variables that need a document or
// a window read their defaults and nothing crashes before the program is up.
// The profile and the resources default to what the settings layer knows.

#include "kernel/CHmString.h"

#include "drawing/OdDbUndoController.h"
#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

#include <QStringList>

#include <memory>

class CHmFileData;
class CHmSystemFiles;
class OdDbDatabase;
class OdDbHostAppProgressMeter;
class OdRxClass;
typedef OdSmartPtr<OdDbDatabase> OdDbDatabasePtr;

class CHmHostAppServicesSite
{
public:
    CHmHostAppServicesSite() = default;
    CHmHostAppServicesSite(const CHmHostAppServicesSite&) = delete;
    CHmHostAppServicesSite& operator=(const CHmHostAppServicesSite&) = delete;
    virtual ~CHmHostAppServicesSite();

    // Resources: the program's display name and its manufacturer.
    virtual OdString GetProgramName();
    virtual OdString GetManufacturer();

    // The current profile's named support files; null without a current
    // profile. The default asks the settings host.
    virtual CHmSystemFiles* GetCurrentProfileFiles();
    // False without a current profile.
    virtual bool GetCurrentProfileName(CHmString& name);
    // The per-user data folder of this version, native separators, no
    // trailing one.
    virtual CHmString GetUserDataFolder();

    // The active document's drawing; null without one.
    virtual OdDbDatabase* GetActiveDatabase();
    // The current document's number; -1 while no document is open or none is
    // current.
    virtual OdInt16 GetCurrentDocumentNumber();
    // Whether an open document has that number.
    virtual bool HasDocument(OdInt16 number);
    // Makes the open document with that number the current one; false when
    // none has it.
    virtual bool ActivateDocument(OdInt16 number);
    // The "REFEDIT" entry of the active drawing's history; false without an
    // active drawing, its history or the entry.
    virtual bool GetRefEditName(OdString& name);
    virtual bool SetRefEditName(const OdString& name);
    // The size in pixels of the active document's display device; false
    // without a document or device.
    virtual bool GetActiveDeviceSize(int& width, int& height);
    // Whether the active document's display device shows a maximized viewport.
    virtual bool IsActiveViewportMaximized();
    // The active document's action recorder: 1 recording, 2 playing, else 0.
    virtual OdInt16 GetActionRecorderState();

    // The user interface: clean-screen mode, the properties palette shown, the
    // command-line window visible.
    virtual bool IsCleanScreen();
    virtual bool IsPropertiesPaletteShown();
    virtual bool IsCommandLineShown();

    // The system services' support-file search: true with the full path, or
    // false to leave the search to the drawing library's own.
    virtual bool FindFile(OdString& found, const OdString& fileName, OdRxObject* database, int hint);
    // The drawing-password dialog; false when the user cancels (or there is
    // no dialog).
    virtual bool GetPassword(const OdString& drawingName, bool isXref, OdString& password);
    // A line in the current document's command window.
    virtual void PrintLine(const OdString& text);
    // The one progress meter of the run; null leaves the library's silent one.
    virtual std::unique_ptr<OdDbHostAppProgressMeter> CreateProgressMeter();
    // The class every database is made of; null leaves the library's own.
    virtual OdRxClass* GetDatabaseClass();
    // A new undo controller for a database; null leaves the library's default.
    virtual OdDbUndoControllerPtr CreateUndoController();

    // Drawing files.
    // A modal message box with the type bits of the system's message boxes;
    // the answer's button number. The default shows nothing and answers 0,
    // which no question takes for Yes.
    virtual int MessageBox(const OdString& text, const OdString& caption, unsigned int type);
    // The current profile's "try recovery" open-and-save preference; false
    // when there is no profile or no such page.
    virtual bool GetTryRecovery(bool& tryRecovery);
    // The maker's legacy format: its extension with the leading dot, and
    // whether it is offered at all (not by default).
    virtual OdString GetLegacyFormatExtension();
    virtual bool DisplayLegacyFormat();
    // Whether the format modules can read drawings of that file type
    // (CHmFileData::Type: QDX, DWF, SHP); none can by default.
    virtual bool HasFormatReader(int fileType);
    // Reads a drawing with the format module of the file type; qdxVersion
    // comes in as the version asked for and goes out as the one read.
    // Null when nothing was read.
    virtual OdDbDatabasePtr ReadWithFormatModule(int fileType, const OdString& fileName, int& qdxVersion);
    // Copies a read's file facts into the database's own.
    virtual void SetDatabaseFileData(OdDbDatabase* database, const CHmFileData& data);

    // Fonts.
    // The support-file search without the "File not found" report; the
    // default is FindFile.
    virtual bool FindFileQuietly(OdString& found, const OdString& fileName, OdRxObject* database, int hint);
    // The families of the fonts installed in the system; none by default.
    virtual QStringList GetInstalledFontFamilies();
    // Whether the program runs hidden or unattended (no questions asked),
    // and whether its main window exists yet.
    virtual bool IsStartHidden();
    virtual bool HasMainWindow();
    // The font-style dialog over the main window: the user picks a file for a
    // missing font of the type. False when cancelled or not shown.
    virtual bool ChooseFontFile(int fontType, const OdString& fontName, OdString& selectedFile);
};
