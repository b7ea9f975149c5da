#pragma once

// A user-input object that asks for drawing files together with the code
// page their 8-bit text is in: the file prompt offers a CODEPAGE option
// that asks the code page by its name and then the file again; "~" shows the
// dialog, where several files may be chosen. Commands find it beside
// OdEdUserIO (a cross cast).

#include "drawing/OdCodePage.h"
#include "drawing/OdEdUserIO.h"

#include <QStringList>

class OdEdCodePageIO
{
public:
    virtual ~OdEdCodePageIO() = default;
    // The names given (none when the request ended without one); codePage is
    // in and out: the code page chosen, unchanged when none was.
    virtual QStringList getFilePathsWithCodePage(const OdString& prompt, const OdString& dialogCaption,
                                                 const OdString& defaultExtension, const OdString& filter,
                                                 OdCodePageId& codePage) = 0;
};
