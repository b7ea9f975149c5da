#pragma once

// "Drafting Settings": snap and grid, polar tracking, object snap and
// object-snap tracking, one page each (the grid's and the tracking's settings
// share the pages of the snap and of the object snap).

#include "kernel/CHmSettingsDialogs.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QDoubleSpinBox;
class QTabWidget;

class CHmDlgDraftingOptions : public QDialog
{
    Q_OBJECT

public:
    CHmDlgDraftingOptions(const CHmDraftingSettings& settings, CHmSettingsDialogs::DraftingPage page,
                          QWidget* parent);

    CHmDraftingSettings Settings() const;

    QTabWidget* Pages() const { return m_pages; }
    QCheckBox* SnapBox() const { return m_snap; }
    QDoubleSpinBox* SnapX() const { return m_snapX; }
    QCheckBox* PolarBox() const { return m_polar; }
    QDoubleSpinBox* PolarAngle() const { return m_polarAngle; }
    QCheckBox* ObjectSnapBox() const { return m_objectSnap; }
    // The check box of the object snap mode with that OSMODE bit; null for none.
    QCheckBox* ModeBox(int bit) const;

    // The page that shows a drafting page's settings.
    static int PageIndex(CHmSettingsDialogs::DraftingPage page);

private:
    QWidget* SnapAndGridPage();
    QWidget* PolarPage();
    QWidget* ObjectSnapPage();

    // OSMODE while the modes are off; keeps the bits this dialog has no box for.
    static constexpr int kModesOff = 16384;

    CHmDraftingSettings m_settings;
    QTabWidget* m_pages = nullptr;
    QCheckBox* m_snap = nullptr;
    QDoubleSpinBox* m_snapX = nullptr;
    QDoubleSpinBox* m_snapY = nullptr;
    QCheckBox* m_grid = nullptr;
    QDoubleSpinBox* m_gridX = nullptr;
    QDoubleSpinBox* m_gridY = nullptr;
    QCheckBox* m_polar = nullptr;
    QDoubleSpinBox* m_polarAngle = nullptr;
    QCheckBox* m_objectSnap = nullptr;
    QCheckBox* m_tracking = nullptr;
    QList<QPair<int, QCheckBox*>> m_modes;
};
