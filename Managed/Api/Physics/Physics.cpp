#include "Managed/Api/Physics/Physics.h"

#include "Managed/Api/Core/Marshalling.h"
#include "Platform/ClassLibrary/Collections/Errors.h"

namespace MorvaEngine
{
    // [SECTION] Collider
    void Collider::set_enabled(bool value)
    {
        QUORAX_ICALL("MorvaEngine.Collider::set_enabled(System.Boolean)", void (*)(QuoraxObject*, bool))(this, value);
    }

    Ref<Rigidbody> Collider::get_attachedRigidbody()
    {
        return Ref<Rigidbody>::FromObject(
            QUORAX_ICALL("MorvaEngine.Collider::get_attachedRigidbody()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    // [SECTION] Collision
    Ref<Component> Collision::get_other()
    {
        if (Object::op_Inequality(m_Rigidbody, nullptr))
            return m_Rigidbody;
        return m_Collider;
    }

    Ref<Transform> Collision::get_transform() { return get_other()->get_transform(); }

    Ref<GameObject> Collision::get_gameObject() { return get_other()->get_gameObject(); }

    Ref<System::Collections::IEnumerator> Collision::GetEnumerator() { return New<ContactEnumerator>(m_Contacts); }

    Collision::ContactEnumerator::ContactEnumerator(Ref<ContactArray> contacts)
    {
        m_Contacts = contacts;
        m_Index = -1;
    }

    bool Collision::ContactEnumerator::MoveNext()
    {
        const int32_t length = m_Contacts->get_Length();
        if (m_Index < length)
            ++m_Index;
        return m_Index < length;
    }

    Ref<System::Object> Collision::ContactEnumerator::get_Current()
    {
        if (m_Index < 0 || m_Index >= m_Contacts->get_Length())
            quorax::collections::ThrowEnumerationNotRunning();
        return Box(m_Contacts->at(m_Index));
    }

    // [SECTION] ControllerColliderHit
    Ref<Rigidbody> ControllerColliderHit::get_rigidbody() { return m_Collider->get_attachedRigidbody(); }

    Ref<GameObject> ControllerColliderHit::get_gameObject() { return m_Collider->get_gameObject(); }

    Ref<Transform> ControllerColliderHit::get_transform() { return m_Collider->get_transform(); }

    // [SECTION] Marshalling
    void Marshalling::CollisionToNative(Ref<Collision>)
    {
        ThrowCannotMarshalField("m_Rigidbody", "Collision", FieldKind::Reference);
    }

    void Marshalling::ControllerColliderHitToNative(Ref<ControllerColliderHit>)
    {
        ThrowCannotMarshalField("m_Controller", "ControllerColliderHit", FieldKind::Reference);
    }
}

using namespace MorvaEngine;

QUORAX_REGISTER(Rigidbody, kImage) {}

QUORAX_REGISTER(Collider, kImage)
{
    QUORAX_METHOD(set_enabled);
    QUORAX_METHOD(get_attachedRigidbody);
}

QUORAX_REGISTER(CharacterController, kImage) {}

QUORAX_REGISTER(ContactPoint, kImage)
{
    QUORAX_FIELD(m_Point);
    QUORAX_FIELD(m_Normal);
    QUORAX_FIELD(m_ThisColliderInstanceID);
    QUORAX_FIELD(m_OtherColliderInstanceID);
    QUORAX_FIELD(m_Separation);
}

QUORAX_REGISTER(Collision, kImage)
{
    QUORAX_FIELD(m_Impulse, QUORAX_PRIVATE);
    QUORAX_FIELD(m_RelativeVelocity, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Rigidbody, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Collider, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Contacts, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_relativeVelocity);
    QUORAX_METHOD(get_impactVelocity);
    QUORAX_METHOD(get_impulse);
    QUORAX_METHOD(get_zeroForce);
    QUORAX_METHOD(get_rigidbody);
    QUORAX_METHOD(get_collider);
    QUORAX_METHOD(get_contacts);
    QUORAX_METHOD(get_other);
    QUORAX_METHOD(get_transform);
    QUORAX_METHOD(get_gameObject);
    QUORAX_METHOD(GetEnumerator);
    QUORAX_NESTED(Collision::ContactEnumerator);
}

QUORAX_REGISTER(Collision::ContactEnumerator, kImage)
{
    QUORAX_FIELD(m_Contacts, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Index, QUORAX_PRIVATE);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Reset);
}

QUORAX_REGISTER(ControllerColliderHit, kImage)
{
    QUORAX_FIELD(m_Controller, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Collider, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Point, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Normal, QUORAX_PRIVATE);
    QUORAX_FIELD(m_MoveDirection, QUORAX_PRIVATE);
    QUORAX_FIELD(m_MoveLength, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Push, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_controller);
    QUORAX_METHOD(get_collider);
    QUORAX_METHOD(get_rigidbody);
    QUORAX_METHOD(get_gameObject);
    QUORAX_METHOD(get_transform);
    QUORAX_METHOD(get_point);
    QUORAX_METHOD(get_normal);
    QUORAX_METHOD(get_moveDirection);
    QUORAX_METHOD(get_moveLength);
    QUORAX_METHOD(get_push);
    QUORAX_METHOD(set_push);
}
