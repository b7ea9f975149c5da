#pragma once

// Group access that the entity classes add to the OdDbObject helpers: groups
// kept in the order DXF writers use, optional groups that vanish at their
// default value, points in the object coordinate system, angles that the
// file keeps in degrees, and sections whose marker appears more than once.
//
// An entity class derives from OdDbGroupView<ItsParent>; the run-time class
// hierarchy is unchanged.

#include "drawing/OdDbEntityUtil.h"
#include "drawing/OdDbObject.h"

#include <cstddef>

template <class Base>
class OdDbGroupView : public Base
{
protected:
    // Replaces the first group of the code in the marker's section, or
    // inserts the group before the first one that comes after it in order
    // (codes not in order come last).
    template <size_t N>
    void putOrdered(const char* marker, OdDxfGroup group, const int (&order)[N])
    {
        this->assertWriteEnabled();
        size_t begin = 0, end = 0;
        if (this->findGroup(group.code(), marker) || !this->sectionRange(marker, begin, end)) {
            this->putGroup(marker, std::move(group));
            return;
        }
        const size_t rank = rankOf(group.code(), order);
        OdDxfGroupList& list = this->groupsForWrite();
        size_t at = end;
        for (size_t i = begin; i < end; ++i) {
            if (rankOf(list[i].code(), order) > rank) {
                at = i;
                break;
            }
        }
        list.insert(list.begin() + std::ptrdiff_t(at), std::move(group));
    }

    // A real that the file leaves out at its default value.
    template <size_t N>
    void putOptionalDouble(const char* marker, int code, double value, double def, const int (&order)[N])
    {
        this->assertWriteEnabled();
        if (value == def)
            this->removeGroup(marker, code);
        else
            putOrdered(marker, OdDxfGroup::fromDouble(code, value), order);
    }
    template <size_t N>
    void putOptionalInt16(const char* marker, int code, int value, int def, const int (&order)[N])
    {
        this->assertWriteEnabled();
        if (value == def)
            this->removeGroup(marker, code);
        else
            putOrdered(marker, OdDxfGroup::fromInteger(code, OdDxfGroup::Kind::Int16, value), order);
    }
    // The normal (210), left out when it is the z axis.
    template <size_t N>
    void putNormal(const char* marker, const OdGeVector3d& normal, const int (&order)[N])
    {
        this->assertWriteEnabled();
        const OdGeVector3d n = normal.normal();
        if (n.isEqualTo(OdGeVector3d::kZAxis, OdGeTol(1e-12)) && !this->findGroup(210, marker))
            return;
        putOrdered(marker, OdDxfGroup::fromPoint(210, n.x, n.y, n.z), order);
    }
    template <size_t N>
    void putPoint(const char* marker, int code, const OdGePoint3d& p, const int (&order)[N])
    {
        putOrdered(marker, OdDxfGroup::fromPoint(code, p.x, p.y, p.z), order);
    }
    template <size_t N>
    void putVector(const char* marker, int code, const OdGeVector3d& v, const int (&order)[N])
    {
        putOrdered(marker, OdDxfGroup::fromPoint(code, v.x, v.y, v.z), order);
    }
    template <size_t N>
    void putPoint2d(const char* marker, int code, const OdGePoint2d& p, const int (&order)[N])
    {
        putOrdered(marker, OdDxfGroup::fromPoint2d(code, p.x, p.y), order);
    }
    template <size_t N>
    void putDouble(const char* marker, int code, double value, const int (&order)[N])
    {
        putOrdered(marker, OdDxfGroup::fromDouble(code, value), order);
    }
    template <size_t N>
    void putInt16(const char* marker, int code, int value, const int (&order)[N])
    {
        putOrdered(marker, OdDxfGroup::fromInteger(code, OdDxfGroup::Kind::Int16, value), order);
    }
    template <size_t N>
    void putInt32(const char* marker, int code, OdInt32 value, const int (&order)[N])
    {
        putOrdered(marker, OdDxfGroup::fromInt32(code, value), order);
    }
    template <size_t N>
    void putString(const char* marker, int code, const OdString& value, const int (&order)[N])
    {
        putOrdered(marker, OdDxfGroup::fromString(code, value.qString()), order);
    }
    // An angle the file keeps in degrees, given in radians.
    template <size_t N>
    void putOptionalAngle(const char* marker, int code, double radians, const int (&order)[N])
    {
        putOptionalDouble(marker, code, OdDbEntityUtil::toDegrees(radians), 0.0, order);
    }
    double getAngle(const char* marker, int code) const
    {
        return OdDbEntityUtil::toRadians(this->getDouble(marker, code, 0.0));
    }

    OdGeVector3d getNormal(const char* marker) const { return normalOf(this->findGroup(210, marker)); }
    // The normal a 210 group gives, the z axis without one (or with one
    // that is no point or has no length): for reads of many groups at once.
    static OdGeVector3d normalOf(const OdDxfGroup* group)
    {
        const OdGeVector3d n = group && group->kind() == OdDxfGroup::Kind::Point
            ? OdGeVector3d(group->x(), group->y(), group->z())
            : OdGeVector3d::kZAxis;
        return n.isZeroLength() ? OdGeVector3d::kZAxis : n.normal();
    }
    // A point the file keeps in the object coordinate system of the normal.
    OdGePoint3d getOcsPoint(const char* marker, int code, const OdGeVector3d& normal) const
    {
        return OdDbEntityUtil::ocsToWcs(this->getPoint3d(marker, code), normal);
    }

    // Rebuilds the group list with the groups in [begin, end) that drop
    // picks taken out and run put before the group at index at (at the end
    // when at is past the list).
    template <class Drop>
    void spliceRun(size_t begin, size_t end, size_t at, Drop drop, const OdDxfGroupList& run)
    {
        OdDxfGroupList& list = this->groupsForWrite();
        OdDxfGroupList rebuilt;
        rebuilt.reserve(list.size() + run.size());
        for (size_t i = 0; i < list.size(); ++i) {
            if (i == at)
                rebuilt.insert(rebuilt.end(), run.begin(), run.end());
            if (i >= begin && i < end && drop(list[i]))
                continue;
            rebuilt.push_back(std::move(list[i]));
        }
        if (at >= list.size())
            rebuilt.insert(rebuilt.end(), run.begin(), run.end());
        list.swap(rebuilt);
    }
    // The groups of the code in the marker's section replaced by run, right
    // after the first group of afterCode there (the count that leads them),
    // or at the section's end when there is none.
    void replaceRun(const char* marker, int afterCode, int code, const OdDxfGroupList& run)
    {
        size_t begin = 0, end = 0;
        if (!this->sectionRange(marker, begin, end))
            return;
        const OdDxfGroupList& list = this->groups();
        size_t at = end;
        for (size_t i = begin; i < end; ++i) {
            if (list[i].code() == afterCode) {
                at = i + 1;
                break;
            }
        }
        spliceRun(begin, end, at, [code](const OdDxfGroup& g) { return g.code() == code; }, run);
    }

    // The range of the occurrence-th section under that marker (0 first).
    bool nthSectionRange(const char* marker, int occurrence, size_t& begin, size_t& end) const
    {
        const OdDxfGroupList& list = this->groups();
        const size_t limit = this->xdataStart();
        for (size_t i = 0; i < limit; ++i) {
            if (list[i].code() == 100 && list[i].toString() == QLatin1String(marker) && occurrence-- == 0) {
                begin = i + 1;
                end = begin;
                while (end < limit && list[end].code() != 100)
                    ++end;
                return true;
            }
        }
        return false;
    }

private:
    template <size_t N>
    static size_t rankOf(int code, const int (&order)[N])
    {
        for (size_t i = 0; i < N; ++i)
            if (order[i] == code)
                return i;
        return N;
    }
};
