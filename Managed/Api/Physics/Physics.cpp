/*
 * Forwards the physics calls of scripts to the engine and gives read access to collision and
 * raycast results. The many Raycast and RaycastAll overloads only fill in defaults or split a Ray;
 * they meet in three INTERNAL_CALL methods, which hand the vectors to the engine by pointer.
 * Collision and RaycastHit prefer the rigidbody to the collider when asked for a transform, while
 * ControllerColliderHit goes by its collider. The registration blocks at the end list the types
 * and members for the runtime, so a changed signature has to be changed there as well.
 */
#include "Managed/Api/Physics/Physics.h"

#include "Managed/Api/Core/Marshalling.h"
#include "Platform/ClassLibrary/Collections/Errors.h"

namespace MorvaEngine
{
    // [SECTION] Rigidbody
    void Rigidbody::set_isKinematic(bool value)
    {
        // The text names the engine function by its managed signature (bool is System.Boolean),
        // and the function pointer type repeats it in C++ terms. The two must agree, as the
        // compiler cannot check one against the other.
        QUORAX_ICALL("MorvaEngine.Rigidbody::set_isKinematic(System.Boolean)", void (*)(QuoraxObject*, bool))(this, value);
    }

    // The parameter is a by-value copy, which gives the by-reference call below something to point
    // at; the caller's vector stays untouched. This overload fixes the mode to ForceMode::Force.
    void Rigidbody::AddForce(Vector3 force) { INTERNAL_CALL_AddForce(Ref<Rigidbody>(this), force, ForceMode::Force); }

    void Rigidbody::INTERNAL_CALL_AddForce(Ref<Rigidbody> self, Vector3& force, ForceMode mode)
    {
        // A managed by-reference parameter (the & in the text) travels as a plain pointer. It
        // points into the caller's frame, so it is valid only until this call returns.
        QUORAX_ICALL("MorvaEngine.Rigidbody::INTERNAL_CALL_AddForce(MorvaEngine.Rigidbody,MorvaEngine.Vector3&,MorvaEngine.ForceMode)",
                     void (*)(QuoraxObject*, Vector3*, ForceMode))(self.GetObject(), &force, mode);
    }

    // Like AddForce, this goes through a static method that takes the body as an explicit first
    // argument, matching the managed signature.
    void Rigidbody::MovePosition(Vector3 position) { INTERNAL_CALL_MovePosition(Ref<Rigidbody>(this), position); }

    void Rigidbody::INTERNAL_CALL_MovePosition(Ref<Rigidbody> self, Vector3& position)
    {
        QUORAX_ICALL("MorvaEngine.Rigidbody::INTERNAL_CALL_MovePosition(MorvaEngine.Rigidbody,MorvaEngine.Vector3&)",
                     void (*)(QuoraxObject*, Vector3*))(self.GetObject(), &position);
    }

    void Rigidbody::MoveRotation(Quaternion rot) { INTERNAL_CALL_MoveRotation(Ref<Rigidbody>(this), rot); }

    void Rigidbody::INTERNAL_CALL_MoveRotation(Ref<Rigidbody> self, Quaternion& rot)
    {
        QUORAX_ICALL("MorvaEngine.Rigidbody::INTERNAL_CALL_MoveRotation(MorvaEngine.Rigidbody,MorvaEngine.Quaternion&)",
                     void (*)(QuoraxObject*, Quaternion*))(self.GetObject(), &rot);
    }

    // [SECTION] Collider
    void Collider::set_enabled(bool value)
    {
        QUORAX_ICALL("MorvaEngine.Collider::set_enabled(System.Boolean)", void (*)(QuoraxObject*, bool))(this, value);
    }

    Ref<Rigidbody> Collider::get_attachedRigidbody()
    {
        // The engine answers with a bare object pointer, which FromObject turns into a typed
        // reference. RaycastHit::get_transform tests the result for null before using it, and
        // other callers should be ready for that too.
        return Ref<Rigidbody>::FromObject(
            QUORAX_ICALL("MorvaEngine.Collider::get_attachedRigidbody()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    // [SECTION] Collision
    Ref<Component> Collision::get_other()
    {
        // The body wins over the collider. For a collider on a child object of a body, the answer
        // is therefore the body, and get_transform and get_gameObject below give the body's object
        // rather than the child's.
        if (Object::op_Inequality(m_Rigidbody, nullptr))
            return m_Rigidbody;
        return m_Collider;
    }

    Ref<Transform> Collision::get_transform() { return get_other()->get_transform(); }

    Ref<GameObject> Collision::get_gameObject() { return get_other()->get_gameObject(); }

    // Each call makes a new enumerator with its own index, so nested loops over one collision do
    // not disturb each other. The contact array itself is shared, not copied.
    Ref<System::Collections::IEnumerator> Collision::GetEnumerator() { return New<ContactEnumerator>(m_Contacts); }

    Collision::ContactEnumerator::ContactEnumerator(Ref<ContactArray> contacts)
    {
        m_Contacts = contacts;
        // One before the first element: MoveNext has to run before get_Current may be read.
        m_Index = -1;
    }

    bool Collision::ContactEnumerator::MoveNext()
    {
        const int32_t length = m_Contacts->get_Length();
        // The index stops at length, so further calls after the end keep answering false without
        // moving it. With 2 contacts it goes from -1 to 0 (true), 1 (true) and 2 (false), then
        // stays at 2.
        if (m_Index < length)
            ++m_Index;
        return m_Index < length;
    }

    Ref<System::Object> Collision::ContactEnumerator::get_Current()
    {
        // Covers both ends: -1 before the first MoveNext, and length once the array is used up.
        // With an empty array, no index ever passes this test.
        if (m_Index < 0 || m_Index >= m_Contacts->get_Length())
            quorax::collections::ThrowEnumerationNotRunning();
        // ContactPoint is a value, so it is boxed to be returned as an object; changing the box
        // does not change the array's element.
        return Box(m_Contacts->at(m_Index));
    }

    // [SECTION] ControllerColliderHit
    Ref<Rigidbody> ControllerColliderHit::get_rigidbody() { return m_Collider->get_attachedRigidbody(); }

    // Goes straight to the collider, unlike Collision::get_gameObject: a collider on a child of a
    // body gives the child's object here. The collider must be set, since it is used without a
    // test.
    Ref<GameObject> ControllerColliderHit::get_gameObject() { return m_Collider->get_gameObject(); }

    Ref<Transform> ControllerColliderHit::get_transform() { return m_Collider->get_transform(); }

    // [SECTION] RaycastHit
    Ref<Rigidbody> RaycastHit::get_rigidbody() const
    {
        // A hit without a collider, such as a RaycastHit that no cast has filled, gives null
        // instead of a call on a null reference.
        if (Object::op_Inequality(m_Collider, nullptr))
            return m_Collider->get_attachedRigidbody();
        return nullptr;
    }

    Ref<Transform> RaycastHit::get_transform() const
    {
        // Asks for the body first, so a hit on a child collider of a compound body gives the
        // transform of the body. The collider's own transform is used only when there is no body,
        // and null is returned when there is neither.
        Ref<Rigidbody> body = get_rigidbody();
        if (Object::op_Inequality(body, nullptr))
            return body->get_transform();
        if (Object::op_Inequality(m_Collider, nullptr))
            return m_Collider->get_transform();
        return nullptr;
    }

    // [SECTION] Physics
    namespace
    {
        // The distance used by overloads without maxDistance: the ray has no length limit.
        constexpr float kInfinity = __builtin_inff();
        // The trigger setting of the overloads that take none, which leaves the choice to the
        // global physics setting.
        constexpr QueryTriggerInteraction kUseGlobal = QueryTriggerInteraction::UseGlobal;
    }

    // The overloads without a RaycastHit only ask whether something is hit. Each goes directly to
    // Internal_RaycastTest rather than through a longer overload, so a changed default has to be
    // changed in each group.
    bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction q)
    {
        return Internal_RaycastTest(origin, direction, maxDistance, layerMask, q);
    }
    bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
    {
        return Internal_RaycastTest(origin, direction, maxDistance, layerMask, kUseGlobal);
    }
    // The third argument is a distance, even when given as an integer: Raycast(origin, direction,
    // 8) converts 8 to 8.0f and uses the default layers. To pass a layer mask, the distance must
    // be given too.
    bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance)
    {
        return Internal_RaycastTest(origin, direction, maxDistance, DefaultRaycastLayers, kUseGlobal);
    }
    bool Physics::Raycast(Vector3 origin, Vector3 direction)
    {
        return Internal_RaycastTest(origin, direction, kInfinity, DefaultRaycastLayers, kUseGlobal);
    }

    // These overloads also report the hit through hitInfo, which is passed on by reference at each
    // step down to the engine. The details are meaningful only when the answer is true.
    bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                          QueryTriggerInteraction q)
    {
        return Internal_Raycast(origin, direction, hitInfo, maxDistance, layerMask, q);
    }
    bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
    {
        return Internal_Raycast(origin, direction, hitInfo, maxDistance, layerMask, kUseGlobal);
    }
    bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance)
    {
        return Internal_Raycast(origin, direction, hitInfo, maxDistance, DefaultRaycastLayers, kUseGlobal);
    }
    bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo)
    {
        return Internal_Raycast(origin, direction, hitInfo, kInfinity, DefaultRaycastLayers, kUseGlobal);
    }

    // The Ray overloads take the ray apart into origin and direction, then follow the same path as
    // the vector ones. Raycast(ray, 10) becomes Internal_RaycastTest(origin, direction, 10,
    // DefaultRaycastLayers, UseGlobal).
    bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction q)
    {
        return Internal_RaycastTest(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, q);
    }
    bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask)
    {
        return Internal_RaycastTest(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, kUseGlobal);
    }
    bool Physics::Raycast(Ray ray, float maxDistance)
    {
        return Internal_RaycastTest(ray.get_origin(), ray.get_direction(), maxDistance, DefaultRaycastLayers, kUseGlobal);
    }
    bool Physics::Raycast(Ray ray)
    {
        return Internal_RaycastTest(ray.get_origin(), ray.get_direction(), kInfinity, DefaultRaycastLayers, kUseGlobal);
    }

    // Ray and hitInfo together: the same defaults as above, but through Internal_Raycast because
    // the hit has to be filled in.
    bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask, QueryTriggerInteraction q)
    {
        return Internal_Raycast(ray.get_origin(), ray.get_direction(), hitInfo, maxDistance, layerMask, q);
    }
    bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
    {
        return Internal_Raycast(ray.get_origin(), ray.get_direction(), hitInfo, maxDistance, layerMask, kUseGlobal);
    }
    bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
    {
        return Internal_Raycast(ray.get_origin(), ray.get_direction(), hitInfo, maxDistance, DefaultRaycastLayers, kUseGlobal);
    }
    bool Physics::Raycast(Ray ray, RaycastHit& hitInfo)
    {
        return Internal_Raycast(ray.get_origin(), ray.get_direction(), hitInfo, kInfinity, DefaultRaycastLayers, kUseGlobal);
    }

    // Unlike the Ray forms of Raycast, these call the five-argument vector overload of RaycastAll,
    // which then makes the engine call. The defaults are filled in here, so that overload receives
    // a complete set.
    Ref<Array<RaycastHit>> Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction q)
    {
        return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, q);
    }
    Ref<Array<RaycastHit>> Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask)
    {
        return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, kUseGlobal);
    }
    Ref<Array<RaycastHit>> Physics::RaycastAll(Ray ray, float maxDistance)
    {
        return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, DefaultRaycastLayers, kUseGlobal);
    }
    Ref<Array<RaycastHit>> Physics::RaycastAll(Ray ray)
    {
        return RaycastAll(ray.get_origin(), ray.get_direction(), kInfinity, DefaultRaycastLayers, kUseGlobal);
    }

    // The by-value origin and direction are named variables here and can therefore bind to the
    // Vector3& parameters of INTERNAL_CALL_RaycastAll; a temporary could not.
    Ref<Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                               QueryTriggerInteraction q)
    {
        return INTERNAL_CALL_RaycastAll(origin, direction, maxDistance, layerMask, q);
    }
    Ref<Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
    {
        return INTERNAL_CALL_RaycastAll(origin, direction, maxDistance, layerMask, kUseGlobal);
    }
    Ref<Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance)
    {
        return INTERNAL_CALL_RaycastAll(origin, direction, maxDistance, DefaultRaycastLayers, kUseGlobal);
    }
    Ref<Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction)
    {
        return INTERNAL_CALL_RaycastAll(origin, direction, kInfinity, DefaultRaycastLayers, kUseGlobal);
    }

    // The step between the public overloads and the by-reference call: it receives the vectors by
    // value, so whatever is done through the references below reaches only these copies.
    bool Physics::Internal_RaycastTest(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                       QueryTriggerInteraction q)
    {
        return INTERNAL_CALL_Internal_RaycastTest(origin, direction, maxDistance, layerMask, q);
    }

    // Only hitInfo is a reference to the caller's variable; origin and direction are copies. The
    // engine's result thus lands directly in the caller's RaycastHit, with no copying back.
    bool Physics::Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                                   QueryTriggerInteraction q)
    {
        return INTERNAL_CALL_Internal_Raycast(origin, direction, hitInfo, maxDistance, layerMask, q);
    }

    bool Physics::INTERNAL_CALL_Internal_RaycastTest(Vector3& origin, Vector3& direction, float maxDistance, int32_t layerMask,
                                                     QueryTriggerInteraction q)
    {
        // The signature text is split over two literals, which the compiler joins; it must contain
        // no space at the join, or the name would no longer be the same.
        return QUORAX_ICALL("MorvaEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(MorvaEngine.Vector3&,MorvaEngine.Vector3&,"
                            "System.Single,System.Int32,MorvaEngine.QueryTriggerInteraction)",
                            bool (*)(Vector3*, Vector3*, float, int32_t, QueryTriggerInteraction))(&origin, &direction, maxDistance, layerMask, q);
    }

    bool Physics::INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                                                 int32_t layerMask, QueryTriggerInteraction q)
    {
        // The engine receives the address of the caller's RaycastHit, so the field order and sizes
        // of that struct must stay as the engine expects them. The parameter order here must also
        // follow the signature text, with hitInfo third.
        return QUORAX_ICALL("MorvaEngine.Physics::INTERNAL_CALL_Internal_Raycast(MorvaEngine.Vector3&,MorvaEngine.Vector3&,"
                            "MorvaEngine.RaycastHit&,System.Single,System.Int32,MorvaEngine.QueryTriggerInteraction)",
                            bool (*)(Vector3*, Vector3*, RaycastHit*, float, int32_t, QueryTriggerInteraction))(
                   &origin, &direction, &hitInfo, maxDistance, layerMask, q);
    }

    Ref<Array<RaycastHit>> Physics::INTERNAL_CALL_RaycastAll(Vector3& origin, Vector3& direction, float maxDistance, int32_t layerMask,
                                                             QueryTriggerInteraction q)
    {
        // The engine returns the managed array as an untyped object. FromObject gives it its
        // element type, so the pointer type in the call stays QuoraxObject*.
        return Ref<Array<RaycastHit>>::FromObject(
            QUORAX_ICALL("MorvaEngine.Physics::INTERNAL_CALL_RaycastAll(MorvaEngine.Vector3&,MorvaEngine.Vector3&,System.Single,"
                         "System.Int32,MorvaEngine.QueryTriggerInteraction)",
                         QuoraxObject* (*)(Vector3*, Vector3*, float, int32_t, QueryTriggerInteraction))(&origin, &direction, maxDistance,
                                                                                                         layerMask, q));
    }

    // [SECTION] Marshalling
    void Marshalling::CollisionToNative(Ref<Collision>)
    {
        // Collision cannot be converted to a native form because m_Rigidbody is a reference to an
        // object. The argument is unnamed as it is never read: the error does not depend on the
        // collision passed.
        ThrowCannotMarshalField("m_Rigidbody", "Collision", FieldKind::Reference);
    }

    void Marshalling::ControllerColliderHitToNative(Ref<ControllerColliderHit>)
    {
        // The same refusal for ControllerColliderHit, reported on its m_Controller reference.
        ThrowCannotMarshalField("m_Controller", "ControllerColliderHit", FieldKind::Reference);
    }
}

using namespace MorvaEngine;

// The INTERNAL_CALL methods are registered beside their public callers but marked private, so the
// runtime lists them without making them part of the public interface.
QUORAX_REGISTER(Rigidbody, kImage)
{
    QUORAX_METHOD(set_isKinematic);
    QUORAX_METHOD(AddForce);
    QUORAX_METHOD(INTERNAL_CALL_AddForce, QUORAX_PRIVATE);
    QUORAX_METHOD(MovePosition);
    QUORAX_METHOD(INTERNAL_CALL_MovePosition, QUORAX_PRIVATE);
    QUORAX_METHOD(MoveRotation);
    QUORAX_METHOD(INTERNAL_CALL_MoveRotation, QUORAX_PRIVATE);
}

QUORAX_REGISTER(Collider, kImage)
{
    QUORAX_METHOD(set_enabled);
    QUORAX_METHOD(get_attachedRigidbody);
}

// Registers the type with no members of its own; what it can do comes from its base class.
QUORAX_REGISTER(CharacterController, kImage) {}

// The fields are registered without the private mark, unlike those of Collision and RaycastHit
// below, and there are no accessor methods to list.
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
    // Ties the enumerator to Collision as its nested type. Its members are not listed here but in
    // the registration that follows.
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

// An enum has no methods or fields to list here, so the type alone is registered, without a body.
QUORAX_REGISTER_TYPE(QueryTriggerInteraction, kImage);

// m_FaceIndex and m_Barycentric have no accessor in the list, yet they are part of the struct the
// engine fills and so belong among its fields.
QUORAX_REGISTER(RaycastHit, kImage)
{
    QUORAX_FIELD(m_Point, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Normal, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FaceIndex, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Distance, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Barycentric, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Collider, QUORAX_PRIVATE);
    QUORAX_METHOD(get_point);
    QUORAX_METHOD(get_normal);
    QUORAX_METHOD(get_distance);
    QUORAX_METHOD(get_collider);
    QUORAX_METHOD(get_rigidbody);
    QUORAX_METHOD(get_transform);
}

namespace
{
    using QTI = QueryTriggerInteraction;
    using HitArray = Ref<Array<RaycastHit>>;
}

// Raycast and RaycastAll are overloaded, so a name alone would be ambiguous; each entry gives the
// full signature to select one function. A new overload needs its own entry, and a changed
// parameter type must be changed here too. The aliases above only shorten these signatures.
QUORAX_REGISTER(Physics, kImage)
{
    QUORAX_FIELD(DefaultRaycastLayers);
    QUORAX_OVERLOAD(Raycast, bool(Vector3, Vector3, float, int32_t, QTI));
    QUORAX_OVERLOAD(Raycast, bool(Vector3, Vector3, float, int32_t));
    QUORAX_OVERLOAD(Raycast, bool(Vector3, Vector3, float));
    QUORAX_OVERLOAD(Raycast, bool(Vector3, Vector3));
    QUORAX_OVERLOAD(Raycast, bool(Vector3, Vector3, RaycastHit&, float, int32_t, QTI));
    QUORAX_OVERLOAD(Raycast, bool(Vector3, Vector3, RaycastHit&, float, int32_t));
    QUORAX_OVERLOAD(Raycast, bool(Vector3, Vector3, RaycastHit&, float));
    QUORAX_OVERLOAD(Raycast, bool(Vector3, Vector3, RaycastHit&));
    QUORAX_OVERLOAD(Raycast, bool(Ray, float, int32_t, QTI));
    QUORAX_OVERLOAD(Raycast, bool(Ray, float, int32_t));
    QUORAX_OVERLOAD(Raycast, bool(Ray, float));
    QUORAX_OVERLOAD(Raycast, bool(Ray));
    QUORAX_OVERLOAD(Raycast, bool(Ray, RaycastHit&, float, int32_t, QTI));
    QUORAX_OVERLOAD(Raycast, bool(Ray, RaycastHit&, float, int32_t));
    QUORAX_OVERLOAD(Raycast, bool(Ray, RaycastHit&, float));
    QUORAX_OVERLOAD(Raycast, bool(Ray, RaycastHit&));
    QUORAX_OVERLOAD(RaycastAll, HitArray(Ray, float, int32_t, QTI));
    QUORAX_OVERLOAD(RaycastAll, HitArray(Ray, float, int32_t));
    QUORAX_OVERLOAD(RaycastAll, HitArray(Ray, float));
    QUORAX_OVERLOAD(RaycastAll, HitArray(Ray));
    QUORAX_OVERLOAD(RaycastAll, HitArray(Vector3, Vector3, float, int32_t, QTI));
    QUORAX_OVERLOAD(RaycastAll, HitArray(Vector3, Vector3, float, int32_t));
    QUORAX_OVERLOAD(RaycastAll, HitArray(Vector3, Vector3, float));
    QUORAX_OVERLOAD(RaycastAll, HitArray(Vector3, Vector3));
    // From here on the names are unique, so no signature is needed.
    QUORAX_METHOD(Internal_RaycastTest, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_Raycast, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_Internal_RaycastTest, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_Internal_Raycast, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_RaycastAll, QUORAX_PRIVATE);
}

// The fields are private and reached through the accessors. get_rigidbody, get_gameObject and
// get_transform have no field of their own, as they are worked out from m_Collider at each call.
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
