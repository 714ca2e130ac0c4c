#pragma once
// [SECTION] The 2D physics classes scripts see: MorvaEngine.Collider2D and
// MorvaEngine.Rigidbody2D (classes only, so far), MorvaEngine.Physics2D's lookups by instance
// ID and its trigger setting, the record MorvaEngine.Collision2D (with its
// MorvaEngine.ContactPoint2D elements) that the 2D physics engine fills before it calls a
// script's collision method, the query filter MorvaEngine.ContactFilter2D, and the 2D ray
// queries with their hit record MorvaEngine.RaycastHit2D.

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Collider2D : public Behaviour
    {
        QUORAX_CLASS(Collider2D, "MorvaEngine", "Collider2D", Behaviour)
    };

    class Rigidbody2D final : public Component
    {
        QUORAX_CLASS(Rigidbody2D, "MorvaEngine", "Rigidbody2D", Component)
    };

    struct ContactFilter2D;

    // 40 bytes, filled in place by the engine (a reference inside: never copied into native
    // memory, arrays of it scanned). A null collider means no hit.
    struct RaycastHit2D
    {
        QUORAX_STRUCT(RaycastHit2D, "MorvaEngine", "RaycastHit2D")
        Vector2 m_Centroid;  // the cast's position at the hit (a ray's: the point)
        Vector2 m_Point;
        Vector2 m_Normal;
        float m_Distance;    // from the origin (0 when the fraction is 0)
        float m_Fraction;    // along the cast, as the engine reports it
        Ref<Collider2D> m_Collider;

        Vector2 get_point() const { return m_Point; }
        Vector2 get_normal() const { return m_Normal; }
        float get_fraction() const { return m_Fraction; }
        Ref<Collider2D> get_collider() const { return m_Collider; }
    };
    static_assert(sizeof(RaycastHit2D) == 40, "the 2D physics engine writes 40-byte hits");
    static_assert(__builtin_offsetof(RaycastHit2D, m_Normal) == 16 && __builtin_offsetof(RaycastHit2D, m_Distance) == 24 &&
                  __builtin_offsetof(RaycastHit2D, m_Fraction) == 28 && __builtin_offsetof(RaycastHit2D, m_Collider) == 32);

    // The 2D ray queries pass their contact filter by address in its managed layout (28 bytes);
    // the legacy overloads build it from the mask and depth range (CreateLegacyFilter).
    // Omitted arguments: distance +infinity, mask Physics.DefaultRaycastLayers (-5), depths
    // -infinity and +infinity.
    class Physics2D final : public System::Object
    {
        QUORAX_CLASS(Physics2D, "MorvaEngine", "Physics2D", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // Whether queries report trigger colliders (the 2D physics setting).
        static bool get_queriesHitTriggers();
        // The live collider or body with that instance ID, or null.
        static Ref<Collider2D> GetColliderFromInstanceID(int32_t instanceID);
        static Ref<Rigidbody2D> GetRigidbodyFromInstanceID(int32_t instanceID);

        // The first hit (a null collider when none).
        static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth);
        static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth);
        static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
        static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance);
        static RaycastHit2D Raycast(Vector2 origin, Vector2 direction);
        // Up to results' length hits into results; how many were written.
        static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, Ref<Array<RaycastHit2D>> results,
                               float distance);
        static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, Ref<Array<RaycastHit2D>> results);
        // Every 2D collider the 3D ray passes through.
        static Ref<Array<RaycastHit2D>> GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask);
        static Ref<Array<RaycastHit2D>> GetRayIntersectionAll(Ray ray, float distance);
        static Ref<Array<RaycastHit2D>> GetRayIntersectionAll(Ray ray);

        static void INTERNAL_CALL_Internal_Raycast(Vector2& origin, Vector2& direction, float distance, ContactFilter2D& contactFilter,
                                                   RaycastHit2D& raycastHit);
        static int32_t INTERNAL_CALL_Internal_RaycastNonAlloc(Vector2& origin, Vector2& direction, float distance,
                                                             ContactFilter2D& contactFilter, Ref<Array<RaycastHit2D>> results);
        static Ref<Array<RaycastHit2D>> INTERNAL_CALL_GetRayIntersectionAll(Ray& ray, float distance, int32_t layerMask);

    private:
        static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                                     RaycastHit2D& raycastHit);
        static int32_t Internal_RaycastNonAlloc(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                                                Ref<Array<RaycastHit2D>> results);
    };

    struct ContactPoint2D
    {
        QUORAX_STRUCT(ContactPoint2D, "MorvaEngine", "ContactPoint2D")
        Vector2 m_Point;
        Vector2 m_Normal;
        Vector2 m_RelativeVelocity;
        float m_Separation;
        float m_NormalImpulse;
        float m_TangentImpulse;
        int32_t m_Collider;
        int32_t m_OtherCollider;
        int32_t m_Rigidbody;
        int32_t m_OtherRigidbody;
        int32_t m_Enabled;
    };
    static_assert(sizeof(ContactPoint2D) == 56, "the 2D physics engine writes 56-byte contacts");

    class Collision2D : public System::Object
    {
        QUORAX_CLASS(Collision2D, "MorvaEngine", "Collision2D", System::Object)

    public:
        using ContactArray = Array<ContactPoint2D>;

        Ref<Collider2D> get_collider() { return Physics2D::GetColliderFromInstanceID(m_Collider); }
        Ref<Collider2D> get_otherCollider() { return Physics2D::GetColliderFromInstanceID(m_OtherCollider); }
        Ref<Rigidbody2D> get_rigidbody() { return Physics2D::GetRigidbodyFromInstanceID(m_Rigidbody); }
        Ref<Rigidbody2D> get_otherRigidbody() { return Physics2D::GetRigidbodyFromInstanceID(m_OtherRigidbody); }
        // The body's while it exists, else the collider's.
        Ref<Transform> get_transform();
        Ref<GameObject> get_gameObject();
        Ref<ContactArray> get_contacts() const { return m_Contacts; }
        Vector2 get_relativeVelocity() const { return m_RelativeVelocity; }
        bool get_enabled() const { return m_Enabled == 1; }

    private:
        int32_t m_Collider;
        int32_t m_OtherCollider;
        int32_t m_Rigidbody;
        int32_t m_OtherRigidbody;
        Ref<ContactArray> m_Contacts;
        Vector2 m_RelativeVelocity;
        int32_t m_Enabled;
    };

    // 28 bytes here (the 2D queries' internal calls take it so, by address), 44 when
    // marshalled to plain native code (Marshalling below).
    struct ContactFilter2D
    {
        QUORAX_STRUCT(ContactFilter2D, "MorvaEngine", "ContactFilter2D")
        static constexpr float kNormalAngleUpperLimit = 359.9999f;

        bool useTriggers;
        bool useLayerMask;
        bool useDepth;
        // Read only by the 2D physics queries; no member here sets them.
        bool useOutsideDepth;
        bool useNormalAngle;
        bool useOutsideNormalAngle;
        LayerMask layerMask;
        float minDepth;
        float maxDepth;
        float minNormalAngle;
        float maxNormalAngle;

        // Infinite or NaN depths become the float range's ends, angles NaN-free and within
        // 0..359.9999, each pair ordered. Flags and mask stay.
        void CheckConsistency();
        void SetLayerMask(LayerMask mask);
        void SetDepth(float minimumDepth, float maximumDepth);
        // A zeroed filter with the trigger setting of Physics2D, the mask and both depths on.
        static ContactFilter2D CreateLegacyFilter(int32_t layerMask, float minDepth, float maxDepth);
    };
    static_assert(sizeof(ContactFilter2D) == 28);

    namespace Marshalling
    {
        // Its contact array: MarshalDirectiveException.
        [[noreturn]] void Collision2DToNative(Ref<Collision2D> collision);

        // The flags as 32-bit ints (non-zero reads back true), then the mask and the four floats.
        struct ContactFilter2DNative
        {
            int32_t useTriggers, useLayerMask, useDepth, useOutsideDepth, useNormalAngle, useOutsideNormalAngle;
            int32_t layerMask;
            float minDepth, maxDepth, minNormalAngle, maxNormalAngle;
        };
        static_assert(sizeof(ContactFilter2DNative) == 44, "the native filter record");
        void ContactFilter2DToNative(const ContactFilter2D& managed, ContactFilter2DNative& native);
        void ContactFilter2DFromNative(const ContactFilter2DNative& native, ContactFilter2D& managed);
    }
}
