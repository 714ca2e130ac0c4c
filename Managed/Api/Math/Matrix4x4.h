#pragma once
// [SECTION] MorvaEngine.Matrix4x4: a 4x4 float matrix stored column by column (element
// (row r, column c) is float r + 4c), computed in managed code except TRS, which the engine
// builds.

#include "Managed/Api/Math/Geometry.h"

namespace MorvaEngine
{
    struct Matrix4x4
    {
        QUORAX_STRUCT(Matrix4x4, "MorvaEngine", "Matrix4x4")
        float m00, m10, m20, m30;
        float m01, m11, m21, m31;
        float m02, m12, m22, m32;
        float m03, m13, m23, m33;

        // Float number index 0..15; IndexOutOfRangeException otherwise.
        float get_Item(int32_t index) const;
        float get_Item(int32_t row, int32_t column) const { return get_Item(row + column * 4); }
        Vector4 Column(int32_t i) const;

        int32_t GetHashCode() const;
        bool Equals(const Matrix4x4& other) const;
        bool Equals(Ref<System::Object> other) const;
        Ref<System::String> ToString() const;  // the elements in row order

        // Each result column: lhs columns 0..3 weighted by rhs(0..3, c), summed in that order.
        static Matrix4x4 op_Multiply(Matrix4x4 lhs, Matrix4x4 rhs);
        // Rows 0..2 of the matrix applied to (p, 1); no division.
        Vector3 TransformPointAffine(Vector3 p) const;
        static Matrix4x4 ScaleMatrix(Vector3 v);
        // Columns 0..2 the rotation's, scaled by s.x, s.y, s.z; column 3 (pos, 1).
        static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
        static void INTERNAL_CALL_TRS(Vector3& pos, Quaternion& q, Vector3& s, Matrix4x4& value);

    private:
        float& At(int32_t index) { return reinterpret_cast<float*>(this)[index]; }
        float At(int32_t index) const { return reinterpret_cast<const float*>(this)[index]; }
    };
    static_assert(sizeof(Matrix4x4) == 64);

    inline Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs) { return Matrix4x4::op_Multiply(lhs, rhs); }
}
