/*
 * Holds one process-wide repair function and forwards requests to it. With no repair installed or
 * a null database, the answer is a null id and result stays untouched.
 */
#include "kernel/CHmLayoutControl.h"

#include <utility>

namespace CHmLayoutControl {

namespace {

EmptyLayoutFix& Installed()
{
    static EmptyLayoutFix fix;
    return fix;
}

} // namespace

EmptyLayoutFix SetEmptyLayoutFix(EmptyLayoutFix fix)
{
    return std::exchange(Installed(), std::move(fix));
}

OdDbObjectId FixEmptyLayout(const OdString& layoutName, OdDbDatabase* database, bool zoom, int* result)
{
    if (!Installed() || !database)
        return OdDbObjectId();
    return Installed()(layoutName, database, zoom, result);
}

} // namespace CHmLayoutControl
