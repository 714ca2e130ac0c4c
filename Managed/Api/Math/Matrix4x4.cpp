/*
 * Does 4x4 matrix arithmetic on sixteen floats laid out column after column. get_Item checks the
 * index, and Column, the hash, equality and text all read through it. The product uses unchecked
 * access instead, as its loop bounds keep every index within 0 to 15. Only TRS crosses into the
 * engine, which fills in a matrix supplied from here.
 */
#include "Managed/Api/Math/Matrix4x4.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/StringHelper.h"

namespace MorvaEngine
{
    float Matrix4x4::get_Item(int32_t index) const
    {
        // The unsigned cast lets one comparison reject negatives too, as -1 becomes 4294967295.
        // The row and column form gets only this check on the combined index, so (4, 0) reads m01.
        if ((uint32_t)index >= 16u)
            Throw(New<System::IndexOutOfRangeException>(ApiTexts::MatrixIndexOutOfRange()));
        return At(index);
    }

    Vector4 Matrix4x4::Column(int32_t i) const
    {
        return Vector4(get_Item(4 * i), get_Item(4 * i + 1), get_Item(4 * i + 2), get_Item(4 * i + 3));
    }

    int32_t Matrix4x4::GetHashCode() const
    {
        // The different shifts make the hash depend on column order. The left shift is done
        // unsigned to keep clear of signed overflow; the right shifts stay signed and carry the
        // sign bit down.
        return Column(0).GetHashCode() ^ (int32_t)((uint32_t)Column(1).GetHashCode() << 2) ^ (Column(2).GetHashCode() >> 2) ^
               (Column(3).GetHashCode() >> 1);
    }

    bool Matrix4x4::Equals(const Matrix4x4& other) const
    {
        for (int32_t c = 0; c < 4; ++c)
            if (!Column(c).Equals(other.Column(c)))  // the boxed vectors' equality
                return false;
        return true;
    }

    bool Matrix4x4::Equals(Ref<System::Object> other) const
    {
        QuoraxObject* object = other.GetObject();
        // The exact class is checked before unboxing, so null and other boxed types simply compare
        // unequal.
        if (object == nullptr || object->QuoraxGetClass() != ClassOf<Matrix4x4>())
            return false;
        return Equals(Unbox<Matrix4x4>(other));
    }

    Ref<System::String> Matrix4x4::ToString() const
    {
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(16);
        // The arguments go row by row although storage goes by column: argument 1 is m01, which is
        // float 4.
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                args->at(row * 4 + column) = Box(get_Item(row, column));
        return StringHelper::Format(ApiTexts::Matrix4x4Format(), args);
    }

    Matrix4x4 Matrix4x4::op_Multiply(Matrix4x4 lhs, Matrix4x4 rhs)
    {
        Matrix4x4 result;
        // For r = 1, c = 2, float 9 of the result is the sum of lhs floats 1, 5, 9, 13 times rhs
        // floats 8, 9, 10, 11. Applied to a vector, the product acts as rhs first, then lhs.
        for (int32_t c = 0; c < 4; ++c)
            for (int32_t r = 0; r < 4; ++r)
                result.At(r + 4 * c) = lhs.At(r) * rhs.At(4 * c) + lhs.At(r + 4) * rhs.At(1 + 4 * c) + lhs.At(r + 8) * rhs.At(2 + 4 * c) +
                                       lhs.At(r + 12) * rhs.At(3 + 4 * c);
        return result;
    }

    Vector3 Matrix4x4::TransformPointAffine(Vector3 p) const
    {
        // Row 3 is not read, so this is the full transform only when that row is (0, 0, 0, 1), as
        // ScaleMatrix leaves it.
        return Vector3(m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
                       m20 * p.x + m21 * p.y + m22 * p.z + m23);
    }

    Matrix4x4 Matrix4x4::ScaleMatrix(Vector3 v)
    {
        Matrix4x4 m = {};
        m.m00 = v.x;
        m.m11 = v.y;
        m.m22 = v.z;
        m.m33 = 1.0f;
        return m;
    }

    Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s)
    {
        Matrix4x4 value = {};
        // The references point at this method's own parameter copies, so the engine never sees the
        // caller's variables.
        INTERNAL_CALL_TRS(pos, q, s, value);
        return value;
    }

    void Matrix4x4::INTERNAL_CALL_TRS(Vector3& pos, Quaternion& q, Vector3& s, Matrix4x4& value)
    {
        QUORAX_ICALL("MorvaEngine.Matrix4x4::INTERNAL_CALL_TRS(MorvaEngine.Vector3&,MorvaEngine.Quaternion&,MorvaEngine.Vector3&,"
                     "MorvaEngine.Matrix4x4&)",
                     void (*)(Vector3*, Quaternion*, Vector3*, Matrix4x4*))(&pos, &q, &s, &value);
    }
}

using MorvaEngine::Matrix4x4;

QUORAX_REGISTER(MorvaEngine::Matrix4x4, MorvaEngine::kImage)
{
    QUORAX_FIELD(m00);
    QUORAX_FIELD(m10);
    QUORAX_FIELD(m20);
    QUORAX_FIELD(m30);
    QUORAX_FIELD(m01);
    QUORAX_FIELD(m11);
    QUORAX_FIELD(m21);
    QUORAX_FIELD(m31);
    QUORAX_FIELD(m02);
    QUORAX_FIELD(m12);
    QUORAX_FIELD(m22);
    QUORAX_FIELD(m32);
    QUORAX_FIELD(m03);
    QUORAX_FIELD(m13);
    QUORAX_FIELD(m23);
    QUORAX_FIELD(m33);
    QUORAX_OVERLOAD(get_Item, float(int32_t));
    QUORAX_OVERLOAD(get_Item, float(int32_t, int32_t));
    QUORAX_METHOD(Column);
    QUORAX_METHOD(GetHashCode);
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(op_Multiply);
    QUORAX_METHOD(TransformPointAffine);
    QUORAX_METHOD(ScaleMatrix);
    QUORAX_METHOD(TRS);
    QUORAX_METHOD(INTERNAL_CALL_TRS, QUORAX_PRIVATE);
}
