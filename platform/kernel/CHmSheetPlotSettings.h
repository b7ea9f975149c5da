#pragma once

// The plotting side's table of sheet (layout) names to plot-settings names.
// The plotting module registers its table; documents move an entry when its
// layout is renamed. Null while none is registered.

#include <QMap>
#include <QString>

class CHmSheetPlotSettings
{
public:
    virtual ~CHmSheetPlotSettings();
    virtual QMap<QString, QString>& GetTable() = 0;
    // Refreshes what depends on the table, then keeps it.
    virtual void Update() = 0;
    virtual void Save() = 0;
};

void SetHmSheetPlotSettings(CHmSheetPlotSettings* table);
CHmSheetPlotSettings* GetHmSheetPlotSettings();
