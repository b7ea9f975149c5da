/*
 * Lets geometry tests compare points and vectors within a tolerance and print readable values when
 * a comparison fails. The two stream operators give the failure texts their form, points in round
 * brackets and vectors in angle brackets, and the comparison helpers write through them.
 * Everything is inline, so several test sources can include the header.
 */
#pragma once

#include "drawing/OdGe.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

inline std::ostream& operator<<(std::ostream& os, const OdGePoint3d& p)
{
    return os << '(' << p.x << ", " << p.y << ", " << p.z << ')';
}

inline std::ostream& operator<<(std::ostream& os, const OdGeVector3d& v)
{
    return os << '<' << v.x << ", " << v.y << ", " << v.z << '>';
}

inline ::testing::AssertionResult Near(const OdGePoint3d& actual, const OdGePoint3d& expected, double eps = 1e-9)
{
    if (actual.distanceTo(expected) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << eps << " of " << expected;
}

inline ::testing::AssertionResult Near(const OdGeVector3d& actual, const OdGeVector3d& expected, double eps = 1e-9)
{
    if ((actual - expected).length() <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << eps << " of " << expected;
}

// The points match the expected ones in any order, one for one.
inline ::testing::AssertionResult SamePoints(const std::vector<OdGePoint3d>& actual,
                                             const std::vector<OdGePoint3d>& expected, double eps = 1e-8)
{
    // Builds the text only when called, so a match costs no formatting; both failing exits share
    // it.
    auto failure = [&]() {
        auto result = ::testing::AssertionFailure() << "got";
        for (const OdGePoint3d& p : actual)
            result << ' ' << p;
        result << ", expected";
        for (const OdGePoint3d& p : expected)
            result << ' ' << p;
        return result;
    };
    if (actual.size() != expected.size())
        return failure();
    // Marks points already taken, so duplicates have to occur equally often: with actual {A, A}
    // and expected {A, B}, A takes index 0 and B finds nothing.
    std::vector<bool> used(actual.size(), false);
    for (const OdGePoint3d& e : expected) {
        bool found = false;
        for (size_t i = 0; i < actual.size() && !found; ++i)
            if (!used[i] && actual[i].distanceTo(e) <= eps)
                used[i] = found = true;
        if (!found)
            return failure();
    }
    return ::testing::AssertionSuccess();
}

inline double Deg(double degrees)
{
    return degrees * M_PI / 180.0;
}
