#pragma once
// A plane as normal and distance: the signed distance of p is dot(normal, p) + distance,
// and p is in front of (inside) the plane when that is not negative.

#include "Runtime/Core/Math/Vector3.h"

struct Plane
{
    Vector3f normal;
    float distance;

    Plane() = default;  // trivial: plane lists are not filled
    constexpr Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
    bool IsInFront(const Vector3f& p) const { return GetDistanceToPoint(p) >= 0.0f; }

    bool operator==(const Plane& p) const { return normal == p.normal && distance == p.distance; }
    bool operator!=(const Plane& p) const { return !(*this == p); }
};

static_assert(sizeof(Plane) == 16);
