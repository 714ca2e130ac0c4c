#pragma once
// [SECTION] MorvaEngine.Vector2, Vector3, Vector4: the API's vector value types. The engine
// reads and writes their fields directly (layout fixed: floats x, y[, z[, w]]).
//   ==   approximate: the squared length of the difference below kEqualityThreshold
//   Equals(object)   exact: a boxed vector of the same type, components equal (NaN equals NaN)
//   GetHashCode      h(x) ^ h(y) << 2 [^ h(z) >> 2 [^ h(w) >> 1]], h the float's bit pattern
// All arithmetic is single precision, sums formed left to right.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    // The single-precision square of 0.00001 (bits 0x2EDBE6FE).
    inline constexpr float kEqualityThreshold = 9.99999944e-11f;

    namespace detail
    {
        inline int32_t FloatHash(float f)
        {
            int32_t bits;
            __builtin_memcpy(&bits, &f, sizeof(bits));
            return bits;
        }
        // The class library's float equality: NaN equals NaN, 0 equals -0.
        inline bool FloatEquals(float a, float b) { return a == b || (a != a && b != b); }
    }

    struct Vector2
    {
        QUORAX_STRUCT(Vector2, "MorvaEngine", "Vector2")
        float x, y;

        Vector2() = default;
        Vector2(float x_, float y_) : x(x_), y(y_) {}

        int32_t GetHashCode() const { return detail::FloatHash(x) ^ (int32_t)((uint32_t)detail::FloatHash(y) << 2); }
        bool Equals(const Vector2& other) const;
        bool Equals(Ref<System::Object> other) const;
        Ref<System::String> ToString() const;
        static bool op_Equality(Vector2 lhs, Vector2 rhs);
        static bool op_Inequality(Vector2 lhs, Vector2 rhs) { return !op_Equality(lhs, rhs); }
    };
    static_assert(sizeof(Vector2) == 8);

    struct Vector3
    {
        QUORAX_STRUCT(Vector3, "MorvaEngine", "Vector3")
        float x, y, z;

        Vector3() = default;
        Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

        static Vector3 get_zero() { return Vector3(0.0f, 0.0f, 0.0f); }
        static Vector3 Min(Vector3 lhs, Vector3 rhs);
        static Vector3 Max(Vector3 lhs, Vector3 rhs);
        static Vector3 op_Addition(Vector3 a, Vector3 b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
        static Vector3 op_Subtraction(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
        static Vector3 op_Multiply(Vector3 a, float d) { return Vector3(a.x * d, a.y * d, a.z * d); }
        static bool op_Equality(Vector3 lhs, Vector3 rhs);
        static bool op_Inequality(Vector3 lhs, Vector3 rhs) { return !op_Equality(lhs, rhs); }

        int32_t GetHashCode() const
        {
            return detail::FloatHash(x) ^ (int32_t)((uint32_t)detail::FloatHash(y) << 2) ^ (detail::FloatHash(z) >> 2);
        }
        bool Equals(const Vector3& other) const;
        bool Equals(Ref<System::Object> other) const;
        Ref<System::String> ToString() const;
    };
    static_assert(sizeof(Vector3) == 12);

    struct Vector4
    {
        QUORAX_STRUCT(Vector4, "MorvaEngine", "Vector4")
        float x, y, z, w;

        Vector4() = default;
        Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

        int32_t GetHashCode() const
        {
            return detail::FloatHash(x) ^ (int32_t)((uint32_t)detail::FloatHash(y) << 2) ^ (detail::FloatHash(z) >> 2) ^
                   (detail::FloatHash(w) >> 1);
        }
        bool Equals(const Vector4& other) const;
        bool Equals(Ref<System::Object> other) const;
        Ref<System::String> ToString() const;
        static bool op_Equality(Vector4 lhs, Vector4 rhs);
    };
    static_assert(sizeof(Vector4) == 16);

    // C++ spellings of the managed operators.
    inline Vector3 operator+(Vector3 a, Vector3 b) { return Vector3::op_Addition(a, b); }
    inline Vector3 operator-(Vector3 a, Vector3 b) { return Vector3::op_Subtraction(a, b); }
    inline Vector3 operator*(Vector3 a, float d) { return Vector3::op_Multiply(a, d); }
    inline bool operator==(Vector2 a, Vector2 b) { return Vector2::op_Equality(a, b); }
    inline bool operator==(Vector3 a, Vector3 b) { return Vector3::op_Equality(a, b); }
    inline bool operator==(Vector4 a, Vector4 b) { return Vector4::op_Equality(a, b); }
}
