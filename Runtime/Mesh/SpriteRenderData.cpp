/*
 * Builds a sprite's small mesh as a quad, a traced shape or from legacy arrays, derives its
 * texture coordinates from the vertex positions and turns the result into device buffers. Two
 * stale flags drive the work: generating a quad or tight mesh sets both, the UV pass clears the
 * first and sets the second, and the upload clears the second. The order is therefore generate,
 * UpdateUVsIfStale, UploadToGfxDevice. Mesh and device buffers live in two reference-counted
 * objects, which the generating, UV and upload steps unshare before they write, so other holders
 * keep what they had.
 */
#include "Runtime/Mesh/SpriteRenderData.h"

#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    constexpr uint32_t kSpriteChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
}

// [SECTION] Mesh helpers
void SetSpriteVertexCount(SharedMeshData& mesh, uint32_t n)
{
    // The second mask is the complement of the first within the low eight bits, so a channel added
    // to kSpriteChannels drops out of the other mask by itself.
    mesh.GetVertexData().Resize(n, kSpriteChannels, 0xFFu & ~kSpriteChannels, kVertexStreamsSingle,
                                kDefaultVertexChannelFormats);
}

void SetSpriteIndexCount(SharedMeshData& mesh, uint32_t n)
{
    // The buffer is sized in bytes, two per index: a quad's 6 indices take 12. Masking off the top
    // bit keeps the byte size within 32 bits.
    mesh.m_IndexBuffer.resize(2u * (size_t)(n & 0x7FFFFFFFu), 0);
}

// Maps a position in units to texture pixels (scale by T.x or T.z, then add the pivot's pixel
// position T.y or T.w) and divides by the texture size. The flips mirror that result within the
// sprite's area.
bool ComputeSpriteUV(const SpriteUVParameters& p, float x, float y, Vector2f& out)
{
    const float W = p.textureWidth, H = p.textureHeight;
    const Vector4f& T = p.uvTransform;
    // Edges of the sprite's area in texture coordinates, needed only for mirroring. With T.y 64,
    // sprite width 64, pivot 0.5, no offset, a textureRect width of 64 and W 128, left is (64 -
    // 32) / 128 = 0.25 and right is 0.75.
    const float left = (p.textureRectOffset.x + T.y - p.spriteRect.width * p.pivot.x) / W;
    const float right = (p.textureRectOffset.x + p.textureRect.width + T.y - p.spriteRect.width * p.pivot.x) / W;
    const float bottom = (p.textureRectOffset.y + T.w - p.spriteRect.height * p.pivot.y) / H;
    const float top = (p.textureRectOffset.y + p.textureRect.height + T.w - p.spriteRect.height * p.pivot.y) / H;
    const float u0 = (x * T.x + T.y) / W;
    const float v0 = (y * T.z + T.w) / H;
    switch (p.rotation)
    {
        case kSPRNone: out = Vector2f(u0, v0); return true;
        // Subtracting from the sum of the edges swaps them: with 0.25 and 0.75, a u0 of 0.25
        // becomes 0.75 and the middle, 0.5, stays put.
        case kSPRFlipHorizontal: out = Vector2f(left + right - u0, v0); return true;
        case kSPRFlipVertical: out = Vector2f(u0, bottom + top - v0); return true;
        case kSPRRotate180: out = Vector2f(left + right - u0, bottom + top - v0); return true;
        // The position's axes trade places before scaling. With T = (100, 32, 100, 16), the
        // position (0.1, 0.3) gives u = 62 / W and v = 26 / H.
        case kSPRRotate90: out = Vector2f((y * T.x + T.y) / W, (x * T.z + T.w) / H); return true;
        default: return false;
    }
}

void GenerateSpriteUVs(SharedMeshData& mesh, const SpriteUVParameters& p)
{
    // Checked once here because the loop ignores ComputeSpriteUV's result and would otherwise
    // store a coordinate that was never computed.
    if (p.rotation > kSPRRotate90)
        return;
    VertexData& data = mesh.GetVertexData();
    const uint8_t* positions = static_cast<const uint8_t*>(data.GetChannelPointer(kShaderChannelVertex));
    uint8_t* uvs = static_cast<uint8_t*>(data.GetChannelPointer(kShaderChannelTexCoord0));
    if (positions == nullptr || uvs == nullptr)
        return;
    const uint32_t positionStride = data.GetChannelStride(kShaderChannelVertex);
    const uint32_t uvStride = data.GetChannelStride(kShaderChannelTexCoord0);
    for (uint32_t i = 0, n = data.GetVertexCount(); i < n; ++i)
    {
        float xy[2];
        // Only x and y are read; z plays no part in the mapping. Both channels are walked by their
        // own stride because vertices may interleave them.
        memcpy(xy, positions + (size_t)i * positionStride, sizeof(xy));
        Vector2f uv;
        ComputeSpriteUV(p, xy[0], xy[1], uv);
        memcpy(uvs + (size_t)i * uvStride, &uv, sizeof(uv));
    }
}

// [SECTION] SpriteRenderData
SpriteRenderData::SpriteRenderData()
    : m_MeshData(MORVA_NEW(SharedMeshData, kMemSprites)(kMemSprites)),
      m_RenderingData(MORVA_NEW(SharedMeshRenderingData, kMemSprites)(kMemSprites))
{
}

SpriteRenderData::~SpriteRenderData()
{
    // The buffers are released only by the last holder, since another reference may still be using
    // them, and before Release(), while the object is certain to exist.
    if (GfxDevice* device = GetUncheckedGraphicsDevice(); device != nullptr && m_RenderingData->GetReferenceCount() == 1)
        m_RenderingData->ReleaseBuffers(*device);
    m_RenderingData->Release();
    m_MeshData->Release();
}

SharedMeshData* SpriteRenderData::AcquireReadOnlyData() const
{
    m_MeshData->Retain();
    return m_MeshData;
}

void SpriteRenderData::UnshareData()
{
    m_MeshData = SharedMeshData::Unshare(m_MeshData);
}

// Unsharing comes first, because it may replace m_MeshData and the added reference must belong to
// the object that will be written. The caller has to release that reference.
SharedMeshData* SpriteRenderData::AcquireWritableData()
{
    UnshareData();
    return AcquireReadOnlyData();
}

void SpriteRenderData::UnshareRenderingData()
{
    if (m_RenderingData->GetReferenceCount() == 1)
        return;
    // The replacement starts out new rather than as a copy, so the caller must fill it again;
    // other holders keep the old object and its buffers.
    SharedMeshRenderingData* fresh = MORVA_NEW(SharedMeshRenderingData, kMemSprites)(kMemSprites);
    m_RenderingData->Release();
    m_RenderingData = fresh;
}

Texture2D* SpriteRenderData::GetTexture() const
{
    return texture.Get();
}

void SpriteRenderData::GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float ppu)
{
    // Chosen so that the UV pass inverts the corner formula below. For rect (0, 0, 64, 32), offset
    // 0 and ppu 100, the left edge is at x = -0.32 and maps back to -0.32 * 100 + 32 = pixel 0.
    uvTransform = Vector4f(ppu, rect.x + rect.width * 0.5f + offset.x, ppu, rect.y + rect.height * 0.5f + offset.y);
    SharedMeshData* mesh = AcquireWritableData();
    SetSpriteVertexCount(*mesh, 4);
    SetSpriteIndexCount(*mesh, 6);
    const float hw = rect.width * 0.5f, hh = rect.height * 0.5f;
    const Vector3f corners[4] = {
        Vector3f((-hw - offset.x) / ppu, (hh - offset.y) / ppu, 0.0f),
        Vector3f((hw - offset.x) / ppu, (hh - offset.y) / ppu, 0.0f),
        Vector3f((-hw - offset.x) / ppu, (-hh - offset.y) / ppu, 0.0f),
        Vector3f((hw - offset.x) / ppu, (-hh - offset.y) / ppu, 0.0f),
    };
    VertexData& data = mesh->GetVertexData();
    uint8_t* positions = static_cast<uint8_t*>(data.GetChannelPointer(kShaderChannelVertex));
    uint8_t* uvs = static_cast<uint8_t*>(data.GetChannelPointer(kShaderChannelTexCoord0));
    if (positions != nullptr && uvs != nullptr)
    {
        // Placeholder coordinates; SetStale below makes the next UV pass replace them.
        const float zero[2] = {0.0f, 0.0f};
        for (int i = 0; i < 4; ++i)
        {
            memcpy(positions + (size_t)i * data.GetChannelStride(kShaderChannelVertex), &corners[i], sizeof(Vector3f));
            memcpy(uvs + (size_t)i * data.GetChannelStride(kShaderChannelTexCoord0), zero, sizeof(zero));
        }
    }
    // Corners run top left, top right, bottom left, bottom right. The two triangles share the edge
    // 1-2 and wind the same way.
    static const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
    memcpy(mesh->m_IndexBuffer.data(), kQuadIndices, sizeof(kQuadIndices));
    SubMesh subMesh;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 4;
    mesh->m_SubMeshes.push_back(subMesh);
    mesh->Release();
    SetStale();
}

void SpriteRenderData::GenerateTightMesh(const Rectf& rect, const Vector2f& offset, uint32_t extrude, Rectf& outRect,
                                         bool isPolygon, const Polygon2D* outline, float ppu, float detail)
{
    SharedMeshData* mesh = AcquireWritableData();
    Sprite::GenerateSpriteShape(GetTexture(), rect, offset, 0, true, extrude, 1, isPolygon, ppu, detail, outline,
                                nullptr, mesh, &outRect, &uvTransform);
    // The size is in bytes, so less than 2 means not even one index was produced. The sub-mesh
    // list is emptied because GenerateQuadMesh appends its own range, and the reference is dropped
    // before that method acquires another. The quad also overwrites uvTransform, while outRect
    // stays as the generator left it.
    if (mesh->m_IndexBuffer.size() < 2)
    {
        mesh->m_SubMeshes.clear();
        mesh->Release();
        GenerateQuadMesh(rect, offset, ppu);
        return;
    }
    mesh->Release();
    SetStale();
}

void SpriteRenderData::UpdateUVsIfStale(bool force, const Vector2f& pivot, const Rectf& spriteRect)
{
    if (!m_UVsStale && !force)
        return;
    Texture2D* tex = GetTexture();
    // Without a texture there is no size to divide by. The flag stays set, so a later call tries
    // again.
    if (tex == nullptr)
        return;
    SpriteUVParameters parameters{(float)tex->GetGPUWidth(), (float)tex->GetGPUHeight(), uvTransform, textureRect,
                                  textureRectOffset, spriteRect, pivot, GetPackingRotation()};
    SharedMeshData* mesh = AcquireWritableData();
    GenerateSpriteUVs(*mesh, parameters);
    mesh->Release();
    m_UVsStale = false;
    // The device buffers still hold the previous coordinates and must be made again.
    m_BuffersStale = true;
}

// Looks only at m_BuffersStale, so coordinates that are still stale are uploaded as they stand.
// Without a device the flag stays set for a later call.
void SpriteRenderData::UploadToGfxDevice()
{
    if (!m_BuffersStale)
        return;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    // Must precede ReleaseBuffers, which would otherwise destroy buffers that another holder of
    // the shared object still uses.
    UnshareRenderingData();
    SharedMeshRenderingData& rendering = *m_RenderingData;
    rendering.ReleaseBuffers(*device);

    SharedMeshData* mesh = AcquireReadOnlyData();
    const VertexData& data = mesh->GetVertexData();
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = data.GetStream(s);
        if (data.GetVertexCount() == 0 || stream.channelMask == 0)
            continue;
        // One buffer per stream in use, stride times vertex count: 4 vertices of 20 bytes take 80.
        const GfxBufferDesc desc{(uint64_t)stream.stride * data.GetVertexCount(), kGfxBufferTargetVertex, 0, 0, 0};
        rendering.vertexBuffers[s] = device->CreateBuffer(desc, data.GetDataPtr() + stream.offset, 0);
        if (rendering.vertexBuffers[s] != nullptr)
            device->SetBufferName(rendering.vertexBuffers[s], "Sprite-Mesh-VB");
        rendering.vertexStrides[s] = stream.stride;
    }
    rendering.vertexFormat = GetVertexFormatManager().GetVertexFormat(data.GetChannels());
    const uint32_t indexCount = mesh->GetIndexCount();
    if (indexCount != 0)
    {
        const GfxBufferDesc desc{2ull * indexCount, kGfxBufferTargetIndex, 0, 0, 0};
        rendering.UpdateIndexBuffer(*device, desc, mesh->GetIndices(), 0);
        if (rendering.indexBuffer != nullptr)
            device->SetBufferName(rendering.indexBuffer, "Sprite-Mesh-IB");
    }
    // The reference is given back through the device instead of by a direct Release(), as the
    // device was handed pointers into this mesh's vertex and index memory.
    device->ReleaseThreadSharedObject(mesh, mesh->GetMemoryLabel());
    m_BuffersStale = false;
}

void SpriteRenderData::UnloadFromGfxDevice()
{
    // Unsharing first means only this sprite loses its buffers. Both flags are then set, even
    // without a device, so the next update and upload rebuild everything.
    UnshareRenderingData();
    if (GfxDevice* device = GetUncheckedGraphicsDevice(); device != nullptr)
        m_RenderingData->ReleaseBuffers(*device);
    SetStale();
}

// [SECTION] Reading
void SpriteRenderData::ConvertLegacyMesh(const Vector3f* positions, const Vector2f* uvs, uint32_t vertexCount,
                                         const uint16_t* indices, uint32_t indexCount)
{
    if (vertexCount == 0 || indexCount == 0)
        return;
    // Has to come before the reference to *m_MeshData is taken, as unsharing may put another
    // object there.
    UnshareData();
    SharedMeshData& mesh = *m_MeshData;
    SetSpriteIndexCount(mesh, indexCount);
    memcpy(mesh.m_IndexBuffer.data(), indices, 2u * (size_t)indexCount);
    SetSpriteVertexCount(mesh, vertexCount);
    VertexData& data = mesh.GetVertexData();
    uint8_t* p = static_cast<uint8_t*>(data.GetChannelPointer(kShaderChannelVertex));
    uint8_t* t = static_cast<uint8_t*>(data.GetChannelPointer(kShaderChannelTexCoord0));
    if (p == nullptr || t == nullptr)
        return;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        memcpy(p + (size_t)i * data.GetChannelStride(kShaderChannelVertex), &positions[i], sizeof(Vector3f));
        // uvs may be null, since the coordinates are recomputed from the positions anyway.
        if (uvs != nullptr)
            memcpy(t + (size_t)i * data.GetChannelStride(kShaderChannelTexCoord0), &uvs[i], sizeof(Vector2f));
    }
    SubMesh subMesh;
    subMesh.indexCount = indexCount;
    subMesh.vertexCount = vertexCount;
    mesh.m_SubMeshes.clear();
    mesh.m_SubMeshes.push_back(subMesh);
}

void SpriteRenderData::ValidateLoadedMesh(const char* name)
{
    SharedMeshData& mesh = *m_MeshData;
    const uint32_t vertexCount = mesh.GetVertexData().GetVertexCount();
    for (uint32_t s = 0; s < (uint32_t)mesh.m_SubMeshes.size(); ++s)
    {
        SubMesh& subMesh = mesh.m_SubMeshes[s];
        if (!IsSubMeshCorrupt(mesh, subMesh, vertexCount))
            continue;
        char text[512];
        snprintf(text, sizeof(text), "Mesh '%s': submesh %d is corrupt and was cleared", name, (int)s);
        ErrorString(text);
        // The sub-mesh stays in the list, so the indices of the others don't shift; with a count
        // of 0 it covers no triangles.
        subMesh.indexCount = 0;
        subMesh.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
}
