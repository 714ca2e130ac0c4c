/*
 * Redraws the renderer nodes inside a projector's frustum with the projector's material, through
 * one extra node in the camera's render queue. AddRenderNode culls the nodes already in the queue
 * and stores their indices, the matrices and a material reference in a record. ProjectorDrawNode
 * later reads that record, and ProjectorReleaseNode gives the reference back. The stored indices
 * point into the queue's node array, so the draw must be handed that array in the order the
 * culling saw.
 */
#include "Runtime/Lighting/Projector.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

MORVA_ATTACH_CLASS(Projector, 119);

namespace
{
    constexpr float kMinProjectorClipSpan = 0.01f;
    constexpr float kMinProjectorNear = 0.01f;
    constexpr float kMinProjectorMagnitude = 1e-8f;
    // Projections draw over the opaque geometry: the geometry queue moves behind it.
    constexpr int kGeometryQueue = 2000;
    constexpr int kProjectorQueue = 2501;

    // Pushes a value away from zero but keeps its sign: 0 becomes 1e-8, -1e-9 becomes -1e-8, and
    // -60 stays as it is. NaN fails both comparisons and comes out as +1e-8.
    float AtLeastMagnitude(float value)
    {
        if (fabsf(value) >= kMinProjectorMagnitude)
            return value;
        return value < 0.0f ? -kMinProjectorMagnitude : kMinProjectorMagnitude;
    }
}

Projector::Projector(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode)
{
    Reset();
}

// The material is left as it was; the other settings return to their defaults.
void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers = 0;
}

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane");
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane");
    transfer.Transfer(m_FieldOfView, "m_FieldOfView");
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material");
    // The mask travels through a local BitField, so the copy back two lines down is what puts a
    // loaded value into the member.
    BitField ignoreLayers(m_IgnoreLayers);
    transfer.Transfer(ignoreLayers, "m_IgnoreLayers");
    m_IgnoreLayers = ignoreLayers.m_Bits;
}

MORVA_IMPLEMENT_TRANSFERS(Projector)

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // An orthographic near plane may be negative or lie beyond far; only the gap is forced, on
        // the side where far already is. Near 5 with far 5 gives far 5.01, near 5 with far 4.995
        // gives 4.99.
        if (fabsf(m_FarClipPlane - m_NearClipPlane) < kMinProjectorClipSpan)
            m_FarClipPlane = m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - kMinProjectorClipSpan : m_NearClipPlane + kMinProjectorClipSpan;
    }
    else
    {
        // Near is settled first because far is measured from it: near -1 and far 0 become 0.01 and
        // 0.02.
        if (m_NearClipPlane < kMinProjectorNear)
            m_NearClipPlane = kMinProjectorNear;
        if (m_FarClipPlane < m_NearClipPlane + kMinProjectorClipSpan)
            m_FarClipPlane = m_NearClipPlane + kMinProjectorClipSpan;
    }
    m_FieldOfView = AtLeastMagnitude(m_FieldOfView);
    m_AspectRatio = AtLeastMagnitude(m_AspectRatio);
    m_OrthographicSize = AtLeastMagnitude(m_OrthographicSize);
}

int Projector::GetRegistrationQueue() const
{
    const Material* material = m_Material;
    if (material == nullptr)
        return kProjectorQueue;
    const int queue = material->GetRenderQueue();
    // Only the exact value 2000 is moved: 2450 and 3000 pass through unchanged.
    return queue == kGeometryQueue ? kProjectorQueue : queue;
}

void Projector::AddToManager()
{
    RenderManager& manager = GetRenderManager();
    // Removing first lets a repeated call move the projector to the queue its material has now,
    // with no entry left under the old one.
    manager.RemoveProjector(*this);
    manager.AddProjector(*this, GetRegistrationQueue());
}

void Projector::RemoveFromManager()
{
    GetRenderManager().RemoveProjector(*this);
}

// [SECTION] Render node
void Projector::CalculateMatrices(ProjectorMatrices& out) const
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    // With the object's scale left out, near, far and the orthographic size are measured in world
    // units.
    const Matrix4x4f world = transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
    const float nearPlane = m_NearClipPlane, farPlane = m_FarClipPlane;
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        const float size = m_OrthographicSize, aspect = m_AspectRatio;
        // The size is half the height: size 10 with aspect 2 spans -20..20 in x and -10..10 in y.
        projection.SetOrtho(-size * aspect, size * aspect, -size, size, nearPlane, farPlane);
    }
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, nearPlane, farPlane);
    Matrix4x4f scale;
    // The projector looks down +z, projections down -z.
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    // x' = z: the distance along the forward axis in the first output.
    Matrix4x4f depthToX = Matrix4x4f::identity;
    depthToX.Get(0, 0) = 0.0f;
    depthToX.Get(0, 2) = 1.0f;

    // Each *= multiplies on the right, so a point passes through the last factor first: into the
    // projector's space, then the z flip, then the projection.
    out.culling = projection;
    out.culling *= flipZ;
    out.culling *= world;

    // Takes clip x and y from -1..1 to 0..1: -1 gives 0, 0 gives 0.5, 1 gives 1. In perspective
    // the 0.5 shift is multiplied by w, so the result is right once the shader divides by w.
    out.projection.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    out.projection *= scale.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
    out.projection *= out.culling;

    // With far 100, a point 25 units ahead gets x = 0.25. The scale matrix is a scratch value,
    // refilled before each product that uses it.
    out.distance = depthToX;
    out.distance *= scale.SetScale(Vector3f(1.0f / farPlane, 1.0f / farPlane, 1.0f / farPlane));
    out.distance *= world;

    // Near and far must differ here. The shift stands right of the scale, so near is subtracted in
    // world units first: with near 10 and far 60, a point at 35 gives (35 - 10) / 50 = 0.5.
    const float range = 1.0f / (farPlane - nearPlane);
    Matrix4x4f shift;
    out.clip = depthToX;
    out.clip *= scale.SetScale(Vector3f(range, range, range));
    out.clip *= shift.SetTranslate(Vector3f(-nearPlane, -nearPlane, -nearPlane));
    out.clip *= world;
}

int Projector::AddRenderNode(int renderQueue, int nodeIndex, RenderNodeQueue& queue)
{
    Material* material = m_Material;
    if (material == nullptr || GetGameObjectPtr() == nullptr)
        return 0;
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    // Layer 5 tests bit 32 of the camera's mask; the & 31 keeps the shift within the 32 bits.
    if (camera == nullptr || (camera->GetCullingMask() & (1u << (GetGameObject().GetLayer() & 31))) == 0 ||
        Object::IDToPointer(camera->GetReplacementShaderID()) != nullptr)
        return 0;

    ProjectorMatrices matrices;
    CalculateMatrices(matrices);
    Vector4f planeValues[6];
    // The culling matrix starts from world space, so the planes come out in world space too and
    // can be tested against worldAABB directly.
    ExtractProjectionPlanes(matrices.culling, planeValues);
    Plane planes[6];
    for (int i = 0; i < 6; ++i)
        planes[i] = Plane(Vector3f(planeValues[i].x, planeValues[i].y, planeValues[i].z), planeValues[i].w);

    // Only renderer nodes: the extra nodes before this one are other projectors.
    dynamic_array<int32_t> touched(kMemTempJobAlloc);
    const RenderNode* nodes = queue.GetNodes();
    for (int i = 0; i < nodeIndex; ++i)
    {
        const RenderNode& candidate = nodes[i];
        // A set bit leaves a layer out: a mask of 5 ignores layers 0 and 2.
        if (candidate.nodeKind == kRenderNodeExtraNode || (m_IgnoreLayers & (1u << (candidate.layer & 31))) != 0)
            continue;
        if (AABBIntersectsFrustum(candidate.worldAABB, planes))
            touched.push_back(i);
    }
    if (touched.empty())
        return 0;

    // The indices are copied because touched dies on return while the node is drawn later. Both
    // blocks are allocated before the material reference is taken, so a failed allocation can
    // return with nothing to give back.
    int32_t* list = static_cast<int32_t*>(queue.AllocateCustomData(sizeof(int32_t) * touched.size()));
    ProjectorRecord* record =
        list != nullptr ? static_cast<ProjectorRecord*>(queue.AllocateCustomData(sizeof(ProjectorRecord))) : nullptr;
    if (record == nullptr)
        return 0;
    memcpy(list, touched.data(), sizeof(int32_t) * touched.size());
    record->sharedMaterial = material->AcquireSharedData();
    record->matrices = matrices;
    record->material = material;
    record->subShaderIndex = 0;
    const Shader* shader = record->sharedMaterial->shader;
    const Pictrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // Without a usable sub-shader the count is 0: the node is still written, but its draw issues
    // no draw calls.
    record->passCount = runtime != nullptr && runtime->GetSubShaderCount() > 0 ? runtime->GetSubShader(0).GetPassCount() : 0;
    record->nodeCount = (int32_t)touched.size();
    record->nodes = list;

    RenderNode& node = queue.GetNode(nodeIndex);
    // Clearing must come before the assignments below; it also leaves the fields not set here at
    // zero.
    memset(&node, 0, sizeof(node));
    node.nodeKind = kRenderNodeExtraNode;
    // On an extra node this field carries the queue key, not an object layer.
    node.layer = renderQueue;
    node.draw = &ProjectorDrawNode;
    node.cleanup = &ProjectorReleaseNode;
    node.customData = record;
    return 1;
}

namespace
{
    void SetProjectorMatrix(BuiltinShaderParamValues& values, BuiltinMatrixParam param, const Matrix4x4f& projector,
                            const Matrix4x4f& world)
    {
        // The product takes object space straight to the projector's space, so it has to be
        // rebuilt for each node drawn over.
        Matrix4x4f& target = values.GetMatrix(param);
        target = projector;
        target *= world;
    }

    // Slots whose shader asks to be left out of projections.
    bool IgnoresProjectors(const RenderNodeMaterial& slot)
    {
        // A slot with no shared data, shader or runtime shader does not count as ignoring, so it
        // is still drawn.
        const Shader* shader = slot.sharedData != nullptr ? slot.sharedData->shader : nullptr;
        const Pictrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        return runtime != nullptr && runtime->ignoreProjector != 0;
    }
}

void ProjectorDrawNode(const void* queue, const RenderNode* nodes, uint32_t nodeIndex, uint32_t, int)
{
    const ProjectorRecord& record = *static_cast<const ProjectorRecord*>(nodes[nodeIndex].customData);
    Shader* shader = record.sharedMaterial->shader;
    // Leaves before any device state is touched, so there is nothing to restore.
    if (shader == nullptr)
        return;
    GfxDevice& device = GetGraphicsDevice();
    // Taken as copies, since the loop replaces the world matrix for every node; both are put back
    // at the end.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    ShaderPassContext context;
    if (const GlobalShaderState* global = GetGlobalShaderState())
        global->CopyTo(context);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int n = 0; n < record.nodeCount; ++n)
    {
        const uint32_t index = (uint32_t)record.nodes[n];
        const RenderNode& node = nodes[index];
        SetProjectorMatrix(values, kShaderMatProjector, record.matrices.projection, node.worldMatrix);
        SetProjectorMatrix(values, kShaderMatProjectorDistance, record.matrices.distance, node.worldMatrix);
        SetProjectorMatrix(values, kShaderMatProjectorClip, record.matrices.clip, node.worldMatrix);
        ApplyRenderNodeWorldMatrix(node, node.transformType);
        const int subMeshCount = node.staticBatchInfo.subMeshCount;
        for (int pass = 0; pass < record.passCount; ++pass)
        {
            // The material's keywords join the context's for the application only.
            const int channels =
                SharedMaterialData::ApplyPass(*record.sharedMaterial, context, *shader, record.subShaderIndex, pass, 0);
            // A result of -1 skips this pass alone; the later passes are still tried.
            if (channels == -1 || node.draw == nullptr)
                continue;
            for (int slot = 0; slot < node.materialCount; ++slot)
            {
                if (IgnoresProjectors(node.materials[slot]))
                    continue;
                // Slots beyond the last sub-mesh reuse it: with 2 sub-meshes starting at 6, slots
                // 0 to 3 draw 6, 7, 7, 7. A count of 0 keeps the slot number, which avoids an
                // index of -1.
                const int subMesh = slot < subMeshCount || subMeshCount == 0 ? slot : subMeshCount - 1;
                node.draw(queue, nodes, index, (uint32_t)channels, node.staticBatchInfo.firstSubMesh + subMesh);
            }
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void ProjectorReleaseNode(RenderNode* nodes, uint32_t nodeIndex)
{
    ProjectorRecord* record = static_cast<ProjectorRecord*>(nodes[nodeIndex].customData);
    // The pointer is cleared after the release, so a second call for the same record stops here
    // instead of releasing twice. The record itself is not freed, as its memory belongs to the
    // queue.
    if (record == nullptr || record->sharedMaterial == nullptr)
        return;
    record->sharedMaterial->Release();
    record->sharedMaterial = nullptr;
}

