/*
 * Replaces the explosion of raster images with one that draws a line between each pair of
 * neighbouring outline vertices. explode casts its entity without a check, so it relies on being
 * called only for subjects isApplicable accepts. g_installed pairs the adding and removing of the
 * static g_overrule and decides whether the getter hands it out.
 */
#include "host/CHmRasterImageExplodeOverrule.h"

#include "drawing/OdDbLine.h"
#include "drawing/OdDbRasterImage.h"

namespace {

OdStaticRxObject<CHmRasterImageExplodeOverrule> g_overrule;
bool g_installed = false;

} // namespace

bool CHmRasterImageExplodeOverrule::isApplicable(const OdRxObject* overruledSubject) const
{
    return overruledSubject && overruledSubject->isA()
           && overruledSubject->isA()->isDerivedFrom(OdDbRasterImage::desc());
}

OdResult CHmRasterImageExplodeOverrule::explode(const OdDbEntity* entity, OdRxObjectPtrArray& entitySet)
{
    const OdDbRasterImage* image = static_cast<const OdDbRasterImage*>(entity);
    OdGePoint3dArray vertices;
    image->getVertices(vertices);
    // Starting at 1 covers empty and single-point outlines without an unsigned underflow. Five
    // vertices give four lines; none is added from the last vertex back to the first.
    for (unsigned int i = 1; i < vertices.size(); ++i) {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(vertices[i - 1]);
        line->setEndPoint(vertices[i]);
        entitySet.append(OdRxObjectPtr(line.get()));
    }
    return vertices.size() >= 2 ? eOk : eNotApplicable;
}

void InstallHmRasterImageExplodeOverrule()
{
    OdRxOverrule::setIsOverruling(true);
    if (g_installed)
        return;
    // First among the image's overrules: the outline is what an image
    // explodes into, whatever else is overruled.
    OdRxOverrule::addOverrule(OdDbRasterImage::desc(), &g_overrule, false);
    g_installed = true;
}

void RemoveHmRasterImageExplodeOverrule()
{
    if (!g_installed)
        return;
    OdRxOverrule::removeOverrule(OdDbRasterImage::desc(), &g_overrule);
    g_installed = false;
}

CHmRasterImageExplodeOverrule* GetHmRasterImageExplodeOverrule()
{
    return g_installed ? &g_overrule : nullptr;
}
