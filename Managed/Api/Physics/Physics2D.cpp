/*
 * Scripts' 2D physics calls are answered here by forwarding them to the engine through internal
 * calls looked up by signature text. The ray overloads fill in omitted arguments and funnel into a
 * few private entry points, which hand the engine addresses of by-value copies. The mask-and-depth
 * overloads first build a ContactFilter2D, whose setters switch on the matching flag and tidy the
 * ranges. Collision2D stores instance IDs, so its accessors go back through the Physics2D lookups
 * on each call. The registration blocks at the end publish the types, fields and methods under
 * their managed access.
 */
#include "Managed/Api/Physics/Physics2D.h"

#include <float.h>
#include <math.h>

#include "Managed/Api/Core/Marshalling.h"

namespace MorvaEngine
{
    // [SECTION] Physics2D
    bool Physics2D::get_queriesHitTriggers()
    {
        return QUORAX_ICALL("MorvaEngine.Physics2D::get_queriesHitTriggers()", bool (*)())();
    }

    Ref<Collider2D> Physics2D::GetColliderFromInstanceID(int32_t instanceID)
    {
        // The engine hands back an untyped object pointer, and FromObject gives it the collider
        // type. Collision2D's collider getters depend on this lookup, as its record holds only
        // integer IDs.
        return Ref<Collider2D>::FromObject(
            QUORAX_ICALL("MorvaEngine.Physics2D::GetColliderFromInstanceID(System.Int32)", QuoraxObject* (*)(int32_t))(instanceID));
    }

    Ref<Rigidbody2D> Physics2D::GetRigidbodyFromInstanceID(int32_t instanceID)
    {
        return Ref<Rigidbody2D>::FromObject(
            QUORAX_ICALL("MorvaEngine.Physics2D::GetRigidbodyFromInstanceID(System.Int32)", QuoraxObject* (*)(int32_t))(instanceID));
    }

    // [SECTION] Physics2D's ray queries
    namespace
    {
        // Serves as both the default distance and the default depth bound. A distance goes to the
        // engine still infinite, while a depth passes through SetDepth, which turns it into the
        // end of the float range.
        constexpr float kInfinity2D = __builtin_inff();
        // In two's complement -5 is every bit set except bit 2 (value 4), so layer 2 is left out
        // by default.
        constexpr int32_t kDefaultRaycastLayers = -5;
    }

    // The other overloads returning a hit end up here. Raycast(o, d, 10) arrives as distance 10,
    // mask -5 and depths -infinity to +infinity, which the filter stores as -FLT_MAX to FLT_MAX
    // with its depth flag on.
    RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                    float maxDepth)
    {
        const ContactFilter2D filter = ContactFilter2D::CreateLegacyFilter(layerMask, minDepth, maxDepth);
        // Zeroed first, so the collider starts out null and the record is well defined before the
        // engine fills it in place.
        RaycastHit2D hit{};
        Internal_Raycast(origin, direction, distance, filter, hit);
        return hit;
    }
    RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth)
    {
        return Raycast(origin, direction, distance, layerMask, minDepth, kInfinity2D);
    }
    RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
    {
        return Raycast(origin, direction, distance, layerMask, -kInfinity2D, kInfinity2D);
    }
    RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance)
    {
        return Raycast(origin, direction, distance, kDefaultRaycastLayers, -kInfinity2D, kInfinity2D);
    }
    RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction)
    {
        return Raycast(origin, direction, kInfinity2D, kDefaultRaycastLayers, -kInfinity2D, kInfinity2D);
    }

    // The caller's filter is used as given: CheckConsistency is not run on it, and its own
    // useTriggers decides about triggers instead of the global setting that the mask-and-depth
    // overloads read. The argument order also changes here, with distance moving ahead of the
    // filter.
    int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, Ref<Array<RaycastHit2D>> results,
                               float distance)
    {
        return Internal_RaycastNonAlloc(origin, direction, distance, contactFilter, results);
    }
    int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, Ref<Array<RaycastHit2D>> results)
    {
        return Internal_RaycastNonAlloc(origin, direction, kInfinity2D, contactFilter, results);
    }

    // No contact filter takes part in this family; the mask goes to the engine as a plain integer.
    // The by-value ray is already a private copy, so its address can be passed on without a
    // wrapper in between.
    Ref<Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask)
    {
        return INTERNAL_CALL_GetRayIntersectionAll(ray, distance, layerMask);
    }
    Ref<Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(Ray ray, float distance)
    {
        return INTERNAL_CALL_GetRayIntersectionAll(ray, distance, kDefaultRaycastLayers);
    }
    Ref<Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(Ray ray)
    {
        return INTERNAL_CALL_GetRayIntersectionAll(ray, kInfinity2D, kDefaultRaycastLayers);
    }

    // Taking origin, direction and filter by value gives the internal call addresses of copies, so
    // nothing written through them reaches the caller. Only raycastHit is the caller's own record.
    void Physics2D::Internal_Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                                     RaycastHit2D& raycastHit)
    {
        INTERNAL_CALL_Internal_Raycast(origin, direction, distance, contactFilter, raycastHit);
    }

    int32_t Physics2D::Internal_RaycastNonAlloc(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                                                Ref<Array<RaycastHit2D>> results)
    {
        return INTERNAL_CALL_Internal_RaycastNonAlloc(origin, direction, distance, contactFilter, results);
    }

    // The parameter types in the signature text and in the function pointer describe the same list
    // in the same order, so a change to one needs the same change in the other.
    void Physics2D::INTERNAL_CALL_Internal_Raycast(Vector2& origin, Vector2& direction, float distance, ContactFilter2D& contactFilter,
                                                   RaycastHit2D& raycastHit)
    {
        // The engine's answer (whether it hit) says no more than the record's collider.
        QUORAX_ICALL("MorvaEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(MorvaEngine.Vector2&,MorvaEngine.Vector2&,System.Single,"
                     "MorvaEngine.ContactFilter2D&,MorvaEngine.RaycastHit2D&)",
                     void (*)(Vector2*, Vector2*, float, ContactFilter2D*, RaycastHit2D*))(&origin, &direction, distance, &contactFilter,
                                                                                          &raycastHit);
    }

    // The results array crosses as its object pointer, so hits land in the caller's own array, and
    // the engine's count is returned unchanged.
    int32_t Physics2D::INTERNAL_CALL_Internal_RaycastNonAlloc(Vector2& origin, Vector2& direction, float distance,
                                                             ContactFilter2D& contactFilter, Ref<Array<RaycastHit2D>> results)
    {
        return QUORAX_ICALL("MorvaEngine.Physics2D::INTERNAL_CALL_Internal_RaycastNonAlloc(MorvaEngine.Vector2&,MorvaEngine.Vector2&,"
                            "System.Single,MorvaEngine.ContactFilter2D&,MorvaEngine.RaycastHit2D[])",
                            int32_t (*)(Vector2*, Vector2*, float, ContactFilter2D*, QuoraxObject*))(&origin, &direction, distance,
                                                                                                    &contactFilter, results.GetObject());
    }

    Ref<Array<RaycastHit2D>> Physics2D::INTERNAL_CALL_GetRayIntersectionAll(Ray& ray, float distance, int32_t layerMask)
    {
        return Ref<Array<RaycastHit2D>>::FromObject(
            QUORAX_ICALL("MorvaEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(MorvaEngine.Ray&,System.Single,System.Int32)",
                         QuoraxObject* (*)(Ray*, float, int32_t))(&ray, distance, layerMask));
    }

    // [SECTION] Collision2D
    Ref<Transform> Collision2D::get_transform()
    {
        // Held in a local because each get_rigidbody call is a fresh lookup by ID; the object
        // tested is then the very one used. With no body found, for instance for a collider
        // without one, the collider's transform is the answer.
        Ref<Rigidbody2D> body = get_rigidbody();
        if (Object::op_Inequality(body, nullptr))
            return body->get_transform();
        return get_collider()->get_transform();
    }

    Ref<GameObject> Collision2D::get_gameObject()
    {
        Ref<Rigidbody2D> body = get_rigidbody();
        if (Object::op_Inequality(body, nullptr))
            return body->get_gameObject();
        return get_collider()->get_gameObject();
    }

    // [SECTION] ContactFilter2D
    void ContactFilter2D::CheckConsistency()
    {
        // Any infinity, whatever its sign, and NaN become the lowest float. This has to come
        // before the ordering test, because a comparison with NaN is false and would leave the
        // pair unordered.
        minDepth = isinf(minDepth) || isnan(minDepth) ? -FLT_MAX : minDepth;
        maxDepth = isinf(maxDepth) || isnan(maxDepth) ? FLT_MAX : maxDepth;
        // SetDepth(5, 2) therefore ends up as the range 2 to 5.
        if (minDepth > maxDepth)
        {
            const float swap = minDepth;
            minDepth = maxDepth;
            maxDepth = swap;
        }
        auto clampAngle = [](float angle) { return angle < 0.0f ? 0.0f : (angle > kNormalAngleUpperLimit ? kNormalAngleUpperLimit : angle); };
        // NaN is caught before clampAngle, whose two comparisons would both be false and let it
        // through. A NaN minimum opens the range downwards to 0, a NaN maximum upwards to the
        // limit.
        minNormalAngle = isnan(minNormalAngle) ? 0.0f : clampAngle(minNormalAngle);
        maxNormalAngle = isnan(maxNormalAngle) ? kNormalAngleUpperLimit : clampAngle(maxNormalAngle);
        // Ordering follows clamping: a minimum of 400 and a maximum of 90 become 359.9999 and 90,
        // then swap to 90 and 359.9999.
        if (minNormalAngle > maxNormalAngle)
        {
            const float swap = minNormalAngle;
            minNormalAngle = maxNormalAngle;
            maxNormalAngle = swap;
        }
    }

    // The mask and its flag are set together; assigning the layerMask field alone leaves
    // useLayerMask as it was.
    void ContactFilter2D::SetLayerMask(LayerMask mask)
    {
        layerMask = mask;
        useLayerMask = true;
    }

    void ContactFilter2D::SetDepth(float minimumDepth, float maximumDepth)
    {
        minDepth = minimumDepth;
        maxDepth = maximumDepth;
        useDepth = true;
        // Runs after both assignments because it works on the stored fields. It also normalizes
        // the angle pair, even though only depths were given.
        CheckConsistency();
    }

    ContactFilter2D ContactFilter2D::CreateLegacyFilter(int32_t layerMask, float minDepth, float maxDepth)
    {
        // Zeroing leaves the outside-range and normal-angle flags off, and nothing below turns
        // them on.
        ContactFilter2D filter = {};
        // Read anew for each filter, so a changed trigger setting applies from the next query that
        // builds one.
        filter.useTriggers = Physics2D::get_queriesHitTriggers();
        filter.SetLayerMask(LayerMask::op_Implicit(layerMask));
        filter.SetDepth(minDepth, maxDepth);
        return filter;
    }

    // [SECTION] Marshalling
    void Marshalling::Collision2DToNative(Ref<Collision2D>)
    {
        // The contact array is the field reported as unmarshallable. The call does not return, and
        // the collision itself is never looked at, hence the unnamed parameter.
        ThrowCannotMarshalField("m_Contacts", "Collision2D", FieldKind::Array);
    }

    // Copied member by member because the layouts differ: six one-byte flags, two bytes of
    // padding, the mask and four floats make 28 bytes, while six 32-bit flags bring the native
    // record to 44. Depths and angles are carried over without a consistency check.
    void Marshalling::ContactFilter2DToNative(const ContactFilter2D& managed, ContactFilter2DNative& native)
    {
        native.useTriggers = managed.useTriggers ? 1 : 0;
        native.useLayerMask = managed.useLayerMask ? 1 : 0;
        native.useDepth = managed.useDepth ? 1 : 0;
        native.useOutsideDepth = managed.useOutsideDepth ? 1 : 0;
        native.useNormalAngle = managed.useNormalAngle ? 1 : 0;
        native.useOutsideNormalAngle = managed.useOutsideNormalAngle ? 1 : 0;
        native.layerMask = LayerMask::op_Implicit(managed.layerMask);
        native.minDepth = managed.minDepth;
        native.maxDepth = managed.maxDepth;
        native.minNormalAngle = managed.minNormalAngle;
        native.maxNormalAngle = managed.maxNormalAngle;
    }

    // The reverse copy reduces each flag to true or false, so a native 5 reads as true and would
    // go back out as 1.
    void Marshalling::ContactFilter2DFromNative(const ContactFilter2DNative& native, ContactFilter2D& managed)
    {
        managed.useTriggers = native.useTriggers != 0;
        managed.useLayerMask = native.useLayerMask != 0;
        managed.useDepth = native.useDepth != 0;
        managed.useOutsideDepth = native.useOutsideDepth != 0;
        managed.useNormalAngle = native.useNormalAngle != 0;
        managed.useOutsideNormalAngle = native.useOutsideNormalAngle != 0;
        managed.layerMask = LayerMask::op_Implicit(native.layerMask);
        managed.minDepth = native.minDepth;
        managed.maxDepth = native.maxDepth;
        managed.minNormalAngle = native.minNormalAngle;
        managed.maxNormalAngle = native.maxNormalAngle;
    }
}

using namespace MorvaEngine;

QUORAX_REGISTER_TYPE(Collider2D, kImage);
QUORAX_REGISTER_TYPE(Rigidbody2D, kImage);

// The fields are registered as private, so scripts read a hit through the getters; m_Centroid and
// m_Distance have none here.
QUORAX_REGISTER(RaycastHit2D, kImage)
{
    QUORAX_FIELD(m_Centroid, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Point, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Normal, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Distance, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Fraction, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Collider, QUORAX_PRIVATE);
    QUORAX_METHOD(get_point);
    QUORAX_METHOD(get_normal);
    QUORAX_METHOD(get_fraction);
    QUORAX_METHOD(get_collider);
}

namespace
{
    using Hit2D = MorvaEngine::RaycastHit2D;
    using Hits2D = Ref<Array<MorvaEngine::RaycastHit2D>>;
}

// Registered access can be narrower than the C++ one: the instance ID lookups and the
// INTERNAL_CALL methods are public in the class, so that other C++ code can call them, yet are
// private to scripts.
QUORAX_REGISTER(Physics2D, kImage)
{
    QUORAX_METHOD(get_queriesHitTriggers);
    QUORAX_METHOD(GetColliderFromInstanceID, QUORAX_PRIVATE);
    QUORAX_METHOD(GetRigidbodyFromInstanceID, QUORAX_PRIVATE);
    // Overloads are registered with their full function type, since the bare name Raycast would
    // not say which one is meant. A new overload needs its own line.
    QUORAX_OVERLOAD(Raycast, Hit2D(Vector2, Vector2, float, int32_t, float, float));
    QUORAX_OVERLOAD(Raycast, Hit2D(Vector2, Vector2, float, int32_t, float));
    QUORAX_OVERLOAD(Raycast, Hit2D(Vector2, Vector2, float, int32_t));
    QUORAX_OVERLOAD(Raycast, Hit2D(Vector2, Vector2, float));
    QUORAX_OVERLOAD(Raycast, Hit2D(Vector2, Vector2));
    QUORAX_OVERLOAD(Raycast, int32_t(Vector2, Vector2, ContactFilter2D, Hits2D, float));
    QUORAX_OVERLOAD(Raycast, int32_t(Vector2, Vector2, ContactFilter2D, Hits2D));
    QUORAX_OVERLOAD(GetRayIntersectionAll, Hits2D(Ray, float, int32_t));
    QUORAX_OVERLOAD(GetRayIntersectionAll, Hits2D(Ray, float));
    QUORAX_OVERLOAD(GetRayIntersectionAll, Hits2D(Ray));
    QUORAX_METHOD(Internal_Raycast, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_RaycastNonAlloc, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_Internal_Raycast, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_Internal_RaycastNonAlloc, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_GetRayIntersectionAll, QUORAX_PRIVATE);
}

// The collider and rigidbody entries are integer instance IDs, not references.
QUORAX_REGISTER(ContactPoint2D, kImage)
{
    QUORAX_FIELD(m_Point);
    QUORAX_FIELD(m_Normal);
    QUORAX_FIELD(m_RelativeVelocity);
    QUORAX_FIELD(m_Separation);
    QUORAX_FIELD(m_NormalImpulse);
    QUORAX_FIELD(m_TangentImpulse);
    QUORAX_FIELD(m_Collider);
    QUORAX_FIELD(m_OtherCollider);
    QUORAX_FIELD(m_Rigidbody);
    QUORAX_FIELD(m_OtherRigidbody);
    QUORAX_FIELD(m_Enabled);
}

// The private fields are the record the engine fills. Scripts see IDs only as objects looked up by
// the getters, and m_Enabled only as a bool that is true for exactly 1.
QUORAX_REGISTER(Collision2D, kImage)
{
    QUORAX_FIELD(m_Collider, QUORAX_PRIVATE);
    QUORAX_FIELD(m_OtherCollider, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Rigidbody, QUORAX_PRIVATE);
    QUORAX_FIELD(m_OtherRigidbody, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Contacts, QUORAX_PRIVATE);
    QUORAX_FIELD(m_RelativeVelocity, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Enabled, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_collider);
    QUORAX_METHOD(get_otherCollider);
    QUORAX_METHOD(get_rigidbody);
    QUORAX_METHOD(get_otherRigidbody);
    QUORAX_METHOD(get_transform);
    QUORAX_METHOD(get_gameObject);
    QUORAX_METHOD(get_contacts);
    QUORAX_METHOD(get_relativeVelocity);
    QUORAX_METHOD(get_enabled);
}

// These fields are open to scripts, and a direct write skips the setters' flag and range handling.
// CheckConsistency is registered as well, so it can be called after such writes, notably for the
// angles, which have no setter.
QUORAX_REGISTER(ContactFilter2D, kImage)
{
    QUORAX_FIELD(useTriggers);
    QUORAX_FIELD(useLayerMask);
    QUORAX_FIELD(useDepth);
    QUORAX_FIELD(useOutsideDepth);
    QUORAX_FIELD(useNormalAngle);
    QUORAX_FIELD(useOutsideNormalAngle);
    QUORAX_FIELD(layerMask);
    QUORAX_FIELD(minDepth);
    QUORAX_FIELD(maxDepth);
    QUORAX_FIELD(minNormalAngle);
    QUORAX_FIELD(maxNormalAngle);
    QUORAX_FIELD(kNormalAngleUpperLimit);
    QUORAX_METHOD(CheckConsistency);
    QUORAX_METHOD(SetLayerMask);
    QUORAX_METHOD(SetDepth);
    QUORAX_METHOD(CreateLegacyFilter);
}
