/*
 * Fits a box around the renderers that sample a proxy volume, picks a probe grid for it and keeps
 * two 3D textures that hold the grid's values for rendering. UpdateBoundingBox comes first,
 * because UpdateResolution sizes the grid from m_SamplingBox, and EnsureTextures then sizes the
 * textures from m_ActualResolution. FlipCurrentTexture next picks the texture to fill,
 * UploadTexture applies it and GetRenderData describes it. The sampling box is in world space in
 * the auto-world mode and in the object's space in the auto-local and custom modes, so the matrix
 * methods depend on the mode. In automatic refresh, a changed box or grid sets m_Dirty.
 */
#include "Runtime/Lighting/LightProbeProxyVolume.h"

#include <math.h>

#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"

MORVA_ATTACH_CLASS(LightProbeProxyVolume, 259);

namespace
{
    // A renderer's box counts only when its squared extent is above this.
    constexpr float kDegenerateExtentSqr = 1.1920929e-7f;
    // Light probe usage of the renderers that sample a proxy volume.
    constexpr int kLightProbeUsageProxyVolume = 2;
    // How the volume's textures are made: AwakeAfterLoad mode, hide flags.
    constexpr int kProxyTextureAwakeMode = 4;
    constexpr int kProxyTextureHideFlags = 61;
    // Has two uses: the start value of an empty min/max pair, and the mark in m_BoundingBoxSize of
    // a custom box that has not been fitted yet.
    const float kInfinity = INFINITY;

    // fminf and fmaxf return the other operand when one is NaN, so a NaN coordinate leaves its
    // axis unchanged instead of spoiling the bounds.
    void Grow(Vector3f& min, Vector3f& max, const Vector3f& p)
    {
        for (int i = 0; i < 3; ++i)
        {
            min[i] = fminf(min[i], p[i]);
            max[i] = fmaxf(max[i], p[i]);
        }
    }

    // Tests for the exact start values of SetInitial, so one axis that no point has reached is
    // enough to make the whole box count as empty.
    bool IsEmpty(const Vector3f& min, const Vector3f& max)
    {
        for (int i = 0; i < 3; ++i)
            if (min[i] == kInfinity || max[i] == -kInfinity)
                return true;
        return false;
    }

    // The proxy-volume renderers below transform, depth first (own components, then the
    // children in order), on objects active in the hierarchy; visit answers true to stop.
    template<class Visit>
    bool VisitProxyRenderers(Transform& transform, Visit& visit)
    {
        GameObject& go = transform.GetGameObject();
        // Returning here also skips the children, so an inactive object hides its whole subtree
        // from the bounds and from the search hint.
        if (!go.IsActiveInHierarchy())
            return false;
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            Morva::Component* component = go.GetComponentPtrAtIndex(i);
            if (component == nullptr || !component->IsDerivedFrom(*::TypeOf<Renderer>()))
                continue;
            Renderer& renderer = *static_cast<Renderer*>(component);
            // The usage test comes first, so visit is not called for other renderers. A true
            // answer unwinds through every recursion level, which lets a caller stop at the first
            // match.
            if (renderer.GetLightProbeUsage() == kLightProbeUsageProxyVolume && visit(renderer))
                return true;
        }
        for (int c = 0; c < transform.GetChildrenCount(); ++c)
            if (VisitProxyRenderers(transform.GetChild(c), visit))
                return true;
        return false;
    }

    void SetInitial(Vector3f& min, Vector3f& max)
    {
        min = Vector3f(kInfinity, kInfinity, kInfinity);
        max = Vector3f(-kInfinity, -kInfinity, -kInfinity);
    }
}

// Treats p as a column vector and ignores the matrix's bottom row, with no divide by w. It is
// therefore right for affine matrices only, not for projections.
Vector3f MultiplyPointAffine(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                    m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
}

// Bounds in the space worldToBox maps to. They are built from each renderer's own local box
// instead of its world box, which would add slack once the object is rotated. min and max are
// overwritten, and the result is finite even without a usable renderer.
void CalculateLocalBoundsOfRenderers(const Matrix4x4f& worldToBox, Transform& transform, Vector3f& min, Vector3f& max)
{
    SetInitial(min, max);
    auto visit = [&](Renderer& renderer) {
        const AABB& local = renderer.GetLocalAABB();
        // Renderers without any real size would otherwise pull the box towards their pivot.
        // Returning false only skips this one and the walk goes on.
        if (SqrMagnitude(local.GetExtent()) <= kDegenerateExtentSqr)
            return false;
        Matrix4x4f m = worldToBox;
        // The product applies the renderer's local-to-world matrix first and worldToBox second.
        m *= renderer.GetGameObject().QueryTransform()->GetLocalToWorldMatrix();
        // All eight corners are needed because the matrix may rotate the box, after which its old
        // min and max corners need not be the extremes. Bits 0, 1 and 2 of the counter choose the
        // sign of x, y and z: corner 5 is (+x, -y, +z).
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3f e = local.GetExtent();
            const Vector3f p = local.GetCenter() + Vector3f(corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y,
                                                            corner & 4 ? e.z : -e.z);
            Grow(min, max, MultiplyPointAffine(m, p));
        }
        return false;
    };
    VisitProxyRenderers(transform, visit);
    if (IsEmpty(min, max))
    {
        // Without a usable renderer the volume falls back to a box one unit wide around the origin
        // of the box space.
        min = Vector3f(-0.5f, -0.5f, -0.5f);
        max = Vector3f(0.5f, 0.5f, 0.5f);
    }
}

void CalculateWorldBoundsOfRenderers(Transform& transform, Vector3f& min, Vector3f& max)
{
    SetInitial(min, max);
    auto visit = [&](Renderer& renderer) {
        const AABB& world = renderer.GetWorldAABB();
        if (SqrMagnitude(world.GetExtent()) <= kDegenerateExtentSqr)
            return false;
        // Two opposite corners are enough here, since the box is already aligned to the world axes
        // in which the bounds are gathered.
        Grow(min, max, world.GetCenter() - world.GetExtent());
        Grow(min, max, world.GetCenter() + world.GetExtent());
        return false;
    };
    VisitProxyRenderers(transform, visit);
    if (IsEmpty(min, max))
    {
        // The fallback box has the same unit size as the local one, but must be placed at the
        // object because these bounds are in world space.
        const Vector3f p = transform.GetPosition();
        min = p - Vector3f(0.5f, 0.5f, 0.5f);
        max = p + Vector3f(0.5f, 0.5f, 0.5f);
    }
}

// Gives a start cell for the tetrahedral search, taken from the first proxy-volume renderer in the
// hierarchy. Without one the answer is -1, which FindTetrahedronAndWeights turns into a start at
// cell 0.
int FindCachedTetrahedronInHierarchy(Transform& transform)
{
    int found = -1;
    auto visit = [&](Renderer& renderer) {
        found = renderer.GetTransformCache().lightProbeSearchHint;
        return true;
    };
    VisitProxyRenderers(transform, visit);
    return found;
}

// [SECTION] LightProbeProxyVolume
LightProbeProxyVolume::LightProbeProxyVolume(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_SamplingBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0)),
      m_WorldBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_ActualResolution{1, 1, 1}, m_ManagerIndex(-1),
      m_Dirty(1), m_SHTextures{0, 0}, m_CurrentTexture(0)
{
    // Fills in the settings that the initialiser list leaves out, so the object has valid values
    // even before anything is loaded into it.
    Reset();
}

void LightProbeProxyVolume::Reset()
{
    Super::Reset();
    m_BoundingBoxMode = kBoundingBoxAutoLocal;
    m_ResolutionMode = kResolutionAutomatic;
    m_RefreshMode = kRefreshAutomatic;
    m_ResolutionX = m_ResolutionY = m_ResolutionZ = 2;
    m_ResolutionProbesPerUnit = 0.25f;
    // All three infinities together ask FitCustomBoundingBox to fit the box on first use. A finite
    // value on any axis counts as a size the user has set.
    m_BoundingBoxSize = Vector3f(kInfinity, kInfinity, kInfinity);
    m_BoundingBoxOrigin = Vector3f(0, 0, 0);
    m_ProbePositionMode = kProbePositionCellCorner;
    m_Dirty = 1;
}

// Only the settings are stored. The sampling box, the actual resolution, the texture ids and the
// dirty flag are runtime state that the per-frame steps rebuild. The strings are the names in
// stored data, so renaming a member must leave its string alone.
template<class TransferFunction>
void LightProbeProxyVolume::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BoundingBoxMode, "m_BoundingBoxMode");
    transfer.Transfer(m_ResolutionX, "m_ResolutionX");
    transfer.Transfer(m_ResolutionY, "m_ResolutionY");
    transfer.Transfer(m_ResolutionZ, "m_ResolutionZ");
    transfer.Transfer(m_ResolutionProbesPerUnit, "m_ResolutionProbesPerUnit");
    transfer.Transfer(m_BoundingBoxSize, "m_BoundingBoxSize");
    transfer.Transfer(m_BoundingBoxOrigin, "m_BoundingBoxOrigin");
    transfer.Transfer(m_ResolutionMode, "m_ResolutionMode");
    transfer.Transfer(m_ProbePositionMode, "m_ProbePositionMode");
    transfer.Transfer(m_RefreshMode, "m_RefreshMode");
}

MORVA_IMPLEMENT_TRANSFERS(LightProbeProxyVolume)

void LightProbeProxyVolume::CleanupBeforeDestroy()
{
    for (InstanceID& id : m_SHTextures)
    {
        // The component owns both textures. IDToPointer is used here rather than GetTexture, so
        // that a texture which is not in memory is not loaded just to be destroyed.
        if (Object* texture = Object::IDToPointer(id))
            DestroyObjectImmediate(texture);
        id = 0;
    }
    Super::CleanupBeforeDestroy();
}

void LightProbeProxyVolume::CheckConsistency()
{
    Super::CheckConsistency();
    for (uint32_t* n : {&m_ResolutionX, &m_ResolutionY, &m_ResolutionZ})
        *n = *n < 1 ? 1 : *n > (uint32_t)kMaxResolution ? (uint32_t)kMaxResolution : *n;
    // The density limits match the clamp in GetAutomaticResolution: 0.01 to 1 probe per unit.
    m_ResolutionProbesPerUnit = fminf(fmaxf(m_ResolutionProbesPerUnit, 0.01f), 1.0f);
    FitCustomBoundingBox();
}

void LightProbeProxyVolume::AddToManager()
{
    if (LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager())
        manager->Add(*this);
}

void LightProbeProxyVolume::RemoveFromManager()
{
    m_ManagerIndex = -1;
    if (LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager())
        manager->Remove(*this);
}

// Stores the values as given. UpdateResolution clamps its own copy when it uses them, and also
// notices the change and sets m_Dirty in automatic refresh.
void LightProbeProxyVolume::SetResolution(uint32_t x, uint32_t y, uint32_t z)
{
    m_ResolutionX = x;
    m_ResolutionY = y;
    m_ResolutionZ = z;
}

void LightProbeProxyVolume::GetResolution(uint32_t out[3]) const
{
    out[0] = m_ResolutionX;
    out[1] = m_ResolutionY;
    out[2] = m_ResolutionZ;
}

// [SECTION] Per-frame steps
void LightProbeProxyVolume::FitCustomBoundingBox()
{
    // Runs only for a custom box whose size is still infinite on all three axes. The fitted size
    // is finite, so later calls leave it alone; without a transform the mark stays and a later
    // call tries again.
    if (m_BoundingBoxMode != kBoundingBoxCustom || m_BoundingBoxSize.x != kInfinity ||
        m_BoundingBoxSize.y != kInfinity || m_BoundingBoxSize.z != kInfinity)
        return;
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    Vector3f min, max;
    CalculateLocalBoundsOfRenderers(transform->GetWorldToLocalMatrix(), *transform, min, max);
    m_BoundingBoxSize = max - min;
    m_BoundingBoxOrigin = (max + min) * 0.5f;
}

void LightProbeProxyVolume::UpdateBoundingBox()
{
    FitCustomBoundingBox();
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    Vector3f min, max;
    // A custom box is centred on zero, because m_BoundingBoxOrigin is applied by
    // GetProbeToWorldMatrix and GetWorldToVolumeMatrix. Putting the origin here as well would
    // count it twice.
    if (m_BoundingBoxMode == kBoundingBoxCustom)
        m_SamplingBox = AABB(Vector3f(0, 0, 0), m_BoundingBoxSize * 0.5f);
    else if (transform != nullptr && (m_BoundingBoxMode == kBoundingBoxAutoWorld || m_BoundingBoxMode == kBoundingBoxAutoLocal))
    {
        if (m_BoundingBoxMode == kBoundingBoxAutoWorld)
            CalculateWorldBoundsOfRenderers(*transform, min, max);
        else
            CalculateLocalBoundsOfRenderers(transform->GetWorldToLocalMatrix(), *transform, min, max);
        m_SamplingBox = AABB((min + max) * 0.5f, (max - min) * 0.5f);
    }
    else
        m_SamplingBox = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    Matrix4x4f probeToWorld;
    // The return value can be ignored: when it is false the matrix is the identity, which is right
    // for a box already in world space.
    GetProbeToWorldMatrix(probeToWorld);
    AABB world;
    TransformAABB(m_SamplingBox, probeToWorld, world);
    // The comparison uses the world box, so moving, turning or scaling the object also marks the
    // volume dirty, even when its local box stays the same. m_WorldBounds must be replaced after
    // this test.
    if (m_RefreshMode == kRefreshAutomatic &&
        (world.GetCenter() != m_WorldBounds.GetCenter() || world.GetExtent() != m_WorldBounds.GetExtent()))
        m_Dirty = 1;
    m_WorldBounds = world;
}

// Rounds size times density to a whole probe count k, then to the nearest power of two, with ties
// going up. Size 20 at density 0.25 gives k = 5, between 4 and 8, and 4 is nearer. Size 24 gives k
// = 6, equally far from both, so the result is 8. Results below 2 become 1, and kMaxResolution
// caps the rest.
uint32_t LightProbeProxyVolume::GetAutomaticResolution(float size, float density)
{
    const float d = fminf(fmaxf(density, 0.01f), 1.0f);
    const uint32_t k = (uint32_t)(size * d + 0.5f);
    uint32_t p = 0;
    if (k > 0)
        for (p = 1; p < k; p <<= 1)
        {
        }
    uint32_t n = k - p / 2 < p - k ? p / 2 : p;
    if (n < 2)
        n = 1;
    return n > (uint32_t)kMaxResolution ? (uint32_t)kMaxResolution : n;
}

void LightProbeProxyVolume::UpdateResolution()
{
    Vector3f size = m_SamplingBox.GetExtent() * 2.0f;
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    // Outside the auto-world mode the box is in object units, so the scale is applied before the
    // density. fabsf handles mirrored axes: size 4 with scale -2 counts as 8.
    if (transform != nullptr && m_BoundingBoxMode != kBoundingBoxAutoWorld)
    {
        const Vector3f scale = transform->GetLocalScale();
        for (int i = 0; i < 3; ++i)
            size[i] = fabsf(size[i] * scale[i]);
    }
    uint32_t n[3];
    if (m_ResolutionMode != kResolutionAutomatic)
    {
        const uint32_t custom[3] = {m_ResolutionX, m_ResolutionY, m_ResolutionZ};
        // SetResolution does not limit its input, so the clamp is repeated here. A zero would
        // otherwise reach the texture size and the grid.
        for (int i = 0; i < 3; ++i)
            n[i] = custom[i] < 1 ? 1 : custom[i] > (uint32_t)kMaxResolution ? (uint32_t)kMaxResolution : custom[i];
    }
    else
        for (int i = 0; i < 3; ++i)
            n[i] = GetAutomaticResolution(size[i], m_ResolutionProbesPerUnit);
    if (m_RefreshMode == kRefreshAutomatic &&
        (n[0] != m_ActualResolution[0] || n[1] != m_ActualResolution[1] || n[2] != m_ActualResolution[2]))
        m_Dirty = 1;
    for (int i = 0; i < 3; ++i)
        m_ActualResolution[i] = n[i];
}

// Maps the space of m_SamplingBox to world space. out is written on both paths; false means the
// box is in world space already or there is no transform.
bool LightProbeProxyVolume::GetProbeToWorldMatrix(Matrix4x4f& out) const
{
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform == nullptr || (m_BoundingBoxMode != kBoundingBoxAutoLocal && m_BoundingBoxMode != kBoundingBoxCustom))
    {
        out.SetIdentity();
        return false;
    }
    out = transform->GetLocalToWorldMatrix();
    if (m_BoundingBoxMode == kBoundingBoxCustom)
        out.Translate(m_BoundingBoxOrigin);
    return true;
}

Matrix4x4f LightProbeProxyVolume::GetWorldToVolumeMatrix() const
{
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    if (m_BoundingBoxMode != kBoundingBoxCustom)
        return worldToLocal;
    // Going to object space comes first, then the origin is subtracted, so the custom box ends up
    // centred on zero like its m_SamplingBox. With origin x = 2, a point at local x = 3 lands at
    // 1.
    Matrix4x4f out;
    out.SetTranslate(-m_BoundingBoxOrigin);
    out *= worldToLocal;
    return out;
}

// The box the whole texture covers, which is larger than the sampling box in cell-corner mode.
// There the outer probes lie on the box faces, but texel centres lie half a texel inside the
// texture's edge. With n = 4 and extent 3 the extent becomes 4: texels are 2 wide and their
// centres fall at -3, -1, 1 and 3.
AABB LightProbeProxyVolume::GetGridBox() const
{
    AABB box = m_SamplingBox;
    if (m_ProbePositionMode == kProbePositionCellCorner)
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t n = m_ActualResolution[i];
            // A single probe has no spacing to extend, and n - 1 would be a division by zero.
            if (n > 1)
                box.m_Extent[i] *= (float)n / (float)(n - 1);
        }
    return box;
}

// Resolves the id on each call instead of keeping a pointer, so a texture destroyed elsewhere is
// not followed. The result is null for an empty slot, a failed load or an object of another type,
// and callers must check for it.
Texture3D* LightProbeProxyVolume::GetTexture(int slot) const
{
    const InstanceID id = m_SHTextures[slot];
    if (id == 0)
        return nullptr;
    Object* object = Object::IDToPointer(id);
    if (object == nullptr)
        object = LoadObjectByInstanceID(id);
    return object != nullptr && object->IsDerivedFrom(*::TypeOf<Texture3D>()) ? static_cast<Texture3D*>(object) : nullptr;
}

namespace
{
    Texture3D* CreateProxyVolumeTexture(const uint32_t resolution[3], const char* name)
    {
        Texture3D* texture = NewTexture3D(kMemBaseObject, kProxyTextureAwakeMode);
        if (texture == nullptr)
            return nullptr;
        texture->SetHideFlags(kProxyTextureHideFlags);
        // A failed initialisation (an unsupported size) leaves the texture without pixels;
        // it is kept and never filled.
        texture->InitTexture((int)(4 * resolution[0]), (int)resolution[1], (int)resolution[2], kTexFormatARGBFloat, false);
        texture->SetName(name);
        GLTextureSettings& settings = texture->GetSettingsForLoading();
        settings.m_FilterMode = 1;
        settings.m_Aniso = 0;
        settings.m_WrapMode = 1;
        texture->ApplySettings();
        return texture;
    }
}

void LightProbeProxyVolume::EnsureTextures()
{
    // Must use the same factor of four as CreateProxyVolumeTexture. If the two differed, the size
    // test below would fail on each call and the textures would be made anew every time.
    const int width = (int)(4 * m_ActualResolution[0]);
    for (int slot = 0; slot < 2; ++slot)
    {
        Texture3D* texture = GetTexture(slot);
        if (texture != nullptr && (texture->GetDataWidth() != width || texture->GetDataHeight() != (int)m_ActualResolution[1] ||
                                   texture->GetDataDepth() != (int)m_ActualResolution[2]))
        {
            DestroyObjectImmediate(texture);
            m_SHTextures[slot] = 0;
            texture = nullptr;
        }
        if (texture == nullptr)
        {
            Texture3D* made = CreateProxyVolumeTexture(m_ActualResolution, "LPPV_SHCoefficients");
            // A failed creation leaves 0 in the slot, so the next call tries again.
            m_SHTextures[slot] = made != nullptr ? made->GetInstanceID() : 0;
        }
    }
}

// Switches between slots 0 and 1, so new values go into the texture that was not current.
// UploadTexture and GetRenderData use the new index at once, so the returned texture has to be
// filled and uploaded before its render data is read. It can be null.
Texture3D* LightProbeProxyVolume::FlipCurrentTexture()
{
    m_CurrentTexture ^= 1;
    return GetTexture(m_CurrentTexture);
}

void LightProbeProxyVolume::UploadTexture()
{
    Texture3D* texture = GetTexture(m_CurrentTexture);
    // Skips a texture whose initialisation failed, as it has no pixels to send.
    if (texture != nullptr && texture->GetPixels() != nullptr)
        texture->Apply(false);
}

void LightProbeProxyVolume::GetRenderData(LightProbeProxyVolumeRenderData& out) const
{
    const Texture3D* texture = GetTexture(m_CurrentTexture);
    // Without usable pixels the renderers get the default record in place of a half-filled one.
    // The width test also guards the division below.
    if (texture == nullptr || texture->GetPixels() == nullptr || texture->GetDataWidth() <= 0)
    {
        out = ProbeVolumeTracker::GetDefaultRecord();
        return;
    }
    // Uses the grid box rather than m_SamplingBox, so that positions map to texel centres where
    // the probes were sampled.
    const AABB grid = GetGridBox();
    out.textureID = texture->GetTextureID();
    out.texelWidth = 1.0f / (float)texture->GetDataWidth();
    out.center = grid.GetCenter();
    out.extent = grid.GetExtent();
    out.worldToVolume = GetWorldToVolumeMatrix();
    out.localSpace = m_BoundingBoxMode != kBoundingBoxAutoWorld;
}
