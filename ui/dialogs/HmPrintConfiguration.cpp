/*
 * Reads and clears the plot settings name that a layout stores.
 */
#include "ui/dialogs/HmPrintConfiguration.h"

#include "drawing/OdDbLayout.h"

namespace HmPrintConfiguration {

bool ReplacesPageSetups()
{
    return true;
}

QString Name(const OdDbObjectId& layoutId)
{
    // A null id is not opened; like an object that is no layout, it ends as a null pointer and
    // gives an empty name.
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.isNull() ? OdDbObjectPtr() : layoutId.openObject());
    return layout.isNull() ? QString() : layout->getPlotSettingsName().qString();
}

void Clear(const OdDbObjectId& layoutId)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.isNull() ? OdDbObjectPtr() : layoutId.openObject(OdDb::kForWrite));
    if (!layout.isNull())
        layout->setPlotSettingsName(OdString());
}

} // namespace HmPrintConfiguration
