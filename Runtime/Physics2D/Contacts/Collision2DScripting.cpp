// The Collision2D and ContactPoint2D script objects of a collision record.

#include "Runtime/Physics2D/Contacts/Collision2DScripting.h"

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    // The managed contact point's layout.
    struct ManagedContactPoint2D
    {
        // Elements of the managed array are written through this struct as raw memory, so the
        // order and width of the fields must match the script side exactly.
        Vector2f point;
        Vector2f normal;
        Vector2f relativeVelocity;
        float separation;
        float normalImpulse;
        float tangentImpulse;
        int32_t collider;
        int32_t otherCollider;
        int32_t rigidbody;
        int32_t otherRigidbody;
        int32_t enabled;
    };
    // Three vectors of 8 bytes, three floats and five 32-bit integers: 24 + 12 + 20 = 56. This
    // catches a changed size, but not two fields of equal width exchanged.
    static_assert(sizeof(ManagedContactPoint2D) == 56, "the managed 2D contact point is 56 bytes");

    // Objects are handed to scripts as instance IDs; 0 stands for none, such as a collider without
    // a rigid body.
    int32_t IDOf(const Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }

    template<class T>
    void SetField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const T& value)
    {
        // A field the class doesn't have is skipped silently. The store is as wide as T, so the
        // argument's type must have the width of the managed field.
        if (ScriptingFieldPtr field = ScriptingClassGetField(klass, name))
            *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field)) = value;
    }
}

ScriptingObjectPtr CreateCollision2DObject(const Collision2DRecord& record)
{
    const Physics2DManagedClassLookup* lookup = GetPhysics2DManagedClassLookup();
    if (lookup == nullptr || lookup->collision2D == nullptr)
        return nullptr;
    // A receiver that isn't collider B, including one not set, gives collider A's view.
    const bool ownIsB = record.receiver == record.colliderB;
    // Records keep normals from collider B to A and velocities as B's less A's, which is already
    // A's view. For B both are negated: a normal (0, 1) becomes (0, -1). Separations and impulses
    // are copied without the sign.
    const float sign = ownIsB ? -1.0f : 1.0f;
    const Collider2D* own = ownIsB ? record.colliderB : record.colliderA;
    const Collider2D* other = ownIsB ? record.colliderA : record.colliderB;
    const Rigidbody2D* ownBody = ownIsB ? record.rigidbodyB : record.rigidbodyA;
    const Rigidbody2D* otherBody = ownIsB ? record.rigidbodyA : record.rigidbodyB;
    const int32_t otherID = IDOf(other), ownID = IDOf(own), otherBodyID = IDOf(otherBody), ownBodyID = IDOf(ownBody);

    ScriptingArrayPtr contacts = nullptr;
    if (lookup->contactPoint2D != nullptr)
    {
        // The array's length must be known before it is made, so the points are counted first:
        // entries with 2 and 1 points give a length of 3. Entries marked removed are counted too,
        // so an enter message can still show contacts that have already ended.
        int32_t count = 0;
        for (const ContactEntry2D& entry : record.contacts)
            count += entry.pointCount;
        contacts = ScriptingArrayNew(lookup->contactPoint2D, sizeof(ManagedContactPoint2D), count);
        int32_t index = 0;
        for (const ContactEntry2D& entry : record.contacts)
            for (int32_t i = 0; i < entry.pointCount; ++i)
            {
                ManagedContactPoint2D point;
                point.point = Vector2f(entry.points[i][0], entry.points[i][1]);
                point.normal = Vector2f(entry.normal[0] * sign, entry.normal[1] * sign);
                point.relativeVelocity = Vector2f(entry.relativeVelocities[i][0] * sign, entry.relativeVelocities[i][1] * sign);
                point.separation = entry.separations[i];
                point.normalImpulse = entry.normalImpulses[i];
                point.tangentImpulse = entry.tangentImpulses[i];
                point.collider = otherID;
                point.otherCollider = ownID;
                point.rigidbody = otherBodyID;
                point.otherRigidbody = ownBodyID;
                point.enabled = record.enabled;
                *static_cast<ManagedContactPoint2D*>(ScriptingArrayElementAddress(contacts, sizeof(point), index++)) = point;
            }
    }

    ScriptingObjectPtr collision = ScriptingObjectNew(lookup->collision2D);
    if (collision == nullptr)
        return nullptr;
    // The whole collision takes the relative velocity of the first entry's first point. A record
    // without contacts, such as the exit half of a pair that entered and left within one flush,
    // reports zero.
    Vector2f relative(0.0f, 0.0f);
    if (!record.contacts.empty())
        relative = Vector2f(record.contacts[0].relativeVelocities[0][0] * sign, record.contacts[0].relativeVelocities[0][1] * sign);
    SetField(collision, lookup->collision2D, "m_Collider", otherID);
    SetField(collision, lookup->collision2D, "m_OtherCollider", ownID);
    SetField(collision, lookup->collision2D, "m_Rigidbody", otherBodyID);
    SetField(collision, lookup->collision2D, "m_OtherRigidbody", ownBodyID);
    SetField(collision, lookup->collision2D, "m_Contacts", contacts);
    SetField(collision, lookup->collision2D, "m_RelativeVelocity", relative);
    // Cast because SetField writes as many bytes as the argument's type has.
    SetField(collision, lookup->collision2D, "m_Enabled", (int32_t)record.enabled);
    return collision;
}

ScriptingObjectPtr ConvertCollision2DForScripts(intptr_t nativeRecord)
{
    // The number is the address of a record, which must stay alive during the call;
    // DispatchCallbacks passes one from its delivery list.
    if (nativeRecord == 0)
        return nullptr;
    return CreateCollision2DObject(*reinterpret_cast<const Collision2DRecord*>(nativeRecord));
}
