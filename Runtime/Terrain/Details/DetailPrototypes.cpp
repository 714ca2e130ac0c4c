// The detail layers' source meshes and the shared atlas.
#include <string.h>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Data/DetailDatabase.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Textures/TexturePacker.h"
#include "Runtime/Textures/Texture2D.h"

namespace detail_prototypes
{
    // The atlas is created at 2 x 2 as a small starting texture, and 2048 is the size limit handed
    // to the packer.
    enum
    {
        kAtlasMaxSize = 2048,
        kAtlasPadding = 0,
        kAtlasHideFlags = 61,
        kAtlasAwakeMode = 4,
        kAtlasStartSize = 2,
        kAtlasFormat = 5,
        kAtlasOptions = 1,
        kWrapClamp = 1,
    };

    // Null counts as no texture. This test has to come before each static_cast to Texture2D, since
    // that cast checks nothing itself.
    bool IsTexture2D(Object* object) { return object != nullptr && object->IsDerivedFrom(*::TypeOf<Texture2D>()); }

    // The atlas's stored colour space is that of any source with one; then the packing.
    void PackAtlas(Texture2D& atlas, const dynamic_array<Texture2D*>& sources, dynamic_array<Rectf>& rects, bool upload)
    {
        int colorSpace = 0;
        for (Texture2D* source : sources)
            if (source != nullptr && source->GetStoredColorSpace() != 0)
                colorSpace = 1;
        // The flag is set ahead of the packing and holds for the whole atlas: a single source with
        // a non-zero colour space switches it for all of them.
        atlas.SetStoredColorSpaceNoApply(colorSpace);
        // The packer receives bare pointers and one count, so rects must already be as long as
        // sources. Entry i of one belongs to entry i of the other.
        TexturePacker::PackTextures(atlas, kAtlasMaxSize, (int)sources.size(), sources.data(), rects.data(), kAtlasPadding,
                                    upload, false);
    }

    // For a rectangle at (0.5, 0) sized 0.25 x 0.5, the uv (1, 1) becomes (0.75, 0.5). The uvs are
    // changed in place and a second call would shrink them again, so RefreshPrototypes rebuilds
    // them before each remap.
    void RemapIntoRect(DetailPrototype& layer, const Rectf& r)
    {
        for (Vector2f& uv : layer.uvs)
            uv = Vector2f(r.x + r.width * uv.x, r.y + r.height * uv.y);
    }

    // A mesh layer from the prototype's renderer, material and mesh; false fails the layer.
    bool PrepareMeshLayer(DetailPrototype& layer, GameObject& prototype, Texture2D*& texture)
    {
        Renderer* renderer = prototype.QueryComponent<Renderer>();
        // A layer draws with one atlas rectangle, so a renderer with no material or with several
        // is turned down.
        if (renderer == nullptr || renderer->GetMaterialCount() != 1)
            return false;
        Material* material = PPtr<Material>::FromInstanceID(renderer->GetMaterialID(0)).Get();
        MeshFilter* filter = prototype.QueryComponent<MeshFilter>();
        Mesh* mesh = filter != nullptr ? PPtr<Mesh>::FromInstanceID(filter->GetSharedMeshID()).Get() : nullptr;
        if (material == nullptr || mesh == nullptr)
            return false;
        const uint32_t count = mesh->GetVertexCount();
        const VertexData& data = mesh->GetVertexData();
        if (count == 0 || !data.HasChannel(kShaderChannelVertex))
            return false;
        // From here the lists are filled step by step, and a later failure returns with some of
        // them set. The caller must then run ClearMesh.
        layer.vertices.resize_without_fill(count);
        mesh->GetChannel(kShaderChannelVertex, {kChannelFormatFloat, 3}, layer.vertices.data(), count);
        layer.colors.resize_without_fill(count);
        // White stands in for missing colours because Tint with 255 as the layer's value returns
        // the instance's tint unchanged.
        if (data.HasChannel(kShaderChannelColor))
            mesh->GetColors32(layer.colors.data());
        else
            for (ColorRGBA32& c : layer.colors)
                c = ColorRGBA32(255, 255, 255, 255);
        layer.normals.resize_without_fill(count);
        // Missing normals point straight up, which TurnAboutY leaves as they are at any angle. The
        // list has to be full either way, or Draws would refuse the layer in kVertexLit.
        if (data.HasChannel(kShaderChannelNormal))
            mesh->GetChannel(kShaderChannelNormal, {kChannelFormatFloat, 3}, layer.normals.data(), count);
        else
            for (Vector3f& n : layer.normals)
                n = Vector3f(0, 1, 0);
        const ChannelInfo& uv = data.GetChannel(kShaderChannelTexCoord0);
        // Without texture coordinates there would be nothing to map into the atlas, so the layer
        // fails and gets no default.
        if (!data.HasChannel(kShaderChannelTexCoord0) || uv.format != kChannelFormatFloat || uv.dimension < 2)
            return false;
        layer.uvs.resize_without_fill(count);
        mesh->GetChannel(kShaderChannelTexCoord0, {kChannelFormatFloat, 2}, layer.uvs.data(), count);
        dynamic_array<int32_t> triangles(kMemTempAlloc);
        mesh->GetTriangles(triangles);
        if (triangles.empty())
            return false;
        layer.triangles.resize_without_fill(triangles.size());
        // Narrowing to 16 bits loses nothing that is drawn: a mesh with more than 65000 vertices
        // does not fit the patch budget even once, so it gets no instances.
        for (size_t i = 0; i < triangles.size(); ++i)
            layer.triangles[i] = (uint16_t)triangles[i];
        static const int32_t mainTex = PropertyNameToIndex("_MainTex");
        Texture* main = material->GetTexture(mainTex);
        // A material without a usable main texture does not fail the layer. The texture stays
        // null, and that slot goes to the packer empty.
        texture = IsTexture2D(main) ? static_cast<Texture2D*>(main) : nullptr;
        return true;
    }

    // The unit quad stands on y = 0 and is centred on x, so scaling by width and height keeps its
    // foot on the ground. In billboard mode GenerateMesh uses its vertex count but not its
    // positions.
    void PrepareQuadLayer(DetailPrototype& layer)
    {
        const Vector3f positions[4] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                       Vector3f(0.5f, 0, 0)};
        // After Tint the bottom corners keep alpha 0 whatever the instance's tint, while the top
        // corners take the tint's full alpha. The lower colour 160 darkens the foot.
        const ColorRGBA32 bottom(160, 160, 160, 0), top(255, 255, 255, 255);
        const ColorRGBA32 colors[4] = {bottom, top, top, bottom};
        const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        // Two triangles share the diagonal from corner 0 to corner 2.
        const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
        layer.vertices.resize_without_fill(4);
        layer.colors.resize_without_fill(4);
        layer.uvs.resize_without_fill(4);
        layer.triangles.resize_without_fill(6);
        memcpy(layer.vertices.data(), positions, sizeof(positions));
        memcpy(layer.colors.data(), colors, sizeof(colors));
        memcpy(layer.uvs.data(), uvs, sizeof(uvs));
        memcpy(layer.triangles.data(), triangles, sizeof(triangles));
    }

    // The main thread's way to create the atlas, with an instance ID from the start; that ID is
    // how RefreshPrototypes tells it from a preloaded one. Returns null if the object cannot be
    // created.
    Texture2D* MakeAtlas()
    {
        Texture2D* atlas = static_cast<Texture2D*>(
            Object::CreateInstanceOfType(::TypeOf<Texture2D>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        if (atlas == nullptr)
            return nullptr;
        atlas->Reset();
        atlas->AwakeAfterLoad(kAtlasAwakeMode);
        atlas->InitTexture(kAtlasStartSize, kAtlasStartSize, kAtlasFormat, kAtlasOptions, 1, -1, 0);
        atlas->SetHideFlags(kAtlasHideFlags);
        atlas->SetWrapMode(kWrapClamp);
        return atlas;
    }
}

// Rebuilds each layer's mesh lists from its prototype, then moves the uvs into the atlas. Meshes
// made earlier by BuildMesh hold copies of the old uvs and colours, and this method does not touch
// them.
void DetailDatabase::RefreshPrototypes()
{
    using namespace detail_prototypes;
    dynamic_array<Texture2D*> sources(kMemTempAlloc);
    // There is one slot per layer, null where a layer has no texture, so that rectangle i always
    // belongs to layer i.
    sources.resize(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& layer = m_DetailPrototypes[i];
        GameObject* prototype = layer.prototype.Get();
        bool prepared = false;
        if (prototype != nullptr && layer.usePrototypeMesh != 0)
            prepared = PrepareMeshLayer(layer, *prototype, sources[i]);
        else if (layer.usePrototypeMesh == 0 && IsTexture2D(layer.prototypeTexture.Get()))
        {
            PrepareQuadLayer(layer);
            sources[i] = layer.prototypeTexture.Get();
            prepared = true;
        }
        if (!prepared)
        {
            // PrepareMeshLayer may have left half-filled lists, and a layer whose prototype has
            // gone still holds those of the last refresh.
            layer.ClearMesh();
            sources[i] = nullptr;
        }
    }

    // An atlas without an instance ID can come from SetupPreloadedAtlas alone. Assigning one below
    // also makes the next refresh take the normal path and pack again.
    if (m_AtlasTexture != nullptr && m_AtlasTexture->GetInstanceID() == kInstanceIDNone)
    {
        // Packed on the loading thread: only the main thread's half is left.
        m_AtlasTexture->AssignNewInstanceID();
        m_AtlasTexture->SetWrapMode(kWrapClamp);
        // The rectangles were made from the preload list, whose length need not equal the number
        // of layers, so the shorter of the two ends the loop.
        for (size_t i = 0; i < m_DetailPrototypes.size() && i < m_PreloadedAtlasRects.size(); ++i)
            RemapIntoRect(m_DetailPrototypes[i], m_PreloadedAtlasRects[i]);
        m_PreloadedAtlasRects.free_memory();
        // The loading thread packed with upload switched off, so the pixels are applied here.
        m_AtlasTexture->Apply(false, false);
        m_IsPrototypesDirty = false;
        return;
    }
    // An atlas that exists is packed again in place, so pointers to it stay valid across
    // refreshes.
    if (m_AtlasTexture == nullptr)
        m_AtlasTexture = MakeAtlas();
    if (m_AtlasTexture != nullptr && !m_DetailPrototypes.empty())
    {
        dynamic_array<Rectf> rects(kMemTempAlloc);
        rects.resize(m_DetailPrototypes.size(), Rectf(0, 0, 0, 0));
        // Rectangles the packer does not write stay empty: such layers map to (0, 0).
        PackAtlas(*m_AtlasTexture, sources, rects, true);
        for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
            RemapIntoRect(m_DetailPrototypes[i], rects[i]);
    }
    m_IsPrototypesDirty = false;
}

void DetailDatabase::SetupPreloadedAtlas()
{
    using namespace detail_prototypes;
    // An atlas that exists already belongs to the main thread, which packs it again.
    if (m_PreloadTextureAtlasData.empty() || m_AtlasTexture != nullptr)
        return;
    dynamic_array<Texture2D*> sources(kMemTempAlloc);
    for (const PPtr<Texture2D>& entry : m_PreloadTextureAtlasData)
    {
        Object* object = ResolveFromLoadingThread(entry.GetInstanceID(), true);
        // One entry that is not a Texture2D cancels the whole preload, since leaving it out would
        // shift the later rectangles to the wrong layers. Nothing has been allocated yet, and
        // RefreshPrototypes then packs an atlas itself.
        if (!IsTexture2D(object))
            return;
        sources.push_back(static_cast<Texture2D*>(object));
    }
    // No instance ID yet: the refresh on the main thread gives it one.
    Texture2D* atlas = MORVA_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kCreateObjectFromNonMainThread);
    if (atlas == nullptr)
        return;
    atlas->RecacheTypeIndex();
    atlas->Reset();
    atlas->AwakeAfterLoadThreaded();
    atlas->SetHideFlags(kAtlasHideFlags);
    // The atlas is stored without an instance ID, which is the mark RefreshPrototypes looks for.
    // The rectangles wait in m_PreloadedAtlasRects because the layers' uvs are not rebuilt until
    // then.
    m_AtlasTexture = atlas;
    m_PreloadedAtlasRects.free_memory();
    m_PreloadedAtlasRects.resize(sources.size(), Rectf(0, 0, 0, 0));
    PackAtlas(*atlas, sources, m_PreloadedAtlasRects, false);
}
