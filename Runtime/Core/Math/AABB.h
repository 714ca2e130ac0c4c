/*
 * Keeps a box in one of two 24-byte layouts that answer the same four queries. The pair a layout
 * doesn't store is worked out anew on every call, and no constructor checks its arguments, so a
 * negative extent or a minimum above the maximum stays as given.
 */
#pragma once
// Bounding boxes: centre and half size, or minimum and maximum corners.

#include "Runtime/Core/Math/Vector3.h"

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;  // half the size

    AABB() = default;  // trivial: arrays are not filled
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    // Centre 5 with extent 2 on an axis gives 3 here and 7 from GetMax.
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Centre goes before extent, under the member names.
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
    static const char* GetTypeString() { return "AABB"; }
};

// Six floats without padding.
static_assert(sizeof(AABB) == 24);

struct MinMaxAABB
{
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() = default;  // trivial: arrays are not filled
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    // Corners 3 and 7 give centre 5 and, below, half size 2.
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }

    bool operator==(const MinMaxAABB& b) const { return m_Min == b.m_Min && m_Max == b.m_Max; }
    bool operator!=(const MinMaxAABB& b) const { return !(*this == b); }
};

static_assert(sizeof(MinMaxAABB) == 24);
