#include "ui/customization/CHmUIGroupImpl.h"

bool CHmUIGroupImpl::ImportCuiFile(const QString&)
{
    return false;
}

bool CHmUIGroupImpl::ImportMenuFile(const QString&)
{
    return false;
}

bool CHmUIGroupImpl::ImportPaletteFile(const QString&)
{
    return false;
}
