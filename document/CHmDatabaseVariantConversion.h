/*
 * Selects at compile time the variant getter that fits a variable's C++ type, so that code generic
 * over the variables can read each of them with one call.
 */
#pragma once

// A per-drawing variable's value out of a variant, by the variable's type.

#include "kernel/CHmResBufVariant.h"

#include <type_traits>

// T appears only in the return type, so the caller must name it. It is matched exactly: a plain
// int fits no branch and stops the build at the static_assert, which depends on T and therefore
// fires only for a type that reaches it.
template <class T>
T HmDatabaseValueFromVariant(const CHmResBufVariant& variant)
{
    if constexpr (std::is_same_v<T, bool>)
        return variant.GetBool();
    else if constexpr (std::is_same_v<T, OdInt8>)
        return variant.GetInt8();
    else if constexpr (std::is_same_v<T, OdInt16>)
        return variant.GetInt16();
    else if constexpr (std::is_same_v<T, double>)
        return variant.GetDouble();
    else if constexpr (std::is_same_v<T, OdString>)
        return variant.GetString();
    else if constexpr (std::is_same_v<T, OdGePoint2d>)
        return variant.GetPoint2d();
    else if constexpr (std::is_same_v<T, OdGePoint3d>)
        return variant.GetPoint3d();
    else if constexpr (std::is_same_v<T, OdGeVector3d>)
        return variant.GetVector3d();
    else if constexpr (std::is_same_v<T, OdDbObjectId>)
        return variant.GetObjectId();
    else if constexpr (std::is_same_v<T, OdDbDate>)
        return variant.GetDate();
    else if constexpr (std::is_same_v<T, OdCodePageId>)
        return variant.GetCodePage();
    else
        static_assert(std::is_same_v<T, void>, "a per-drawing variable of a type the variant cannot give");
}
