#pragma once
// [SECTION] Command buffers: recorded streams of rendering commands that cameras and lights
// replay at fixed points of their frame, and the per-event lists their owners keep.
// The engine only executes streams; the records' layout (RenderCommandType below) is the
// contract a recorder meets. Execution state (temporaries by name, acquired material data,
// the built-in texture table) lives from ExecuteCommandBuffer until the camera's
// ReleaseTemporaryResources. Main thread; reference counts change atomically.
//
//   RenderEventCommandBuffers events(kCameraEventCount);
//   events.ExecuteCommandBuffers(kCameraEventBeforeSkybox, -1, context, queue);
//   ...  events.ReleaseTemporaryResources();   // after the camera has rendered

#include <stdint.h>

#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Material;
class RenderNodeQueue;
class RenderTexture;
class SharedMaterialData;
struct ShaderPassContext;

// Record kinds. Each record starts with its kind (uint32) at a 4-byte boundary; kinds 10, 30,
// 31 and 32 start their payload at the next 8-byte boundary. Fields follow in the order the
// recorder writes them (see the executor for each layout).
enum RenderCommandType : uint32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh,
    kRenderCommandDrawProcedural,
    kRenderCommandDrawProceduralIndirect,
    kRenderCommandDrawMeshInstanced,
    kRenderCommandDrawMeshInstancedIndirect,
    kRenderCommandSetComputeValueParam,
    kRenderCommandSetComputeTextureParam,
    kRenderCommandSetComputeBufferParam,
    kRenderCommandDispatchCompute,
    kRenderCommandCopyCounterValue,  // 10
    kRenderCommandSetRenderTarget,
    kRenderCommandSetRenderTargetMulti,
    kRenderCommandSetViewport,
    kRenderCommandCopyTexture,
    kRenderCommandBlit,
    kRenderCommandClearRenderTarget,
    kRenderCommandGetTemporaryRT,
    kRenderCommandSetGlobalFloat,
    kRenderCommandSetGlobalVector,
    kRenderCommandSetGlobalMatrix,  // 20
    kRenderCommandSetGlobalTexture,
    kRenderCommandSetGlobalBuffer,
    kRenderCommandSetGlobalFloatArray,
    kRenderCommandSetGlobalVectorArray,
    kRenderCommandSetGlobalMatrixArray,
    kRenderCommandSetViewProjectionMatrices,
    kRenderCommandSetShadowSamplingMode,
    kRenderCommandSetGlobalDepthBias,
    kRenderCommandSetShaderKeyword,
    kRenderCommandIssuePluginEvent,  // 30
    kRenderCommandBeginMarker,
    kRenderCommandEndMarker,
    kRenderCommandTypeCount  // 33: also "no previous command" in messages
};

// Every command that names a texture: a texture reference, else a built-in type, else a
// temporary's property name.
struct CommandTargetRef
{
    int32_t m_InstanceID = 0;  // 0: none
    int32_t m_Type = 0;        // a BuiltinTargetType
    int32_t m_NameID = -1;     // -1: none
};
static_assert(sizeof(CommandTargetRef) == 12);

struct TempRTEntry
{
    int32_t nameID;
    RenderTexture* texture;
};

class RenderingCommandBuffer : public ThreadSharedObject
{
public:
    enum { kBuiltinTextureCount = 20 };

    RenderingCommandBuffer();
    // The stream, node count, shared objects (each retained) and name. Execution state is
    // not shared: the copy releases only what it acquires itself.
    RenderingCommandBuffer(const RenderingCommandBuffer& source);
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;
    ~RenderingCommandBuffer() override;

    // Runs the stream: an empty one touches nothing. Device targets, matrices, depth bias and
    // the context's stencil flag are as before when it returns; an unknown kind or a
    // malformed record logs once and ends the stream.
    void ExecuteCommandBuffer(ShaderPassContext& context, RenderNodeQueue& queue);
    // Temporaries back to the pool, material data released, lookups off.
    void ReleaseTemporaryResources();

    // The first temporary of that name, or null; logs when not executing.
    RenderTexture* FindTempRT(int32_t nameID) const;
    // Resolves an identifier into texture (which holds the resolved texture reference);
    // false: the command cannot go on (logged once).
    bool GetRenderTarget(int type, int32_t nameID, const char* commandName, RenderTexture*& texture) const;
    // A reference to the material's shared data, kept until ReleaseTemporaryResources.
    SharedMaterialData* AcquireMaterialData(Material* material);

    // What a recorder fills.
    dynamic_array<uint8_t>& GetStream() { return m_Stream; }
    const dynamic_array<uint8_t>& GetStream() const { return m_Stream; }
    uint32_t GetNodeCount() const { return m_NodeCount; }
    void SetNodeCount(uint32_t count) { m_NodeCount = count; }
    // The buffer takes over one reference of the object; records name it by the index returned.
    int AddSharedObject(ThreadSharedObject* object);
    int GetSharedObjectCount() const { return (int)m_SharedObjects.size(); }
    ThreadSharedObject* GetSharedObject(int index) const { return m_SharedObjects[index]; }
    const core::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }

    int GetTempRTCount() const { return (int)m_TempRTs.size(); }
    int GetAcquiredMaterialCount() const { return (int)m_AcquiredMaterials.size(); }

private:
    friend struct CommandBufferExecution;

    dynamic_array<uint8_t> m_Stream;
    uint32_t m_NodeCount = 0;
    dynamic_array<ThreadSharedObject*> m_SharedObjects;
    dynamic_array<SharedMaterialData*> m_AcquiredMaterials;
    RenderTexture* m_BuiltinTextures[kBuiltinTextureCount] = {};
    dynamic_array<TempRTEntry> m_TempRTs;
    const dynamic_array<TempRTEntry>* m_ActiveTempRTs = nullptr;
    core::string m_Name;
};

// [SECTION] The per-event lists of a camera (23 events) or a light (6).
class RenderEventCommandBuffers
{
public:
    explicit RenderEventCommandBuffers(int eventCount);
    // Same masks, a new copy of every buffer.
    RenderEventCommandBuffers(const RenderEventCommandBuffers& source);
    RenderEventCommandBuffers& operator=(const RenderEventCommandBuffers&) = delete;
    ~RenderEventCommandBuffers();

    // Takes over one reference of buffer.
    void AddCommandBuffer(int event, RenderingCommandBuffer* buffer, uint32_t mask);
    void RemoveCommandBuffers(int event);
    void RemoveAllCommandBuffers();
    int GetCommandBufferCount() const;
    int GetEventCount() const { return m_EventCount; }
    int GetCommandBufferCount(int event) const;
    RenderingCommandBuffer* GetCommandBuffer(int event, int index) const;
    uint32_t GetMask(int event, int index) const;

    // Each buffer of the event, in order, whose mask shares a bit with mask.
    void ExecuteCommandBuffers(int event, uint32_t mask, ShaderPassContext& context, RenderNodeQueue& queue) const;
    void ReleaseTemporaryResources() const;

    enum { kMaxEventCount = 23 };  // a camera's

private:
    int m_EventCount;
    dynamic_array<RenderingCommandBuffer*> m_Buffers[kMaxEventCount];
    dynamic_array<uint32_t> m_Masks[kMaxEventCount];
};
