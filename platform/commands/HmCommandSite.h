#pragma once

// What every drawing command of "HMCommands" starts with: the drawing and the
// user-input object of its command context, and its translated prompts.

#include "drawing/OdString.h"

#include <QString>

class OdDbDatabase;
class OdDbObjectId;
class OdGePoint3d;
class OdDbUserIO;
class OdEdUserIO;
class OdEdCommandContext;

struct CHmCommandSite
{
    OdDbDatabase* database = nullptr;
    OdDbUserIO* io = nullptr;
};

// Raises eNoDatabase without a drawing, eNotInitializedYet without user input.
CHmCommandSite HmCommandSiteOf(OdEdCommandContext* context);

// The block new objects of a command go into: model space while TILEMODE is
// 1 or a viewport of the sheet is entered, else the sheet shown.
OdDbObjectId HmWorkingSpaceId(OdDbDatabase* database);

// Prints a line in the command window of the site's drawing (on the command
// line's input object when the program has no services).
void HmCommandSay(const CHmCommandSite& site, const QString& text);

// Prints a message of a command: each message is a line of its own, never
// run onto the command's name or the answer typed before it.
void HmCommandPut(OdEdUserIO* io, const OdString& text);

// Asks for a rotation from the point, 0 on Enter: a typed angle is measured
// from the drawing's ANGBASE in its ANGDIR, a point picked gives its
// direction. The rotation from the x axis, in radians.
double HmAskRotation(const CHmCommandSite& site, const OdGePoint3d& base, const OdString& prompt);

// A prompt or message of the commands, translated in the context "HmDrawCommands".
OdString HmCommandText(const char* text);

// The drawing files that a file dialog offers to open or insert, in the
// getFilePath form: every type the reading takes or refuses with its own
// message (a DWG), then all files.
OdString HmDrawingFileFilter();

// The file a name given at a prompt stands for: surrounding double quotes
// dropped, a relative name taken in the current folder; empty for none.
QString HmGivenFileName(QString given);

// Asks for a drawing file through the file-name request (options are
// OdEd::FilePathOptions) with the drawing filter; the file the answer stands
// for, a name without suffix that is no file taken as the DXF drawing of
// that name. Empty when none was given.
QString HmAskDrawingFile(OdEdUserIO& io, const OdString& prompt, int options, const OdString& caption);
