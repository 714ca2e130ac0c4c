#pragma once
// [SECTION] LightProbeProxyVolume (class 259): a box around its object's renderers with a
// regular grid of probe positions. The proxy-volume manager fills a Texture3D with the
// light probes' lighting at every grid point; renderers of light probe usage 2 sample it per
// pixel. The volume keeps two textures and fills them in turn, so the GPU may still read
// the previous one.
//
// Stored form: the Behaviour fields, then "m_BoundingBoxMode", "m_ResolutionX" .. "Z",
// "m_ResolutionProbesPerUnit", "m_BoundingBoxSize", "m_BoundingBoxOrigin",
// "m_ResolutionMode", "m_ProbePositionMode", "m_RefreshMode" (60 bytes).
//
// Each frame the manager calls UpdateBoundingBox, UpdateResolution, and when a refill is
// due EnsureTextures, the fill and UploadTexture; then GetRenderData. Main thread.

#include <stdint.h>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

class Texture3D;
class Transform;

class LightProbeProxyVolume : public Behaviour
{
    MORVA_OBJECT_CLASS(LightProbeProxyVolume, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 259, kMaxResolution = 32 };
    enum BoundingBoxMode { kBoundingBoxAutoLocal = 0, kBoundingBoxAutoWorld = 1, kBoundingBoxCustom = 2 };
    enum ResolutionMode { kResolutionAutomatic = 0, kResolutionCustom = 1 };
    enum RefreshMode { kRefreshAutomatic = 0, kRefreshEveryFrame = 1, kRefreshViaScripting = 2 };
    enum ProbePositionMode { kProbePositionCellCorner = 0, kProbePositionCellCenter = 1 };

    LightProbeProxyVolume(MemLabelIdentifier label, CreationMode mode);

    // Both textures destroyed.
    void CleanupBeforeDestroy() override;
    // Resolutions into 1..32, the density into [0.01, 1], then FitCustomBoundingBox.
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // [SECTION] Per-frame steps
    // A custom box still of infinite size takes the local bounds of the proxy-volume
    // renderers below it.
    void FitCustomBoundingBox();
    void UpdateBoundingBox();
    void UpdateResolution();
    // Modes 0 and 2: the local-to-world matrix (mode 2 after moving to the origin), true;
    // otherwise identity, false.
    bool GetProbeToWorldMatrix(Matrix4x4f& out) const;
    // The inverse of the probe-to-world matrix (mode 1: the world-to-local matrix).
    Matrix4x4f GetWorldToVolumeMatrix() const;
    // The sampling box, grown so cell-corner probes lie on its faces.
    AABB GetGridBox() const;
    // Both slots hold a texture of (4 x, y, z); a slot of another size is replaced.
    void EnsureTextures();
    void UploadTexture();
    void GetRenderData(LightProbeProxyVolumeRenderData& out) const;
    // The texture filled next (the current one flips), or null.
    Texture3D* FlipCurrentTexture();
    Texture3D* GetTexture(int slot) const;
    int GetCurrentTextureSlot() const { return m_CurrentTexture; }

    // [SECTION] Settings
    int GetBoundingBoxMode() const { return m_BoundingBoxMode; }
    void SetBoundingBoxMode(int mode) { m_BoundingBoxMode = mode; }
    int GetResolutionMode() const { return m_ResolutionMode; }
    void SetResolutionMode(int mode) { m_ResolutionMode = mode; }
    int GetRefreshMode() const { return m_RefreshMode; }
    void SetRefreshMode(int mode) { m_RefreshMode = mode; }
    int GetProbePositionMode() const { return m_ProbePositionMode; }
    void SetProbePositionMode(int mode) { m_ProbePositionMode = mode; }
    void SetResolution(uint32_t x, uint32_t y, uint32_t z);
    void GetResolution(uint32_t out[3]) const;
    float GetResolutionProbesPerUnit() const { return m_ResolutionProbesPerUnit; }
    void SetResolutionProbesPerUnit(float density) { m_ResolutionProbesPerUnit = density; }
    Vector3f GetBoundingBoxSize() const { return m_BoundingBoxSize; }
    void SetBoundingBoxSize(const Vector3f& size) { m_BoundingBoxSize = size; }
    Vector3f GetBoundingBoxOrigin() const { return m_BoundingBoxOrigin; }
    void SetBoundingBoxOrigin(const Vector3f& origin) { m_BoundingBoxOrigin = origin; }

    // [SECTION] Runtime state
    const AABB& GetSamplingBox() const { return m_SamplingBox; }
    const AABB& GetWorldBounds() const { return m_WorldBounds; }
    const uint32_t* GetActualResolution() const { return m_ActualResolution; }
    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = (int16_t)index; }
    bool IsDirty() const { return m_Dirty != 0; }
    void SetDirty(bool dirty) { m_Dirty = dirty ? 1 : 0; }

    // Probes along one axis from a box size: (unsigned)(size x density + 0.5) to the nearest
    // power of two (a tie takes the larger), below 2 one, at most 32.
    static uint32_t GetAutomaticResolution(float size, float density);

private:
    int32_t m_BoundingBoxMode;
    int32_t m_ResolutionMode;
    int32_t m_RefreshMode;
    uint32_t m_ResolutionX;
    uint32_t m_ResolutionY;
    uint32_t m_ResolutionZ;
    float m_ResolutionProbesPerUnit;
    Vector3f m_BoundingBoxSize;
    Vector3f m_BoundingBoxOrigin;
    int32_t m_ProbePositionMode;

    AABB m_SamplingBox;
    AABB m_WorldBounds;
    uint32_t m_ActualResolution[3];
    int16_t m_ManagerIndex;
    uint8_t m_Dirty;
    InstanceID m_SHTextures[2];
    int32_t m_CurrentTexture;
};

// The eight corners of each proxy-volume renderer's local box (usage 2, active, not
// degenerate) under world-to-box x its local-to-world, below transform; the unit box
// around the origin when there is none.
void CalculateLocalBoundsOfRenderers(const Matrix4x4f& worldToBox, Transform& transform, Vector3f& min, Vector3f& max);
// The same over the renderers' world boxes; the transform's position +- 0.5 when none.
void CalculateWorldBoundsOfRenderers(Transform& transform, Vector3f& min, Vector3f& max);
// The last tetrahedron of the first proxy-volume renderer below transform; -1 none.
int FindCachedTetrahedronInHierarchy(Transform& transform);
// p through m (w taken as 1).
Vector3f MultiplyPointAffine(const Matrix4x4f& m, const Vector3f& p);
