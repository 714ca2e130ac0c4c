/*
 * Rebuilds the box from two corners, grows it to take in a point, compares and prints it, and
 * registers its members with the runtime. Encapsulate works on the derived corners and hands them
 * to SetMinMax, which writes both stored fields.
 */
#include "Managed/Api/Math/Bounds.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/StringHelper.h"

namespace MorvaEngine
{
    void Bounds::SetMinMax(Vector3 min, Vector3 max)
    {
        // The extents come first because the centre is built from them: min (0, 0, 0) and max (4,
        // 2, 2) give extents (2, 1, 1), then centre (2, 1, 1).
        m_Extents = Vector3::op_Multiply(Vector3::op_Subtraction(max, min), 0.5f);
        m_Center = Vector3::op_Addition(min, m_Extents);
    }

    void Bounds::Encapsulate(Vector3 point)
    {
        // Both new corners are worked out from the old box before SetMinMax overwrites it.
        SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point));
    }

    bool Bounds::op_Equality(Bounds lhs, Bounds rhs)
    {
        return Vector3::op_Equality(lhs.m_Center, rhs.m_Center) && Vector3::op_Equality(lhs.m_Extents, rhs.m_Extents);
    }

    bool Bounds::Equals(const Bounds& other) const
    {
        return m_Center.Equals(other.m_Center) && m_Extents.Equals(other.m_Extents);
    }

    bool Bounds::Equals(Ref<System::Object> other) const
    {
        QuoraxObject* object = other.GetObject();
        // Null is ruled out before the class is read, and the exact class match comes before the
        // unboxing.
        if (object == nullptr || object->QuoraxGetClass() != ClassOf<Bounds>())
            return false;
        return Equals(Unbox<Bounds>(other));
    }

    Ref<System::String> Bounds::ToString() const
    {
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
        args->at(0) = Box(m_Center);
        // The text shows the extents, half the size.
        args->at(1) = Box(m_Extents);
        return StringHelper::Format(ApiTexts::BoundsFormat(), args);
    }
}

QUORAX_REGISTER(MorvaEngine::Bounds, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Center, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Extents, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(MorvaEngine::Vector3, MorvaEngine::Vector3);
    QUORAX_METHOD(get_center);
    QUORAX_METHOD(set_center);
    QUORAX_METHOD(get_extents);
    QUORAX_METHOD(set_extents);
    QUORAX_METHOD(get_size);
    QUORAX_METHOD(set_size);
    QUORAX_METHOD(get_min);
    QUORAX_METHOD(get_max);
    QUORAX_METHOD(SetMinMax);
    QUORAX_METHOD(Encapsulate);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
    QUORAX_METHOD(GetHashCode);
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(ToString);
}
