#pragma once

// The product version, the default extension of the drawing file dialogs and
// the answer to opening an embedded OLE object, as the system services hand
// them out. The version is the one the build compiles in (ORLIX_VERSION).

#include "drawing/OdDbObjectId.h"

#include <QString>

#include <cstdint>
#include <functional>

class CHmVersion
{
public:
    // "major.minor.build" of the compiled-in version, the build number padded
    // to three digits and the major number cut to its last two digits
    // ("2013.4.82" gives "13.4.082"); a version that cannot be read gives the
    // built-in text, cut the same way.
    static QString GetProductVersion();
    // The numbers of the compiled-in version; false when it is not three
    // dot-separated numbers. Each out pointer may be null.
    static bool GetFileVersionString(int32_t* major, int32_t* minor, int32_t* build);

    // The two steps above for a given version text.
    static bool ReadProductVersionNumbers(const QString& version, int32_t* major, int32_t* minor,
                                          int32_t* build);
    static QString FormatProductVersion(const QString& version);

    // The extension, with its dot, of the open-dialog filter the user chose
    // last (OPENFILTERINDEX); the system's own format counts only when the
    // resources show it.
    static QString GetDefaultDrawingExtension(int openFilterIndex, bool displayLegacyFormat,
                                              const QString& legacyFormatExtension);

    // Tells the user why an embedded object cannot be opened: (title, text).
    using MessageSink = std::function<void(const QString&, const QString&)>;
    // OLE servers do not exist on this platform: always false, after saying so
    // through the sink (or the log without one).
    static bool ActivateOleObject(const OdDbObjectId& frameId, const MessageSink& report = {});
};
