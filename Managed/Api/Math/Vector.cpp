#include "Managed/Api/Math/Vector.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/StringHelper.h"
#include "Managed/Api/Math/Mathf.h"

#include <initializer_list>

namespace MorvaEngine
{
    namespace
    {
        // A boxed value of exactly type V, or null.
        template<class V>
        const V* BoxedValue(const Ref<System::Object>& other)
        {
            QuoraxObject* object = other.GetObject();
            if (object == nullptr || object->QuoraxGetClass() != ClassOf<V>())
                return nullptr;
            return static_cast<const V*>(QuoraxObjectUnbox(object));
        }

        Ref<System::String> FormatComponents(Ref<System::String> format, std::initializer_list<float> components)
        {
            Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New((int32_t)components.size());
            int32_t i = 0;
            for (float c : components)
                args->at(i++) = Box(c);
            return StringHelper::Format(format, args);
        }
    }

    // [SECTION] Vector2
    bool Vector2::Equals(const Vector2& other) const { return detail::FloatEquals(x, other.x) && detail::FloatEquals(y, other.y); }

    bool Vector2::Equals(Ref<System::Object> other) const
    {
        const Vector2* v = BoxedValue<Vector2>(other);
        return v != nullptr && Equals(*v);
    }

    Ref<System::String> Vector2::ToString() const { return FormatComponents(ApiTexts::Vector2Format(), { x, y }); }

    bool Vector2::op_Equality(Vector2 lhs, Vector2 rhs)
    {
        const float dx = lhs.x - rhs.x;
        const float dy = lhs.y - rhs.y;
        return dx * dx + dy * dy < kEqualityThreshold;
    }

    // [SECTION] Vector3
    Vector3 Vector3::Min(Vector3 lhs, Vector3 rhs)
    {
        return Vector3(Mathf::Min(lhs.x, rhs.x), Mathf::Min(lhs.y, rhs.y), Mathf::Min(lhs.z, rhs.z));
    }

    Vector3 Vector3::Max(Vector3 lhs, Vector3 rhs)
    {
        return Vector3(Mathf::Max(lhs.x, rhs.x), Mathf::Max(lhs.y, rhs.y), Mathf::Max(lhs.z, rhs.z));
    }

    bool Vector3::op_Equality(Vector3 lhs, Vector3 rhs)
    {
        const Vector3 d = op_Subtraction(lhs, rhs);
        return d.x * d.x + d.y * d.y + d.z * d.z < kEqualityThreshold;
    }

    bool Vector3::Equals(const Vector3& other) const
    {
        return detail::FloatEquals(x, other.x) && detail::FloatEquals(y, other.y) && detail::FloatEquals(z, other.z);
    }

    bool Vector3::Equals(Ref<System::Object> other) const
    {
        const Vector3* v = BoxedValue<Vector3>(other);
        return v != nullptr && Equals(*v);
    }

    Ref<System::String> Vector3::ToString() const { return FormatComponents(ApiTexts::Vector3Format(), { x, y, z }); }

    // [SECTION] Vector4
    bool Vector4::Equals(const Vector4& other) const
    {
        return detail::FloatEquals(x, other.x) && detail::FloatEquals(y, other.y) && detail::FloatEquals(z, other.z) &&
               detail::FloatEquals(w, other.w);
    }

    bool Vector4::Equals(Ref<System::Object> other) const
    {
        const Vector4* v = BoxedValue<Vector4>(other);
        return v != nullptr && Equals(*v);
    }

    Ref<System::String> Vector4::ToString() const { return FormatComponents(ApiTexts::Vector4Format(), { x, y, z, w }); }

    bool Vector4::op_Equality(Vector4 lhs, Vector4 rhs)
    {
        const float dx = lhs.x - rhs.x, dy = lhs.y - rhs.y, dz = lhs.z - rhs.z, dw = lhs.w - rhs.w;
        return dx * dx + dy * dy + dz * dz + dw * dw < kEqualityThreshold;
    }
}

using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::Vector4;

QUORAX_REGISTER(MorvaEngine::Vector2, MorvaEngine::kImage)
{
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
    QUORAX_CONSTRUCTOR(float, float);
    QUORAX_METHOD(GetHashCode);
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
}

QUORAX_REGISTER(MorvaEngine::Vector3, MorvaEngine::kImage)
{
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
    QUORAX_FIELD(z);
    QUORAX_CONSTRUCTOR(float, float, float);
    QUORAX_METHOD(get_zero);
    QUORAX_METHOD(Min);
    QUORAX_METHOD(Max);
    QUORAX_METHOD(op_Addition);
    QUORAX_METHOD(op_Subtraction);
    QUORAX_METHOD(op_Multiply);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
    QUORAX_METHOD(GetHashCode);
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(ToString);
}

QUORAX_REGISTER(MorvaEngine::Vector4, MorvaEngine::kImage)
{
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
    QUORAX_FIELD(z);
    QUORAX_FIELD(w);
    QUORAX_CONSTRUCTOR(float, float, float, float);
    QUORAX_METHOD(GetHashCode);
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(op_Equality);
}
