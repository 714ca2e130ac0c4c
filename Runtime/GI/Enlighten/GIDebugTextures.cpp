// The GI debug views' pictures of one system: albedo, emission, irradiance,
// directionality and the lit input points, built on request, with the hash by which a view
// notices that its picture is out of date.
#include <math.h>
#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GITextures.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    constexpr uint32_t kDebugPointTag = 1u << 24;

    // Clamping comes first so that lit values above 1 saturate instead of wrapping in the byte;
    // lroundf takes halves upward, so 0.5 becomes 127.5 and then 128.
    uint8_t UnitToByte(float v)
    {
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return uint8_t(lroundf(v * 255.0f));
    }

    // The current hash is both seed and result, so a word folds into everything chained before it
    // and the order of calls matters.
    void ChainWord(Hash128& hash, uint32_t word) { Hash128Spooky(&word, sizeof(word), &hash.u64[0], &hash.u64[1]); }

    // The terrain chunk grid that starts at this system, or null.
    const EnlightenTerrainChunksInformation* FindGridStartingAt(const EnlightenSceneMapping& mapping, int systemIndex)
    {
        // A negative index matches no grid. A system that is a later chunk of a grid finds nothing
        // either, so it is shown by itself.
        for (const EnlightenTerrainChunksInformation& grid : mapping.GetTerrainChunks())
            if (systemIndex >= 0 && grid.firstSystemId == systemIndex)
                return &grid;
        return nullptr;
    }

    // Every chunk of the grid is one of the mapping's systems (which also bounds the grid's
    // picture size).
    bool IsGridWithinSystems(const EnlightenSceneMapping& mapping, const EnlightenTerrainChunksInformation& grid)
    {
        // The sum is taken in 64 bits so that large chunk counts can't wrap past the test. First
        // system 10 with 4 x 3 chunks uses systems 10 to 21, so the mapping must hold at least 22.
        return grid.numChunksInX > 0 && grid.numChunksInY > 0 &&
               int64_t(grid.firstSystemId) + int64_t(grid.numChunksInX) * grid.numChunksInY <= mapping.GetSystemCount();
    }

    // A chunk's cell from its offset over its scale, rounded to the nearest cell.
    int ChunkCell(float offset, float scale)
    {
        // Scale 0.25 and offset 0.5 give 2.5, which truncates to cell 2; the added half absorbs
        // small float errors around the whole number.
        float v = offset / scale + 0.5f;
        // The cast truncates toward zero, so negatives are moved down first: offset -0.25 at scale
        // 0.25 gives -0.5, then about -1.5, then -1, which the caller rejects. Unshifted it would
        // land in cell 0, over another chunk.
        if (v < 0.0f)
            v -= 0.99999994f;
        return int(v);
    }

    // Each chunk system's picture of width x height at its cell of the grid's picture (width
    // x columns wide); false when a chunk has none or lies outside the grid.
    bool FillTerrainGridTexels(EnlightenRuntimeManager& manager, const EnlightenSceneMapping& mapping,
                               const EnlightenTerrainChunksInformation& grid, int kind, int width, int height, ColorRGBA32* out)
    {
        const int columns = grid.numChunksInX, rows = grid.numChunksInY;
        const EnlightenRendererInformation* first = mapping.GetSystemRenderers(grid.firstSystemId);
        if (!first)
            return false;
        const InstanceID terrain = first->renderer.GetInstanceID();
        const size_t chunkTexels = size_t(width) * size_t(height);
        dynamic_array<ColorRGBA32> chunk(kMemTempAlloc);
        chunk.resize_without_fill(chunkTexels);
        for (int j = 0; j < columns * rows; ++j)
        {
            const Hash128& system = mapping.GetSystems()[size_t(grid.firstSystemId + j)].inputSystemHash;
            memset(chunk.data(), 0, chunkTexels * sizeof(ColorRGBA32));  // a smaller chunk leaves black
            float st[4];
            // The scratch buffer has the first chunk's size, so an albedo or emission chunk with
            // more texels fails here, and one failing chunk gives up the whole picture.
            if (!manager.GetDebugTextureData(GuidFromHash(system), kind, chunk.data(), int(chunkTexels)) ||
                !mapping.GetTerrainChunkST(terrain, system, st))
                return false;
            const int column = ChunkCell(st[2], st[0]), row = ChunkCell(st[3], st[1]);
            if (column < 0 || column >= columns || row < 0 || row >= rows)
                return false;
            // For 16 x 16 chunks in 4 columns the pitch is 64, so the chunk at column 2, row 1
            // starts at texel 16 * 64 + 32 = 1056.
            const size_t pitch = size_t(width) * size_t(columns);
            for (int y = 0; y < height; ++y)
                memcpy(out + (size_t(row) * height + y) * pitch + size_t(column) * width, chunk.data() + size_t(y) * width,
                       size_t(width) * sizeof(ColorRGBA32));
        }
        return true;
    }
}

Hash128 EnlightenRuntimeManager::GetDebugTextureHash(const gikit::Guid& systemGuid, int kind) const
{
    // Inputs and outputs mix in separate counters, so an albedo update alone leaves the irradiance
    // hash as it was. Kinds outside both groups, such as charting, mix in none and keep one hash
    // per system.
    Hash128 hash = HashFromGuid(systemGuid);
    ChainWord(hash, uint32_t(kind));
    if (kind == kGITextureAlbedo || kind == kGITextureEmissive)
        ChainWord(hash, m_AlbedoUpdateCount);
    else if (kind == kGITextureIrradiance || kind == kGITextureDirectionality || kind == kGITextureInputWorkspace)
        ChainWord(hash, m_TextureUpdateCount);
    return hash;
}

bool EnlightenRuntimeManager::GetDebugTextureSize(const gikit::Guid& systemGuid, int kind, int& width, int& height) const
{
    auto it = m_DataStore.m_SystemData.find(GetGuidHash(systemGuid));
    const RadiosityData* data = it != m_DataStore.m_SystemData.end() ? &it->second : nullptr;
    int32_t w = 0, h = 0;
    switch (kind)
    {
        case kGITextureAlbedo:
        case kGITextureEmissive:
            if (!data || !data->systemCore || !(kind == kGITextureAlbedo ? data->albedoTextureData : data->emissiveTextureData) ||
                !gikit::GetTextureSize(data->systemCore, 1, w, h))
                return false;
            break;
        case kGITextureCharting:
        case kGITextureIrradiance:
        case kGITextureDirectionality:
            if (!data || !gikit::GetTextureSize(data->systemCore, 0, w, h))
                return false;
            break;
        case kGITextureInputWorkspace:
        {
            const int32_t n = data ? gikit::GetNumberOfPointsInInputWorkspace(data->inputWorkspace) : 0;
            if (n <= 0)
                return false;
            // Nearly square, with room for every point: 10 points give w = 3 and h = int(3.33 + 1)
            // = 4, so 12 texels. An exact division gets a spare row, as with 9 points in 3 x 4.
            w = int32_t(sqrtf(float(n)));
            w = w < 1 ? 1 : w;
            h = int32_t(float(n) / float(w) + 1.0f);
            break;
        }
        default:
            return false;
    }
    width = w;
    height = h;
    return true;
}

bool EnlightenRuntimeManager::GetInputLightingDebugPoints(const gikit::Guid& systemGuid, dynamic_array<InputLightingDebugPoint>& out)
{
    auto it = m_DataStore.m_SystemData.find(GetGuidHash(systemGuid));
    if (!m_UpdateManager || it == m_DataStore.m_SystemData.end() || !it->second.inputWorkspace)
        return false;
    const gikit::InputWorkspace* workspace = it->second.inputWorkspace;
    float* lighting = nullptr;
    // The pointer is tested only after the flush, which makes the update manager work through its
    // commands; an earlier test could see null for a copy still pending.
    m_UpdateManager->CopyInputLighting(systemGuid, &lighting);
    m_UpdateManager->FlushCommands();
    if (!lighting)
        return false;
    const int32_t count = gikit::GetNumberOfPointsInInputWorkspace(workspace);
    for (int32_t i = 0; i < count; ++i)
    {
        gikit::InputWorkspaceDebugPoint point;
        float lit[4];
        // A point that can't be read is skipped without a placeholder, so a record's index can be
        // lower than its point's index in the workspace.
        if (!gikit::GetInputWorkspaceDebugPoint(workspace, i, point) || !gikit::GetInputWorkspaceLitDebugPoint(workspace, lighting, i, lit))
            continue;
        InputLightingDebugPoint record;
        record.value = (point.m_Value & 0xFFFFFFu) | kDebugPointTag;
        record.color[0] = lit[0];
        record.color[1] = lit[1];
        record.color[2] = lit[2];
        record.color[3] = 1.0f;
        memcpy(record.position, point.m_Position, sizeof(record.position));
        memcpy(record.extra, point.m_Extra, sizeof(record.extra));
        out.push_back(record);
    }
    // The lighting copy is this method's to free, so no path past the null test may return before
    // this line.
    gikit::FreeAligned(lighting);
    return true;
}

bool EnlightenRuntimeManager::GetDebugTextureData(const gikit::Guid& systemGuid, int kind, ColorRGBA32* destination, int texelCount)
{
    if (!destination || texelCount < 0)
        return false;
    // Input points are a list, not a picture: record i becomes texel i. Texels without a point
    // stay zero, alpha included, and points past texelCount are dropped.
    if (kind == kGITextureInputWorkspace)
    {
        dynamic_array<InputLightingDebugPoint> points(kMemTempAlloc);
        if (!GetInputLightingDebugPoints(systemGuid, points))
            return false;
        memset(destination, 0, size_t(texelCount) * sizeof(ColorRGBA32));
        for (size_t i = 0; i < points.size() && i < size_t(texelCount); ++i)
            destination[i] = ColorRGBA32(UnitToByte(points[i].color[0]), UnitToByte(points[i].color[1]), UnitToByte(points[i].color[2]), 255);
        return true;
    }
    // Irradiance and directionality are read from the output atlas by BuildDebugTexture instead;
    // charting has no source in either place, so a request for it yields no picture.
    if (kind != kGITextureAlbedo && kind != kGITextureEmissive)
        return false;
    auto it = m_DataStore.m_SystemData.find(GetGuidHash(systemGuid));
    int32_t w = 0, h = 0;
    if (it == m_DataStore.m_SystemData.end() || !gikit::GetTextureSize(it->second.systemCore, 1, w, h))
        return false;
    const uint8_t* texels = kind == kGITextureAlbedo ? it->second.albedoTextureData : it->second.emissiveTextureData;
    // texelCount is the destination's room. A smaller picture is accepted and leaves the remaining
    // texels as the caller had them, which is why the grid fill clears its buffer first.
    if (!texels || int64_t(w) * h > texelCount)
        return false;
    memcpy(destination, texels, size_t(w) * size_t(h) * 4);
    return true;
}

// Finds the picture's size, widens it if the system starts a terrain grid, then takes one of two
// routes: outputs are cut out of the shared atlas, inputs are gathered in a buffer. The caller
// receives the new texture, or null when there is no picture.
Texture2D* EnlightenRuntimeManager::BuildDebugTexture(const gikit::Guid& systemGuid, int kind)
{
    int width = 0, height = 0;
    if (!GetDebugTextureSize(systemGuid, kind, width, height))
        return nullptr;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const EnlightenSystemInformation* system = settings ? settings->GetEnlightenSceneMapping().FindSystem(HashFromGuid(systemGuid)) : nullptr;
    if (!system)
        return nullptr;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenTerrainChunksInformation* grid = FindGridStartingAt(mapping, mapping.FindSystemIndex(HashFromGuid(systemGuid)));
    const bool output = kind == kGITextureIrradiance || kind == kGITextureDirectionality;
    // Kept before the size grows to the whole grid, as FillTerrainGridTexels still needs the size
    // of one chunk.
    const int chunkWidth = width, chunkHeight = height;
    if (grid && !IsGridWithinSystems(mapping, *grid))
        return nullptr;
    // Four chunks of width 17 make an output 16 * 4 + 1 = 65 wide, while four inputs of width 16
    // stand side by side in 64.
    if (grid)
    {
        // The outputs of neighbouring chunks share their edge texels.
        width = output ? (width - 1) * grid->numChunksInX + 1 : width * grid->numChunksInX;
        height = output ? (height - 1) * grid->numChunksInY + 1 : height * grid->numChunksInY;
    }
    const size_t texels = size_t(width) * size_t(height);
    if (output)
    {
        // For a grid, a single read from the first chunk's atlas offset covers all chunks, which
        // relies on their lying next to one another in the atlas.
        Texture2D* atlas = GetSystemOutputTexture(GetGuidHash(systemGuid), kind == kGITextureIrradiance ? 0 : 1);
        if (!atlas)
            return nullptr;
        const bool floats = kind == kGITextureIrradiance && IsGIOutputRGB9e5();
        Texture2D* texture = BuildSystemTexture(width, height, GITextureType(kind));
        if (!texture)
            return nullptr;
        bool ok;
        if (floats)
        {
            dynamic_array<ColorRGBAf> values(kMemTempAlloc);
            values.resize_without_fill(texels);
            ok = atlas->GetPixels(system->atlasOffsetX, system->atlasOffsetY, width, height, 0, 0, values.data());
            if (ok)
                texture->SetPixels(0, 0, width, height, int(texels), values.data(), 0, 0);
        }
        else
        {
            dynamic_array<ColorRGBA32> values(kMemTempAlloc);
            values.resize_without_fill(texels);
            ok = atlas->GetPixels(system->atlasOffsetX, system->atlasOffsetY, width, height, 0, 0, values.data());
            if (ok && texture->GetPixelData() && texture->GetPixelData()->GetDataSize() >= texels * 4)
                memcpy(texture->GetPixelData()->GetData(), values.data(), texels * 4);
        }
        if (!ok)
        {
            // The texture exists before the atlas is read, so a failed read must destroy it or it
            // would leak. The input route below fills its buffer first and has nothing to undo.
            DestroyObjectImmediate(texture);
            return nullptr;
        }
        texture->UpdateImageDataKeepMipmaps();
        return texture;
    }
    dynamic_array<ColorRGBA32> values(kMemTempAlloc);
    values.resize_without_fill(texels);
    const bool filled = grid ? FillTerrainGridTexels(*this, mapping, *grid, kind, chunkWidth, chunkHeight, values.data())
                             : GetDebugTextureData(systemGuid, kind, values.data(), int(texels));
    if (!filled)
        return nullptr;
    Texture2D* texture = BuildSystemTexture(width, height, GITextureType(kind));
    if (!texture || !texture->GetPixelData() || texture->GetPixelData()->GetDataSize() < texels * 4)
        return texture;
    memcpy(texture->GetPixelData()->GetData(), values.data(), texels * 4);
    texture->UpdateImageDataKeepMipmaps();
    return texture;
}
