#include "Runtime/Renderers/RenderingCommandBuffer.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDrawing.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/PagedLinearBuffer.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/LogMessageOnce.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Drawing/InstancedDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/InstancingProps.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRenderNodeData.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/ClearRenderTarget.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixProgram.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureCopy.h"

namespace
{
    const char* PropertyName(int32_t nameID) { return FastPropertyName(nameID).GetName(); }

    template<class T>
    T* Resolve(int32_t instanceID)
    {
        if (instanceID == 0)
            return nullptr;
        PPtr<T> pointer;
        pointer.SetInstanceID(instanceID);
        return pointer.Get();
    }

    // The transform type bits of a matrix's scale (tolerance 0.00001), as a transform's.
    uint32_t MatrixTransformType(const Matrix4x4f& m)
    {
        const Vector3f x(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
        const Vector3f y(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
        const Vector3f z(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
        if (Dot(Cross(x, y), z) < 0.0f)
            return kNonUniformScaleTransform | kOddNegativeScaleTransform;
        const float e = 0.00001f;
        const float sx = sqrtf(SqrMagnitude(x)), sy = sqrtf(SqrMagnitude(y)), sz = sqrtf(SqrMagnitude(z));
        if (fabsf(sx - sy) > e || fabsf(sy - sz) > e || fabsf(sz - sx) > e)
            return kNonUniformScaleTransform;
        if (fabsf(sx - 1.0f) <= e && fabsf(sy - 1.0f) <= e && fabsf(sz - 1.0f) <= e)
            return kNoScaleTransform;
        return kUniformScaleTransform;
    }

    enum { kInstancingKeyword = 25, kProceduralInstancingKeyword = 26 };
}

// [SECTION] RenderingCommandBuffer
RenderingCommandBuffer::RenderingCommandBuffer()
    : ThreadSharedObject(kMemRenderer), m_Stream(kMemRenderer), m_SharedObjects(kMemRenderer),
      m_AcquiredMaterials(kMemRenderer), m_TempRTs(kMemRenderer)
{
}

RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& source)
    : ThreadSharedObject(kMemRenderer), m_Stream(source.m_Stream), m_NodeCount(source.m_NodeCount),
      m_SharedObjects(source.m_SharedObjects), m_AcquiredMaterials(kMemRenderer), m_TempRTs(kMemRenderer),
      m_Name(source.m_Name)
{
    for (ThreadSharedObject* object : m_SharedObjects)
        object->Retain();
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    ReleaseTemporaryResources();
    m_Stream.clear();
    m_NodeCount = 0;
    for (ThreadSharedObject* object : m_SharedObjects)
        object->Release();
    m_SharedObjects.clear();
}

int RenderingCommandBuffer::AddSharedObject(ThreadSharedObject* object)
{
    m_SharedObjects.push_back(object);
    return (int)m_SharedObjects.size() - 1;
}

RenderTexture* RenderingCommandBuffer::FindTempRT(int32_t nameID) const
{
    if (m_ActiveTempRTs == nullptr)
    {
        ErrorString(Format("CommandBuffer %s FindTempRT %s called while command buffer is not setup for execution "
                           "(m_ActiveTempRTs is NULL)",
                           m_Name.c_str(), PropertyName(nameID))
                        .c_str());
        return nullptr;
    }
    for (const TempRTEntry& entry : *m_ActiveTempRTs)
        if (entry.nameID == nameID)
            return entry.texture;
    return nullptr;
}

bool RenderingCommandBuffer::GetRenderTarget(int type, int32_t nameID, const char* commandName,
                                             RenderTexture*& texture) const
{
    if (type == kBuiltinTargetCurrentActive)
    {
        texture = RenderTexture::GetActive();
        return true;
    }
    if (type >= kBuiltinTargetCameraTarget && type < kBuiltinTargetCount)
    {
        texture = m_BuiltinTextures[type];
        if (type == kBuiltinTargetCameraTarget || texture != nullptr)
            return true;
        LogMessageOnce(Format("CommandBuffer: built-in render texture type %i not found while executing %s (%s)", type,
                              m_Name.c_str(), commandName)
                           .c_str(),
                       kLogModeScriptingWarning);
        return false;
    }
    if (nameID == -1)
        return true;
    texture = FindTempRT(nameID);
    if (texture != nullptr)
        return true;
    LogMessageOnce(Format("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                          PropertyName(nameID), m_Name.c_str(), commandName)
                       .c_str(),
                   kLogModeScriptingWarning);
    return false;
}

SharedMaterialData* RenderingCommandBuffer::AcquireMaterialData(Material* material)
{
    if (material == nullptr)
        return nullptr;
    SharedMaterialData* data = material->AcquireSharedData();
    if (data != nullptr)
        m_AcquiredMaterials.push_back(data);
    return data;
}

void RenderingCommandBuffer::ReleaseTemporaryResources()
{
    if (!m_TempRTs.empty())
    {
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        for (const TempRTEntry& entry : m_TempRTs)
            if (pool != nullptr)
                pool->ReleaseTempBuffer(entry.texture);
    }
    m_TempRTs.free_memory();
    m_ActiveTempRTs = nullptr;
    for (SharedMaterialData* data : m_AcquiredMaterials)
        data->Release();
    m_AcquiredMaterials.free_memory();
}

// [SECTION] Execution
// One run of one buffer: the read position, the saved device state, the node cursor.
struct CommandBufferExecution
{
    RenderingCommandBuffer& buffer;
    ShaderPassContext& context;
    RenderNodeQueue& queue;
    GfxDevice& device;
    const uint8_t* data;
    size_t size;
    size_t position = 0;
    uint32_t previousKind = kRenderCommandTypeCount;
    uint32_t kind = kRenderCommandTypeCount;
    uint32_t firstNode = 0;
    uint32_t nodesUsed = 0;
    PagedLinearBuffer nodeData;
    bool targetChanged = false;
    RenderTexture* shadowMap = nullptr;
    int shadowMapFilterMode = 0;

    CommandBufferExecution(RenderingCommandBuffer& b, ShaderPassContext& c, RenderNodeQueue& q, GfxDevice& d)
        : buffer(b), context(c), queue(q), device(d), data(b.m_Stream.data()), size(b.m_Stream.size())
    {
    }

    bool Read(void* out, size_t bytes)
    {
        if (bytes > size - position)
            return false;
        memcpy(out, data + position, bytes);
        position += bytes;
        return true;
    }
    template<class T>
    bool Read(T& out) { return Read(&out, sizeof(T)); }
    bool Skip(size_t bytes)
    {
        if (bytes > size - position)
            return false;
        position += bytes;
        return true;
    }
    bool AlignTo(size_t alignment)
    {
        const size_t aligned = (position + alignment - 1) & ~(alignment - 1);
        if (aligned > size)
            return false;
        position = aligned;
        return true;
    }
    // A node-producing command takes the next reserved node; false past m_NodeCount.
    bool TakeNode(uint32_t& nodeIndex)
    {
        if (nodesUsed >= buffer.m_NodeCount)
            return false;
        nodeIndex = firstNode + nodesUsed++;
        return true;
    }

    // The passes a draw runs, [first, end) of the material's active sub-shader; false (logged
    // once) for a pass outside it.
    bool SelectPasses(const SharedMaterialData& data, int pass, const char* commandName, Shader*& shader,
                      int& subShader, int& first, int& end) const
    {
        shader = data.shader != nullptr ? data.shader : GetErrorShader();
        if (shader == nullptr)
            return false;
        subShader = shader->GetActiveSubShaderIndex();
        const int passCount = GetActivePassCount(shader);
        if (pass == -1)
        {
            first = 0;
            end = passCount;
            return true;
        }
        if (pass < 0 || pass >= passCount)
        {
            LogMessageOnce(Format("RenderingCommandBuffer: invalid pass index %i in %s", pass, commandName).c_str(),
                           kLogModeError);
            return false;
        }
        first = pass;
        end = pass + 1;
        return true;
    }

    void LogInvalid() const
    {
        LogMessageOnce(Format("Invalid RenderingCommandBuffer command: %d (previous command: %d) in %s", (int)kind,
                              (int)previousKind, buffer.m_Name.c_str())
                           .c_str(),
                       kLogModeError);
    }

    // The property block a draw names (-1: none); false for an index past the shared list.
    bool Block(int32_t index, const ShaderPropertySheet*& block) const
    {
        block = nullptr;
        if (index == -1)
            return true;
        if (index < 0 || index >= (int)buffer.m_SharedObjects.size())
            return false;
        block = static_cast<const ShaderPropertySheet*>(buffer.m_SharedObjects[index]);
        return true;
    }

    bool Target(const CommandTargetRef& ref, const char* commandName, RenderTexture*& texture) const
    {
        texture = Resolve<RenderTexture>(ref.m_InstanceID);
        return buffer.GetRenderTarget(ref.m_Type, ref.m_NameID, commandName, texture);
    }

    // False: the record is malformed.
    bool RunCommand();
    bool RunSetRenderTarget();
    bool RunSetRenderTargetMulti();
    bool RunCopyTexture();
    bool RunBlit();
    bool RunGetTemporaryRT();
    bool RunGlobalArray(int kind, size_t elementBytes);
    bool RunSetGlobalTexture();
    bool RunSetViewProjection();
    bool RunDrawRenderer();
    bool RunDrawMesh();
    void DrawMeshPasses(const SharedMaterialData& data, Shader& shader, int subShader, int first, int end,
                        const MeshRenderNodeData& mesh, int subMesh, const ShaderPropertySheet* block,
                        ComputeBufferID arguments, uint32_t argumentsOffset);
    bool RunDrawProcedural();
    bool RunCompute();
    bool RunCopyCounterValue();
};

bool CommandBufferExecution::RunSetRenderTarget()
{
    CommandTargetRef target;
    int32_t mip, face, slice;
    if (!Read(target) || !Read(mip) || !Read(face) || !Read(slice))
        return false;
    RenderTexture* texture = nullptr;
    if (Target(target, "SetRenderTarget", texture))
    {
        RenderTexture::SetActive(texture, mip, face, slice);
        targetChanged = true;
    }
    return true;
}

bool CommandBufferExecution::RunSetRenderTargetMulti()
{
    int32_t count, ids[8], types[8], names[8], mip, face, slice;
    CommandTargetRef depth;
    if (!Read(count) || count < 1 || count > 8 || !Read(ids) || !Read(types) || !Read(names) || !Read(depth) ||
        !Read(mip) || !Read(face) || !Read(slice))
        return false;
    RenderSurfaceBase* colors[8] = {};
    for (int i = 0; i < count; ++i)
    {
        RenderTexture* texture = Resolve<RenderTexture>(ids[i]);
        if (!buffer.GetRenderTarget(types[i], names[i], "SetRenderTarget color buffer", texture))
            return true;
        if (texture != nullptr && texture->GetColorSurface() == nullptr)
            texture->Create();
        colors[i] = texture != nullptr ? texture->GetColorSurface() : device.GetBackBufferColorSurface();
    }
    RenderTexture* depthTexture = nullptr;
    if (!Target(depth, "SetRenderTarget depth buffer", depthTexture))
        return true;
    if (depthTexture != nullptr && depthTexture->GetDepthSurface() == nullptr)
        depthTexture->Create();
    RenderSurfaceBase* depthSurface =
        depthTexture != nullptr ? depthTexture->GetDepthSurface() : device.GetBackBufferDepthSurface();
    RenderTexture::SetActiveTargets(count, colors, depthSurface, mip, face, slice, 0);
    targetChanged = true;
    return true;
}

bool CommandBufferExecution::RunCopyTexture()
{
    CommandTargetRef source, destination;
    int32_t sourceElement, sourceMip, sourceX, sourceY, width, height;
    int32_t destinationElement, destinationMip, destinationX, destinationY, mode;
    if (!Read(source) || !Read(sourceElement) || !Read(sourceMip) || !Read(sourceX) || !Read(sourceY) ||
        !Read(width) || !Read(height) || !Read(destination) || !Read(destinationElement) || !Read(destinationMip) ||
        !Read(destinationX) || !Read(destinationY) || !Read(mode))
        return false;
    Texture* from = Resolve<Texture>(source.m_InstanceID);
    Texture* to = Resolve<Texture>(destination.m_InstanceID);
    RenderTexture* found = nullptr;
    if (from == nullptr && Target(source, "Copy source", found))
        from = found;
    found = nullptr;
    if (to == nullptr && Target(destination, "Copy destination", found))
        to = found;
    if (from == nullptr || to == nullptr)
        return true;
    switch (mode)
    {
        case 1: CopyTextureWhole(from, to); break;
        case 2: CopyTextureElement(from, sourceElement, to, destinationElement); break;
        case 3: CopyTextureMip(from, sourceElement, sourceMip, to, destinationElement, destinationMip); break;
        case 4:
            CopyTextureRegion(from, sourceElement, sourceMip, sourceX, sourceY, width, height, to, destinationElement,
                              destinationMip, destinationX, destinationY);
            break;
        default: break;
    }
    return true;
}

bool CommandBufferExecution::RunBlit()
{
    CommandTargetRef source, destination;
    int32_t materialID;
    int16_t pass;
    if (!Read(source) || !Read(destination) || !Read(materialID) || !Read(pass))
        return false;
    static FastPropertyName mainTex;
    if (!mainTex.IsValid())
        mainTex.Init("_MainTex");

    Texture* from = Resolve<Texture>(source.m_InstanceID);
    bool sourceFound = true;
    if (from == nullptr && source.m_Type != kBuiltinTargetCurrentActive)
    {
        RenderTexture* found = nullptr;
        if (buffer.GetRenderTarget(source.m_Type, source.m_NameID, "Blit source", found))
            from = found;
    }
    if (from == nullptr && source.m_Type == kBuiltinTargetCurrentActive)
    {
        RenderTexture* found = nullptr;
        sourceFound = buffer.GetRenderTarget(source.m_Type, source.m_NameID, "Blit source", found);
        from = found;
    }
    RenderTexture* to = nullptr;
    const bool destinationFound = Target(destination, "Blit destination", to);
    if (!sourceFound || !destinationFound)
        return true;

    const int slice = destination.m_Type == kBuiltinTargetCurrentActive ? device.GetActiveDepthSlice() : 0;
    Material* material = Resolve<Material>(materialID);
    if (material != nullptr)
    {
        SharedMaterialData* materialData = buffer.AcquireMaterialData(material);
        Shader* shader = materialData == nullptr        ? nullptr
                         : materialData->shader != nullptr ? materialData->shader
                                                           : GetErrorShader();
        if (shader != nullptr)
        {
            const uint32_t flags = from != nullptr && material->HasProperty(mainTex.index)
                                       ? kBlitSetRenderTarget | kBlitSetMainTexture
                                       : kBlitSetRenderTarget;
            Camera::BlitPasses(context, from, to, slice, *materialData, "(Unknown material)", *shader, pass, flags,
                               -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        }
    }
    else
    {
        Camera::BlitCopy(context, from, to, slice, false);
    }
    targetChanged = true;
    return true;
}

bool CommandBufferExecution::RunGetTemporaryRT()
{
    int32_t nameID;
    RenderTextureDesc desc;
    int32_t filterMode;
    uint8_t stereoUsage;
    if (!Read(nameID) || !Read(desc) || !Read(filterMode) || !Read(stereoUsage))
        return false;
    if (stereoUsage != 0)
        desc.vrUsage = device.GetSinglePassStereo() != 0 ? 2 : 0;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBufferFromDesc(desc) : nullptr;
    if (texture == nullptr)
        return true;
    texture->SetFilterMode(filterMode);
    buffer.m_TempRTs.push_back(TempRTEntry{nameID, texture});
    context.properties.SetTexture(nameID, texture);
    return true;
}

bool CommandBufferExecution::RunGlobalArray(int propertyKind, size_t elementBytes)
{
    int32_t nameID, count;
    if (!Read(nameID) || !Read(count) || count < 0 || (size_t)count > (size - position) / elementBytes)
        return false;
    const void* values = data + position;
    position += (size_t)count * elementBytes;
    // The values may sit at any 4-byte boundary; the sheet copies them.
    context.properties.SetArray(nameID, propertyKind, values, count);
    return true;
}

bool CommandBufferExecution::RunSetGlobalTexture()
{
    int32_t nameID, textureID, type, tempName;
    if (!Read(nameID) || !Read(textureID) || !Read(type) || !Read(tempName))
        return false;
    if (type == -1)
    {
        context.properties.SetTexture(nameID, Resolve<Texture>(textureID));
        return true;
    }
    RenderTexture* texture = Resolve<RenderTexture>(textureID);
    if (buffer.GetRenderTarget(type, tempName, "SetGlobalTexture", texture))
        context.properties.SetTexture(nameID, texture);
    return true;
}

bool CommandBufferExecution::RunSetViewProjection()
{
    Matrix4x4f projection, view;
    uint8_t hasProjection, hasView;
    if (!Read(projection) || !Read(view) || !Read(hasProjection) || !Read(hasView))
        return false;
    if (hasProjection != 0)
    {
        device.SetProjectionMatrix(projection);
        if (hasView != 0)
            device.SetViewMatrix(view);
        else
            device.UpdateViewProjectionMatrix();
    }
    else if (hasView != 0)
    {
        device.SetViewMatrix(view);
    }
    return true;
}

bool CommandBufferExecution::RunDrawRenderer()
{
    int32_t rendererID, materialID;
    uint32_t packed;
    uint32_t nodeIndex;
    if (!Read(rendererID) || !Read(materialID) || !Read(packed) || !TakeNode(nodeIndex))
        return false;
    Renderer* renderer = Resolve<Renderer>(rendererID);
    Material* material = Resolve<Material>(materialID);
    if (renderer == nullptr || material == nullptr)
        return true;
    SharedMaterialData* data = buffer.AcquireMaterialData(material);
    if (data == nullptr)
        return true;
    renderer->GetWorldMatrix();  // brings the renderer's cache up to date
    RenderNodeFlattenRecord record{renderer, 1.0f, nodeIndex, &nodeData, nullptr};
    if (renderer->FlattenToRenderNode(queue, record) < 0)
        return true;
    const RenderNode& node = queue.GetNode((int)nodeIndex);
    ApplyRenderNodeWorldMatrix(node, node.transformType);

    int subMesh = (int16_t)(packed & 0xFFFFu);
    const int pass = (packed >> 16) == 0xFFFFu ? -1 : (int)(int16_t)(packed >> 16);
    const int subMeshCount = node.staticBatchInfo.subMeshCount;
    if (subMeshCount != 0 && subMesh >= subMeshCount)
        subMesh = subMeshCount - 1;
    subMesh += node.staticBatchInfo.firstSubMesh;

    Shader* shader;
    int subShader, first, end;
    if (!SelectPasses(*data, pass, "DrawRenderer", shader, subShader, first, end))
        return true;
    for (int p = first; p < end; ++p)
    {
        const int channels = SharedMaterialData::ApplyPass(*data, context, *shader, subShader, p, 0);
        if (channels != -1 && node.draw != nullptr)
            node.draw(&queue, queue.GetNodes(), nodeIndex, (uint32_t)channels, subMesh);
    }
    return true;
}

bool CommandBufferExecution::RunDrawMesh()
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    int32_t meshID, materialID, arguments = 0, argumentsOffset = 0, blockIndex;
    int16_t subMesh, pass;
    if ((kind == kRenderCommandDrawMesh && !Read(matrix)) || !Read(meshID) || !Read(materialID) || !Read(subMesh) ||
        !Read(pass))
        return false;
    if (kind == kRenderCommandDrawMeshInstancedIndirect && (!Read(arguments) || !Read(argumentsOffset)))
        return false;
    const ShaderPropertySheet* block;
    uint32_t nodeIndex;
    if (!Read(blockIndex) || !Block(blockIndex, block) || !TakeNode(nodeIndex))
        return false;
    Mesh* mesh = Resolve<Mesh>(meshID);
    Material* material = Resolve<Material>(materialID);
    if (mesh == nullptr || material == nullptr)
        return true;
    const char* commandName = kind == kRenderCommandDrawMesh            ? "DrawMesh"
                              : kind == kRenderCommandDrawMeshInstanced ? "DrawMeshInstanced"
                                                                        : "DrawMeshInstancedIndirect";
    if (kind == kRenderCommandDrawMeshInstanced)
    {
        if (!material->GetEnableInstancingVariants())
        {
            LogMessageOnce(Format("CommandBuffer: material '%s' cannot be used with DrawMeshInstanced because it "
                                  "doesn't enable instancing.",
                                  material->GetName())
                               .c_str(),
                           kLogModeError, material->GetInstanceID());
            return true;
        }
        // The block carries the instances: without one there is nothing to draw.
        if (block == nullptr)
            return true;
    }
    SharedMaterialData* data = buffer.AcquireMaterialData(material);
    if (data == nullptr)
        return true;
    if ((mesh->GetStateFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0)
        mesh->UploadToDevice();
    if (!AttachMeshRenderNodeData(queue, nodeData, nodeIndex, *mesh, nullptr, 0, 0, nullptr))
        return true;
    const MeshRenderNodeData& record = *static_cast<const MeshRenderNodeData*>(queue.GetNode((int)nodeIndex).customData);
    if (kind == kRenderCommandDrawMesh)
        device.SetWorldMatrixAndType(matrix, (int)MatrixTransformType(matrix));

    Shader* shader;
    int subShader, first, end;
    if (!SelectPasses(*data, pass, commandName, shader, subShader, first, end))
        return true;
    const ShaderKeywordSet savedKeywords = context.keywords;
    if (kind == kRenderCommandDrawMeshInstanced)
        context.keywords.Enable(kInstancingKeyword);
    else if (kind == kRenderCommandDrawMeshInstancedIndirect)
        context.keywords.Enable(kProceduralInstancingKeyword);
    DrawMeshPasses(*data, *shader, subShader, first, end, record, subMesh, block, arguments, (uint32_t)argumentsOffset);
    context.keywords = savedKeywords;
    return true;
}

void CommandBufferExecution::DrawMeshPasses(const SharedMaterialData& data, Shader& shader, int subShader, int first,
                                            int end, const MeshRenderNodeData& mesh, int subMesh,
                                            const ShaderPropertySheet* block, ComputeBufferID arguments,
                                            uint32_t argumentsOffset)
{
    for (int p = first; p < end; ++p)
    {
        const int channels = SharedMaterialData::ApplyPass(data, context, shader, subShader, p, 0);
        if (channels == -1)
            continue;
        MeshBuffers buffers;
        DrawBuffersRange range;
        if (kind == kRenderCommandDrawMeshInstanced)
        {
            // The layout of the variants the pass just bound, for the same keywords.
            Pictrix::Pass* applied = GetShaderPass(shader, subShader, p);
            if (applied == nullptr || !mesh.GetSubMeshDrawInfo((uint32_t)channels, subMesh, buffers, range, false))
                continue;
            ShaderPassContext chosenFor;
            chosenFor.keywords = context.keywords;
            for (int i = 0; i < 4; ++i)
                chosenFor.keywords.words[i] |= data.keywords.words[i];
            Pictrix::SubProgram* chosen[Pictrix::kProgramSlotCount] = {};
            Pictrix::ChooseSubPrograms(applied->GetState(), shader.GetInstanceID(), chosen, chosenFor, nullptr);
            const GpuProgramParameters* programs[kInstancingStageCount] = {};
            for (int stage = 0; stage < kInstancingStageCount && stage < Pictrix::kProgramSlotCount; ++stage)
                programs[stage] = chosen[stage] != nullptr ? &chosen[stage]->GetParameters() : nullptr;
            InstancedPropertyLayout layout;
            layout.Build(programs);
            layout.m_DefaultValues = &data.properties;
            if (layout.m_MaxInstanceCount != 0)
                DrawMeshInstancedFromBlock(layout, *block, buffers, range, (uint32_t)channels);
            continue;
        }
        if (block != nullptr)
            device.SetShaderPropertiesCopied(*block);
        if (!mesh.GetSubMeshDrawInfo((uint32_t)channels, subMesh, buffers, range, false))
            continue;
        if (kind == kRenderCommandDrawMeshInstancedIndirect)
            device.DrawBuffersIndirect(buffers.indexBuffer, buffers.vertexStreams, buffers.streamCount,
                                       buffers.vertexDeclaration, range.topology, arguments, argumentsOffset);
        else
            device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.streamCount, &range, 1,
                               buffers.vertexDeclaration, (uint32_t)channels);
    }
}

bool CommandBufferExecution::RunDrawProcedural()
{
    Matrix4x4f matrix;
    int32_t materialID, pass, topology, first32, second32, blockIndex;
    if (!Read(matrix) || !Read(materialID) || !Read(pass) || !Read(topology) || !Read(first32) || !Read(second32) ||
        !Read(blockIndex))
        return false;
    const ShaderPropertySheet* block;
    if (!Block(blockIndex, block))
        return false;
    const bool indirect = kind == kRenderCommandDrawProceduralIndirect;
    Material* material = Resolve<Material>(materialID);
    SharedMaterialData* data = material != nullptr ? buffer.AcquireMaterialData(material) : nullptr;
    if (data == nullptr)
        return true;
    device.SetWorldMatrixAndType(matrix, 1);
    Shader* shader;
    int subShader, firstPass, endPass;
    if (!SelectPasses(*data, pass, indirect ? "DrawProceduralIndirect" : "DrawProcedural", shader, subShader,
                      firstPass, endPass))
        return true;
    for (int p = firstPass; p < endPass; ++p)
    {
        if (SharedMaterialData::ApplyPass(*data, context, *shader, subShader, p, 0) == -1)
            continue;
        if (block != nullptr)
            device.SetShaderPropertiesCopied(*block);
        if (indirect)
            device.DrawProceduralIndirect(topology, (ComputeBufferID)first32, (uint32_t)second32);
        else
            device.DrawProcedural(topology, first32, second32);
    }
    return true;
}

bool CommandBufferExecution::RunCompute()
{
    int32_t shaderID, kernel = 0, nameID = 0;
    if (!Read(shaderID))
        return false;
    ComputeShader* shader = Resolve<ComputeShader>(shaderID);
    switch (kind)
    {
        case kRenderCommandSetComputeValueParam:
        {
            int32_t bytes;
            if (!Read(nameID) || !Read(bytes) || bytes < 0 || (size_t)bytes > size - position)
                return false;
            const uint8_t* value = data + position;
            position += (size_t)bytes;
            if (shader != nullptr)
                shader->SetValue(FastPropertyName(nameID), (size_t)bytes, value);
            return true;
        }
        case kRenderCommandSetComputeTextureParam:
        {
            CommandTargetRef target;
            if (!Read(kernel) || !Read(nameID) || !Read(target))
                return false;
            Texture* texture = Resolve<Texture>(target.m_InstanceID);
            if (texture == nullptr)
            {
                RenderTexture* found = nullptr;
                if (buffer.GetRenderTarget(target.m_Type, target.m_NameID, "SetComputeTextureParam", found))
                    texture = found;
            }
            if (shader != nullptr && texture != nullptr)
                shader->SetTexture(kernel, FastPropertyName(nameID), texture->GetTextureID(), texture->GetDimension());
            return true;
        }
        case kRenderCommandSetComputeBufferParam:
        {
            int32_t handle;
            if (!Read(kernel) || !Read(nameID) || !Read(handle))
                return false;
            if (shader != nullptr)
                shader->SetBuffer(kernel, FastPropertyName(nameID), (ComputeBufferID)handle);
            return true;
        }
        default:
        {
            uint32_t x, y, z;
            int32_t arguments, argumentsOffset;
            if (!Read(kernel) || !Read(x) || !Read(y) || !Read(z) || !Read(arguments) || !Read(argumentsOffset))
                return false;
            if (shader == nullptr)
                return true;
            if (arguments != 0)
                shader->DispatchIndirect(kernel, (ComputeBufferID)arguments, (uint32_t)argumentsOffset);
            else
                shader->Dispatch(kernel, x, y, z);
            return true;
        }
    }
}

bool CommandBufferExecution::RunCopyCounterValue()
{
    const ComputeBufferHandle* source;
    const ComputeBufferHandle* destination;
    uint32_t offset;
    if (!AlignTo(8) || !Read(source) || !Read(destination) || !Read(offset))
        return false;
    CopyComputeBufferCount(source, destination, offset);
    return true;
}

bool CommandBufferExecution::RunCommand()
{
    switch (kind)
    {
        case kRenderCommandDrawRenderer: return RunDrawRenderer();
        case kRenderCommandDrawMesh:
        case kRenderCommandDrawMeshInstanced:
        case kRenderCommandDrawMeshInstancedIndirect: return RunDrawMesh();
        case kRenderCommandDrawProcedural:
        case kRenderCommandDrawProceduralIndirect: return RunDrawProcedural();
        case kRenderCommandSetComputeValueParam:
        case kRenderCommandSetComputeTextureParam:
        case kRenderCommandSetComputeBufferParam:
        case kRenderCommandDispatchCompute: return RunCompute();
        case kRenderCommandCopyCounterValue: return RunCopyCounterValue();
        case kRenderCommandSetRenderTarget: return RunSetRenderTarget();
        case kRenderCommandSetRenderTargetMulti: return RunSetRenderTargetMulti();
        case kRenderCommandSetViewport:
        {
            float rect[4];
            if (!Read(rect))
                return false;
            device.SetViewport(RectInt{(int)rect[0], (int)rect[1], (int)rect[2], (int)rect[3]});
            return true;
        }
        case kRenderCommandCopyTexture: return RunCopyTexture();
        case kRenderCommandBlit: return RunBlit();
        case kRenderCommandClearRenderTarget:
        {
            ColorRGBAf color;
            uint32_t flags, stencil;
            float depth;
            if (!Read(color) || !Read(flags) || !Read(depth) || !Read(stencil))
                return false;
            ClearRenderTarget(flags, color, depth, stencil, context);
            return true;
        }
        case kRenderCommandGetTemporaryRT: return RunGetTemporaryRT();
        case kRenderCommandSetGlobalFloat:
        {
            int32_t nameID;
            float value;
            if (!Read(nameID) || !Read(value))
                return false;
            context.properties.SetFloat(nameID, 0, value);
            return true;
        }
        case kRenderCommandSetGlobalVector:
        {
            int32_t nameID;
            Vector4f value;
            if (!Read(nameID) || !Read(value))
                return false;
            const FastPropertyName name(nameID);
            if (name.IsBuiltinVector())
            {
                if (name.BuiltinIndex() >= kBuiltinVectorCount)
                    return false;
                memcpy(&device.GetBuiltinParamValues().GetVector((BuiltinVectorParam)name.BuiltinIndex()), &value,
                       sizeof(value));
            }
            else
                context.properties.SetVector(nameID, value, 0);
            return true;
        }
        case kRenderCommandSetGlobalMatrix:
        {
            int32_t nameID;
            Matrix4x4f value;
            if (!Read(nameID) || !Read(value))
                return false;
            const FastPropertyName name(nameID);
            if (name.IsBuiltinMatrix())
            {
                if (name.BuiltinIndex() >= kBuiltinMatrixCount)
                    return false;
                device.GetBuiltinParamValues().GetMatrix((BuiltinMatrixParam)name.BuiltinIndex()) = value;
            }
            else
                context.properties.SetMatrix(nameID, value.GetPtr(), 0);
            return true;
        }
        case kRenderCommandSetGlobalTexture: return RunSetGlobalTexture();
        case kRenderCommandSetGlobalBuffer:
        {
            int32_t nameID, handle;
            if (!Read(nameID) || !Read(handle))
                return false;
            context.properties.SetBuffer(nameID, handle, 0);
            return true;
        }
        case kRenderCommandSetGlobalFloatArray: return RunGlobalArray(kShaderPropFloat, 4);
        case kRenderCommandSetGlobalVectorArray: return RunGlobalArray(kShaderPropVector, 16);
        case kRenderCommandSetGlobalMatrixArray: return RunGlobalArray(kShaderPropMatrix, 64);
        case kRenderCommandSetViewProjectionMatrices: return RunSetViewProjection();
        case kRenderCommandSetShadowSamplingMode:
        {
            CommandTargetRef target;
            int32_t mode;
            if (!Read(target) || !Read(mode))
                return false;
            RenderTexture* texture = nullptr;
            // Only shadow-map textures sample with a comparison mode.
            if (!Target(target, "Shadowmap", texture) || texture == nullptr || texture->GetColorFormat() != 3)
                return true;
            texture->SetSamplingMode(mode);
            shadowMapFilterMode = texture->GetFilterMode();
            if (mode == 1)
                texture->SetFilterMode(0);
            shadowMap = texture;
            return true;
        }
        case kRenderCommandSetGlobalDepthBias:
        {
            float bias, slopeBias;
            if (!Read(bias) || !Read(slopeBias))
                return false;
            device.SetGlobalDepthBias(bias, slopeBias);
            return true;
        }
        case kRenderCommandSetShaderKeyword:
        {
            int32_t index;
            uint8_t enable;
            if (!Read(index) || !Read(enable) || index < 0 || index >= kMaxShaderKeywords)
                return false;
            if (enable != 0)
                context.keywords.Enable(index);
            else
                context.keywords.Disable(index);
            return true;
        }
        case kRenderCommandIssuePluginEvent:
        {
            GfxPluginEventFunction callback;
            int32_t eventID;
            if (!AlignTo(8) || !Read(callback) || !Read(eventID))
                return false;
            device.InsertPluginEvent(callback, eventID);
            return true;
        }
        case kRenderCommandBeginMarker:
        case kRenderCommandEndMarker: return AlignTo(8) && Skip(8);
        default: return false;
    }
}

void RenderingCommandBuffer::ExecuteCommandBuffer(ShaderPassContext& context, RenderNodeQueue& queue)
{
    if (m_Stream.empty())
        return;
    GfxDevice* devicePointer = GetUncheckedGraphicsDevice();
    if (devicePointer == nullptr)
        return;
    GfxDevice& device = *devicePointer;

    m_ActiveTempRTs = &m_TempRTs;
    const RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    for (int type = 0; type < kBuiltinTextureCount; ++type)
        m_BuiltinTextures[type] = camera != nullptr ? camera->GetBuiltinTextureForType(type) : nullptr;

    // What commands may change.
    float savedBias, savedSlopeBias;
    device.GetGlobalDepthBias(savedBias, savedSlopeBias);
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    RenderSurfaceBase* savedColors[8] = {};
    RenderSurfaceBase* savedDepth = nullptr;
    const int savedColorCount = device.GetActiveRenderTargets(savedColors, savedDepth);
    const int savedCubeFace = device.GetActiveCubeFace();
    const bool savedStencilFlag = context.stencilStateAllowed;
    context.stencilStateAllowed = true;

    CommandBufferExecution run(*this, context, queue, device);
    run.firstNode = (uint32_t)queue.GetNodeCount();
    for (uint32_t n = 0; n < m_NodeCount; ++n)
        queue.AppendNode();
    run.nodeData.Attach(queue.GetPageAllocator());
    while (run.position < run.size)
    {
        if (!run.AlignTo(4) || run.position >= run.size)
            break;
        if (!run.Read(run.kind))
        {
            run.LogInvalid();
            break;
        }
        if (run.kind >= kRenderCommandTypeCount)
        {
            LogMessageOnce(Format("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s",
                                  (int)run.kind, (int)run.previousKind, m_Name.c_str())
                               .c_str(),
                           kLogModeError);
            break;
        }
        if (!run.RunCommand())
        {
            run.LogInvalid();
            break;
        }
        run.previousKind = run.kind;
    }

    if (run.shadowMap != nullptr)
    {
        run.shadowMap->SetSamplingMode(0);
        run.shadowMap->SetFilterMode(run.shadowMapFilterMode);
    }
    if (run.targetChanged)
        RenderTexture::SetActiveTargets(savedColorCount, savedColors, savedDepth, 0, savedCubeFace, 0, 0);
    context.stencilStateAllowed = savedStencilFlag;
    device.SetGlobalDepthBias(savedBias, savedSlopeBias);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// [SECTION] RenderEventCommandBuffers
RenderEventCommandBuffers::RenderEventCommandBuffers(int eventCount)
    : m_EventCount(eventCount < 0 ? 0 : eventCount > kMaxEventCount ? kMaxEventCount : eventCount)
{
}

RenderEventCommandBuffers::RenderEventCommandBuffers(const RenderEventCommandBuffers& source)
    : RenderEventCommandBuffers(source.m_EventCount)
{
    for (int event = 0; event < m_EventCount; ++event)
    {
        for (RenderingCommandBuffer* buffer : source.m_Buffers[event])
            m_Buffers[event].push_back(MORVA_NEW(RenderingCommandBuffer, kMemRenderer)(*buffer));
        for (uint32_t mask : source.m_Masks[event])
            m_Masks[event].push_back(mask);
    }
}

RenderEventCommandBuffers::~RenderEventCommandBuffers()
{
    RemoveAllCommandBuffers();
}

void RenderEventCommandBuffers::AddCommandBuffer(int event, RenderingCommandBuffer* buffer, uint32_t mask)
{
    if (event < 0 || event >= m_EventCount || buffer == nullptr)
        return;
    m_Buffers[event].push_back(buffer);
    m_Masks[event].push_back(mask);
}

void RenderEventCommandBuffers::RemoveCommandBuffers(int event)
{
    if (event < 0 || event >= m_EventCount)
        return;
    for (RenderingCommandBuffer* buffer : m_Buffers[event])
        buffer->Release();
    m_Buffers[event].free_memory();
    m_Masks[event].free_memory();
}

void RenderEventCommandBuffers::RemoveAllCommandBuffers()
{
    for (int event = 0; event < m_EventCount; ++event)
        RemoveCommandBuffers(event);
}

int RenderEventCommandBuffers::GetCommandBufferCount() const
{
    int count = 0;
    for (int event = 0; event < m_EventCount; ++event)
        count += (int)m_Buffers[event].size();
    return count;
}

int RenderEventCommandBuffers::GetCommandBufferCount(int event) const
{
    return event >= 0 && event < m_EventCount ? (int)m_Buffers[event].size() : 0;
}

RenderingCommandBuffer* RenderEventCommandBuffers::GetCommandBuffer(int event, int index) const
{
    return m_Buffers[event][index];
}

uint32_t RenderEventCommandBuffers::GetMask(int event, int index) const
{
    return m_Masks[event][index];
}

void RenderEventCommandBuffers::ExecuteCommandBuffers(int event, uint32_t mask, ShaderPassContext& context,
                                                      RenderNodeQueue& queue) const
{
    if (event < 0 || event >= m_EventCount)
        return;
    const dynamic_array<RenderingCommandBuffer*>& buffers = m_Buffers[event];
    for (size_t i = 0; i < buffers.size(); ++i)
        if ((m_Masks[event][i] & mask) != 0)
            buffers[i]->ExecuteCommandBuffer(context, queue);
}

void RenderEventCommandBuffers::ReleaseTemporaryResources() const
{
    for (int event = 0; event < m_EventCount; ++event)
        for (RenderingCommandBuffer* buffer : m_Buffers[event])
            buffer->ReleaseTemporaryResources();
}
