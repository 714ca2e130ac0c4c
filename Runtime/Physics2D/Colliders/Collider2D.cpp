// Collider2D: fields and transfer, the body and matrix, building and destroying shapes,
// materials and filtering, the message handlers and the shared helpers.

#include "Runtime/Physics2D/Colliders/Collider2D.h"

#include <math.h>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Colliders/ColliderShapeList2D.h"
#include "Runtime/Physics2D/Colliders/CompositeCollider2D.h"
#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"
#include "Runtime/Physics2D/Contacts/ContactFlags2D.h"
#include "Runtime/Physics2D/Effectors/Effector2D.h"
#include "Runtime/Physics2D/Library/Physics2DTuning.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/ManagedWrappers.h"

// Turns a collider's settings and its place in the transform tree into shapes on one library body,
// and replaces them when something they were built from changes. Rebuilds run through
// RecreateShapes, or through DestroyShapes followed by CreateShapes; ComputeBodyMatrix picks the
// body and the derived class supplies the geometry. CreateShapes appends to m_Shapes without
// clearing it, so the old shapes must be gone first. A collider that feeds a composite takes the
// same path but hands its outline over and keeps no shapes. The effector and the composite are
// held as instance IDs and looked up on each use.
MORVA_ATTACH_CLASS_WITH_HOOKS(Collider2D, 53, &Collider2D::InitializeClass, nullptr, nullptr);

namespace
{
    constexpr float kColliderMaximumValue = 1000000.0f;
    constexpr float kColliderDefaultFriction = 0.4f;
    // Compared with a squared distance, so 1e-10 means a move of 0.00001. The scale tolerance
    // below is squared in the same way; the matrix tolerance is a plain difference per element.
    constexpr float kColliderOffsetTolerance = 1e-10f;
    constexpr float kColliderMatrixTolerance = 1e-5f;
    constexpr float kColliderScaleTolerance = 1e-10f;
    constexpr int kColliderUsedByCompositeFlags = kDontAnimate;

    // Null once the physics state is gone. CreateShapes then builds nothing, while DestroyShapes
    // still takes its shapes down.
    b2World* GetCollider2DWorld()
    {
        Physics2DState* state = Physics2DState::Get();
        return state != nullptr ? state->GetWorld() : nullptr;
    }

    // A static body is put to rest instead (the library would wake it).
    void WakeLibraryBody(b2Body& body)
    {
        if (body.GetType() == b2_staticBody)
            body.SetAwake(false);
        else
            body.SetAwake(true);
    }

    // The turn about z by -theta, at the origin.
    Matrix4x4f InverseTurn(float theta)
    {
        Matrix4x4f m;
        // A quaternion holds half the angle. For theta = 90 degrees z is -0.7071 and w is 0.7071,
        // which takes (1, 0) to (0, -1).
        m.SetTR(Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(-0.0f, -0.0f, -sinf(theta * 0.5f), cosf(theta * 0.5f)));
        return m;
    }

    bool IsFiniteVector2(const Vector2f& v) { return isfinite(v.x) && isfinite(v.y); }

    float SquaredDistance(const Vector2f& a, const Vector2f& b)
    {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    }

    bool CompareApproximately4x4(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
    {
        for (int i = 0; i < 16; ++i)
            if (!(fabsf(a[i] - b[i]) <= tolerance))
                return false;
        return true;
    }

    template<class T>
    T* ColliderFromMessage(Object* receiver) { return static_cast<T*>(receiver); }

    void HandleTransformChanged(Object* receiver, int, MessageData& data)
    {
        ColliderFromMessage<Collider2D>(receiver)->OnTransformChanged(data.GetData<int>());
    }
    void HandleLayersChanged(Object* receiver, int, MessageData&) { ColliderFromMessage<Collider2D>(receiver)->RefilterFixtures(); }
    void HandleDidAddComponent(Object* receiver, int, MessageData& data)
    {
        ColliderFromMessage<Collider2D>(receiver)->OnDidAddComponent(data.GetData<Morva::Component*>());
    }
    void HandleDidRemoveComponent(Object* receiver, int, MessageData& data)
    {
        ColliderFromMessage<Collider2D>(receiver)->OnDidRemoveComponent(data.GetData<Morva::Component*>());
    }
    void HandleSetPolygon2D(Object* receiver, int, MessageData& data)
    {
        if (const Polygon2D* polygon = data.GetData<const Polygon2D*>())
            ColliderFromMessage<Collider2D>(receiver)->SetFromPolygon2D(*polygon);
    }
    void HandleCompositeAdded(Object* receiver, int, MessageData& data)
    {
        if (CompositeCollider2D* composite = data.GetData<CompositeCollider2D*>())
            ColliderFromMessage<Collider2D>(receiver)->OnCompositeColliderAdded(*composite);
    }
    void HandleCompositeRemoved(Object* receiver, int, MessageData& data)
    {
        if (CompositeCollider2D* composite = data.GetData<CompositeCollider2D*>())
            ColliderFromMessage<Collider2D>(receiver)->OnCompositeColliderRemoved(*composite);
    }
}

// [SECTION] Helpers
Rigidbody2D* GetRigidbodyOfBody(const b2Body* body)
{
    // The library's user data is an untyped integer. A body passed here must carry a Rigidbody2D
    // pointer or zero in it, since nothing checks the type.
    return body != nullptr ? reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

float GetDefaultContactOffset2D()
{
    return GetPhysics2DTuning().contactOffset;
}

Vector2f ZeroIfNotFinite(const Vector2f& v)
{
    return IsFiniteVector2(v) ? v : Vector2f(0.0f, 0.0f);
}

bool CalculateLocalAABB(GameObject& gameObject, AABB& bounds)
{
    bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    if (renderer == nullptr)
        return false;
    const AABB local = renderer->GetLocalAABB();
    const Vector3f& e = local.m_Extent;
    // One positive extent is enough, so flat bounds such as (1, 1, 0) are accepted. The negated
    // form also turns away bounds whose extents are all NaN.
    if (!(e.x > 0.0f || e.y > 0.0f || e.z > 0.0f))
        return false;
    bounds = local;
    return true;
}

// [SECTION] Construction and class
Collider2D::Collider2D(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_Offset(0.0f, 0.0f), m_Density(1.0f), m_IsTrigger(false), m_UsedByEffector(false),
      m_UsedByComposite(false), m_Shapes(kMemPhysics2D), m_ColliderToBody(Matrix4x4f::identity),
      m_CachedBodyScale(0.0f, 0.0f, 0.0f), m_Effector(kInstanceIDNone), m_Composite(kInstanceIDNone),
      m_ContactPartners(kMemPhysics2D)
{
}

// No shapes are destroyed here; CleanupBeforeDestroy does that earlier, while the object can still
// be looked up and its virtual methods still reach the derived class.
Collider2D::~Collider2D() {}

void Collider2D::InitializeClass()
{
    // The last argument of each registration is the payload type and has to agree with what the
    // handler reads through GetData. The layers handler reads no payload, so it passes null.
    MessageHandler& handler = GetMessageHandler();
    const TypeRecord& type = *TypeOf<Collider2D>();
    handler.RegisterMessageCallback(type, EngineMessages::OnTransformChanged, &HandleTransformChanged, TypeOf<int>());
    handler.RegisterMessageCallback(type, EngineMessages::OnLayersChanged, &HandleLayersChanged, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnDidAddComponent, &HandleDidAddComponent,
                                    EngineMessages::OnDidAddComponent.parameterType);
    handler.RegisterMessageCallback(type, EngineMessages::OnDidRemoveComponent, &HandleDidRemoveComponent,
                                    EngineMessages::OnDidRemoveComponent.parameterType);
    handler.RegisterMessageCallback(type, EngineMessages::OnSetPolygon2D, &HandleSetPolygon2D,
                                    EngineMessages::OnSetPolygon2D.parameterType);
    handler.RegisterMessageCallback(type, EngineMessages::OnCompositeColliderAdded, &HandleCompositeAdded,
                                    EngineMessages::OnCompositeColliderAdded.parameterType);
    handler.RegisterMessageCallback(type, EngineMessages::OnCompositeColliderRemoved, &HandleCompositeRemoved,
                                    EngineMessages::OnCompositeColliderRemoved.parameterType);
}

// The order of these calls is the order of the fields in serialized data, so moving one changes
// the layout of a binary stream.
template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    transfer.Transfer(m_UsedByComposite, "m_UsedByComposite", kColliderUsedByCompositeFlags);
    // Pads after the run of bools so that m_Offset starts on an aligned position.
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset", kTransferUsingFlowMappingStyle);
}
MORVA_IMPLEMENT_TRANSFERS(Collider2D)
MORVA_EXPORT_TRANSFER_TEMPLATE(Collider2D)

// [SECTION] Object and component overrides
void Collider2D::Reset()
{
    // Only the stored settings go back to their defaults. Shapes that already exist keep what they
    // were built with until the next rebuild.
    Super::Reset();
    m_Density = 1.0f;
    m_Material = nullptr;
    m_Offset = Vector2f(0.0f, 0.0f);
    m_IsTrigger = m_UsedByEffector = m_UsedByComposite = false;
}

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Out-of-range densities are clamped rather than refused: -2 becomes 0 and 2,000,000 becomes
    // 1,000,000.
    if (m_Density < 0.0f)
        m_Density = 0.0f;
    else if (m_Density > kColliderMaximumValue)
        m_Density = kColliderMaximumValue;
    // One bad component resets both: (NaN, 3) becomes (0, 0), not (0, 3).
    m_Offset = ZeroIfNotFinite(m_Offset);
    // Loaded data can carry the flag for a collider kind that has nothing to give a composite.
    // Clearing it here keeps the stored flag in line with what SetUsedByComposite allows.
    if (GetCompositeShapeKind() == kCompositeShapeNone)
        m_UsedByComposite = false;
}

bool Collider2D::IsGameObjectActive() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

void Collider2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // An inactive object builds nothing and looks nothing up; the awake that comes with its
    // activation does both.
    if (!IsGameObjectActive())
        return;
    Effector2D* effector = GetGameObject().QueryComponent<Effector2D>();
    m_Effector = effector != nullptr ? effector->GetInstanceID() : kInstanceIDNone;
    // The reference must be set before IsCompositeMember is asked, because that test reads it.
    SetCompositeReference(FindCompositeCollider(nullptr));
    const bool member = IsCompositeMember();
    const int loaded = kColliderAwakeLoadedFromFile | kColliderAwakeLoadedThreaded;
    // Creation by code and activation always build. A plain load builds only when the composite
    // does not already hold this collider's outline. So mode 1 on a member skips the build, while
    // mode 9 (loaded and activated) does not.
    if ((mode & (kColliderAwakeCreatedByCode | kColliderAwakeActivated)) != 0 || ((mode & loaded) != 0 && !member))
    {
        // A repeated awake may find shapes still in place, and CreateShapes would add a second set
        // beside them.
        if (!m_Shapes.empty())
            DestroyShapes(kColliderDestroyRebuild, true);
        CreateShapes(nullptr);
    }
    else if ((mode & loaded) != 0)
    {
        CompositeCollider2D* composite = GetComposite();
        // A member has no shapes to find its rigidbody by, so the composite's body is used.
        // Without this the cached scale would stay at the constructor's zero, and a scale of (1,
        // 1, 1) would count as changed at the next transform message.
        RefreshCachedBodyScale(GetRigidbodyOfBody(composite != nullptr ? composite->GetShapeBody() : nullptr));
    }
    else if (mode == 0 || (mode & kColliderAwakeAnimated) != 0)
        RecreateShapes(nullptr);
}

void Collider2D::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    // The base class stores the new state first, because CreateShapes refuses to build while
    // GetEnabled is false.
    Super::SetEnabled(enabled);
    if (!enabled)
        DestroyShapes(kColliderDestroyDisabling, true);
    else if (IsGameObjectActive())
        CreateShapes(nullptr);
}

void Collider2D::Deactivate(DeactivateOperation operation)
{
    // Exit callbacks are not asked for when the game object itself is about to be destroyed.
    DestroyShapes(kColliderDestroyDeactivation, operation != kDeactivateWillDestroyGameObject);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveIgnoredPairs(this);
    Super::Deactivate(operation);
}

void Collider2D::CleanupBeforeDestroy()
{
    // Normally Deactivate has emptied the list already; this catches shapes that are still there,
    // without exit callbacks.
    if (!m_Shapes.empty())
        DestroyShapes(kColliderDestroyDeactivation, false);
    // The listener's, whether or not the manager is still published.
    if (Physics2DState* state = Physics2DState::Get())
        if (CollisionListener2D* listener = state->GetContactListener())
            listener->DropCallbacks(this);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveIgnoredPairs(this);
    // A composite member owns no shapes, so the block above does not run for it and its table
    // entry has to be taken out here. After a deactivation the reference is already cleared and
    // this does nothing.
    if (CompositeCollider2D* composite = GetComposite())
        RemoveFromComposite(*composite, *this);
    m_Composite = kInstanceIDNone;
    Super::CleanupBeforeDestroy();
}

// [SECTION] References
Effector2D* Collider2D::GetEffector() const
{
    Object* object = Object::IDToPointer(m_Effector);
    // The type is checked as well as the pointer, so an ID that resolves to some other kind of
    // object reads as no effector. GetComposite works the same way.
    return object != nullptr && object->Is<Effector2D>() ? static_cast<Effector2D*>(object) : nullptr;
}

CompositeCollider2D* Collider2D::GetComposite() const
{
    Object* object = Object::IDToPointer(m_Composite);
    return object != nullptr && object->Is<CompositeCollider2D>() ? static_cast<CompositeCollider2D*>(object) : nullptr;
}

void Collider2D::SetCompositeReference(CompositeCollider2D* composite)
{
    m_Composite = composite != nullptr ? composite->GetInstanceID() : kInstanceIDNone;
}

PhysicsMaterial2D* Collider2D::GetMaterial() const
{
    return m_Material;
}

void Collider2D::SetMaterial(PhysicsMaterial2D* material)
{
    // No rebuild is needed: friction and bounciness are written into the existing fixtures, so
    // contacts and callbacks carry on undisturbed.
    m_Material = material;
    UpdateFixtureMaterial();
}

void Collider2D::SetDensity(float density)
{
    // Negated so that NaN becomes 0 along with the negative values.
    if (!(density >= 0.0f))
        density = 0.0f;
    m_Density = density > kColliderMaximumValue ? kColliderMaximumValue : density;
    RebuildIfBuilt();
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    // Whether a shape is a sensor is set from the shape definition in CreateShapes, so the change
    // takes effect through a rebuild.
    m_IsTrigger = trigger;
    RebuildIfBuilt();
}

void Collider2D::SetUsedByEffector(bool used)
{
    if (used == m_UsedByEffector)
        return;
    m_UsedByEffector = used;
    RebuildIfBuilt();
}

void Collider2D::SetUsedByComposite(bool used)
{
    // Done before the comparison, so asking a collider that cannot join a composite returns
    // without a rebuild.
    if (GetCompositeShapeKind() == kCompositeShapeNone)
        used = false;
    if (used == m_UsedByComposite)
        return;
    // Stored before the rebuild, which depends on it: CreateShapes reads the flag to choose
    // between own shapes and the composite, and RecreateShapes removes the composite's entry when
    // the flag has gone off.
    m_UsedByComposite = used;
    RebuildIfBuilt();
}

b2Body* Collider2D::GetShapeBody() const
{
    // All shapes share one body, so the first speaks for the rest. For a collider that feeds a
    // composite this is null, and the composite's body has to be asked for instead.
    return m_Shapes.empty() ? nullptr : m_Shapes[0]->GetBody();
}

// [SECTION] Attachment
Rigidbody2D* Collider2D::GetAttachedRigidbody(bool search) const
{
    if (!m_Shapes.empty())
    {
        Rigidbody2D* rigidbody = GetRigidbodyOfBody(m_Shapes[0]->GetBody());
        // With search, shapes on the ground body yield no rigidbody and the walk up the parents
        // goes on. It can then return an inactive Rigidbody2D that ComputeBodyMatrix would pass
        // over.
        if (rigidbody != nullptr || !search)
            return rigidbody;
    }
    else if (!search)
        return nullptr;
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    if (Rigidbody2D* own = go->QueryComponent<Rigidbody2D>())
        return own;
    Transform* transform = go->QueryTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr; parent = parent->GetParent())
        if (GameObject* above = parent->GetGameObjectPtr())
            if (Rigidbody2D* found = above->QueryComponent<Rigidbody2D>())
                return found;
    return nullptr;
}

CompositeCollider2D* Collider2D::FindCompositeCollider(const Rigidbody2D* rigidbody) const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    // The nearest composite up the parents, no farther than the rigidbody's object: the
    // composite and its members then share one body.
    const Rigidbody2D* boundary = rigidbody != nullptr ? rigidbody : Rigidbody2D::FindAttachedRigidbody(go, nullptr);
    // Without a rigidbody last stays null and matches no object, so the search runs up to the
    // root.
    const GameObject* last = boundary != nullptr ? boundary->GetGameObjectPtr() : nullptr;
    for (Transform* transform = go->QueryTransform(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* object = transform->GetGameObjectPtr();
        if (object == nullptr)
            continue;
        // Tested before the boundary check, so a composite on the rigidbody's own object is still
        // found.
        if (CompositeCollider2D* composite = object->QueryComponent<CompositeCollider2D>())
            return composite;
        if (object == last)
            break;
    }
    return nullptr;
}

void Collider2D::ComputeBodyMatrix(b2Body*& body, Matrix4x4f& colliderToBody, const Rigidbody2D* ignored) const
{
    // The choice runs from the own rigidbody to the nearest usable ancestor and then the ground
    // body. A body holds only position and angle, so only those are undone and scale stays in the
    // matrix. Without a transform the body stays null and CreateShapes gives up.
    body = nullptr;
    colliderToBody = Matrix4x4f::identity;
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    const Matrix4x4f local = transform->GetLocalToWorldMatrix();

    Rigidbody2D* own = go->QueryComponent<Rigidbody2D>();
    if (own != nullptr && own != ignored && go->IsActiveInHierarchy() && own->GetBody() != nullptr)
    {
        body = own->GetBody();
        // A composite gathers outlines that its members have already brought into body space, so
        // the identity is right for it; the matrix below would apply the scale twice.
        if (Is<CompositeCollider2D>())
            return;
        Matrix4x4f unplaced = local;
        // The body sits at this transform's own position, so only the turn has to be undone. With
        // a 90 degree turn and scale (2, 1), local takes (1, 0) to (0, 2), and the inverse turn
        // brings that to (2, 0): scaled but not rotated.
        unplaced.Get(0, 3) = unplaced.Get(1, 3) = unplaced.Get(2, 3) = 0.0f;
        colliderToBody = InverseTurn(RotationToPlaneAngle(transform->GetRotation()));
        colliderToBody *= unplaced;
        return;
    }
    for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        GameObject* above = parent->GetGameObjectPtr();
        Rigidbody2D* rigidbody = above != nullptr ? above->QueryComponent<Rigidbody2D>() : nullptr;
        // An ancestor that is inactive, has no body or is going away is skipped, not treated as
        // the end, so a rigidbody higher up can still take the shapes.
        if (rigidbody == nullptr || rigidbody == ignored || !above->IsActiveInHierarchy() || rigidbody->GetBody() == nullptr)
            continue;
        body = rigidbody->GetBody();
        Matrix4x4f inverse = InverseTurn(RotationToPlaneAngle(parent->GetRotation()));
        const Vector3f p = parent->GetPosition();
        const float c = inverse.Get(0, 0), s = inverse.Get(1, 0);
        // The inverse of a turn and move is the inverse turn applied to -p. For a parent at (3, 0)
        // turned 90 degrees, c = 0 and s = -1 give the translation (0, 3); the inverse turn takes
        // (3, 0) to (0, -3), and the sum is the body's origin.
        inverse.Get(0, 3) = -(c * p.x - s * p.y);
        inverse.Get(1, 3) = -(s * p.x + c * p.y);
        inverse.Get(2, 3) = -p.z;
        colliderToBody = inverse;
        colliderToBody *= local;
        return;
    }
    Physics2DState* state = Physics2DState::Get();
    body = state != nullptr ? state->GetGroundBody() : nullptr;
    // Local-to-world serves unchanged, which takes the ground body to lie unturned at the world's
    // origin.
    colliderToBody = local;
}

void Collider2D::RefreshCachedBodyScale(const Rigidbody2D* rigidbody)
{
    const Transform* transform = rigidbody != nullptr ? rigidbody->GetTransformPtr() : nullptr;
    // This is the local scale, not the world scale. OnTransformChanged computes the same value,
    // including the (1, 1, 1) for no rigidbody, so the two must stay alike.
    m_CachedBodyScale = transform != nullptr ? transform->GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
}

bool Collider2D::FeedsComposite(const CompositeCollider2D* composite) const
{
    // Tells whether the collider should hand its outline over, not whether it has. Between setting
    // the reference and the first build this is true while IsCompositeMember is still false.
    return composite != nullptr && m_UsedByComposite && GetCompositeShapeKind() != kCompositeShapeNone;
}

bool Collider2D::IsCompositeMember() const
{
    const CompositeCollider2D* composite = GetComposite();
    return FeedsComposite(composite) && composite->FindSubCollider(GetInstanceID()) != nullptr;
}

// [SECTION] Building
bool Collider2D::CreateShapes(Rigidbody2D* hint)
{
    if (!IsGameObjectActive() || !GetEnabled())
        return false;
    b2World* world = GetCollider2DWorld();
    // Box2D does not allow fixtures to be created while the world is stepping.
    if (world == nullptr || world->IsLocked())
        return false;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    ComputeBodyMatrix(body, matrix, hint);
    if (body == nullptr)
        return false;
    Rigidbody2D* rigidbody = GetRigidbodyOfBody(body);
    // The lookup is bounded by the rigidbody that was really chosen, which may differ from before
    // because the hint was left out of the choice.
    if (hint != nullptr)
        SetCompositeReference(FindCompositeCollider(rigidbody));

    CompositeCollider2D* composite = GetComposite();
    const CompositeShapeKind2D kind = GetCompositeShapeKind();
    const bool feeds = FeedsComposite(composite);
    ColliderShapeList2D shapes;
    // A collider that feeds outline paths needs no shapes and skips BuildShapes; one that feeds
    // polygons builds them as usual and passes them on.
    if (!(feeds && kind == kCompositeShapePaths) && !BuildShapes(shapes, matrix))
    {
        if (feeds)
            AddCompositePolygons(*composite, *this, shapes);
        return false;
    }
    if (feeds)
    {
        if (kind == kCompositeShapePolygons)
            AddCompositePolygons(*composite, *this, shapes);
        else
        {
            CompositeIntegerPaths2D paths;
            const bool built = BuildCompositePaths(paths, matrix);
            // Handed over before built is tested, since an empty set of paths is what empties the
            // entry.
            AddCompositePaths(*composite, *this, paths);
            if (!built)
                return false;
        }
    }
    else
    {
        PhysicsShapeDef2D def;
        ResolveFrictionAndBounciness(def.friction, def.restitution);
        // The collider's own density counts only on a dynamic body with automatic mass. On a
        // kinematic body a density of 5 is ignored and the shapes get 1.
        const bool weighed = rigidbody != nullptr && rigidbody->GetUseAutoMass() && rigidbody->GetBodyType() == kRigidbodyDynamic;
        def.density = weighed ? m_Density : 1.0f;
        def.isSensor = m_IsTrigger;
        def.owner = this;
        m_Shapes.reserve(shapes.size());
        for (size_t i = 0; i < shapes.size(); ++i)
            if (PhysicsShape2D* shape = CreateShapeFromList2D(*body, shapes, i, def))
                m_Shapes.push_back(shape);
        if (rigidbody != nullptr)
            rigidbody->RecalculateMass();
        // The broad phase pairs the new proxies now: its buffer of moved proxies, which every
        // later destruction searches, stays short however often shapes are rebuilt between steps.
        if (!m_Shapes.empty())
            const_cast<b2ContactManager&>(world->GetContactManager()).FindNewContacts();
    }
    // Recorded only by a build that succeeded, for composite members too. OnTransformChanged
    // compares against it to decide whether a rebuild is due.
    m_ColliderToBody = matrix;
    RefreshCachedBodyScale(rigidbody);
    return true;
}

void Collider2D::DestroyShapes(ColliderDestroyMode2D mode, bool sendExitCallbacks)
{
    b2World* world = GetCollider2DWorld();
    // Nothing at all happens during a step: shapes, callbacks and composite entry stay as they
    // are.
    if (world != nullptr && world->IsLocked())
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    if (!m_Shapes.empty())
    {
        // Must run while the shapes still exist. The pairs are kept for a recheck, so a rebuild in
        // place need not produce an exit and a new enter.
        if (mode == kColliderDestroyRebuild && manager != nullptr)
            manager->RecheckColliderCallbacks(this);
        // Fetched before the loop, because the body can only be reached through the first shape.
        Rigidbody2D* rigidbody = GetRigidbodyOfBody(GetShapeBody());
        for (PhysicsShape2D* shape : m_Shapes)
            DestroyShape2D(shape);
        m_Shapes.free_memory();
        if (rigidbody != nullptr)
            rigidbody->RecalculateMass();
        if (world != nullptr && !IsWorldPlaying())
            const_cast<b2ContactManager&>(world->GetContactManager()).FindNewContacts();
    }
    m_ColliderToBody = Matrix4x4f::identity;
    // A rebuild leaves the callbacks and the composite's entry alone; the CreateShapes that
    // follows replaces the entry.
    if (mode == kColliderDestroyRebuild)
        return;
    if (manager != nullptr)
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        if (settings != nullptr && settings->GetCallbacksOnDisable())
            manager->FlushColliderCallbacks(this, sendExitCallbacks);
        else if (mode == kColliderDestroyDeactivation || mode == kColliderDestroyIgnoringRigidbody)
            manager->DropColliderCallbacks(this);
        if (mode != kColliderDestroyIgnoringRigidbody)
            manager->StopDeliveriesNaming(this);
    }
    if (CompositeCollider2D* composite = GetComposite())
        if (composite->FindSubCollider(GetInstanceID()) != nullptr)
            RemoveFromComposite(*composite, *this);
    // Only deactivation forgets the composite, and AwakeAfterLoad finds it again. Disabling keeps
    // the reference, since SetEnabled(true) calls CreateShapes without a new lookup.
    if (mode == kColliderDestroyDeactivation)
        m_Composite = kInstanceIDNone;
}

void Collider2D::RecreateShapes(Rigidbody2D* ignoredRigidbody)
{
    const ColliderDestroyMode2D mode = ignoredRigidbody != nullptr ? kColliderDestroyIgnoringRigidbody : kColliderDestroyRebuild;
    CompositeCollider2D* composite = GetComposite();
    if (IsCompositeMember())
    {
        // Destroying in the ignoring mode takes the entry out of the composite, and CreateShapes
        // below puts it back; holding regeneration off avoids an outline without this collider in
        // between.
        composite->SetRegenerationSuppressed(true);
        DestroyShapes(mode, true);
        composite->SetRegenerationSuppressed(false);
    }
    else
    {
        // Has to come before the destroy: the contacts are found through the body of the shapes,
        // which is unknown once they are gone.
        WakeTouchingBodies();
        DestroyShapes(mode, true);
    }
    composite = GetComposite();
    // Covers the flag having just been switched off. The collider then no longer counts as a
    // member, and a plain rebuild leaves the old entry in the composite's table.
    if (!m_UsedByComposite && composite != nullptr && composite->FindSubCollider(GetInstanceID()) != nullptr)
        RemoveFromComposite(*composite, *this);
    if (GetEnabled() && IsGameObjectActive())
        CreateShapes(ignoredRigidbody);
    if (Rigidbody2D* rigidbody = GetRigidbodyOfBody(GetShapeBody()))
        rigidbody->SetSleeping(false);
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    if (SquaredDistance(offset, m_Offset) <= kColliderOffsetTolerance)
        return;
    m_Offset = offset;
    RecreateShapes(nullptr);
}

bool Collider2D::BuildCompositePaths(CompositeIntegerPaths2D&, const Matrix4x4f&)
{
    // The default for colliders that give a composite polygons or nothing.
    return false;
}

void Collider2D::SetFromPolygon2D(const Polygon2D&) {}

// [SECTION] Materials and filtering
void Collider2D::ResolveFrictionAndBounciness(float& friction, float& bounciness) const
{
    // The first material found wins: the collider's, the rigidbody's, then the settings' default;
    // with none, friction is 0.4 and bounciness 0. The rigidbody is searched for because
    // CreateShapes calls this while the collider has no shapes yet.
    const PhysicsMaterial2D* material = m_Material;
    if (material == nullptr)
        if (Rigidbody2D* rigidbody = GetAttachedRigidbody(true))
            material = rigidbody->GetMaterial();
    if (material == nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettings())
            material = settings->GetDefaultMaterial();
    friction = material != nullptr ? material->GetFriction() : kColliderDefaultFriction;
    bounciness = material != nullptr ? material->GetBounciness() : 0.0f;
}

void Collider2D::UpdateFixtureMaterial()
{
    if (m_Shapes.empty())
        return;
    float friction, bounciness;
    ResolveFrictionAndBounciness(friction, bounciness);
    for (PhysicsShape2D* shape : m_Shapes)
        for (int i = 0; i < shape->GetFixtureCount(); ++i)
        {
            // Box2D mixes these values when a contact is created, so the new ones show in contacts
            // made from then on.
            shape->GetFixture(i)->SetFriction(friction);
            shape->GetFixture(i)->SetRestitution(bounciness);
        }
}

void Collider2D::RefilterFixtures()
{
    if (m_Shapes.empty())
        return;
    b2World* world = GetCollider2DWorld();
    if (world == nullptr || world->IsLocked())
        return;
    for (PhysicsShape2D* shape : m_Shapes)
        for (int i = 0; i < shape->GetFixtureCount(); ++i)
            shape->GetFixture(i)->Refilter();
    WakeLibraryBody(*GetShapeBody());
}

void Collider2D::WakeTouchingBodies()
{
    b2Body* body = GetShapeBody();
    if (body == nullptr)
        return;
    // The list belongs to the body, so it includes contacts of other colliders on it, and pairs
    // whose bounds overlap without touching.
    for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
    {
        b2Contact* contact = edge->contact;
        if (IsContactDisabledByEffector(*contact))
            continue;
        WakeLibraryBody(*contact->GetFixtureA()->GetBody());
        WakeLibraryBody(*contact->GetFixtureB()->GetBody());
    }
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    // A collider without shapes, such as a composite member, contains no point.
    for (const PhysicsShape2D* shape : m_Shapes)
        if (TestPoint(*shape, b2Vec2(point.x, point.y)))
            return true;
    return false;
}

void Collider2D::AttachToRigidbody(Rigidbody2D& rigidbody)
{
    // Leaves the old composite before the reference is replaced; afterwards the old table could no
    // longer be reached from here.
    if (CompositeCollider2D* composite = GetComposite())
        if (composite->FindSubCollider(GetInstanceID()) != nullptr)
            RemoveFromComposite(*composite, *this);
    SetCompositeReference(FindCompositeCollider(&rigidbody));
    if (GetEnabled())
        RecreateShapes(nullptr);
}

void Collider2D::ToScriptHit(RaycastHit2D& hit)
{
    ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(hit.collider);
    // From here on the field holds a script object and must not be used as a Collider2D, nor may
    // the hit be converted twice.
    hit.collider = reinterpret_cast<Collider2D*>(wrapper);
}

// [SECTION] Message handlers
void Collider2D::OnTransformChanged(int flags)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || (manager != nullptr && !manager->GetColliderTransformMessages()))
        return;
    if ((flags & kParentChanged) != 0)
    {
        CompositeCollider2D* composite = GetComposite();
        const bool member = FeedsComposite(composite);
        // A member has no body of its own, so its former rigidbody is read from the composite.
        b2Body* oldBody = member ? composite->GetShapeBody() : GetShapeBody();
        Rigidbody2D* oldRigidbody = GetRigidbodyOfBody(oldBody);
        Rigidbody2D* newRigidbody = Rigidbody2D::FindAttachedRigidbody(GetGameObjectPtr(), nullptr);
        if (member || newRigidbody != oldRigidbody)
        {
            if (member && composite->FindSubCollider(GetInstanceID()) != nullptr)
                RemoveFromComposite(*composite, *this);
            SetCompositeReference(FindCompositeCollider(newRigidbody));
            // Passing the old rigidbody keeps it from being chosen again and ends the pairs made
            // on it. With the rigidbody unchanged, null gives a plain rebuild.
            RecreateShapes(newRigidbody != oldRigidbody ? oldRigidbody : nullptr);
            return;
        }
    }
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    ComputeBodyMatrix(body, matrix, nullptr);
    const Rigidbody2D* rigidbody = GetRigidbodyOfBody(body);
    const Transform* transform = rigidbody != nullptr ? rigidbody->GetTransformPtr() : nullptr;
    const Vector3f scale = transform != nullptr ? transform->GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
    const Vector3f d = scale - m_CachedBodyScale;
    // Moving body and collider together changes nothing: with a child at (1, 0), a parent going
    // from (0, 0) to (5, 0) leaves the matrix translation at 1. The scale is compared separately
    // because a composite beside its rigidbody has the identity matrix at any scale.
    if (Dot(d, d) <= kColliderScaleTolerance && CompareApproximately4x4(matrix, m_ColliderToBody, kColliderMatrixTolerance))
        return;
    if ((flags & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0)
        RecreateShapes(nullptr);
}

void Collider2D::OnCompositeColliderAdded(CompositeCollider2D& composite)
{
    if (&composite == GetComposite() || Is<CompositeCollider2D>())
        return;
    // Two colliders without a rigidbody both give null and so count as sharing a body.
    if (GetAttachedRigidbody(true) != composite.GetAttachedRigidbody(true))
        return;
    if (!m_UsedByComposite)
    {
        // Only remembered, so that a later SetUsedByComposite(true) finds the composite without a
        // lookup.
        SetCompositeReference(&composite);
        return;
    }
    // The collider's own shapes go first; with the new reference set, CreateShapes then hands the
    // outline over instead of building them again.
    DestroyShapes(kColliderDestroyRebuild, true);
    SetCompositeReference(&composite);
    if (GetEnabled() && IsGameObjectActive())
        CreateShapes(nullptr);
}

void Collider2D::OnCompositeColliderRemoved(CompositeCollider2D& composite)
{
    if (Is<CompositeCollider2D>())
        return;
    if (GetAttachedRigidbody(true) != composite.GetAttachedRigidbody(true))
        return;
    if (!m_UsedByComposite)
    {
        m_Composite = kInstanceIDNone;
        return;
    }
    DestroyShapes(kColliderDestroyRebuild, true);
    // Cleared before the build, so that FeedsComposite is false and the collider gets shapes of
    // its own again.
    m_Composite = kInstanceIDNone;
    if (GetEnabled() && IsGameObjectActive())
        CreateShapes(nullptr);
}

void Collider2D::OnDidAddComponent(Morva::Component* component)
{
    // Keeps the ID current between awakes, since AwakeAfterLoad is the only other place that looks
    // the effector up.
    if (component != nullptr && component->Is<Effector2D>())
        m_Effector = component->GetInstanceID();
}

void Collider2D::OnDidRemoveComponent(Morva::Component* component)
{
    if (component != nullptr && component->Is<Effector2D>() && m_Effector != kInstanceIDNone)
        m_Effector = kInstanceIDNone;
}
