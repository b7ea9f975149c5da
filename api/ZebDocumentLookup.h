#pragma once

// What the document operations of the interface share: the document manager
// and the support search for the drawings and templates they name.

#include "kernel/CHmSystemServices.h"

#include <QString>

namespace ZebDocumentLookup {

inline CHmDocumentManager* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetDocumentManager() : nullptr;
}

// The full path the support search finds, native separators; empty when none
// (the search tells nobody).
inline QString Found(const QString& name)
{
    CHmSystemServices* services = GetHmSystemServices();
    if (name.isEmpty() || !services)
        return QString();
    CHmString full;
    return services->FindFile(full, CHmString(name), false, nullptr, CHmSystemServices::kDefault).qstring();
}

} // namespace ZebDocumentLookup
