#pragma once
// [SECTION] MeshRenderer (class 23, renderer type 1): draws its game object's mesh.
// The MeshFilter hands it the mesh's instance ID; the renderer resolves it (and the
// optional m_AdditionalVertexStreams mesh, whose streams are bound after the mesh's), joins
// both meshes' users lists so that their changes reach it, keeps its local bounds in step
// with the mesh (or with the sub-meshes of its static batch), and writes render nodes whose
// draws take their buffers from a counted MeshRenderNodeData, never from the Mesh.
//
// Node preparation runs in two passes: PrepareRenderNodesJob on job workers skips every
// renderer whose mesh must be uploaded first or whose materials it cannot flatten, and
// PrepareRenderNodesMainThread uploads and writes those. UpdateTransformsJob recomputes
// world matrices and bounds of the renderers whose transforms changed.
//
//   renderer->SetSharedMesh(mesh->GetInstanceID());

#include <stdint.h>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Renderers/Renderer.h"

class PagedLinearBuffer;
class SharedGfxBuffer;
struct RenderNode;
struct RenderNodeQueueJob;
struct SceneNode;
struct RendererUpdateJobData;
struct TransformHierarchyHandle;

class MeshRenderer : public Renderer
{
    MORVA_OBJECT_CLASS(MeshRenderer, Renderer)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 23 };

    MeshRenderer(MemLabelIdentifier label, CreationMode mode);

    // The mesh messages' handlers, the node preparation passes and the transform update
    // job of renderer type 1.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int mode) override;
    // Leaves both meshes' users lists.
    void CleanupBeforeDestroy() override;

    // [SECTION] Meshes
    InstanceID GetSharedMeshID() const { return m_SharedMeshID; }
    void SetSharedMesh(InstanceID mesh);
    InstanceID GetAdditionalVertexStreamsID() const { return m_AdditionalVertexStreams.GetInstanceID(); }
    void SetAdditionalVertexStreams(InstanceID mesh);
    // Null when there is none or it was destroyed.
    Mesh* GetMesh() const { return m_Mesh; }
    Mesh* GetAdditionalVertexStreams() const { return m_AdditionalMesh; }
    // Resolves both IDs; another mesh than before takes the renderer out of its static
    // batch. Then RefreshBounds.
    void RefreshMeshes();
    // Local bounds from the mesh, or from the sub-meshes of the static batch; zero without
    // a mesh. Registered: the transform is marked changed.
    void RefreshBounds();
    // The mesh's instance ID while the renderer is statically batched, else 0.
    int32_t GetStaticBatchMeshID() const override;
    // Set by a tree while its tree wind is on: its nodes then carry per-renderer wind
    // properties and must not be batched with others. Not stored.
    void SetSpeedTreeWindEnabled(bool enabled) { m_SpeedTreeWind = enabled; }
    bool GetSpeedTreeWindEnabled() const { return m_SpeedTreeWind; }

    // [SECTION] Render nodes
    // One node at record.nodeIndex (the mesh uploaded first when dirty): the node index, or
    // -1 without a mesh or when the queue's pages ran out.
    int WriteRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record);
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override
    {
        return WriteRenderNode(queue, record);
    }
    // The preparation passes of type 1: from the job's position over the following mesh
    // renderers.
    static void PrepareRenderNodesJob(RenderNodeQueueJob& job);
    static void PrepareRenderNodesMainThread(RenderNodeQueueJob& job);
    // The renderer updater's job of type 1.
    static void UpdateTransformsJob(RendererUpdateJobData* data, int start, const TransformHierarchyHandle* accesses,
                                    int count);

protected:
    ~MeshRenderer() override {}

private:
    template<bool kJob>
    static void PrepareRenderNodes(RenderNodeQueueJob& job);
    static void OnMeshModified(Object* receiver, int messageIndex, struct MessageData& data);
    static void OnMeshDeleted(Object* receiver, int messageIndex, struct MessageData& data);

    Mesh* m_Mesh;
    Mesh* m_AdditionalMesh;
    MeshUserNode m_MeshNode;
    MeshUserNode m_AdditionalNode;
    InstanceID m_SharedMeshID;
    PPtr<Mesh> m_AdditionalVertexStreams;
    bool m_SpeedTreeWind = false;
};

// A node's MeshRenderNodeData (from the pass's pages; deformed, when given, in place of
// stream 0, and the extra normals stream), mesh handle, static batch and callbacks; false,
// with the node released, when no page came.
// The job's next node begun from the renderer: basic and (when the queue wants them) probe
// data, no callbacks, its materials (on a worker only when they are ready). Null, with the
// node released, without materials; a worker then leaves the renderer to the main thread.
RenderNode* StartRenderNode(BaseRenderer& renderer, RenderNodeQueueJob& job, const SceneNode& sceneNode,
                            bool onWorker);
bool AttachMeshRenderNodeData(RenderNodeQueue& queue, PagedLinearBuffer& buffer, uint32_t nodeIndex, Mesh& mesh,
                              Mesh* additional, int32_t rendererID, int32_t staticBatchMeshID, SharedGfxBuffer* deformed,
                              SharedGfxBuffer* extraNormals = nullptr);
