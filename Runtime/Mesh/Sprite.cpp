// [SECTION] Sprite: creation and set-up, the outline generator bridge, bounds, UV queries
// and the serialized form (version 1).
#include "Runtime/Mesh/Sprite.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Geometry/Polygon2D.h"
#include "Runtime/Core/Geometry/SpriteOutlineGenerator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SpriteRenderDataTransfer.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Textures/StartupSplash.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // What the start-up splash draws of a sprite.
    bool ResolveSplashSprite(InstanceID id, SplashSprite& out)
    {
        // An ID that no longer resolves to a sprite gives false and leaves out untouched.
        const Sprite* sprite = PPtr<Sprite>::FromInstanceID(id).Get();
        if (sprite == nullptr)
            return false;
        out.texture = sprite->GetRenderData().GetTexture();
        out.rect = sprite->GetRect();
        out.textureRect = sprite->GetRenderData().textureRect;
        return true;
    }
    const SplashSpriteHooks kSplashHooks = {&StartupSplash::FindBuiltinEngineLogo, &ResolveSplashSprite};

    void InitializeSpriteClass()
    {
        Texture::SetSpriteStaleHook(&Sprite::MarkAllRenderDataStale);
        StartupSplash::SetSpriteHooks(&kSplashHooks);
    }
    void CleanupSpriteClass()
    {
        // Takes back both hooks set by InitializeSpriteClass, so neither the texture code nor the
        // splash calls into a class that has been shut down.
        Texture::SetSpriteStaleHook(nullptr);
        StartupSplash::SetSpriteHooks(nullptr);
    }
}

MORVA_ATTACH_CLASS_WITH_HOOKS(Sprite, 213, &InitializeSpriteClass, nullptr, &CleanupSpriteClass);

Sprite::Sprite(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode)
{
}

Sprite::~Sprite() = default;

void Sprite::AddRenderer(SpriteRendererListNode& node)
{
    m_Renderers.push_back(node);
}

int Sprite::GetRendererCount() const
{
    int count = 0;
    for (const SpriteRendererListNode* n = m_Renderers.front(); n != nullptr; n = m_Renderers.next(*n))
        ++count;
    return count;
}

void Sprite::CleanupBeforeDestroy()
{
    // Takes the front node afresh each turn instead of walking on from it. The loop ends only
    // because OnSpriteDestroyed is expected to unlink its node from this list.
    while (SpriteRendererListNode* node = m_Renderers.front())
        node->owner->OnSpriteDestroyed();
    m_RD.UnloadFromGfxDevice();
    NamedObject::CleanupBeforeDestroy();
}

// [SECTION] Set-up
void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude, int meshType,
                        const Vector4f& border, bool isPolygon, float pixelsPerUnit, float detail,
                        const SpriteOutlineList* outline)
{
    // Stores the sprite's settings, then builds its mesh as a tight shape or a quad. The fields
    // come first because both generators are given m_Offset and m_PixelsToUnits.
    const bool hasOutline = outline != nullptr && outline->GetPathCount() != 0;
    bool tight = meshType == kSpriteMeshTypeTight;
    // Without a ready outline, a rect under 32 pixels on either side is not traced: 31 by 64
    // becomes a quad. A given outline lifts this limit.
    if (!hasOutline)
        tight = tight && rect.width >= 32.0f && rect.height >= 32.0f;
    const SharedTextureData* pixels = texture != nullptr ? texture->GetPixelData() : nullptr;
    const bool hasPixels = pixels != nullptr && pixels->HasBuffer();

    m_Rect = rect;
    m_Pivot = pivot;
    // The pivot's distance from the rect's centre, in pixels: for a width of 100, pivot 0 gives
    // -50, 0.5 gives 0 and 1 gives 50.
    m_Offset = Vector2f(rect.x + rect.width * pivot.x - (rect.x + rect.width * 0.5f),
                        rect.y + rect.height * pivot.y - (rect.y + rect.height * 0.5f));
    // Zero, a negative value or NaN keeps the scale the sprite already has, as later code divides
    // by it.
    if (pixelsPerUnit > 0.0f)
        m_PixelsToUnits = pixelsPerUnit;
    m_Extrude = extrude;
    m_Border = border;
    m_IsPolygon = isPolygon;
    m_RD.texture = texture;

    // A polygon sprite takes this path even without pixels; any other needs a readable buffer as
    // well as a tight request.
    if (isPolygon || (hasPixels && tight))
    {
        Rectf outRect(0, 0, 0, 0);
        m_RD.GenerateTightMesh(rect, m_Offset, extrude, outRect, isPolygon, outline, m_PixelsToUnits, detail);
        // The generated rect is relative to the sprite's rect, so the corner is moved into texture
        // space: (4, 2) in a rect at (64, 32) becomes (68, 34).
        m_RD.textureRect = Rectf(outRect.x + rect.x, outRect.y + rect.y, outRect.width, outRect.height);
        m_RD.settingsRaw |= kSpriteSettingsMeshTypeTight;
    }
    else
    {
        m_RD.GenerateQuadMesh(rect, m_Offset, m_PixelsToUnits);
        m_RD.textureRect = rect;
        // Records the lowest bit of meshType, not the mesh that was built: a small sprite asked
        // for with meshType 1 gets a quad and still has the tight bit set.
        m_RD.settingsRaw = (m_RD.settingsRaw & ~kSpriteSettingsMeshTypeTight) |
                           ((uint32_t)meshType & 1u ? kSpriteSettingsMeshTypeTight : 0u);
    }
    // How far the texture rect starts inside the sprite's rect: (68, 34) less (64, 32) gives (4,
    // 2). GetInnerUV and GetPadding depend on it.
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
}

bool DescribeSpriteCreationError(const Texture2D& texture, const Rectf& rect, float pixelsPerUnit, char* text, size_t size)
{
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    if (rect.x + rect.width > (float)width || rect.y + rect.height > (float)height)
    {
        snprintf(text, size, "Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", rect.x, rect.y,
                 rect.width, rect.height, width, height);
        return true;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(pixelsPerUnit > 0.0f))
    {
        snprintf(text, size, "%s", "PixelToUnits must be set to a positive non-zero value.");
        return true;
    }
    return false;
}

Sprite* CreateSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                     uint32_t extrude, int meshType, const Vector4f& border)
{
    if (texture == nullptr)
        return nullptr;
    char text[kSpriteCreationErrorSize];
    if (DescribeSpriteCreationError(*texture, rect, pixelsPerUnit, text, sizeof(text)))
    {
        ErrorString(text);
        return nullptr;
    }
    Object* object = Object::CreateInstanceOfType(::TypeOf<Sprite>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    Sprite* sprite = static_cast<Sprite*>(object);
    sprite->Reset();
    sprite->AwakeAfterLoad(4);
    sprite->Initialize(texture, rect, pivot, extrude, meshType, border, false, pixelsPerUnit, -1.0f, nullptr);
    sprite->AwakeAfterLoad(4);
    return sprite;
}

// [SECTION] Shapes and outlines
namespace
{
    void AppendPath(Polygon2D& outline, const dynamic_array<Vector2f>& points)
    {
        // The old count is the index of the new path, so paths already in the outline keep their
        // places.
        const size_t index = outline.GetPathCount();
        outline.SetPathCount(index + 1);
        outline.SetPath((int)index, points);
    }
}

// Works in pixels of a cut-out around rect: takes outlines from outlineIn or traces them from the
// texture's alpha, then fills whichever outputs are not null. Paths come out in pixels about the
// pivot, mesh positions in units. An early return leaves the outline, mesh and rect outputs as
// they were, so callers see no error value.
void Sprite::GenerateSpriteShape(Texture2D* texture, const Rectf& rect, const Vector2f& offset, uint8_t alphaTolerance,
                                 bool holeDetection, uint32_t extrude, int option, bool isPolygon, float ppu,
                                 float detail, const SpriteOutlineList* outlineIn, SpriteOutlineList* outlineOut,
                                 SharedMeshData* mesh, Rectf* rectOut, Vector4f* uvTransformOut)
{
    if (texture == nullptr)
        return;
    const int W = texture->GetDataWidth(), H = texture->GetDataHeight();
    // Widened to whole pixels: x 10.5 with width 20 covers columns 10 to 31, so w is 21.
    const int x0 = (int)floorf(rect.x), y0 = (int)floorf(rect.y);
    int x1 = (int)ceilf(rect.x + rect.width), y1 = (int)ceilf(rect.y + rect.height);
    // One pixel past the far edge is tolerated and then clamped to the texture; anything further
    // out, or a negative start, ends the call.
    if (x0 < 0 || y0 < 0 || x1 > W + 1 || y1 > H + 1)
        return;
    x1 = x1 < W ? x1 : W;
    y1 = y1 < H ? y1 : H;
    const int w = x1 - x0, h = y1 - y0;
    // The pivot measured from the cut-out's corner. With w 20, a whole-pixel rect and offset -10
    // it is 0, the left edge; with offset 0 it is 10, the middle.
    const float px = (float)w * 0.5f + offset.x - (rect.x - (float)x0);
    const float py = (float)h * 0.5f + offset.y - (rect.y - (float)y0);
    // Scale and offset that take a mesh position back to texture pixels. With ppu 100, px 10 and
    // rect.x 64, a point at cut-out x 15 is stored as 0.05, and 0.05 * 100 + 74 gives 79, which is
    // 64 + 15.
    if (uvTransformOut != nullptr)
        *uvTransformOut = Vector4f(ppu, px + rect.x, ppu, py + rect.y);

    SpriteOutlineGenerator generator;
    if (outlineIn != nullptr && outlineIn->GetPathCount() != 0)
    {
        dynamic_array<Vector2f> moved(kMemTempAlloc);
        for (size_t i = 0; i < outlineIn->GetPathCount(); ++i)
        {
            moved.clear();
            // Given paths are centred on the rect, while the generator counts from the corner: in
            // a 20 by 20 cut-out (-10, -10) becomes (0, 0).
            for (const Vector2f& p : outlineIn->GetPath(i))
                moved.push_back(Vector2f(p.x + (float)w * 0.5f, p.y + (float)h * 0.5f));
            SpriteOutline& shape = generator.AddOutline();
            shape.SetPoints(moved.data(), moved.size(), kOutlineIsland);
            shape.SetImageSize(w, h);
        }
    }
    else
    {
        dynamic_array<ColorRGBA32> image(kMemTempAlloc);
        image.resize_without_fill((size_t)W * (size_t)H);
        if (W <= 0 || H <= 0 || !texture->GetPixels32(0, image.data(), W * H))
        {
            ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to make "
                        "the texture readable?");
            return;
        }
        dynamic_array<ColorRGBA32> cut(kMemTempAlloc);
        cut.resize_without_fill((size_t)w * (size_t)h);
        // The image is W pixels wide and the cut-out w, so rows are copied one at a time, each
        // from column x0 of its image row.
        for (int y = 0; y < h; ++y)
            memcpy(cut.data() + (size_t)y * w, image.data() + (size_t)(y0 + y) * W + x0, sizeof(ColorRGBA32) * (size_t)w);
        // Kept within 1 to 32: 0 traces as 1, and 50 as 32.
        const int traceExtrude = extrude == 0 ? 1 : (extrude > 32 ? 32 : (int)extrude);
        // Detail is turned round into a reduction: 0.25 gives 0.75, and 1 or more gives 0. A
        // negative detail, such as CreateSprite's -1, is passed on unchanged.
        const float reduction = detail >= 0.0f ? 1.0f - (detail < 1.0f ? detail : 1.0f) : detail;
        generator.Generate(cut.data(), w, h, alphaTolerance, holeDetection, traceExtrude, option, reduction, 1.0f);
    }

    if (outlineOut != nullptr)
    {
        dynamic_array<Vector2f> points(kMemTempAlloc);
        for (size_t i = 0; i < generator.GetOutlineCount(); ++i)
        {
            generator.GetCleanOutline(i, points);
            // Moves the origin to the pivot but stays in pixels; GenerateOutline scales to units
            // afterwards.
            for (Vector2f& p : points)
                p = Vector2f(p.x - px, p.y - py);
            AppendPath(*outlineOut, points);
        }
    }
    if (mesh != nullptr)
    {
        dynamic_array<Vector2f> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        generator.Triangulate(vertices, indices, !isPolygon);
        const uint32_t vertexCount = (uint32_t)vertices.size(), indexCount = (uint32_t)indices.size();
        // When triangulation yields nothing, the vertex and index buffers are left alone, but an
        // empty sub-mesh is still appended below.
        if (indexCount != 0)
        {
            SetSpriteVertexCount(*mesh, vertexCount);
            SetSpriteIndexCount(*mesh, indexCount);
            VertexData& data = mesh->GetVertexData();
            // Fetched after the vertex count is set, since resizing may move the storage.
            // Positions are written by stride because other channels can share the stream.
            uint8_t* positions = static_cast<uint8_t*>(data.GetChannelPointer(kShaderChannelVertex));
            const uint32_t stride = data.GetChannelStride(kShaderChannelVertex);
            for (uint32_t i = 0; positions != nullptr && i < vertexCount; ++i)
            {
                const Vector3f p((vertices[i].x - px) / ppu, (vertices[i].y - py) / ppu, 0.0f);
                memcpy(positions + (size_t)i * stride, &p, sizeof(p));
            }
            uint16_t* out = reinterpret_cast<uint16_t*>(mesh->m_IndexBuffer.data());
            // Reading the indices backwards flips each triangle's winding and keeps triangles
            // whole: 0 1 2 3 4 5 becomes 5 4 3 2 1 0.
            for (uint32_t i = 0; i < indexCount; ++i)
                out[i] = indices[indexCount - 1 - i];
        }
        SubMesh subMesh;
        subMesh.indexCount = indexCount;
        subMesh.vertexCount = indexCount != 0 ? vertexCount : 0;
        mesh->m_SubMeshes.push_back(subMesh);
    }
    if (rectOut != nullptr)
    {
        // If the generator has no bounds, the whole cut-out is reported.
        Rectf bounds;
        *rectOut = generator.GetBounds(bounds) ? bounds : Rectf(0, 0, (float)w, (float)h);
    }
}

// Rebuilds the outline from the triangles: an edge used by one triangle lies on the border, one
// used by two is inside. For triangles 0 1 2 and 0 2 3 the edge 0-2 is counted twice and dropped,
// which leaves 0-1, 1-2, 2-3 and 3-0.
void Sprite::GenerateMeshBoundary(SpriteOutlineList& outline) const
{
    const SharedMeshData& mesh = m_RD.GetMeshData();
    const uint16_t* indices = mesh.GetIndices();
    // Rounded down to whole triangles, so 8 indices are read as 6.
    const uint32_t triangleIndexCount = mesh.GetIndexCount() / 3 * 3;
    struct Edge
    {
        uint16_t from, to;
        int count;
    };
    // Keyed by the unordered pair, in order of first sight; a handful of edges per sprite.
    dynamic_array<Edge> edges(kMemTempAlloc);
    for (uint32_t t = 0; t < triangleIndexCount; t += 3)
        for (int e = 0; e < 3; ++e)
        {
            const uint16_t a = indices[t + e], b = indices[t + (e + 1) % 3];
            bool found = false;
            // Compared in both directions, because neighbours with the same winding run along
            // their common edge in opposite ways.
            for (Edge& edge : edges)
                if ((edge.from == a && edge.to == b) || (edge.from == b && edge.to == a))
                {
                    ++edge.count;
                    found = true;
                    break;
                }
            if (!found)
                edges.push_back(Edge{a, b, 1});
        }
    dynamic_array<Edge> boundary(kMemTempAlloc);
    for (const Edge& edge : edges)
        if (edge.count == 1)
            boundary.push_back(edge);
    // Chains the edges by swapping into place i one that starts where edge i - 1 ends: 0-1, 2-0,
    // 1-2 becomes 0-1, 1-2, 2-0.
    for (size_t i = 1; i < boundary.size(); ++i)
        for (size_t j = i; j < boundary.size(); ++j)
            if (boundary[j].from == boundary[i - 1].to)
            {
                const Edge next = boundary[j];
                boundary[j] = boundary[i];
                boundary[i] = next;
                break;
            }
    const VertexData& data = mesh.GetVertexData();
    const uint8_t* positions = static_cast<const uint8_t*>(data.GetChannelPointer(kShaderChannelVertex));
    if (positions == nullptr || boundary.empty())
        return;
    dynamic_array<Vector2f> path(kMemTempAlloc);
    for (const Edge& edge : boundary)
    {
        // An index beyond the vertices is skipped, as the copy below would read outside the
        // channel.
        if (edge.from >= data.GetVertexCount())
            continue;
        Vector3f p;
        memcpy(&p, positions + (size_t)edge.from * data.GetChannelStride(kShaderChannelVertex), sizeof(p));
        // Only the start of each edge is added, since its end is the start of the next one in the
        // chain.
        path.push_back(Vector2f(p.x, p.y));
    }
    AppendPath(outline, path);
}

void Sprite::GenerateOutline(uint8_t alphaTolerance, bool holeDetection, SpriteOutlineList& outline, int extrude,
                             float detail) const
{
    // Mesh positions are already in units, so this path skips the scaling below. Tolerance, hole
    // detection, extrude and detail have no effect on it.
    if (m_IsPolygon)
    {
        GenerateMeshBoundary(outline);
        return;
    }
    // A negative extrude stands for the sprite's own setting.
    const uint32_t traceExtrude = extrude < 0 ? m_Extrude : (uint32_t)extrude;
    // Remembered so that only the paths traced here are scaled; those the caller already had keep
    // their size.
    const size_t first = outline.GetPathCount();
    GenerateSpriteShape(m_RD.GetTexture(), m_Rect, m_Offset, alphaTolerance, holeDetection, traceExtrude, 1, true,
                        m_PixelsToUnits, detail, nullptr, &outline, nullptr, nullptr, nullptr);
    // From pixels to units: at 100 pixels per unit, a point 50 pixels from the pivot ends at 0.5.
    const float scale = 1.0f / m_PixelsToUnits;
    dynamic_array<Vector2f> path(kMemTempAlloc);
    for (size_t i = first; i < outline.GetPathCount(); ++i)
    {
        path = outline.GetPath(i);
        for (Vector2f& p : path)
            p *= scale;
        outline.SetPath((int)i, path);
    }
}

void Polygon2D::GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, uint8_t alphaTolerance,
                                   bool holeDetection, float detail)
{
    // GenerateOutline appends, so the old paths have to go first.
    Clear();
    // An extrude of 0 overrides the sprite's own, and GenerateSpriteShape then traces with 1.
    sprite.GenerateOutline(alphaTolerance, holeDetection, *this, 0, detail);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    dynamic_array<Vector2f> path(kMemTempAlloc);
    for (size_t i = 0; i < GetPathCount(); ++i)
    {
        path = GetPath(i);
        for (Vector2f& p : path)
            p += offset;
        SetPath((int)i, path);
    }
}

// [SECTION] Queries
AABB Sprite::GetBounds(const Vector2f& e, bool flipX, bool flipY) const
{
    const Rectf& r = m_Rect;
    const Vector2f& o = m_Offset;
    const float p = m_PixelsToUnits;
    // The rect's edges in units about the pivot: 100 pixels wide at 100 per unit with offset -50
    // runs from 0 to 1. The shift e is added before the flips, so it is mirrored too.
    float xmin = -r.width / 2 / p - o.x / p + e.x, xmax = r.width / 2 / p - o.x / p + e.x;
    float ymin = -r.height / 2 / p - o.y / p + e.y, ymax = r.height / 2 / p - o.y / p + e.y;
    // Mirrored about zero, with the ends swapped so that the minimum stays the smaller: 0 to 1
    // becomes -1 to 0.
    if (flipX)
    {
        const float t = xmin;
        xmin = -xmax;
        xmax = -t;
    }
    if (flipY)
    {
        const float t = ymin;
        ymin = -ymax;
        ymax = -t;
    }
    // The box is given as centre and half size, so the sprite has a small depth of 0.1 to either
    // side of z 0.
    return AABB(Vector3f((xmin + xmax) / 2, (ymin + ymax) / 2, 0.0f),
                Vector3f((xmax - xmin) / 2, (ymax - ymin) / 2, 0.1f));
}

bool Sprite::IsRenderDataReady() const
{
    return m_RD.GetRenderingData() != nullptr && !m_RD.IsUVsStale() && !m_RD.IsBuffersStale();
}

void Sprite::PrepareRenderData()
{
    // UVs are refreshed before the upload, so that the device buffers receive the new ones.
    m_RD.UpdateUVsIfStale(false, m_Pivot, m_Rect);
    m_RD.UploadToGfxDevice();
}

// Called by the texture code through the hook set in InitializeSpriteClass. It only marks the
// sprites; PrepareRenderData does the work later.
void Sprite::MarkAllRenderDataStale()
{
    dynamic_array<Object*> sprites(kMemTempAlloc);
    Object::FindObjectsOfType(::TypeOf<Sprite>(), sprites);
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->m_RD.SetStale();
}

Vector4f Sprite::GetOuterUV() const
{
    Texture2D* texture = m_RD.GetTexture();
    if (texture == nullptr)
        return Vector4f(0, 0, 1, 1);
    const Vector2f T = texture->GetTexelSize();
    const Rectf& R = m_RD.textureRect;
    // Pixels times texel size: x 64 with width 64 in a texture 256 wide gives 0.25 to 0.5. With no
    // texture the full 0 to 1 range is returned above.
    return Vector4f(R.x * T.x, R.y * T.y, (R.x + R.width) * T.x, (R.y + R.height) * T.y);
}

Vector4f Sprite::GetInnerUV() const
{
    Texture2D* texture = m_RD.GetTexture();
    if (texture == nullptr)
        return Vector4f(0, 0, 1, 1);
    const Vector2f T = texture->GetTexelSize();
    const Rectf& R = m_RD.textureRect;
    const Vector2f& O = m_RD.textureRectOffset;
    const Vector4f& B = m_Border;
    const Rectf& S = m_Rect;
    // Borders are measured from the sprite's rect, but the texture rect may be trimmed, so the
    // trimmed part is taken off each border. With sprite width 100, texture rect width 90 and
    // offset 4, borders of 10 start 6 pixels in on the left and 4 on the right.
    return Vector4f(T.x * (R.x + B.x - O.x), T.y * (R.y + B.y - O.y),
                    T.x * (R.x + R.width - (B.z - (S.width - (O.x + R.width)))),
                    T.y * (R.y + R.height - (B.w - (S.height - (O.y + R.height)))));
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& R = m_RD.textureRect;
    const Vector2f& O = m_RD.textureRectOffset;
    // The trimmed margins as left, bottom, right, top: width 100, texture rect width 90 and offset
    // 4 give 4 on the left and 6 on the right.
    return Vector4f(O.x, O.y, m_Rect.width - (R.width + O.x), m_Rect.height - (R.height + O.y));
}

Rectf Sprite::GetTextureRectChecked() const
{
    // Packed with the rectangle bit clear. Unlike the managed getter, which raises, this logs and
    // still returns the stored rect.
    if ((m_RD.settingsRaw & (kSpriteSettingsPacked | kSpriteSettingsPackingModeRect)) == kSpriteSettingsPacked)
        ErrorString("Sprite is not rectangle-packed. TextureRect is invalid.");
    return m_RD.textureRect;
}

// [SECTION] Serialized form
template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    // A remapping pass only visits object references, and the fields skipped here are plain
    // values.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_RD, "m_RD");
        return;
    }
    else
    {
        // The order of these calls is the serialized layout, so moving one changes how stored data
        // is read.
        transfer.Transfer(m_Rect, "m_Rect");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(m_Pivot, "m_Pivot");
        transfer.Transfer(m_Extrude, "m_Extrude");
        transfer.Transfer(m_IsPolygon, "m_IsPolygon");
        // Pads after the single-byte bool, so that m_RD starts aligned.
        transfer.Align();
        transfer.Transfer(m_RD, "m_RD");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            // Runs once everything has been read, as it checks the loaded mesh and takes the name
            // read by the base class.
            m_RD.ValidateLoadedMesh(GetName());
            // An exact comparison, not a bit test: if other flags are set as well, the data is not
            // marked stale.
            if (transfer.GetFlags() == kSkipGameObjectReference)
                m_RD.SetStale();
        }
    }
}

MORVA_IMPLEMENT_TRANSFERS(Sprite)
