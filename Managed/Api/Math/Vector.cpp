/*
 * Holds the parts of the two, three and four float vectors that need the runtime or Mathf: checked
 * component access, comparison with boxed objects, text, and the longer Vector3 geometry.
 * Component access and formatting both treat the vector as an array starting at x, so the
 * components must stay adjacent floats in order. Square roots, angles and clamping go through
 * Mathf and share its precision and NaN behaviour. MoveTowards, Normalize and Project test the
 * length, or its square, before they divide by it.
 */
#include "Managed/Api/Math/Vector.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/StringHelper.h"
#include "Managed/Api/Math/Mathf.h"

namespace MorvaEngine
{
    namespace
    {
        // Component index of a vector of n floats, or the type's index error.
        template<int N>
        int32_t CheckedIndex(int32_t index, Ref<System::String> (*message)())
        {
            // The message comes as a function so that its text is fetched only for a bad index.
            // Index 3 fails when N is 3 and passes when N is 4.
            if (index < 0 || index >= N)
                detail::ThrowVectorIndex(message());
            return index;
        }
    }

    void detail::ThrowVectorIndex(Ref<System::String> message) { Throw(New<System::IndexOutOfRangeException>(message)); }

    // Reads count floats in a row from components, so callers pass the address of x and the
    // vector's exact size. Each float is boxed because the formatter takes an array of objects.
    Ref<System::String> detail::FormatFloats(Ref<System::String> format, const float* components, int32_t count)
    {
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(count);
        for (int32_t i = 0; i < count; ++i)
            args->at(i) = Box(components[i]);
        return StringHelper::Format(format, args);
    }

    // [SECTION] Vector2
    float Vector2::get_Item(int32_t index) const { return (&x)[CheckedIndex<2>(index, ApiTexts::Vector2IndexOutOfRange)]; }
    void Vector2::set_Item(int32_t index, float value) { (&x)[CheckedIndex<2>(index, ApiTexts::Vector2IndexOutOfRange)] = value; }

    bool Vector2::Equals(Ref<System::Object> other) const
    {
        const Vector2* v = detail::BoxedValue<Vector2>(other);
        // The null test must come first, as it keeps the dereference from running when there is no
        // Vector2 to compare with.
        return v != nullptr && Equals(*v);
    }

    Ref<System::String> Vector2::ToString() const { return detail::FormatFloats(ApiTexts::Vector2Format(), &x, 2); }

    // [SECTION] Vector3
    float Vector3::get_Item(int32_t index) const { return (&x)[CheckedIndex<3>(index, ApiTexts::Vector3IndexOutOfRange)]; }
    void Vector3::set_Item(int32_t index, float value) { (&x)[CheckedIndex<3>(index, ApiTexts::Vector3IndexOutOfRange)] = value; }

    Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t)
    {
        // Clamping first keeps the result between the ends: from 2 to 6, a t of 1.5 gives 6, not
        // 8.
        t = Mathf::Clamp01(t);
        return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }

    Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
    {
        const Vector3 d = target - current;
        const float m = d.get_magnitude();
        // Returning target itself makes repeated calls land on it exactly rather than step past.
        // The zero test matters for a negative maxDistanceDelta, where the first test fails at
        // distance 0 and the division would give NaN.
        if (m <= maxDistanceDelta || m == 0.0f)
            return target;
        // From (0, 0, 0) towards (3, 4, 0) with a step of 1, m is 5 and the result is (0.6, 0.8,
        // 0). A negative step moves away from target.
        return Vector3(current.x + d.x / m * maxDistanceDelta, current.y + d.y / m * maxDistanceDelta,
                       current.z + d.z / m * maxDistanceDelta);
    }

    Vector3 Vector3::Normalize(Vector3 value)
    {
        const float m = Magnitude(value);
        // Vectors at or below the threshold have no usable direction and become zero; a NaN length
        // fails the test and does the same.
        if (m > kNormalizeThreshold)
            return value / m;
        return get_zero();
    }

    Vector3 Vector3::Project(Vector3 vector, Vector3 onNormal)
    {
        // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0)
        // projected on (2, 0, 0) has s = 4 and dot product 6, giving (12, 0, 0) / 4 = (3, 0, 0).
        const float s = Dot(onNormal, onNormal);
        if (s < Mathf::GetEpsilon())
            return get_zero();
        return onNormal * Dot(vector, onNormal) / s;
    }

    float Vector3::Angle(Vector3 from, Vector3 to)
    {
        // Rounding can push the dot product of two unit vectors just above 1, where Acos would
        // return NaN, hence the clamp. The factor turns radians into degrees: perpendicular
        // vectors give 1.5707964 * 57.29578, about 90.
        return Mathf::Acos(Mathf::Clamp(Dot(from.get_normalized(), to.get_normalized()), -1.0f, 1.0f)) * 57.29578f;
    }

    float Vector3::Distance(Vector3 a, Vector3 b)
    {
        const Vector3 d(a.x - b.x, a.y - b.y, a.z - b.z);
        return Mathf::Sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }

    // The squares are single precision, so a component beyond about 1.8e19 overflows and the
    // length becomes infinite.
    float Vector3::Magnitude(Vector3 a) { return Mathf::Sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

    // Works per component, so the result can mix both inputs: (1, 5, 0) and (2, 3, 0) give (1, 3,
    // 0).
    Vector3 Vector3::Min(Vector3 lhs, Vector3 rhs)
    {
        return Vector3(Mathf::Min(lhs.x, rhs.x), Mathf::Min(lhs.y, rhs.y), Mathf::Min(lhs.z, rhs.z));
    }

    Vector3 Vector3::Max(Vector3 lhs, Vector3 rhs)
    {
        return Vector3(Mathf::Max(lhs.x, rhs.x), Mathf::Max(lhs.y, rhs.y), Mathf::Max(lhs.z, rhs.z));
    }

    bool Vector3::Equals(Ref<System::Object> other) const
    {
        const Vector3* v = detail::BoxedValue<Vector3>(other);
        return v != nullptr && Equals(*v);
    }

    Ref<System::String> Vector3::ToString() const { return detail::FormatFloats(ApiTexts::Vector3Format(), &x, 3); }

    // [SECTION] Vector4
    float Vector4::get_Item(int32_t index) const { return (&x)[CheckedIndex<4>(index, ApiTexts::Vector4IndexOutOfRange)]; }
    void Vector4::set_Item(int32_t index, float value) { (&x)[CheckedIndex<4>(index, ApiTexts::Vector4IndexOutOfRange)] = value; }

    bool Vector4::Equals(Ref<System::Object> other) const
    {
        const Vector4* v = detail::BoxedValue<Vector4>(other);
        return v != nullptr && Equals(*v);
    }

    Ref<System::String> Vector4::ToString() const { return detail::FormatFloats(ApiTexts::Vector4Format(), &x, 4); }
}

using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::Vector4;

QUORAX_REGISTER(MorvaEngine::Vector2, MorvaEngine::kImage)
{
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
    QUORAX_CONSTRUCTOR(float, float);
    QUORAX_METHOD(get_Item);
    QUORAX_METHOD(set_Item);
    QUORAX_METHOD(get_zero);
    QUORAX_METHOD(get_one);
    QUORAX_METHOD(get_up);
    QUORAX_METHOD(get_right);
    QUORAX_METHOD(Scale);
    QUORAX_METHOD(Dot);
    QUORAX_METHOD(get_sqrMagnitude);
    QUORAX_METHOD(op_Addition);
    QUORAX_METHOD(op_Subtraction);
    QUORAX_METHOD(op_Multiply);
    QUORAX_METHOD(op_Division);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
    // The two conversions share a name and run in opposite directions, so each is picked by its
    // signature.
    QUORAX_OVERLOAD(op_Implicit, Vector2(Vector3));
    QUORAX_OVERLOAD(op_Implicit, Vector3(Vector2));
    QUORAX_METHOD(GetHashCode);
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(ToString);
}

QUORAX_REGISTER(MorvaEngine::Vector3, MorvaEngine::kImage)
{
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
    QUORAX_FIELD(z);
    QUORAX_CONSTRUCTOR(float, float, float);
    QUORAX_CONSTRUCTOR(float, float);
    QUORAX_METHOD(get_Item);
    QUORAX_METHOD(set_Item);
    QUORAX_METHOD(get_zero);
    QUORAX_METHOD(get_one);
    QUORAX_METHOD(get_forward);
    QUORAX_METHOD(get_back);
    QUORAX_METHOD(get_up);
    QUORAX_METHOD(get_down);
    QUORAX_METHOD(get_left);
    QUORAX_METHOD(get_right);
    QUORAX_METHOD(Lerp);
    QUORAX_METHOD(MoveTowards);
    QUORAX_METHOD(Scale);
    // The first form takes a vector and returns the normalised one; the void form has only the
    // vector it is called on to work with.
    QUORAX_OVERLOAD(Normalize, Vector3(Vector3));
    QUORAX_OVERLOAD(Normalize, void());
    QUORAX_METHOD(get_normalized);
    QUORAX_METHOD(Dot);
    QUORAX_METHOD(Project);
    QUORAX_METHOD(Angle);
    QUORAX_METHOD(Distance);
    QUORAX_METHOD(Magnitude);
    QUORAX_METHOD(get_magnitude);
    QUORAX_METHOD(SqrMagnitude);
    QUORAX_METHOD(get_sqrMagnitude);
    QUORAX_METHOD(Min);
    QUORAX_METHOD(Max);
    QUORAX_METHOD(op_Addition);
    QUORAX_METHOD(op_Subtraction);
    QUORAX_METHOD(op_UnaryNegation);
    QUORAX_OVERLOAD(op_Multiply, Vector3(Vector3, float));
    QUORAX_OVERLOAD(op_Multiply, Vector3(float, Vector3));
    QUORAX_METHOD(op_Division);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
    QUORAX_METHOD(GetHashCode);
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(ToString);
}

QUORAX_REGISTER(MorvaEngine::Vector4, MorvaEngine::kImage)
{
    // These four follow the memory order that component access relies on, where index 3 reaches w.
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
    QUORAX_FIELD(z);
    QUORAX_FIELD(w);
    QUORAX_CONSTRUCTOR(float, float, float, float);
    QUORAX_METHOD(get_Item);
    QUORAX_METHOD(set_Item);
    QUORAX_METHOD(get_zero);
    QUORAX_METHOD(Dot);
    QUORAX_METHOD(SqrMagnitude);
    QUORAX_METHOD(get_sqrMagnitude);
    QUORAX_METHOD(op_Subtraction);
    QUORAX_METHOD(op_Division);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(GetHashCode);
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(ToString);
}
