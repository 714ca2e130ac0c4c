#include "Runtime/Physics/PrimitiveColliders.h"

#include <math.h>

#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Renderers/Renderer.h"

MORVA_ATTACH_CLASS(BoxCollider, 65);
MORVA_ATTACH_CLASS(SphereCollider, 135);
MORVA_ATTACH_CLASS(CapsuleCollider, 136);

namespace
{
    const float kMinimumHalfExtent = 1.1920929e-7f;
    const float kMinimumRadius = 1e-5f;
    const uint32_t kExplicitPoseChange = kColliderExplicitChange | kColliderPositionChanged | kColliderRotationChanged;

    const char kNegativeSizeText[] =
        "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is likely "
        "to give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the convex "
        "MeshCollider.";
    const char kStaticBatchText[] =
        "BoxColliders created at Runtime does not work well with Statically Combined meshes.\nStatically Combined meshes "
        "cannot be expected to have the same size as the original Mesh.\nPlease either add the BoxColliders in the Editor or "
        "avoid setting the GameObject to Static.";

    Vector3f ScaleOf(const Collider& collider, const Vector3f& extra)
    {
        const Transform* transform = collider.GetGameObjectPtr() != nullptr ? collider.GetGameObject().QueryTransform() : nullptr;
        const Vector3f lossy = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
        return Vector3f(lossy.x * extra.x, lossy.y * extra.y, lossy.z * extra.z);
    }

    Vector3f WorldPoint(const Collider& collider, const Vector3f& local)
    {
        const Transform* transform = collider.GetGameObjectPtr() != nullptr ? collider.GetGameObject().QueryTransform() : nullptr;
        return transform != nullptr ? transform->TransformPoint(local) : local;
    }

    // The renderer's bounds in the object's own space; false without a renderer or bounds.
    bool LocalRendererBounds(const Collider& collider, AABB& bounds, bool& staticallyCombined)
    {
        staticallyCombined = false;
        GameObject* go = collider.GetGameObjectPtr();
        Renderer* renderer = go != nullptr ? go->QueryComponent<Renderer>() : nullptr;
        if (renderer == nullptr)
            return false;
        staticallyCombined = renderer->Is<MeshRenderer>() && renderer->GetStaticBatchInfo().subMeshCount != 0;
        bounds = renderer->GetLocalAABB();
        return !(bounds.m_Extent == Vector3f(0, 0, 0));
    }
}

// [SECTION] BoxCollider
BoxCollider::BoxCollider(MemLabelIdentifier label, CreationMode mode)
    : Collider(label, mode), m_Center(0, 0, 0), m_Size(1, 1, 1)
{
    m_NegativeSizeWarning.message = kNegativeSizeText;
    m_NegativeSizeWarning.object = this;
    m_NegativeSizeWarning.isWarning = 1;
    m_StaticBatchWarning.message = kStaticBatchText;
    m_StaticBatchWarning.object = this;
    m_StaticBatchWarning.isWarning = 1;
}

BoxCollider::~BoxCollider()
{
    m_NegativeSizeWarning.RemoveFromList();
    m_StaticBatchWarning.RemoveFromList();
}

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Before version 2 the box stored half its size.
    if (TransferFunction::IsConvertingRead() && transfer.IsStoredVersionAtMost(1))
    {
        Vector3f extents = m_Size * 0.5f;
        transfer.Transfer(extents, "m_Extents");
        m_Size = extents * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
}
MORVA_IMPLEMENT_TRANSFERS(BoxCollider)

void BoxCollider::CleanupBeforeDestroy()
{
    m_NegativeSizeWarning.RemoveFromList();
    m_StaticBatchWarning.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void BoxCollider::AwakeAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        UpdateShapeGeometry();
        TransformChanged(kExplicitPoseChange);
    }
    Super::AwakeAfterLoad(mode);
}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Size = Vector3f(1, 1, 1);
}

void BoxCollider::ResetToContext()
{
    AABB bounds;
    bool staticallyCombined = false;
    if (LocalRendererBounds(*this, bounds, staticallyCombined))
    {
        SetSize(bounds.m_Extent * 2.0f);
        SetCenter(bounds.m_Center);
        m_StaticBatchWarning.RemoveFromList();
        if (staticallyCombined && m_Shape != nullptr)
            if (PhysicsManager* manager = GetPhysicsManagerIfExists())
                manager->QueueColliderWarning(m_StaticBatchWarning);
        return;
    }
    SetSize(Vector3f(1, 1, 1));
    SetCenter(Vector3f(0, 0, 0));
}

Vector3f BoxCollider::GetEffectiveHalfExtents(const Vector3f& extraScale)
{
    const Vector3f scale = ScaleOf(*this, extraScale);
    Vector3f half(m_Size.x * scale.x * 0.5f, m_Size.y * scale.y * 0.5f, m_Size.z * scale.z * 0.5f);
    bool negative = false;
    for (int axis = 0; axis < 3; ++axis)
        if (half[axis] < 0.0f)
        {
            half[axis] = -half[axis];
            negative = true;
        }
    m_NegativeSizeWarning.RemoveFromList();
    if (negative && m_Shape != nullptr)
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->QueueColliderWarning(m_NegativeSizeWarning);
    for (int axis = 0; axis < 3; ++axis)
        if (!(half[axis] >= kMinimumHalfExtent))
            half[axis] = kMinimumHalfExtent;
    return half;
}

Vector3f BoxCollider::GetWorldCenter() const { return WorldPoint(*this, m_Center); }

void BoxCollider::CreateShape(Rigidbody* ignoredRigidbody)
{
    ReleaseShape();
    CreateShapeWithGeometry(physicskit::BoxGeometry(GetEffectiveHalfExtents()), ignoredRigidbody);
}

void BoxCollider::UpdateShapeGeometry()
{
    physicskit::BoxGeometry box;
    if (m_Shape == nullptr || !m_Shape->getBoxGeometry(box))
        return;
    box.halfExtents = GetEffectiveHalfExtents();
    m_Shape->setGeometry(box);
}

void BoxCollider::ReleaseShape()
{
    m_NegativeSizeWarning.RemoveFromList();
    m_StaticBatchWarning.RemoveFromList();
    Super::ReleaseShape();
}

void BoxCollider::GetShapeWorldPose(const Transform& transform, Vector3f& position, Quaternionf& rotation) const
{
    position = transform.TransformPoint(m_Center);
    rotation = transform.GetRotation();
}

void BoxCollider::TransformChanged(uint32_t changeMask)
{
    Collider::TransformChanged(changeMask);
    ApplyTransformChangeToShape(changeMask);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size == m_Size)
        return;
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    UpdateShapeGeometry();
    UpdateAttachedRigidbodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kExplicitPoseChange);
}

// [SECTION] SphereCollider
SphereCollider::SphereCollider(MemLabelIdentifier label, CreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Center(0, 0, 0)
{
}

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}
MORVA_IMPLEMENT_TRANSFERS(SphereCollider)

void SphereCollider::AwakeAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        UpdateShapeGeometry();
        TransformChanged(kExplicitPoseChange);
    }
    Super::AwakeAfterLoad(mode);
}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

void SphereCollider::ResetToContext()
{
    AABB bounds;
    bool staticallyCombined = false;
    if (LocalRendererBounds(*this, bounds, staticallyCombined))
    {
        const Vector3f e = bounds.m_Extent;
        SetRadius(fmaxf(e.x, fmaxf(e.y, e.z)));
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0, 0, 0));
}

float SphereCollider::GetEffectiveRadius(const Vector3f& extraScale) const
{
    const Vector3f scale = ScaleOf(*this, extraScale);
    const float largest = fmaxf(fabsf(scale.x), fmaxf(fabsf(scale.y), fabsf(scale.z)));
    const float radius = fabsf(m_Radius * largest);
    return radius >= kMinimumRadius ? radius : kMinimumRadius;
}

Vector3f SphereCollider::GetWorldCenter() const { return WorldPoint(*this, m_Center); }

void SphereCollider::CreateShape(Rigidbody* ignoredRigidbody)
{
    ReleaseShape();
    CreateShapeWithGeometry(physicskit::SphereGeometry(GetEffectiveRadius()), ignoredRigidbody);
}

void SphereCollider::UpdateShapeGeometry()
{
    physicskit::SphereGeometry sphere;
    if (m_Shape == nullptr || !m_Shape->getSphereGeometry(sphere))
        return;
    sphere.radius = GetEffectiveRadius();
    m_Shape->setGeometry(sphere);
}

void SphereCollider::GetShapeWorldPose(const Transform& transform, Vector3f& position, Quaternionf& rotation) const
{
    position = transform.TransformPoint(m_Center);
    rotation = transform.GetRotation();
}

void SphereCollider::TransformChanged(uint32_t changeMask)
{
    Collider::TransformChanged(changeMask);
    ApplyTransformChangeToShape(changeMask);
}

AABB SphereCollider::GetBounds() const
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const float r = GetEffectiveRadius();
    return AABB(GetWorldCenter(), Vector3f(r, r, r));
}

void SphereCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    UpdateShapeGeometry();
    UpdateAttachedRigidbodyMass();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kExplicitPoseChange);
}

// [SECTION] CapsuleCollider
CapsuleCollider::CapsuleCollider(MemLabelIdentifier label, CreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Height(1.0f), m_Direction(kDirectionY), m_Center(0, 0, 0)
{
}

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}
MORVA_IMPLEMENT_TRANSFERS(CapsuleCollider)

Quaternionf CapsuleCollider::GetAxisRotation(int direction)
{
    switch (direction)
    {
        case kDirectionY: return Quaternionf(-0.0f, -0.0f, -0.70710677f, 0.70710677f);
        case kDirectionZ: return Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
        default: return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    }
}

void CapsuleCollider::AwakeAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        UpdateShapeGeometry();
        TransformChanged(kColliderExplicitChange);
    }
    Super::AwakeAfterLoad(mode);
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = kDirectionY;
    m_Center = Vector3f(0, 0, 0);
}

void CapsuleCollider::ResetToContext()
{
    AABB bounds;
    bool staticallyCombined = false;
    if (LocalRendererBounds(*this, bounds, staticallyCombined))
    {
        SetRadius(fmaxf(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(2.0f * bounds.m_Extent.y);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        SetCenter(Vector3f(0, 0, 0));
    }
    m_Direction = kDirectionY;
    if (m_Shape != nullptr)
        TransformChanged(kColliderExplicitChange);
}

void CapsuleCollider::GetEffectiveCapsule(float& radius, float& cylinderHeight, const Vector3f& extraScale) const
{
    const Vector3f scale = ScaleOf(*this, extraScale);
    const Vector3f s(fabsf(scale.x), fabsf(scale.y), fabsf(scale.z));
    const int d = m_Direction >= 0 && m_Direction <= 2 ? m_Direction : kDirectionY;
    const float r = m_Radius * fmaxf(s[(d + 1) % 3], s[(d + 2) % 3]);
    const float h = fmaxf(fabsf(m_Height * s[d]), kMinimumRadius) - 2.0f * r;
    radius = r >= kMinimumRadius ? r : kMinimumRadius;
    cylinderHeight = h >= kMinimumRadius ? h : kMinimumRadius;
}

Vector3f CapsuleCollider::GetWorldCenter() const { return WorldPoint(*this, m_Center); }

void CapsuleCollider::CreateShape(Rigidbody* ignoredRigidbody)
{
    ReleaseShape();
    float radius, height;
    GetEffectiveCapsule(radius, height);
    CreateShapeWithGeometry(physicskit::CapsuleGeometry(radius, 0.5f * height), ignoredRigidbody);
}

void CapsuleCollider::UpdateShapeGeometry()
{
    physicskit::CapsuleGeometry capsule;
    if (m_Shape == nullptr || !m_Shape->getCapsuleGeometry(capsule))
        return;
    float radius, height;
    GetEffectiveCapsule(radius, height);
    capsule.radius = radius;
    capsule.halfHeight = 0.5f * height;
    m_Shape->setGeometry(capsule);
}

void CapsuleCollider::GetShapeWorldPose(const Transform& transform, Vector3f& position, Quaternionf& rotation) const
{
    position = transform.TransformPoint(m_Center);
    rotation = transform.GetRotation() * GetAxisRotation(m_Direction);
}

void CapsuleCollider::TransformChanged(uint32_t changeMask)
{
    Collider::TransformChanged(changeMask);
    ApplyTransformChangeToShape(changeMask);
}

void CapsuleCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    // Every caller sets the height next: the half height stays until then.
    physicskit::CapsuleGeometry capsule;
    if (!m_Shape->getCapsuleGeometry(capsule))
        return;
    float effectiveRadius, height;
    GetEffectiveCapsule(effectiveRadius, height);
    capsule.radius = effectiveRadius;
    m_Shape->setGeometry(capsule);
    UpdateAttachedRigidbodyMass();
}

void CapsuleCollider::SetHeight(float height)
{
    if (height == m_Height)
        return;
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    physicskit::CapsuleGeometry capsule;
    if (!m_Shape->getCapsuleGeometry(capsule))
        return;
    float radius, cylinder;
    GetEffectiveCapsule(radius, cylinder);
    capsule.halfHeight = 0.5f * cylinder;
    m_Shape->setGeometry(capsule);
    UpdateAttachedRigidbodyMass();
}

void CapsuleCollider::SetDirection(int direction)
{
    if (direction == m_Direction)
        return;
    m_Direction = direction;
    if (m_Shape == nullptr)
        return;
    UpdateShapeGeometry();
    TransformChanged(kExplicitPoseChange);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kExplicitPoseChange);
}
