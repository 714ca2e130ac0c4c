#pragma once
// [SECTION] The 3D physics classes scripts see: MorvaEngine.Collider (its switch and body),
// MorvaEngine.Rigidbody (kinematic switch, forces and moves: the vector and rotation travel as
// references to copies) and MorvaEngine.CharacterController (class only, so far), and the
// records the physics engine fills before it calls a script's collision or controller-hit
// method: MorvaEngine.ContactPoint, MorvaEngine.Collision and MorvaEngine.ControllerColliderHit.
// The records never check; accessors that go through a null collider or body raise
// NullReferenceException. They cannot cross to native code by value (Marshalling below).
// The ray queries of MorvaEngine.Physics with their hit record MorvaEngine.RaycastHit.

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Geometry.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace MorvaEngine
{
    enum class ForceMode : int32_t { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };
    QUORAX_ENUM(ForceMode, "MorvaEngine", "ForceMode")

    class Rigidbody : public Component
    {
        QUORAX_CLASS(Rigidbody, "MorvaEngine", "Rigidbody", Component)

    public:
        void set_isKinematic(bool value);
        void AddForce(Vector3 force);  // ForceMode.Force
        static void INTERNAL_CALL_AddForce(Ref<Rigidbody> self, Vector3& force, ForceMode mode);
        void MovePosition(Vector3 position);
        static void INTERNAL_CALL_MovePosition(Ref<Rigidbody> self, Vector3& position);
        void MoveRotation(Quaternion rot);
        static void INTERNAL_CALL_MoveRotation(Ref<Rigidbody> self, Quaternion& rot);
    };

    class Collider : public Component
    {
        QUORAX_CLASS(Collider, "MorvaEngine", "Collider", Component)

    public:
        void set_enabled(bool value);
        // The body the collider belongs to, or null.
        Ref<Rigidbody> get_attachedRigidbody();
    };

    class CharacterController : public Collider
    {
        QUORAX_CLASS(CharacterController, "MorvaEngine", "CharacterController", Collider)
    };

    // 36 bytes; normals point as the receiving side sees them; IDs 0 for a collider that is gone.
    struct ContactPoint
    {
        QUORAX_STRUCT(ContactPoint, "MorvaEngine", "ContactPoint")
        Vector3 m_Point;
        Vector3 m_Normal;
        int32_t m_ThisColliderInstanceID;
        int32_t m_OtherColliderInstanceID;
        float m_Separation;
    };
    static_assert(sizeof(ContactPoint) == 36, "the physics engine writes 36-byte contacts");

    class Collision : public System::Object
    {
        QUORAX_CLASS(Collision, "MorvaEngine", "Collision", System::Object, System::Collections::IEnumerable)

    public:
        using ContactArray = Array<ContactPoint>;

        Vector3 get_relativeVelocity() const { return m_RelativeVelocity; }
        Vector3 get_impactVelocity() const { return m_RelativeVelocity; }
        Vector3 get_impulse() const { return m_Impulse; }
        Vector3 get_zeroForce() const { return Vector3::get_zero(); }
        Ref<Rigidbody> get_rigidbody() const { return m_Rigidbody; }
        Ref<Collider> get_collider() const { return m_Collider; }
        Ref<ContactArray> get_contacts() const { return m_Contacts; }
        // The other body while it exists, else the other collider.
        Ref<Component> get_other();
        Ref<Transform> get_transform();
        Ref<GameObject> get_gameObject();
        // Over the contacts (boxed ContactPoint values).
        Ref<System::Collections::IEnumerator> GetEnumerator();

        // The enumerator of a contact array.
        class ContactEnumerator final : public System::Object
        {
            QUORAX_CLASS(ContactEnumerator, "MorvaEngine", "ContactEnumerator", System::Object, System::Collections::IEnumerator)

        public:
            explicit ContactEnumerator(Ref<ContactArray> contacts);
            bool MoveNext();
            Ref<System::Object> get_Current();  // InvalidOperationException before the first and after the last
            void Reset() { m_Index = -1; }

        private:
            Ref<ContactArray> m_Contacts;
            int32_t m_Index;
        };

    private:
        Vector3 m_Impulse;
        Vector3 m_RelativeVelocity;
        Ref<Rigidbody> m_Rigidbody;
        Ref<Collider> m_Collider;
        Ref<ContactArray> m_Contacts;
    };

    class ControllerColliderHit : public System::Object
    {
        QUORAX_CLASS(ControllerColliderHit, "MorvaEngine", "ControllerColliderHit", System::Object)

    public:
        Ref<CharacterController> get_controller() const { return m_Controller; }
        Ref<Collider> get_collider() const { return m_Collider; }
        Ref<Rigidbody> get_rigidbody();  // the collider's attached body
        Ref<GameObject> get_gameObject();
        Ref<Transform> get_transform();
        Vector3 get_point() const { return m_Point; }
        Vector3 get_normal() const { return m_Normal; }
        Vector3 get_moveDirection() const { return m_MoveDirection; }
        float get_moveLength() const { return m_MoveLength; }
        bool get_push() const { return m_Push != 0; }
        void set_push(bool value) { m_Push = value ? 1 : 0; }

    private:
        Ref<CharacterController> m_Controller;
        Ref<Collider> m_Collider;
        Vector3 m_Point;
        Vector3 m_Normal;
        Vector3 m_MoveDirection;
        float m_MoveLength;
        int32_t m_Push;
    };

    // [SECTION] Ray queries
    // How trigger colliders take part in a query.
    enum class QueryTriggerInteraction : int32_t
    {
        UseGlobal = 0,  // the physics settings' choice
        Ignore = 1,
        Collide = 2,
    };
    QUORAX_ENUM(QueryTriggerInteraction, "MorvaEngine", "QueryTriggerInteraction")

    // 48 bytes, filled in place by the engine; it holds a reference, so it is never copied into
    // native memory and arrays of it are scanned by the collector.
    struct RaycastHit
    {
        QUORAX_STRUCT(RaycastHit, "MorvaEngine", "RaycastHit")
        Vector3 m_Point;
        Vector3 m_Normal;
        int32_t m_FaceIndex;      // the hit triangle, -1 for a collider that is no mesh
        float m_Distance;         // from the ray's origin
        Vector2 m_Barycentric;    // inside the hit triangle
        Ref<Collider> m_Collider; // null when nothing was hit

        Vector3 get_point() const { return m_Point; }
        Vector3 get_normal() const { return m_Normal; }
        float get_distance() const { return m_Distance; }
        Ref<Collider> get_collider() const { return m_Collider; }
        // The collider's body; null without a (live) collider.
        Ref<Rigidbody> get_rigidbody() const;
        // The body's transform, else the collider's, else null.
        Ref<Transform> get_transform() const;
    };
    static_assert(sizeof(RaycastHit) == 48, "the engine writes 48-byte hits");
    static_assert(__builtin_offsetof(RaycastHit, m_FaceIndex) == 24 && __builtin_offsetof(RaycastHit, m_Distance) == 28 &&
                  __builtin_offsetof(RaycastHit, m_Barycentric) == 32 && __builtin_offsetof(RaycastHit, m_Collider) == 40);

    // Six families of ray queries, each in four overloads by their trailing arguments: all
    // three, no trigger mode (UseGlobal), only the distance (DefaultRaycastLayers too), none
    // (distance +infinity as well). The distance goes to the engine unchanged.
    class Physics final : public System::Object
    {
        QUORAX_CLASS(Physics, "MorvaEngine", "Physics", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t DefaultRaycastLayers = -5;  // every layer but 2

        static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction q);
        static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask);
        static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance);
        static bool Raycast(Vector3 origin, Vector3 direction);
        static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                            QueryTriggerInteraction q);
        static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
        static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance);
        static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo);
        static bool Raycast(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction q);
        static bool Raycast(Ray ray, float maxDistance, int32_t layerMask);
        static bool Raycast(Ray ray, float maxDistance);
        static bool Raycast(Ray ray);
        static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask, QueryTriggerInteraction q);
        static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
        static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance);
        static bool Raycast(Ray ray, RaycastHit& hitInfo);
        // Every hit; an empty array (never null) for a zero direction.
        static Ref<Array<RaycastHit>> RaycastAll(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction q);
        static Ref<Array<RaycastHit>> RaycastAll(Ray ray, float maxDistance, int32_t layerMask);
        static Ref<Array<RaycastHit>> RaycastAll(Ray ray, float maxDistance);
        static Ref<Array<RaycastHit>> RaycastAll(Ray ray);
        static Ref<Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                                 QueryTriggerInteraction q);
        static Ref<Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask);
        static Ref<Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance);
        static Ref<Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction);

        static bool INTERNAL_CALL_Internal_RaycastTest(Vector3& origin, Vector3& direction, float maxDistance, int32_t layerMask,
                                                       QueryTriggerInteraction q);
        static bool INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                                                   int32_t layerMask, QueryTriggerInteraction q);
        static Ref<Array<RaycastHit>> INTERNAL_CALL_RaycastAll(Vector3& origin, Vector3& direction, float maxDistance, int32_t layerMask,
                                                               QueryTriggerInteraction q);

    private:
        static bool Internal_RaycastTest(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                         QueryTriggerInteraction q);
        static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                                     QueryTriggerInteraction q);
    };

    namespace Marshalling
    {
        // Both hold references: MarshalDirectiveException.
        [[noreturn]] void CollisionToNative(Ref<Collision> collision);
        [[noreturn]] void ControllerColliderHitToNative(Ref<ControllerColliderHit> hit);
    }
}
