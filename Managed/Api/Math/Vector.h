#pragma once
// [SECTION] MorvaEngine.Vector2, Vector3, Vector4: the API's vector value types. The engine
// reads and writes their fields directly (layout fixed: floats x, y[, z[, w]]).
//   ==   approximate: the squared length of the difference below kEqualityThreshold
//        (!= is its exact negation, so a NaN component makes == false and != true)
//   Equals(object)   exact: a boxed vector of the same type, components equal (NaN equals NaN)
//   GetHashCode      h(x) ^ h(y) << 2 [^ h(z) >> 2 [^ h(w) >> 1]], h the float's bit pattern
//   get_Item / set_Item   the indexer: component 0.. by number, IndexOutOfRangeException past it
// All arithmetic is single precision, sums formed left to right (x term first). Division by
// zero is not guarded. The operators are inline: they are the hot path of every caller.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    struct Vector3;

    // The single-precision square of 0.00001 (bits 0x2EDBE6FE).
    inline constexpr float kEqualityThreshold = 9.99999944e-11f;
    // Vector3.Normalize leaves vectors no longer than this at zero (bits 0x3727C5AC).
    inline constexpr float kNormalizeThreshold = 0.00001f;

    namespace detail
    {
        inline int32_t FloatHash(float f)
        {
            int32_t bits;
            __builtin_memcpy(&bits, &f, sizeof(bits));
            return bits;
        }
        // Left shift with wrap-around (the managed code's).
        inline int32_t ShiftLeft(int32_t value, int count) { return (int32_t)((uint32_t)value << count); }
        // The class library's float equality: NaN equals NaN, 0 equals -0.
        inline bool FloatEquals(float a, float b) { return a == b || (a != a && b != b); }
        // The indexers' error.
        [[noreturn]] void ThrowVectorIndex(Ref<System::String> message);
        // Equals(object)'s test: a boxed value of exactly type V, or null.
        template<class V>
        const V* BoxedValue(const Ref<System::Object>& other)
        {
            QuoraxObject* object = other.GetObject();
            if (object == nullptr || object->QuoraxGetClass() != ClassOf<V>())
                return nullptr;
            return static_cast<const V*>(QuoraxObjectUnbox(object));
        }
        // The text form: the floats boxed, through StringHelper.Format.
        Ref<System::String> FormatFloats(Ref<System::String> format, const float* components, int32_t count);
    }

    // [SECTION] Vector2
    struct Vector2
    {
        QUORAX_STRUCT(Vector2, "MorvaEngine", "Vector2")
        QUORAX_CLASS_FLAGS(kQuoraxClassPointerFree)  // numbers only: arrays and boxes go unscanned
        float x, y;

        Vector2() = default;
        Vector2(float x_, float y_) : x(x_), y(y_) {}

        float get_Item(int32_t index) const;
        void set_Item(int32_t index, float value);

        static Vector2 get_zero() { return Vector2(0.0f, 0.0f); }
        static Vector2 get_one() { return Vector2(1.0f, 1.0f); }
        static Vector2 get_up() { return Vector2(0.0f, 1.0f); }
        static Vector2 get_right() { return Vector2(1.0f, 0.0f); }

        static Vector2 Scale(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }
        static float Dot(Vector2 lhs, Vector2 rhs) { return lhs.x * rhs.x + lhs.y * rhs.y; }
        float get_sqrMagnitude() const { return x * x + y * y; }

        static Vector2 op_Addition(Vector2 a, Vector2 b) { return Vector2(a.x + b.x, a.y + b.y); }
        static Vector2 op_Subtraction(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y); }
        static Vector2 op_Multiply(Vector2 a, float d) { return Vector2(a.x * d, a.y * d); }
        static Vector2 op_Division(Vector2 a, float d) { return Vector2(a.x / d, a.y / d); }
        static bool op_Equality(Vector2 lhs, Vector2 rhs)
        {
            const Vector2 d = op_Subtraction(lhs, rhs);
            return d.get_sqrMagnitude() < kEqualityThreshold;
        }
        static bool op_Inequality(Vector2 lhs, Vector2 rhs) { return !op_Equality(lhs, rhs); }
        // From a Vector3, z dropped; to a Vector3 with z 0.
        static Vector2 op_Implicit(Vector3 v);
        static Vector3 op_Implicit(Vector2 v);

        int32_t GetHashCode() const { return detail::FloatHash(x) ^ detail::ShiftLeft(detail::FloatHash(y), 2); }
        bool Equals(const Vector2& other) const { return detail::FloatEquals(x, other.x) && detail::FloatEquals(y, other.y); }
        bool Equals(Ref<System::Object> other) const;
        Ref<System::String> ToString() const;
    };
    static_assert(sizeof(Vector2) == 8 && __builtin_offsetof(Vector2, y) == 4);

    // [SECTION] Vector3
    struct Vector3
    {
        QUORAX_STRUCT(Vector3, "MorvaEngine", "Vector3")
        QUORAX_CLASS_FLAGS(kQuoraxClassPointerFree)  // numbers only: arrays and boxes go unscanned
        float x, y, z;

        Vector3() = default;
        Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
        Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}

        float get_Item(int32_t index) const;
        void set_Item(int32_t index, float value);

        static Vector3 get_zero() { return Vector3(0.0f, 0.0f, 0.0f); }
        static Vector3 get_one() { return Vector3(1.0f, 1.0f, 1.0f); }
        static Vector3 get_forward() { return Vector3(0.0f, 0.0f, 1.0f); }
        static Vector3 get_back() { return Vector3(0.0f, 0.0f, -1.0f); }
        static Vector3 get_up() { return Vector3(0.0f, 1.0f, 0.0f); }
        static Vector3 get_down() { return Vector3(0.0f, -1.0f, 0.0f); }
        static Vector3 get_left() { return Vector3(-1.0f, 0.0f, 0.0f); }
        static Vector3 get_right() { return Vector3(1.0f, 0.0f, 0.0f); }

        // t clamped to 0..1 first (NaN passes); each component a + (b - a) * t.
        static Vector3 Lerp(Vector3 a, Vector3 b, float t);
        // Target when no farther than maxDistanceDelta (or equal to current); else that far
        // along the way (a negative delta moves away).
        static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
        static Vector3 Scale(Vector3 a, Vector3 b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
        // The unit vector, or zero when the length is not above kNormalizeThreshold.
        static Vector3 Normalize(Vector3 value);
        void Normalize() { *this = Normalize(*this); }
        Vector3 get_normalized() const { return Normalize(*this); }
        static float Dot(Vector3 lhs, Vector3 rhs) { return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z; }
        // Zero when onNormal's squared length is below Mathf's epsilon.
        static Vector3 Project(Vector3 vector, Vector3 onNormal);
        // In degrees; 90 with a zero vector.
        static float Angle(Vector3 from, Vector3 to);
        static float Distance(Vector3 a, Vector3 b);
        static float Magnitude(Vector3 a);
        float get_magnitude() const { return Magnitude(*this); }
        static float SqrMagnitude(Vector3 a) { return a.x * a.x + a.y * a.y + a.z * a.z; }
        float get_sqrMagnitude() const { return SqrMagnitude(*this); }
        // Per component: the first when it compares smaller (larger), else the second.
        static Vector3 Min(Vector3 lhs, Vector3 rhs);
        static Vector3 Max(Vector3 lhs, Vector3 rhs);

        static Vector3 op_Addition(Vector3 a, Vector3 b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
        static Vector3 op_Subtraction(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
        static Vector3 op_UnaryNegation(Vector3 a) { return Vector3(-a.x, -a.y, -a.z); }
        static Vector3 op_Multiply(Vector3 a, float d) { return Vector3(a.x * d, a.y * d, a.z * d); }
        static Vector3 op_Multiply(float d, Vector3 a) { return Vector3(a.x * d, a.y * d, a.z * d); }
        static Vector3 op_Division(Vector3 a, float d) { return Vector3(a.x / d, a.y / d, a.z / d); }
        static bool op_Equality(Vector3 lhs, Vector3 rhs) { return SqrMagnitude(op_Subtraction(lhs, rhs)) < kEqualityThreshold; }
        static bool op_Inequality(Vector3 lhs, Vector3 rhs) { return !op_Equality(lhs, rhs); }

        int32_t GetHashCode() const
        {
            return detail::FloatHash(x) ^ detail::ShiftLeft(detail::FloatHash(y), 2) ^ (detail::FloatHash(z) >> 2);
        }
        bool Equals(const Vector3& other) const
        {
            return detail::FloatEquals(x, other.x) && detail::FloatEquals(y, other.y) && detail::FloatEquals(z, other.z);
        }
        bool Equals(Ref<System::Object> other) const;
        Ref<System::String> ToString() const;
    };
    static_assert(sizeof(Vector3) == 12 && __builtin_offsetof(Vector3, z) == 8);

    inline Vector2 Vector2::op_Implicit(Vector3 v) { return Vector2(v.x, v.y); }
    inline Vector3 Vector2::op_Implicit(Vector2 v) { return Vector3(v.x, v.y, 0.0f); }

    // [SECTION] Vector4
    struct Vector4
    {
        QUORAX_STRUCT(Vector4, "MorvaEngine", "Vector4")
        QUORAX_CLASS_FLAGS(kQuoraxClassPointerFree)  // numbers only: arrays and boxes go unscanned
        float x, y, z, w;

        Vector4() = default;
        Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

        float get_Item(int32_t index) const;
        void set_Item(int32_t index, float value);

        static Vector4 get_zero() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
        static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
        static float SqrMagnitude(Vector4 a) { return Dot(a, a); }
        float get_sqrMagnitude() const { return Dot(*this, *this); }

        static Vector4 op_Subtraction(Vector4 a, Vector4 b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
        static Vector4 op_Division(Vector4 a, float d) { return Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }
        // The only comparison operator of Vector4.
        static bool op_Equality(Vector4 lhs, Vector4 rhs) { return SqrMagnitude(op_Subtraction(lhs, rhs)) < kEqualityThreshold; }

        int32_t GetHashCode() const
        {
            return detail::FloatHash(x) ^ detail::ShiftLeft(detail::FloatHash(y), 2) ^ (detail::FloatHash(z) >> 2) ^
                   (detail::FloatHash(w) >> 1);
        }
        bool Equals(const Vector4& other) const
        {
            return detail::FloatEquals(x, other.x) && detail::FloatEquals(y, other.y) && detail::FloatEquals(z, other.z) &&
                   detail::FloatEquals(w, other.w);
        }
        bool Equals(Ref<System::Object> other) const;
        Ref<System::String> ToString() const;
    };
    static_assert(sizeof(Vector4) == 16 && __builtin_offsetof(Vector4, w) == 12);

    // C++ spellings of the managed operators.
    inline Vector2 operator+(Vector2 a, Vector2 b) { return Vector2::op_Addition(a, b); }
    inline Vector2 operator-(Vector2 a, Vector2 b) { return Vector2::op_Subtraction(a, b); }
    inline Vector2 operator*(Vector2 a, float d) { return Vector2::op_Multiply(a, d); }
    inline Vector2 operator/(Vector2 a, float d) { return Vector2::op_Division(a, d); }
    inline bool operator==(Vector2 a, Vector2 b) { return Vector2::op_Equality(a, b); }
    inline bool operator!=(Vector2 a, Vector2 b) { return Vector2::op_Inequality(a, b); }
    inline Vector3 operator+(Vector3 a, Vector3 b) { return Vector3::op_Addition(a, b); }
    inline Vector3 operator-(Vector3 a, Vector3 b) { return Vector3::op_Subtraction(a, b); }
    inline Vector3 operator-(Vector3 a) { return Vector3::op_UnaryNegation(a); }
    inline Vector3 operator*(Vector3 a, float d) { return Vector3::op_Multiply(a, d); }
    inline Vector3 operator*(float d, Vector3 a) { return Vector3::op_Multiply(d, a); }
    inline Vector3 operator/(Vector3 a, float d) { return Vector3::op_Division(a, d); }
    inline bool operator==(Vector3 a, Vector3 b) { return Vector3::op_Equality(a, b); }
    inline bool operator!=(Vector3 a, Vector3 b) { return Vector3::op_Inequality(a, b); }
    inline Vector4 operator-(Vector4 a, Vector4 b) { return Vector4::op_Subtraction(a, b); }
    inline Vector4 operator/(Vector4 a, float d) { return Vector4::op_Division(a, d); }
    inline bool operator==(Vector4 a, Vector4 b) { return Vector4::op_Equality(a, b); }
}
