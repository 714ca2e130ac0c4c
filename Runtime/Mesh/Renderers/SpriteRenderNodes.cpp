#include "Runtime/Mesh/Renderers/SpriteRenderNodes.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Mesh/Base/TransformVertex.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    // Index: 2 × (pass needs the tangent) + (pass needs the normal).
    StaticVertexFormat s_SpriteLayouts[4] = {StaticVertexFormat(13), StaticVertexFormat(15), StaticVertexFormat(141),
                                             StaticVertexFormat(143)};

    const uint32_t kNormalBit = 1u << kShaderChannelNormal;
    const uint32_t kTangentBit = 1u << kShaderChannelTangent;

    float GammaToLinear(float c)
    {
        if (c <= 0.04045f)
            return c / 12.92f;
        if (c < 1.0f)
            return powf((c + 0.055f) / 1.055f, 2.4f);
        if (c == 1.0f)
            return 1.0f;
        return powf(c, 2.2f);
    }

    // The generated channels the pass reads and a sprite mesh lacks.
    uint32_t GeneratedChannels(uint32_t passChannels, uint32_t meshChannels)
    {
        return passChannels & ~meshChannels & (kNormalBit | kTangentBit);
    }

    const StaticVertexFormat& SpriteLayout(uint32_t generated)
    {
        return s_SpriteLayouts[((generated & kTangentBit) != 0 ? 2 : 0) + ((generated & kNormalBit) != 0 ? 1 : 0)];
    }
}

uint32_t SpriteColorToDeviceColor(const ColorRGBAf& color)
{
    ColorRGBAf c = color;
    if (GetActiveColorSpace() == 1)
    {
        c.r = GammaToLinear(c.r);
        c.g = GammaToLinear(c.g);
        c.b = GammaToLinear(c.b);
    }
    return ColorRGBA32::FromFloatColor(c).AsUInt32();
}

uint32_t GetSpriteVertexStride(uint32_t passChannels)
{
    const uint32_t generated = GeneratedChannels(passChannels, 0);
    return 12 + ((generated & kNormalBit) != 0 ? 12 : 0) + 4 + 8 + ((generated & kTangentBit) != 0 ? 16 : 0);
}

void WriteSpriteVertices(void* destination, const SpriteRenderNodeData& data, const Matrix4x4f& matrix,
                         uint32_t passChannels)
{
    const VertexData& vertices = data.meshData->GetVertexData();
    const uint32_t count = vertices.GetVertexCount();
    const void* positions = vertices.GetChannelPointer(kShaderChannelVertex);
    const void* uvs = vertices.GetChannelPointer(kShaderChannelTexCoord0);
    if (count == 0 || positions == nullptr || uvs == nullptr)
        return;
    const uint32_t generated = GeneratedChannels(passChannels, vertices.GetChannelMask());
    const ColorRGBAf color(data.color[0], data.color[1], data.color[2], data.color[3]);
    uint64_t flags = TransformColorFlags(SpriteColorToDeviceColor(color)) | kTransformNegativeSign;
    if ((generated & kNormalBit) != 0)
        flags |= kTransformGenerateNormal;
    if ((generated & kTangentBit) != 0)
        flags |= kTransformGenerateTangent;
    if (data.flipX)
        flags |= kTransformMirrorX;
    if (data.flipY)
        flags |= kTransformMirrorY;
    TransformVerticesStrided(destination, matrix, count, positions, -1, -1,
                             vertices.GetChannelStride(kShaderChannelVertex), uvs,
                             vertices.GetChannelStride(kShaderChannelTexCoord0), 8, flags);
}

// [SECTION] Node routines
void DrawSpriteNode(const void*, const RenderNode* nodes, uint32_t nodeIndex, uint32_t passChannels, int)
{
    const RenderNode& node = nodes[nodeIndex];
    const SpriteRenderNodeData* data = static_cast<const SpriteRenderNodeData*>(node.customData);
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (data == nullptr || data->meshData == nullptr || device == nullptr)
        return;
    const SharedMeshData& mesh = *data->meshData;
    const uint32_t vertexCount = mesh.GetVertexData().GetVertexCount();
    const uint32_t indexCount = mesh.GetIndexCount();
    DynamicVBO* vbo = device->GetDynamicVBO();
    if (vertexCount == 0 || indexCount == 0 || vbo == nullptr)
        return;
    const uint32_t generated = GeneratedChannels(passChannels, mesh.GetVertexData().GetChannelMask());
    const uint32_t stride = GetSpriteVertexStride(generated);
    DynamicChunkHandle chunk;
    if (!vbo->AcquireChunk(stride, vertexCount, indexCount, kDynamicTopologyTriangles, chunk))
        return;
    if (chunk.indexPointer != nullptr)
        memcpy(chunk.indexPointer, mesh.GetIndices(), (size_t)indexCount * 2);
    if (chunk.vertexPointer != nullptr)
        WriteSpriteVertices(chunk.vertexPointer, *data, Matrix4x4f::identity, passChannels);
    vbo->ReleaseChunk(chunk, vertexCount, indexCount);
    if (node.propertySheet != nullptr)
        device->SetShaderPropertiesShared(*node.propertySheet);
    const StaticVertexFormat& layout = SpriteLayout(generated);
    const VertexFormat* format = layout.GetVertexFormat();
    vbo->DrawChunk(chunk, passChannels, layout.GetChannelMask(),
                   format != nullptr ? format->GetVertexDeclaration(passChannels, nullptr, false) : nullptr);
}

void CleanupSpriteNode(RenderNode* nodes, uint32_t nodeIndex)
{
    SpriteRenderNodeData* data = static_cast<SpriteRenderNodeData*>(nodes[nodeIndex].customData);
    if (data == nullptr)
        return;
    if (data->meshData != nullptr)
        data->meshData->Release();
    if (data->renderingData != nullptr)
        data->renderingData->Release();
    data->meshData = nullptr;
    data->renderingData = nullptr;
}

bool FillSpriteMeshBuffers(const SpriteRenderNodeData& data, uint32_t passChannels, MeshBuffers& out)
{
    out = MeshBuffers();
    const SharedMeshRenderingData* rendering = data.renderingData;
    const uint32_t vertexCount = data.meshData != nullptr ? data.meshData->GetVertexData().GetVertexCount() : 0;
    if (rendering == nullptr || rendering->vertexFormat == nullptr || vertexCount == 0)
        return false;
    out.indexBuffer = rendering->indexBuffer;
    AppendMeshStreams(out, *rendering);
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
    {
        DrawBuffersRange range = {};
        range.vertexCount = vertexCount;
        AddDefaultStreamsToMeshBuffers(*device, out, passChannels, rendering->vertexFormat->GetChannelMask(), range);
    }
    out.vertexDeclaration = rendering->vertexFormat->GetVertexDeclaration(passChannels, nullptr, false);
    return out.indexBuffer != nullptr || out.streamCount > 0;
}
