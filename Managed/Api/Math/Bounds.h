#pragma once
// [SECTION] MorvaEngine.Bounds: an axis-aligned box stored as centre and extents (half the
// size); size, minimum and maximum are derived. Single precision in the order written.

#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    struct Bounds
    {
        QUORAX_STRUCT(Bounds, "MorvaEngine", "Bounds")
        Vector3 m_Center;
        Vector3 m_Extents;

        Bounds() = default;
        Bounds(Vector3 center, Vector3 size) : m_Center(center), m_Extents(Vector3::op_Multiply(size, 0.5f)) {}

        Vector3 get_center() const { return m_Center; }
        void set_center(Vector3 value) { m_Center = value; }
        Vector3 get_extents() const { return m_Extents; }
        void set_extents(Vector3 value) { m_Extents = value; }
        Vector3 get_size() const { return Vector3::op_Multiply(m_Extents, 2.0f); }
        void set_size(Vector3 value) { m_Extents = Vector3::op_Multiply(value, 0.5f); }
        Vector3 get_min() const { return Vector3::op_Subtraction(m_Center, m_Extents); }
        Vector3 get_max() const { return Vector3::op_Addition(m_Center, m_Extents); }
        // Nothing reorders the corners: a minimum above the maximum gives negative extents.
        void SetMinMax(Vector3 min, Vector3 max);
        void Encapsulate(Vector3 point);

        static bool op_Equality(Bounds lhs, Bounds rhs);  // approximate, as the vectors' ==
        static bool op_Inequality(Bounds lhs, Bounds rhs) { return !op_Equality(lhs, rhs); }
        int32_t GetHashCode() const { return m_Center.GetHashCode() ^ (int32_t)((uint32_t)m_Extents.GetHashCode() << 2); }
        bool Equals(const Bounds& other) const;  // exact per axis, NaN equal to NaN
        bool Equals(Ref<System::Object> other) const;
        Ref<System::String> ToString() const;
    };
    static_assert(sizeof(Bounds) == 24);

    inline bool operator==(const Bounds& lhs, const Bounds& rhs) { return Bounds::op_Equality(lhs, rhs); }
}
