#pragma once
// [SECTION] SpriteRenderData: the drawable part of a sprite.
// Which texture (or atlas page) holds the pixels and where, how the packer placed them,
// the sprite's own small mesh (Vertex and TexCoord0, 16-bit indices, one sub-mesh) and
// the device buffers made from it. Mesh and buffers are reference counted: readers on
// other threads take a reference, the main thread copies before it writes (Unshare*).
// Texture coordinates are always recomputed from the positions (UpdateUVsIfStale).
//
//   SpriteRenderData rd;
//   rd.GenerateQuadMesh(Rectf(0, 0, 64, 32), Vector2f(0, 0), 100.0f);
//   rd.UpdateUVsIfStale(false, pivot, spriteRect);
//   rd.UploadToGfxDevice();
//
// The serialized form is SpriteRenderDataTransfer.h's. Main thread, except the readers.

#include <stdint.h>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Polygon2D;
class SharedMeshData;
class SharedMeshRenderingData;
class Texture2D;
struct Vector3f;

// settingsRaw:
//   bit  0    packed (lives in an atlas page)
//   bit  1    packing mode: 0 tight, 1 rectangle
//   bits 2-5  packing rotation (SpritePackingRotation); 5-15 are not valid
//   bit  6    mesh type: 0 full rectangle, 1 tight
//   bits 7-31 kept as read
enum SpritePackingRotation
{
    kSPRNone = 0,
    kSPRFlipHorizontal = 1,
    kSPRFlipVertical = 2,
    kSPRRotate180 = 3,
    kSPRRotate90 = 4,
};
enum SpriteMeshType
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1,
};
enum : uint32_t
{
    kSpriteSettingsPacked = 1u << 0,
    kSpriteSettingsPackingModeRect = 1u << 1,
    kSpriteSettingsRotationShift = 2,
    kSpriteSettingsRotationMask = 0xFu << kSpriteSettingsRotationShift,
    kSpriteSettingsMeshTypeTight = 1u << 6,
};

// Exactly Vertex (3 floats) and TexCoord0 (2 floats), n vertices.
void SetSpriteVertexCount(SharedMeshData& mesh, uint32_t n);
// 2 × n index bytes (n taken modulo 2^31).
void SetSpriteIndexCount(SharedMeshData& mesh, uint32_t n);

// What the texture coordinates are computed from.
struct SpriteUVParameters
{
    float textureWidth, textureHeight;  // the texture's GPU size
    Vector4f uvTransform;
    Rectf textureRect;
    Vector2f textureRectOffset;
    Rectf spriteRect;
    Vector2f pivot;  // normalized
    uint32_t rotation;
};
// TexCoord0 of every vertex from its position; rotations above 4 write nothing.
void GenerateSpriteUVs(SharedMeshData& mesh, const SpriteUVParameters& parameters);
// The same for one position; false (out untouched) for rotations above 4.
bool ComputeSpriteUV(const SpriteUVParameters& parameters, float x, float y, Vector2f& out);

class SpriteRenderData
{
public:
    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    // One added reference; the caller releases it.
    SharedMeshData* AcquireReadOnlyData() const;
    SharedMeshData* AcquireWritableData();
    void UnshareData();
    void UnshareRenderingData();
    const SharedMeshData& GetMeshData() const { return *m_MeshData; }
    SharedMeshRenderingData* GetRenderingData() const { return m_RenderingData; }

    // rect: the sprite rectangle in texture pixels; offset: the pivot's offset from its
    // centre in pixels.
    void GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsPerUnit);
    // The shape traced from texture (or made from outline); the quad when it has no
    // triangle. outRect: the shape's bounds within rect, in pixels.
    void GenerateTightMesh(const Rectf& rect, const Vector2f& offset, uint32_t extrude, Rectf& outRect, bool isPolygon,
                           const Polygon2D* outline, float pixelsPerUnit, float detail);
    void UpdateUVsIfStale(bool force, const Vector2f& pivot, const Rectf& spriteRect);
    // Main thread; nothing without a device or when the buffers are current.
    void UploadToGfxDevice();
    void UnloadFromGfxDevice();
    // Ready to draw: buffers exist and neither flag is set.
    bool IsUVsStale() const { return m_UVsStale; }
    bool IsBuffersStale() const { return m_BuffersStale; }
    void SetStale()
    {
        m_UVsStale = true;
        m_BuffersStale = true;
    }

    Texture2D* GetTexture() const;
    uint32_t GetPackingRotation() const { return (settingsRaw & kSpriteSettingsRotationMask) >> kSpriteSettingsRotationShift; }
    bool IsPacked() const { return (settingsRaw & kSpriteSettingsPacked) != 0; }
    bool IsRectanglePacked() const { return (settingsRaw & kSpriteSettingsPackingModeRect) != 0; }
    SpriteMeshType GetMeshType() const
    {
        return (settingsRaw & kSpriteSettingsMeshTypeTight) != 0 ? kSpriteMeshTypeTight : kSpriteMeshTypeFullRect;
    }

    static const char* GetTypeString() { return "SpriteRenderData"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);  // SpriteRenderDataTransfer.h
    // After a read, by the owner: sub-meshes whose range leaves the index buffer or whose
    // indices reach past the vertices are cleared, logged with the mesh's message naming the owner.
    void ValidateLoadedMesh(const char* name);

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect = Rectf(0, 0, 0, 0);
    Vector2f textureRectOffset = Vector2f(0, 0);
    Vector2f atlasRectOffset = Vector2f(-1, -1);
    Vector4f uvTransform = Vector4f(1, 0, 1, 0);  // ppu, pivot x in pixels, ppu, pivot y
    uint32_t settingsRaw = 0;

private:
    // The legacy vertices and indices in place of the mesh data; the sub-mesh list becomes
    // one range over them. Nothing when either list is empty.
    void ConvertLegacyMesh(const Vector3f* positions, const Vector2f* uvs, uint32_t vertexCount, const uint16_t* indices,
                           uint32_t indexCount);

    SharedMeshData* m_MeshData;
    SharedMeshRenderingData* m_RenderingData;
    bool m_UVsStale = true;
    bool m_BuffersStale = true;
};
