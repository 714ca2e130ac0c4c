#pragma once
// [SECTION] Small geometry value types the engine reads directly: MorvaEngine.Quaternion
// (x, y, z, w), MorvaEngine.Ray (origin, direction), MorvaEngine.Rect (x, y, width, height;
// compared exactly), MorvaEngine.Plane (normal, distance), MorvaEngine.LayerMask (a 32-bit
// mask), and MorvaEngine.RectOffset, four int32 margins kept in a native block and reached
// through the engine.
//
// Quaternion: the arithmetic (product, point rotation, Dot, ==) is managed; AngleAxis,
// LookRotation, Inverse and the two Euler conversions are the engine's. No managed operation
// renormalises a rotation. Euler angles are degrees here and radians across the engine calls:
//   Euler(x, y, z)  = engine((x, y, z) * 0.017453292), turning about z, then x, then y
//   eulerAngles     = engine(q) * 57.29578, each angle below -0.005729578 raised by 360, above
//                     359.99426 lowered by 360 (so about [0, 360); the identity reads 0, not 359.99)
//   a == b          Dot(a, b) > 0.99999899 (q and -q differ; a NaN makes == false, != true)

#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    // [SECTION] Quaternion
    struct Quaternion
    {
        QUORAX_STRUCT(Quaternion, "MorvaEngine", "Quaternion")
        QUORAX_CLASS_FLAGS(kQuoraxClassPointerFree)  // numbers only: arrays and boxes go unscanned
        float x, y, z, w;

        Quaternion() = default;
        Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

        static Quaternion get_identity() { return Quaternion(0.0f, 0.0f, 0.0f, 1.0f); }
        // angle in degrees about axis (any length); a zero axis gives the identity.
        static Quaternion AngleAxis(float angle, Vector3 axis);
        // Forward along forward, up as near upwards as can be; a zero forward gives the
        // identity (the engine logs it).
        static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
        // The conjugate: the inverse of unit rotations only.
        static Quaternion Inverse(Quaternion rotation);
        static Quaternion Euler(float x, float y, float z);
        static Quaternion Euler(Vector3 euler);
        Vector3 get_eulerAngles() const;

        static Quaternion op_Multiply(Quaternion lhs, Quaternion rhs)
        {
            return Quaternion(lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                              lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                              lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                              lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z);
        }
        // The point turned by the rotation (not normalised first).
        static Vector3 op_Multiply(Quaternion rotation, Vector3 point)
        {
            const float x2 = rotation.x + rotation.x, y2 = rotation.y + rotation.y, z2 = rotation.z + rotation.z;
            const float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
            const float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
            const float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
            return Vector3((1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
                           (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
                           (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z);
        }
        static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
        static bool op_Equality(Quaternion lhs, Quaternion rhs) { return Dot(lhs, rhs) > 0.999999f; }
        static bool op_Inequality(Quaternion lhs, Quaternion rhs) { return !op_Equality(lhs, rhs); }

        int32_t GetHashCode() const
        {
            return detail::FloatHash(x) ^ detail::ShiftLeft(detail::FloatHash(y), 2) ^ (detail::FloatHash(z) >> 2) ^
                   (detail::FloatHash(w) >> 1);
        }
        bool Equals(const Quaternion& other) const
        {
            return detail::FloatEquals(x, other.x) && detail::FloatEquals(y, other.y) && detail::FloatEquals(z, other.z) &&
                   detail::FloatEquals(w, other.w);
        }
        bool Equals(Ref<System::Object> other) const;
        Ref<System::String> ToString() const;

        // The engine's calls: arguments by address, the result through the last one.
        static void INTERNAL_CALL_AngleAxis(float angle, Vector3& axis, Quaternion& value);
        static void INTERNAL_CALL_LookRotation(Vector3& forward, Vector3& upwards, Quaternion& value);
        static void INTERNAL_CALL_Inverse(Quaternion& rotation, Quaternion& value);
        static void INTERNAL_CALL_Internal_ToEulerRad(Quaternion& rotation, Vector3& value);
        static void INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler, Quaternion& value);

    private:
        static Vector3 Internal_ToEulerRad(Quaternion rotation);
        static Quaternion Internal_FromEulerRad(Vector3 euler);
        // Each angle into about [0, 360).
        static Vector3 Internal_MakePositive(Vector3 euler);
    };
    static_assert(sizeof(Quaternion) == 16 && __builtin_offsetof(Quaternion, w) == 12);

    // [SECTION] Ray
    struct Ray
    {
        QUORAX_STRUCT(Ray, "MorvaEngine", "Ray")
        Vector3 m_Origin;
        Vector3 m_Direction;

        Ray() = default;
        // The direction normalised (a zero direction stays zero).
        Ray(Vector3 origin, Vector3 direction) : m_Origin(origin), m_Direction(Vector3::Normalize(direction)) {}

        Vector3 get_origin() const { return m_Origin; }
        Vector3 get_direction() const { return m_Direction; }
        Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }
        Ref<System::String> ToString() const;
    };
    static_assert(sizeof(Ray) == 24 && __builtin_offsetof(Ray, m_Direction) == 12);

    // [SECTION] Rect: x, y the lower-left corner; width and height may be negative.
    struct Rect
    {
        QUORAX_STRUCT(Rect, "MorvaEngine", "Rect")
        QUORAX_CLASS_FLAGS(kQuoraxClassPointerFree)  // numbers only: arrays and boxes go unscanned
        float m_XMin, m_YMin, m_Width, m_Height;

        Rect() = default;
        Rect(float x, float y, float width, float height) : m_XMin(x), m_YMin(y), m_Width(width), m_Height(height) {}
        Rect(Vector2 position, Vector2 size) : m_XMin(position.x), m_YMin(position.y), m_Width(size.x), m_Height(size.y) {}

        float get_x() const { return m_XMin; }
        void set_x(float value) { m_XMin = value; }
        float get_y() const { return m_YMin; }
        void set_y(float value) { m_YMin = value; }
        float get_width() const { return m_Width; }
        void set_width(float value) { m_Width = value; }
        float get_height() const { return m_Height; }
        void set_height(float value) { m_Height = value; }
        float get_xMin() const { return m_XMin; }
        float get_yMin() const { return m_YMin; }
        float get_xMax() const { return m_Width + m_XMin; }
        float get_yMax() const { return m_Height + m_YMin; }
        // Moving one edge keeps the opposite one.
        void set_xMin(float value);
        void set_yMin(float value);
        void set_xMax(float value) { m_Width = value - m_XMin; }
        void set_yMax(float value) { m_Height = value - m_YMin; }
        Vector2 get_position() const { return Vector2(m_XMin, m_YMin); }
        Vector2 get_size() const { return Vector2(m_Width, m_Height); }
        Vector2 get_min() const { return Vector2(get_xMin(), get_yMin()); }
        Vector2 get_max() const { return Vector2(get_xMax(), get_yMax()); }
        Vector2 get_center() const { return Vector2(m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f); }

        // x <= point.x < x + width and y <= point.y < y + height (a Vector3's z is ignored).
        bool Contains(Vector2 point) const;
        bool Contains(Vector3 point) const { return Contains(Vector2(point.x, point.y)); }
        // Strict: rectangles that only share an edge do not overlap. With allowInverse both
        // are first brought to non-negative extents.
        bool Overlaps(Rect other) const;
        bool Overlaps(Rect other, bool allowInverse) const;

        // Plain float comparison (NaN differs from itself), x, width, y, height.
        static bool op_Equality(Rect lhs, Rect rhs)
        {
            return lhs.m_XMin == rhs.m_XMin && lhs.m_Width == rhs.m_Width && lhs.m_YMin == rhs.m_YMin && lhs.m_Height == rhs.m_Height;
        }
        static bool op_Inequality(Rect lhs, Rect rhs) { return !op_Equality(lhs, rhs); }

        int32_t GetHashCode() const
        {
            return detail::FloatHash(m_XMin) ^ detail::ShiftLeft(detail::FloatHash(m_Width), 2) ^ (detail::FloatHash(m_YMin) >> 2) ^
                   (detail::FloatHash(m_Height) >> 1);
        }
        bool Equals(const Rect& other) const
        {
            return detail::FloatEquals(m_XMin, other.m_XMin) && detail::FloatEquals(m_YMin, other.m_YMin) &&
                   detail::FloatEquals(m_Width, other.m_Width) && detail::FloatEquals(m_Height, other.m_Height);
        }
        bool Equals(Ref<System::Object> other) const;
        Ref<System::String> ToString() const;

    private:
        // The same area with non-negative extents.
        static Rect OrderMinMax(Rect rect);
    };
    static_assert(sizeof(Rect) == 16 && __builtin_offsetof(Rect, m_Width) == 8 && __builtin_offsetof(Rect, m_Height) == 12);

    inline bool operator==(Rect a, Rect b) { return Rect::op_Equality(a, b); }
    inline bool operator!=(Rect a, Rect b) { return Rect::op_Inequality(a, b); }
    inline Quaternion operator*(Quaternion a, Quaternion b) { return Quaternion::op_Multiply(a, b); }
    inline Vector3 operator*(Quaternion q, Vector3 p) { return Quaternion::op_Multiply(q, p); }
    inline bool operator==(Quaternion a, Quaternion b) { return Quaternion::op_Equality(a, b); }
    inline bool operator!=(Quaternion a, Quaternion b) { return Quaternion::op_Inequality(a, b); }

    // [SECTION] Plane: p lies on it when Dot(normal, p) + distance = 0.
    struct Plane
    {
        QUORAX_STRUCT(Plane, "MorvaEngine", "Plane")
        Vector3 m_Normal;
        float m_Distance;

        Plane() = default;
        // The normal normalised; the distance from the point.
        Plane(Vector3 inNormal, Vector3 inPoint);

        Vector3 get_normal() const { return m_Normal; }
        float get_distance() const { return m_Distance; }
        // Where along the ray it meets the plane: false with enter 0 for a ray (nearly)
        // parallel to it, false with a negative enter for a plane behind the origin.
        bool Raycast(Ray ray, float& enter) const;
    };
    static_assert(sizeof(Plane) == 16 && __builtin_offsetof(Plane, m_Distance) == 12);

    // [SECTION] LayerMask
    struct LayerMask
    {
        QUORAX_STRUCT(LayerMask, "MorvaEngine", "LayerMask")
        int32_t m_Mask;

        static int32_t op_Implicit(LayerMask mask) { return mask.m_Mask; }
        static LayerMask op_Implicit(int32_t intVal)
        {
            LayerMask mask;
            mask.m_Mask = intVal;
            return mask;
        }
    };
    static_assert(sizeof(LayerMask) == 4);

    // [SECTION] RectOffset
    class RectOffset final : public System::Object
    {
        QUORAX_CLASS(RectOffset, "MorvaEngine", "RectOffset", System::Object)

    public:
        RectOffset();  // a new zeroed block of its own
        // A style's block: the style keeps it (and frees it); the offset only keeps the style alive.
        RectOffset(Ref<System::Object> sourceStyle, System::IntPtr source);

        // Each raises NullReferenceException "GetRef" (from the engine) without a block.
        int32_t get_left();
        void set_left(int32_t value);
        int32_t get_right();
        void set_right(int32_t value);
        int32_t get_top();
        void set_top(int32_t value);
        int32_t get_bottom();
        void set_bottom(int32_t value);
        int32_t get_horizontal();  // left + right
        int32_t get_vertical();    // top + bottom
        // (x + left, y + top, width - left - right, height - top - bottom), by the engine.
        Rect Remove(Rect rect);
        Ref<System::String> ToString() override;

        void* GetNativePtr() const { return m_Ptr; }

        static void INTERNAL_CALL_Remove(Ref<RectOffset> self, Rect& rect, Rect& value);

    protected:
        void Finalize() override;  // frees an own block

    private:
        void Init();
        void Cleanup();

        void* m_Ptr;                         // 16: left, right, top, bottom (int32 each)
        Ref<System::Object> m_SourceStyle;   // the owning style; null when the block is the offset's
    };
}
