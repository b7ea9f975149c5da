/*
 * Works out the factor for a typed zoom scale. A user-input object reads the text when the caller
 * has one; otherwise the leading number is split off and what follows it picks the form. A bare
 * number goes on to measure the box of extents and limits against the view's field. The caller's
 * factor is written only on success, so it keeps its old value after false.
 */
#include "render/CHmZoomScale.h"

#include "render/CHmView.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "drawing/OdGeExtents2d.h"
#include "drawing/OdResBuf.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

OdGeExtents2d HmExtentsAndLimits(const CHmView& view, OdDbDatabase* db)
{
    OdGeExtents2d box;
    // The answer decides below whether the limits enlarge this box or replace it.
    const bool drawn = view.Extents(box);
    if (!db)
        db = view.Database();
    try {
        if (db) {
            const bool sheet = view.IsSheetView();
            const OdGePoint3d low = db->getSysVar(OdString(sheet ? u"PLIMMIN" : u"LIMMIN"))->getPoint3d();
            const OdGePoint3d high = db->getSysVar(OdString(sheet ? u"PLIMMAX" : u"LIMMAX"))->getPoint3d();
            const OdGeExtents2d limits(OdGePoint2d(low.x, low.y), OdGePoint2d(high.x, high.y));
            if (drawn)
                box.addExt(limits);
            else
                box = limits;
        }
    } catch (const OdError&) {
        // Limits that cannot be read: the extents alone.
    }
    return box;
}

bool HmZoomScaleFactor(const QString& text, const CHmView* view, OdDbDatabase* db, double& factor)
{
    const std::wstring wide = text.toStdWString();
    const wchar_t* start = wide.c_str();
    wchar_t* end = nullptr;
    const double value = std::wcstod(start, &end);
    if (end == start)
        return false;
    // A scale is a finite positive number: "0xp" and "-2x" would divide by
    // zero or turn the view inside out.
    if (!std::isfinite(value) || !(value > 0.0))
        return false;
    const QString rest = QString::fromWCharArray(end);
    // XP is tested before X because it starts with X too: "2xp" leaves "xp", which the X branch
    // would refuse for its length.
    if (rest.startsWith(QLatin1String("XP"), Qt::CaseInsensitive)) {
        if (rest.size() > 2)
            return false;
        factor = value;
        return true;
    }
    if (rest.startsWith(QLatin1Char('X'), Qt::CaseInsensitive)) {
        if (rest.size() > 1)
            return false;
        factor = value;
        return true;
    }
    // Blanks after a bare number pass, while "2x " has already been refused above.
    if (!rest.trimmed().isEmpty())
        return false;
    if (!view || view->DeviceSize().isEmpty())
        return false;
    const OdGeExtents2d box = HmExtentsAndLimits(*view, db);
    const double width = box.maxPoint().x - box.minPoint().x;
    const double height = box.maxPoint().y - box.minPoint().y;
    // Negated comparisons also refuse NaN, and a box without width or height would mean dividing
    // by zero.
    if (!(width > 0.0) || !(height > 0.0))
        return false;
    // The tighter side decides, so the whole box fits: a field of 200 by 100 and a box of 50 by 50
    // give, for 1, the smaller of 4 and 2.
    const double result = std::min(view->FieldWidth() * value / width, value * view->FieldHeight() / height);
    // A finite number can still overflow in the product, as 1e308 times a width of 200 does.
    if (!std::isfinite(result) || !(result > 0.0))
        return false;
    factor = result;
    return true;
}

bool HmTypedZoomScale(const CHmZoomScaleText* reader, const QString& text, const CHmView* view, OdDbDatabase* db,
                      double& factor)
{
    if (!reader)
        return HmZoomScaleFactor(text, view, db, factor);
    double read = 0.0;
    // The reader's refusal is final: the text is not tried again with HmZoomScaleFactor.
    if (reader->ParseScaleText(&read, text, view) != 5100)
        return false;
    factor = read;
    return true;
}
