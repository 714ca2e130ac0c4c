#pragma once
// [SECTION] Projector (class 119): projects its material onto the renderers inside its view
// volume, a perspective or orthographic frustum along the object's forward axis. Enabled,
// it is registered with the render manager under its material's render queue (2000 counts
// as 2501, after the opaque geometry).
//
// Stored form (version 2): the Behaviour fields, then "m_NearClipPlane", "m_FarClipPlane",
// "m_FieldOfView", "m_AspectRatio", "m_Orthographic", alignment, "m_OrthographicSize",
// "m_Material", "m_IgnoreLayers". "m_IsOrthoGraphic" and "m_OrthoGraphicSize" are former
// names (BuiltinRenamedFields.cpp).
//
// Drawing: when a camera builds its render node queue, each registered projector adds one
// extra node (AddRenderNode) listing the renderer nodes inside its frustum whose layer it
// does not ignore; the node's record (ProjectorRecord) and index list live in the queue's
// pages. ProjectorDrawNode redraws those nodes with every pass of the material's first
// sub-shader, the projection matrices bound as "morva_Projector", "morva_ProjectorDistance"
// and "morva_ProjectorClip" per node; slots whose shader is tagged "IgnoreProjector" =
// "True" are left out. ProjectorReleaseNode gives the material reference back.
//
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Material;
class RenderNodeQueue;
class SharedMaterialData;
struct RenderNode;

// The four matrices of a projector (column vectors), from the world to:
struct ProjectorMatrices
{
    Matrix4x4f projection;  // its texture space, 0..1 across the frustum in x and y
    Matrix4x4f distance;    // x: the distance along its forward axis over far
    Matrix4x4f clip;        // x: (distance - near) / (far - near)
    Matrix4x4f culling;     // its clip space, for the frustum planes
};

// The custom data of a projector's render node.
struct ProjectorRecord
{
    SharedMaterialData* sharedMaterial;  // one reference, given back by ProjectorReleaseNode
    ProjectorMatrices matrices;
    Material* material;
    int32_t subShaderIndex;  // always 0
    int32_t passCount;       // of that sub-shader
    int32_t nodeCount;
    const int32_t* nodes;    // the renderer nodes to draw over, in queue order
};

class Projector : public Behaviour
{
    MORVA_OBJECT_CLASS(Projector, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 119, kSerializedVersion = 2 };

    Projector(MemLabelIdentifier label, CreationMode mode);

    void Reset() override;
    // Clip planes at least 0.01 apart (perspective: near at least 0.01); the field of view,
    // aspect and size at least 1e-8 in magnitude.
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The render queue it registers under: its material's, 2000 as 2501; 2501 without one.
    int GetRegistrationQueue() const;

    // The matrices from its transform (scale left out) and its frustum settings.
    void CalculateMatrices(ProjectorMatrices& out) const;
    // The node at nodeIndex of the queue being built, ordered by renderQueue (its key in the
    // render manager's list), for the current camera; 1 when written, 0 when there is
    // nothing to draw (no material, a layer or a replacement shader the camera excludes, no
    // renderer node in range).
    int AddRenderNode(int renderQueue, int nodeIndex, RenderNodeQueue& queue);

    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    PPtr<Material> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<Material> material) { m_Material = material; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers = layers; }

private:
    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    PPtr<Material> m_Material;
    uint32_t m_IgnoreLayers;
};

// The projector node's callbacks (RenderNode.h): the draw redraws the listed nodes (the
// pass context is a copy of the global shader state); the cleanup releases the material.
void ProjectorDrawNode(const void* queue, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels, int subMesh);
void ProjectorReleaseNode(RenderNode* nodes, uint32_t nodeIndex);
