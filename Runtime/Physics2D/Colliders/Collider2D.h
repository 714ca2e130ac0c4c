#pragma once
// [SECTION] Collider2D: the abstract base of the 2D colliders (class 53, a behaviour).
// A collider turns its geometry into shapes of the shape layer (Library/PhysicsShape2D.h)
// on one library body: the body of the Rigidbody2D on its game object or on the nearest
// ancestor that has an active one, else the world's static ground body. Every shape is
// placed by one collider-to-body matrix, so scale, shear, mirroring, the offset and the
// collider's place relative to its body all reach the shapes through it. A box or polygon
// collider with m_UsedByComposite hands its outline to a CompositeCollider2D instead and
// owns no shapes.
//
// The derived classes only say how to build (BuildShapes, BuildCompositePaths,
// SetFromPolygon2D, GetCompositeShapeKind); everything else is here:
//   build     CreateShapes: the matrix, the shapes of one build on one body, one mass reset
//   destroy   DestroyShapes(mode): 0 rebuild in place (the contact pairs wait to learn
//             whether the new shapes still touch), 1 deactivation, 2 disabling, 3 rebuild
//             while a rigidbody is going away; 1-3 end the collider's contact pairs
//   rebuild   RecreateShapes: destroy, then build again where it belongs now
// A build that yields nothing usable leaves the collider without shapes, silently.
//
// Sections: kinds and modes, the class (object overrides, the collider's operations,
// fields, attachment, composite table), helpers.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class b2Body;
class ColliderShapeList2D;        // the shapes of one build (ColliderShapeList2D.h)
class CompositeCollider2D;
class Effector2D;
class PhysicsMaterial2D;
class PhysicsShape2D;             // one logical shape on a body (the shape layer)
class Polygon2D;
class Rigidbody2D;
class Transform;
struct AABB;
struct CompositeIntegerPaths2D;   // integer outline paths (CompositePaths2D.h)
struct RaycastHit2D;
struct ScriptingObject;

// [SECTION] Kinds and modes
// What a collider gives a composite.
enum CompositeShapeKind2D : int
{
    kCompositeShapeNone = 0,      // cannot join one
    kCompositeShapePolygons = 1,  // its built polygons
    kCompositeShapePaths = 2,     // its outline paths
};

enum ColliderDestroyMode2D : int
{
    kColliderDestroyRebuild = 0,
    kColliderDestroyDeactivation = 1,
    kColliderDestroyDisabling = 2,
    kColliderDestroyIgnoringRigidbody = 3,
};

// AwakeAfterLoad's mode bits (the object model's).
enum ColliderAwakeMode2D : int
{
    kColliderAwakeLoadedFromFile = 1,
    kColliderAwakeLoadedThreaded = 2,
    kColliderAwakeCreatedByCode = 4,
    kColliderAwakeActivated = 8,
    kColliderAwakeAnimated = 16,
};

// [SECTION] The class
class Collider2D : public Behaviour
{
    MORVA_OBJECT_CLASS(Collider2D, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 53 };
    Collider2D(MemLabelIdentifier label, CreationMode mode);

    // The seven message handlers, for every collider class.
    static void InitializeClass();

    // [SECTION] Object and component overrides
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void SetEnabled(bool enabled) override;
    // Nothing may keep naming a destroyed collider: its shapes, pairs, ignored pairs and
    // composite entry go.
    void CleanupBeforeDestroy() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // [SECTION] The collider's operations, in slot order
    virtual void DestroyShapes(ColliderDestroyMode2D mode, bool sendExitCallbacks);
    virtual void RecreateShapes(Rigidbody2D* ignoredRigidbody);
    // Nothing for a move of at most 0.00001; else stores it and rebuilds.
    virtual void SetOffset(const Vector2f& offset);
    virtual CompositeShapeKind2D GetCompositeShapeKind() const = 0;
    // Appends body-space shapes; false when nothing usable.
    virtual bool BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) = 0;
    // Appends integer body-space outline paths for a composite; false without any.
    virtual bool BuildCompositePaths(CompositeIntegerPaths2D& paths, const Matrix4x4f& colliderToBody);
    virtual void SetFromPolygon2D(const Polygon2D& polygon);

    // [SECTION] Building
    // Builds and attaches the shapes when active and enabled; false when nothing was built.
    // A hint (a rigidbody being ignored) makes the composite be looked up again.
    bool CreateShapes(Rigidbody2D* hint);
    // The body the shapes belong on and the matrix from collider space to it.
    void ComputeBodyMatrix(b2Body*& body, Matrix4x4f& colliderToBody, const Rigidbody2D* ignoredRigidbody) const;
    // The first shape's body's rigidbody; with search, the rigidbody on the game object or
    // the first up its parents (activity plays no part) when there are no shapes.
    Rigidbody2D* GetAttachedRigidbody(bool search) const;
    // The composite on the rigidbody's game object (the collider's own without one), or null.
    CompositeCollider2D* FindCompositeCollider(const Rigidbody2D* rigidbody) const;
    void ResolveFrictionAndBounciness(float& friction, float& bounciness) const;
    // Friction and bounciness rewritten into every shape (the rigidbody's material changed).
    void UpdateFixtureMaterial();
    // Every shape's contacts filtered again; the first shape's body woken.
    void RefilterFixtures();
    void WakeTouchingBodies();
    // Any shape contains the world point.
    bool OverlapPoint(const Vector2f& point) const;
    // The rigidbody's body was made (again): the composite looked up again, the shapes rebuilt.
    void AttachToRigidbody(Rigidbody2D& rigidbody);
    // The hit's collider pointer replaced by the collider's script object.
    static void ToScriptHit(RaycastHit2D& hit);

    // [SECTION] Fields
    float GetDensity() const { return m_Density; }
    void SetDensity(float density);
    const Vector2f& GetOffset() const { return m_Offset; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    void SetUsedByEffector(bool used);
    bool GetUsedByComposite() const { return m_UsedByComposite; }
    void SetUsedByComposite(bool used);
    PhysicsMaterial2D* GetMaterial() const;
    void SetMaterial(PhysicsMaterial2D* material);
    Effector2D* GetEffector() const;
    CompositeCollider2D* GetComposite() const;

    // [SECTION] Shapes and the last build
    size_t GetShapeCount() const { return m_Shapes.size(); }
    PhysicsShape2D* GetShape(size_t index) const { return m_Shapes[index]; }
    // The body of the shapes, null without any.
    b2Body* GetShapeBody() const;
    const Matrix4x4f& GetColliderToBodyMatrix() const { return m_ColliderToBody; }
    const Vector3f& GetCachedBodyScale() const { return m_CachedBodyScale; }

    // [SECTION] The composite table (the composite's entries of this collider)
    // The built polygons, each a closed path, united (non-zero) into the entry.
    static void AddCompositePolygons(CompositeCollider2D& composite, Collider2D& collider, const ColliderShapeList2D& shapes);
    // Two or more paths united (even-odd), one copied, none: the entry emptied.
    static void AddCompositePaths(CompositeCollider2D& composite, Collider2D& collider, const CompositeIntegerPaths2D& paths);
    static void RemoveFromComposite(CompositeCollider2D& composite, Collider2D& collider);
    // The composite is set, it joins (kind, flag) and its table holds this collider.
    bool IsCompositeMember() const;

    // [SECTION] Message handlers
    void OnTransformChanged(int flags);
    void OnCompositeColliderAdded(CompositeCollider2D& composite);
    void OnCompositeColliderRemoved(CompositeCollider2D& composite);
    void OnDidAddComponent(Morva::Component* component);
    void OnDidRemoveComponent(Morva::Component* component);

protected:
    ~Collider2D() override;

    // A shape setting changed: rebuilt where the collider builds.
    void RebuildIfBuilt() { RecreateShapes(nullptr); }
    bool IsGameObjectActive() const;
    void SetCompositeReference(CompositeCollider2D* composite);

    PPtr<PhysicsMaterial2D> m_Material;
    Vector2f m_Offset;
    float m_Density;
    bool m_IsTrigger;
    bool m_UsedByEffector;
    bool m_UsedByComposite;

private:
    friend class CollisionListener2D;  // keeps the contact partners
    // Both a member of a composite and feeding it (kind, flag, composite set).
    bool FeedsComposite(const CompositeCollider2D* composite) const;
    void RefreshCachedBodyScale(const Rigidbody2D* rigidbody);

    dynamic_array<PhysicsShape2D*> m_Shapes;  // all on one body
    Matrix4x4f m_ColliderToBody;              // of the last build; identity without shapes
    Vector3f m_CachedBodyScale;               // the rigidbody's local scale at the last build
    InstanceID m_Effector;                    // the Effector2D of the game object
    InstanceID m_Composite;                   // the composite this collider may feed
    // The colliders it has a contact pair with, each once, so that its own pairs are found
    // without walking the listener's table.
    dynamic_array<Collider2D*> m_ContactPartners;
};

// [SECTION] Helpers
// x' = m00 x + m01 y + m03, y' = m10 x + m11 y + m13.
inline Vector2f TransformPoint2D(const Matrix4x4f& m, const Vector2f& p)
{
    return Vector2f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3), m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3));
}

// The renderer's bounds of the game object in its local space: false (and a zero box)
// without a renderer or with empty bounds.
bool CalculateLocalAABB(GameObject& gameObject, AABB& bounds);
// The rigidbody a library body belongs to; null for the ground body and for null.
Rigidbody2D* GetRigidbodyOfBody(const b2Body* body);
// The settings' default contact offset (0.01 without settings).
float GetDefaultContactOffset2D();
// Infinite or NaN components make (0, 0).
Vector2f ZeroIfNotFinite(const Vector2f& v);
