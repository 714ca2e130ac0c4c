/*
 * Keeps a sorted registry of GUI element IDs, draws those elements for a camera, finds the one
 * under a screen point, and draws textured rectangles on request. Elements queue their own
 * addition or removal; RenderGUILayer applies that queue, resolves the IDs to objects, sorts them
 * by local z and asks each one on a wanted layer to draw itself. HitTest walks the same registry
 * but leaves the queue alone. DrawGUITexture bypasses the registry: it builds a quad, applies a
 * material's passes and draws through the device's dynamic vertex buffer. The quad, upload and
 * material helpers are shared with GUITexture, so a change to them affects both drawing paths.
 */
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Core/Math/PowerOfTwo.h"

#include <math.h>

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/MeshDrawing.h"
#include "Runtime/Textures/Texture.h"

MORVA_ATTACH_CLASS(GUIElement, 133);
// The first hook creates the registry and the last one deletes it, so elements can be recorded
// only between the two calls.
MORVA_ATTACH_CLASS_WITH_HOOKS(GUILayer, 92, &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass);

// [SECTION] Registry
namespace
{
    // One recorded change: add true inserts the ID, false erases it. The element is named by ID,
    // so an entry holds no pointer that could dangle while it waits.
    struct PendingGUIOperation
    {
        bool add;
        InstanceID id;
    };

    // Both arrays live in one heap object, so their lifetime follows the class hooks and not
    // static construction and destruction.
    struct GUIElementRegistry
    {
        GUIElementRegistry() : ids(kMemRenderer), pending(kMemRenderer) {}
        // The order is an invariant: ApplyPendingGUIElementChanges finds its place by binary
        // search, and HitTest relies on it to settle equal z values.
        dynamic_array<int32_t> ids;  // ascending
        dynamic_array<PendingGUIOperation> pending;
    };
    GUIElementRegistry* s_GUIElementRegistry = nullptr;

    // Without a registry the request is dropped, not kept for later, so an element enabled before
    // InitializeClass or after CleanupClass is not recorded.
    void Queue(bool add, InstanceID id)
    {
        if (s_GUIElementRegistry != nullptr)
            s_GUIElementRegistry->pending.push_back(PendingGUIOperation{add, id});
    }

    // An ID may stay registered after its object is gone, because a removal waits in the queue.
    // Both the null test and the type test must come before the cast; callers skip a null result.
    GUIElement* ResolveElement(InstanceID id)
    {
        Object* object = Object::IDToPointer(id);
        return object != nullptr && object->Is<GUIElement>() ? static_cast<GUIElement*>(object) : nullptr;
    }

    // This is the z relative to the parent, while GUITexture takes its place on screen from the
    // world position. An object without a Transform sorts as z 0.
    float LocalZ(GUIElement& element)
    {
        Transform* transform = element.GetGameObject().QueryComponent<Transform>();
        return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
    }

    uint32_t LayerBit(GUIElement& element)
    {
        // The & 31 keeps the shift below the width of the 32-bit value, since a larger shift is
        // undefined in C++. Layer 5 gives 0x20.
        return 1u << (element.GetGameObject().GetLayer() & 31u);
    }
}

void ApplyPendingGUIElementChanges()
{
    if (s_GUIElementRegistry == nullptr)
        return;
    // A reference, not a copy: the loop below edits the registry itself.
    dynamic_array<int32_t>& ids = s_GUIElementRegistry->ids;
    for (const PendingGUIOperation& op : s_GUIElementRegistry->pending)
    {
        // The search is repeated for each operation because an insert or erase moves the entries
        // and may invalidate the earlier pointer. With IDs {3, 9}, adding 7 finds the slot of 9
        // and yields {3, 7, 9}.
        int32_t* at = std::lower_bound(ids.begin(), ids.end(), op.id);
        // The end test must come first, as an ID above all the others yields ids.end(), which
        // can't be read. The presence flag makes a second add or a second removal of the same ID
        // harmless.
        const bool present = at != ids.end() && *at == op.id;
        if (op.add && !present)
            ids.insert(at, op.id);
        else if (!op.add && present)
            ids.erase(at);
    }
    // The queue is emptied only after all its entries are applied, in order: add 7, remove 7, add
    // 7 leaves 7 registered.
    s_GUIElementRegistry->pending.clear();
}

const int32_t* GetRegisteredGUIElements(int& count)
{
    // The pointer is borrowed from the registry. It holds until the registry is next changed or
    // deleted, so callers should not keep it across ApplyPendingGUIElementChanges or CleanupClass.
    // Without a registry the count is 0 and the pointer null.
    count = s_GUIElementRegistry != nullptr ? (int)s_GUIElementRegistry->ids.size() : 0;
    return s_GUIElementRegistry != nullptr ? s_GUIElementRegistry->ids.data() : nullptr;
}

// [SECTION] GUIElement
GUIElement::GUIElement(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

GUIElement::~GUIElement() {}

MORVA_IMPLEMENT_TRANSFERS(GUIElement)

void GUIElement::AddToManager()
{
    // Only the queue changes here, so enabling or disabling an element while the registered IDs
    // are being walked doesn't disturb that walk.
    Queue(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    Queue(false, GetInstanceID());
}

// [SECTION] GUILayer
GUILayer::GUILayer(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

GUILayer::~GUILayer() {}

template<class TransferFunction>
void GUILayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(GUILayer)

void GUILayer::InitializeClass()
{
    // The test makes a repeated call keep the existing registry and the IDs in it.
    if (s_GUIElementRegistry == nullptr)
        s_GUIElementRegistry = MORVA_NEW(GUIElementRegistry, kMemRenderer)();
}

void GUILayer::CleanupClass()
{
    MORVA_DELETE(s_GUIElementRegistry, kMemRenderer);
    // Queue, ApplyPendingGUIElementChanges and GetRegisteredGUIElements all test this pointer, so
    // with null they do nothing or report zero elements instead of touching freed memory.
    s_GUIElementRegistry = nullptr;
}

void GUILayer::RenderGUILayer(uint32_t cullingMask, ShaderPassContext& context, const Rectf& cameraRect)
{
    // Must precede the fetch below: applying the queue can move the array that ids points into.
    ApplyPendingGUIElementChanges();
    int count = 0;
    const int32_t* ids = GetRegisteredGUIElements(count);
    if (count == 0)
        return;
    // A temporary list of resolved pointers lets the draw order be by z while the registry itself
    // stays sorted by ID.
    dynamic_array<GUIElement*> elements(kMemTempAlloc);
    elements.reserve(count);
    for (int i = 0; i < count; ++i)
        if (GUIElement* element = ResolveElement(ids[i]))
            elements.push_back(element);
    // Elements drawn later cover earlier ones, so ascending z puts the greatest z on top. HitTest
    // prefers the greatest z for the same reason; change both together.
    std::sort(elements.begin(), elements.end(), [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    // The previous state is saved and put back after the loop. There is no return between the two,
    // and a new early exit there would have to restore it as well.
    const bool sRGBWrite = device->GetSRGBWrite();
    device->SetSRGBWrite(false);
    // The mask is tested at draw time. With a mask of 0x21, elements on layers 0 and 5 are drawn
    // and the rest are skipped.
    for (GUIElement* element : elements)
        if ((LayerBit(*element) & cullingMask) != 0)
            element->RenderGUIElement(cameraRect, context);
    device->SetSRGBWrite(sRGBWrite);
}

// A single pass over the registry keeps the best candidate so far, so nothing is sorted or
// allocated. The result is a plain pointer to an object the caller doesn't own.
GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = GetGameObject().QueryComponent<Camera>();
    if (camera == nullptr)
        return nullptr;
    const Rectf r = camera->GetPixelRect();
    const float vx = (screenPosition.x - r.x) / r.width, vy = (screenPosition.y - r.y) / r.height;
    // Written as a negated conjunction so that NaN fails too: a viewport of zero width or height
    // divides by zero, and the infinity or NaN that results ends in null.
    if (!(vx >= 0.0f && vx < 1.0f && vy >= 0.0f && vy < 1.0f))
        return nullptr;
    const ScreenManager& screen = GetScreenManager();
    const float px = vx * (float)screen.GetWidth(), py = vy * (float)screen.GetHeight();
    // Clears bit 2, so a mask of 0xFFFFFFFF becomes 0xFFFFFFFB. RenderGUILayer doesn't do this, so
    // layer 2 elements can be visible yet not hit.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << 2);
    int count = 0;
    const int32_t* ids = GetRegisteredGUIElements(count);
    GUIElement* best = nullptr;
    float bestZ = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        GUIElement* element = ResolveElement(ids[i]);
        if (element == nullptr || (LayerBit(*element) & mask) == 0)
            continue;
        const Rectf rect = element->GetScreenRect(r);
        // The low edges are inside and the high edges outside, so two rectangles that share an
        // edge don't both claim a point on it, and a rectangle of zero size is not hit.
        if (!(rect.x <= px && px < rect.x + rect.width && rect.y <= py && py < rect.y + rect.height))
            continue;
        const float z = LocalZ(*element);
        // The null test lets the first candidate in whatever its z is; against the initial bestZ
        // of 0, an element at z -5 would otherwise lose to nothing. The strict > keeps the
        // earlier, lower ID on a tie.
        if (best == nullptr || z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}

// [SECTION] DrawGUITexture
namespace
{
    constexpr int kHiddenNotSaved = 61;
    InstanceID s_GUITextureMaterial = 0;

    int32_t LayerMainTexName()
    {
        // The name is looked up on the first call instead of during static initialisation, and the
        // index is reused from then on.
        static FastPropertyName name;
        if (!name.IsValid())
            name.Init("_MainTex");
        return name.index;
    }

    // Rounds to the nearest whole pixel with halves going up: 10.5 becomes 11 and -0.5 becomes 0.
    float Snap(float v) { return floorf(v + 0.5f); }
}

Vector2f GUITextureStoreScale(const Texture& texture, int mipShift)
{
    const int w = texture.GetDataWidth(), h = texture.GetDataHeight();
    const int sw = texture.GetGPUWidth(), sh = texture.GetGPUHeight();
    // Each of these cases means no padding to correct for, or a texture this scale doesn't apply
    // to, so the coordinates stay as they are.
    if (texture.GetDimension() != kTexDim2D || (IsPowerOfTwo(w) && IsPowerOfTwo(h)) || texture.GetUsageMode() == 6 ||
        (sw == w && sh == h))
        return Vector2f(1.0f, 1.0f);
    // Both sizes are shifted alike, to compare them at the mip level in use. A 100x50 image in a
    // 128x64 store with a shift of 1 gives 50/64 and 25/32, so both scales are 0.78125. A store
    // shifted down to 0 would divide by zero, hence the tests below.
    const int storedW = sw >> mipShift, storedH = sh >> mipShift;
    return Vector2f(storedW < 1 ? 1.0f : (float)(w >> mipShift) / (float)storedW,
                    storedH < 1 ? 1.0f : (float)(h >> mipShift) / (float)storedH);
}

Material* GetGUITextureMaterial()
{
    // The cache holds an ID and not a pointer, so a material that no longer resolves is simply
    // made again.
    if (Material* material = PPtr<Material>::FromInstanceID(s_GUITextureMaterial).Get())
        return material;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-GUITexture") : nullptr;
    Material* material = shader != nullptr ? Material::CreateMaterial(shader, kHiddenNotSaved) : nullptr;
    // On failure the cache is set to 0, so the next call tries again instead of remembering the
    // miss.
    s_GUITextureMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void ForgetGUITextureMaterial()
{
    // Only the cached ID is cleared; the material object isn't destroyed here.
    s_GUITextureMaterial = 0;
}

void WriteGUIQuad(GUIQuadGeometry& out, const float xs[4], const float us[4], const float ys[4], const float vs[4],
                  uint32_t color, bool nineSlice)
{
    if (!nineSlice)
    {
        // (x0, y1), (x1, y1), (x0, y0), (x1, y0): the rows of ys[0] and ys[3].
        const int cols[2] = {0, 3}, rows[2] = {0, 3};
        out.vertexCount = 0;
        for (int r : rows)
            for (int c : cols)
                out.vertices[out.vertexCount++] = GUIVertex{xs[c], ys[r], 0.0f, color, us[c], vs[r]};
        // The same winding as a nine-slice cell: (0, 2, 1) matches (k, k+4, k+1) when the second
        // row starts at index 2.
        static const uint16_t kQuad[6] = {0, 2, 1, 1, 2, 3};
        for (int i = 0; i < 6; ++i)
            out.indices[i] = kQuad[i];
        out.indexCount = 6;
        return;
    }
    // A 4x4 grid of vertices is shared by nine cells. Their 9 * 6 = 54 indices exactly fill
    // GUIQuadGeometry::indices, so a finer grid needs larger arrays.
    out.vertexCount = 16;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.vertices[4 * r + c] = GUIVertex{xs[c], ys[r], 0.0f, color, us[c], vs[r]};
    out.indexCount = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // k is the cell's first corner and k + 4 the vertex in the next row. Cell (1, 2) has k
            // = 6 and gives the triangles (6, 10, 7) and (7, 10, 11).
            const uint16_t k = (uint16_t)(4 * r + c);
            const uint16_t cell[6] = {k, (uint16_t)(k + 4), (uint16_t)(k + 1), (uint16_t)(k + 1), (uint16_t)(k + 4),
                                      (uint16_t)(k + 5)};
            for (uint16_t index : cell)
                out.indices[out.indexCount++] = index;
        }
}

bool UploadGUIQuad(const GUIQuadGeometry& quad, DynamicChunkHandle& chunk)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
    if (vbo == nullptr ||
        !vbo->AcquireChunk(sizeof(GUIVertex), quad.vertexCount, quad.indexCount, kDynamicTopologyTriangles, chunk))
        return false;
    // The copies must happen between AcquireChunk and ReleaseChunk, while the chunk's memory is
    // there to be written. A null pointer skips its copy, but the chunk is still released.
    if (chunk.vertexPointer != nullptr)
        memcpy(chunk.vertexPointer, quad.vertices, sizeof(GUIVertex) * quad.vertexCount);
    if (chunk.indexPointer != nullptr)
        memcpy(chunk.indexPointer, quad.indices, sizeof(uint16_t) * quad.indexCount);
    vbo->ReleaseChunk(chunk, quad.vertexCount, quad.indexCount);
    return true;
}

void DrawGUIQuadChunk(const DynamicChunkHandle& chunk, int channels)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
    const StaticVertexFormat& format = GetDynamicGeometryVertexFormat();
    const VertexFormat* vertexFormat = format.GetVertexFormat();
    // The channels test also protects the casts below, where -1 would turn into a huge unsigned
    // mask.
    if (vbo == nullptr || vertexFormat == nullptr || channels < 0)
        return;
    vbo->DrawChunk(chunk, (uint32_t)channels, format.GetChannelMask(),
                   vertexFormat->GetVertexDeclaration((uint32_t)channels, nullptr, false));
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& source, int left, int right, int top,
                    int bottom, ColorRGBA32 color, float borderScale, Material* material, int pass)
{
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    const Vector2f texel = texture->GetTexelSize();
    const float w = (float)texture->GetDataWidth(), h = (float)texture->GetDataHeight();
    const float u0 = texel.x * w * source.x, u1 = texel.x * w * (source.x + source.width);
    const float v0 = texel.y * h * source.y, v1 = texel.y * h * (source.y + source.height);
    // The edges are rounded, not the width, so neighbours stay joined: x 10.4 with width 20.3
    // gives 10 and 31, and a rectangle that starts at 30.7 starts at 31 too.
    const float x0 = Snap(screenRect.x), x1 = Snap(screenRect.x + screenRect.width);
    const float y0 = Snap(screenRect.y), y1 = Snap(screenRect.y + screenRect.height);
    const bool borders = left != 0 || right != 0 || top != 0 || bottom != 0;
    const float xs[4] = {x0, x0 + (float)left, x1 - (float)right, x1};
    // borderScale changes how much of the texture a border samples, not its size on screen. With a
    // texel of 1/64, a left border of 8 and a scale of 0.5, the inner u is u0 + 0.0625 while the
    // border stays 8 pixels wide.
    const float us[4] = {u0, u0 + (float)left * texel.x * borderScale, u1 - (float)right * texel.x * borderScale, u1};
    // The rectangle's y runs downward: its bottom row (y + height) carries the low v.
    const float ys[4] = {y1, y1 - (float)bottom, y0 + (float)top, y0};
    const float vs[4] = {v0, v0 + (float)bottom * texel.y * borderScale, v1 - (float)top * texel.y * borderScale, v1};
    GUIQuadGeometry quad;
    WriteGUIQuad(quad, xs, us, ys, vs, color.AsUInt32(), borders);

    if (material == nullptr)
        material = GetGUITextureMaterial();
    if (material == nullptr)
        return;
    const int mipShift = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    // This writes to the material itself, so a material passed in by the caller holds this texture
    // and scale after the draw.
    material->SetTexture(LayerMainTexName(), texture);
    material->SetTextureScaleOffset(LayerMainTexName(), GUITextureStoreScale(*texture, mipShift), Vector2f(0.0f, 0.0f));
    const int passCount = material->GetPassCount();
    // Execution goes on after the message, but the loop below then finds no p equal to pass, so
    // nothing is drawn. A negative pass doesn't trip this test and selects every pass.
    if (pass >= passCount)
        ErrorString(Format("Invalid pass number (%d) for Graphics.DrawTexture. Material=%s, npasses=%d", pass,
                           material->GetName(), passCount)
                        .c_str());
    GlobalShaderState* context = GetGlobalShaderState();
    Shader* shader = material->GetShader();
    DynamicChunkHandle chunk;
    bool uploaded = false;
    for (int p = 0; p < passCount && context != nullptr; ++p)
    {
        if (pass >= 0 && p != pass)
            continue;
        const int channels = material->ApplyPass(p, *context, shader != nullptr ? shader->GetActiveSubShaderIndex() : 0, 0);
        if (channels < 0)
            continue;
        // The upload waits for the first pass that applies, and later passes reuse the chunk, so a
        // material with no usable pass takes no buffer space. If the upload fails, the remaining
        // passes are dropped too.
        if (!uploaded && !(uploaded = UploadGUIQuad(quad, chunk)))
            return;
        DrawGUIQuadChunk(chunk, channels);
    }
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom,
                    ColorRGBA32 color, Material* material, int pass)
{
    // The whole texture is the source and the borders are unscaled, so a border of 8 samples 8
    // texels.
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), left, right, top, bottom, color, 1.0f, material, pass);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material, int pass)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, 1.0f, material, pass);
}
