/*
 * Gathers what one draw call needs from a mesh whose data the record holds by counted references,
 * so the draw path reads shared data rather than the Mesh. Fill takes the references and Release
 * gives them back; between the two, the const getters only read the record. GetSubMeshDrawInfo is
 * the outer step: it calls GetDrawBuffers for the streams, index buffer and declaration, then
 * turns one sub-mesh into a range. Stream order matters, since the deformed buffer takes slot 0
 * and extra normals go after the streams already counted.
 */
#include "Runtime/Mesh/MeshRenderNodeData.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Mesh/VertexFormat.h"

namespace
{
    // The extra normals stream's layout.
    StaticVertexFormat s_NormalsOnlyVertexFormat(1u << kShaderChannelNormal);

    // Hands the pointer back so that Fill can retain and store in one expression. Null passes
    // through, as for a renderer without deformed vertices.
    SharedGfxBuffer* RetainBuffer(SharedGfxBuffer* buffer)
    {
        if (buffer != nullptr)
            buffer->Retain();
        return buffer;
    }

    // The accessor gives a const reference, but retaining changes the object's count, hence the
    // cast.
    SharedMeshRenderingData* RetainRendering(const Mesh& mesh)
    {
        SharedMeshRenderingData* data = const_cast<SharedMeshRenderingData*>(&mesh.GetRenderingData());
        data->Retain();
        return data;
    }

    // Takes the pointer by reference so that the member itself becomes null; a second Release of
    // the same record then finds nothing to give back.
    template<class T>
    void ReleaseReference(T*& object)
    {
        if (object != nullptr)
            object->Release();
        object = nullptr;
    }
}

// Overwrites the stored pointers without releasing them, so a record already filled must go
// through Release first.
void MeshRenderNodeData::Fill(Mesh& source, Mesh* additional, int32_t rendererID, SharedGfxBuffer* deformed,
                              SharedGfxBuffer* normals)
{
    deformedBuffer = RetainBuffer(deformed);
    extraNormals = RetainBuffer(normals);
    mesh = source.AcquireSharedMeshData();
    renderingData = RetainRendering(source);
    keepsVertices = source.GetIsReadable() || source.m_KeepVertices;
    keepsIndices = source.GetIsReadable() || source.m_KeepIndices;
    hasAdditionalStream = additional != nullptr;
    additionalMesh = additional != nullptr ? additional->AcquireSharedMeshData() : nullptr;
    additionalRenderingData = additional != nullptr ? RetainRendering(*additional) : nullptr;
    rendererInstanceID = rendererID;
}

void MeshRenderNodeData::Release()
{
    ReleaseReference(mesh);
    ReleaseReference(renderingData);
    ReleaseReference(additionalMesh);
    ReleaseReference(additionalRenderingData);
    ReleaseReference(deformedBuffer);
    ReleaseReference(extraNormals);
    hasAdditionalStream = false;
}

bool MeshRenderNodeData::GetDrawBuffers(MeshBuffers& out, uint32_t channelMask, bool keep, bool useExtraNormals) const
{
    const uint32_t vertexCount = mesh != nullptr ? mesh->GetVertexData().GetVertexCount() : 0;
    if (renderingData == nullptr || renderingData->vertexFormat == nullptr || vertexCount == 0)
    {
        // Clears out even with keep, so streams the caller had put there are gone when this
        // returns false.
        out = MeshBuffers();
        return false;
    }
    if (!keep)
    {
        out.indexBuffer = renderingData->indexBuffer;
        out.streamCount = 0;
    }
    AppendMeshStreams(out, *renderingData);
    // Has to come after the append, which would otherwise overwrite slot 0. Only the buffer is
    // swapped, not the stride, so deformed vertices must have the stride of the stream they
    // replace.
    if (deformedBuffer != nullptr)
    {
        out.vertexStreams[0].buffer = deformedBuffer->GetBuffer();
        if (out.streamCount < 1)
            out.streamCount = 1;
    }
    uint32_t available = mesh->GetVertexData().GetChannelMask();
    const VertexFormat* second = nullptr;
    if (additionalRenderingData != nullptr && additionalMesh != nullptr)
    {
        const int before = out.streamCount;
        AppendMeshStreams(out, *additionalRenderingData);
        // An additional mesh that brought no stream adds no channels or format either; the
        // declaration could otherwise name data with no stream behind it.
        if (out.streamCount > before)
        {
            available |= additionalMesh->GetVertexData().GetChannelMask();
            second = additionalRenderingData->vertexFormat;
        }
    }
    if (useExtraNormals && extraNormals != nullptr && out.streamCount < MeshBuffers::kMaxStreams)
    {
        out.vertexStreams[out.streamCount] = VertexStreamSource{extraNormals->GetBuffer(), out.vertexStreams[0].stride};
        ++out.streamCount;
        available |= 1u << kShaderChannelNormal;
        channelMask |= 1u << kShaderChannelNormal;
        second = s_NormalsOnlyVertexFormat.GetVertexFormat();
    }
    if (!keep)
    {
        if (GfxDevice* device = GetUncheckedGraphicsDevice(); device != nullptr)
        {
            DrawBuffersRange range{};
            range.vertexCount = vertexCount;
            AddDefaultStreamsToMeshBuffers(*device, out, channelMask, available, range);
        }
        out.vertexDeclaration = renderingData->vertexFormat->GetVertexDeclaration(channelMask, second, false);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

bool MeshRenderNodeData::GetSubMeshDrawInfo(uint32_t channelMask, int subMeshIndex, MeshBuffers& outBuffers,
                                            DrawBuffersRange& outRange, bool keep, bool useExtraNormals) const
{
    // A true result implies a non-null mesh with vertices, so the order of these two tests lets
    // mesh be read here and below.
    if (!GetDrawBuffers(outBuffers, channelMask, keep, useExtraNormals) || mesh->m_SubMeshes.empty())
        return false;
    // Compared unsigned: a negative index is the last sub-mesh.
    const uint32_t last = (uint32_t)mesh->m_SubMeshes.size() - 1;
    const SubMesh& sub = mesh->m_SubMeshes[(uint32_t)subMeshIndex < last ? (uint32_t)subMeshIndex : last];
    GfxDevice* device = GetUncheckedGraphicsDevice();
    const bool tessellation = device != nullptr && (device->IsShaderActive(kShaderStageHull) ||
                                                    device->IsShaderActive(kShaderStageDomain));
    // A quad range of 8 indices holds 2 quads, so its copy draws 4 triangles from 12 indices; with
    // a hull or domain shader active the 8 original indices are drawn. Without a device,
    // tessellation is false.
    const bool triangulated = (tessellation && sub.topology == kMeshTopologyTriangleStrip) ||
                              (!tessellation && sub.topology == kMeshTopologyQuads);
    outRange = DrawBuffersRange{};
    outRange.topology = triangulated ? kMeshTopologyTriangles : sub.topology;
    outRange.firstIndexByte = triangulated ? sub.convertedFirstByte : sub.firstByte;
    outRange.indexCount = triangulated ? sub.convertedIndexCount : sub.indexCount;
    outRange.firstVertex = sub.firstVertex;
    outRange.vertexCount = sub.vertexCount;
    return true;
}
