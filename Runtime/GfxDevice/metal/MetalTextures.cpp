/*
 * Keeps one record per texture id, turns engine format codes into Metal pixel formats and makes
 * sampler states on demand. Records are carved from pooled pages and reached through TextureIdMap:
 * storing a texture allocates and maps a record on first use, and removing the id unmaps it,
 * releases the texture and recycles the slot. The sampler bytes inside a record form the key that
 * the sampler cache looks up. The pool is a lazily made global without a lock of its own, and a
 * record pointer stays usable only until its id is removed or the pool is shut down.
 */
#include "Runtime/GfxDevice/metal/MetalTextures.h"

#include <stdio.h>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

// [SECTION] Pool
// A page: 255 entries, then the link to the next page and the page's free list (free
// entries link through their first byte).
struct MetalTextureEntryPool::Page
{
    // While an entry is free, its first byte, which is part of the texture pointer, holds the
    // index of the next free entry. The list therefore costs no extra space, but a free entry's
    // texture field is meaningless.
    MetalTextureEntry entries[kEntriesPerPage];
    Page* next;
    // Meaningful only while freeCount is above zero. On a full page it may hold 255, one past the
    // last entry, so freeCount must be tested before it is used as an index.
    uint8_t firstFree;
    uint8_t freeCount;
    uint8_t padding[6];
};

// Frees the pages alone; textures still held by live entries are not released here, and the entry
// pointers dangle afterwards.
MetalTextureEntryPool::~MetalTextureEntryPool()
{
    // 255 entries of 16 bytes make 4080, the link adds 8, the two counters 2 and the padding 6:
    // 4096 in total.
    static_assert(sizeof(Page) == kPageBytes);
    while (m_First != nullptr)
    {
        Page* next = m_First->next;
        MORVA_FREE(kMemGfxDevice, m_First);
        m_First = next;
    }
    m_LastUsed = nullptr;
}

// Tries the last used page first, then the first page in the list with room, and appends a new
// page only when all are full.
MetalTextureEntry* MetalTextureEntryPool::Allocate()
{
    Page* page = m_LastUsed != nullptr && m_LastUsed->freeCount > 0 ? m_LastUsed : nullptr;
    Page* last = nullptr;
    for (Page* p = m_First; page == nullptr && p != nullptr; p = p->next)
    {
        if (p->freeCount > 0)
            page = p;
        // When the search finds no room, this ends as the tail of the list, or null for an empty
        // pool, which decides where the new page is linked.
        last = p;
    }
    if (page == nullptr)
    {
        page = static_cast<Page*>(MORVA_MALLOC(kMemGfxDevice, sizeof(Page)));
        if (page == nullptr)
            return nullptr;
        memset(page, 0, sizeof(Page));
        // Each entry links to its successor: entry 0 holds 1 and entry 254 holds 255. That last
        // link is never followed, because freeCount has dropped to zero by the time it reaches
        // firstFree.
        for (int i = 0; i < kEntriesPerPage; ++i)
            *reinterpret_cast<uint8_t*>(&page->entries[i]) = (uint8_t)(i + 1);
        page->firstFree = 0;
        page->freeCount = kEntriesPerPage;
        if (last != nullptr)
            last->next = page;
        else
            m_First = page;
    }
    m_LastUsed = page;
    MetalTextureEntry* entry = &page->entries[page->firstFree];
    page->firstFree = *reinterpret_cast<uint8_t*>(entry);
    --page->freeCount;
    // Must come after the link is read. It also wipes that link, which would otherwise remain as a
    // stray byte in the texture pointer.
    memset(entry, 0, sizeof(*entry));
    return entry;
}

// Finds the owner by address range, since entries carry no reference to their page. Null means the
// pointer lies in none of this pool's pages, and Free then does nothing.
MetalTextureEntryPool::Page* MetalTextureEntryPool::FindPage(const MetalTextureEntry* entry)
{
    auto contains = [entry](const Page* page) {
        return entry >= page->entries && entry < page->entries + kEntriesPerPage;
    };
    if (m_LastUsed != nullptr && contains(m_LastUsed))
        return m_LastUsed;
    for (Page* page = m_First; page != nullptr; page = page->next)
        if (contains(page))
            return page;
    return nullptr;
}

// The link overwrites the first byte of the texture pointer, so the caller must have released the
// texture beforehand.
void MetalTextureEntryPool::Free(MetalTextureEntry* entry)
{
    Page* page = entry != nullptr ? FindPage(entry) : nullptr;
    if (page == nullptr)
        return;
    *reinterpret_cast<uint8_t*>(entry) = page->firstFree;
    page->firstFree = (uint8_t)(entry - page->entries);
    ++page->freeCount;
    // The next Allocate starts at this page and returns the entry just freed, so a stale pointer
    // to it would soon see another texture's data.
    m_LastUsed = page;
}

int MetalTextureEntryPool::GetPageCount() const
{
    int count = 0;
    for (const Page* page = m_First; page != nullptr; page = page->next)
        ++count;
    return count;
}

namespace
{
    constinit MetalTextureEntryPool* s_Pool = nullptr;
}

// A call after shutdown makes a new, empty pool.
MetalTextureEntryPool& GetMetalTextureEntryPool()
{
    if (s_Pool == nullptr)
        s_Pool = new MetalTextureEntryPool();
    return *s_Pool;
}

void MetalShutdownTextureEntryPool()
{
    delete s_Pool;
    s_Pool = nullptr;
}

// [SECTION] Entries
MetalTextureEntry* MetalFindTextureEntry(TextureID id)
{
    return static_cast<MetalTextureEntry*>(TextureIdMap::Find(id));
}

mtl::Texture* MetalLookupTexture(TextureID id)
{
    MetalTextureEntry* entry = MetalFindTextureEntry(id);
    return entry != nullptr ? entry->texture : nullptr;
}

// Replacing the texture of a known id keeps the same entry, so its sampler bytes and pointers to
// it survive.
MetalTextureEntry* MetalStoreTexture(TextureID id, mtl::Texture* texture)
{
    if (id <= 0)
        return nullptr;
    MetalTextureEntry* entry = MetalFindTextureEntry(id);
    if (entry == nullptr)
    {
        entry = GetMetalTextureEntryPool().Allocate();
        if (entry == nullptr)
            return nullptr;
        TextureIdMap::Update(id, entry);
    }
    // Retaining first matters when the same texture is stored again: releasing first could drop
    // its last reference before it is kept.
    objc::Retain(texture);
    objc::Release(entry->texture);
    entry->texture = texture;
    return entry;
}

void MetalRemoveTexture(TextureID id)
{
    MetalTextureEntry* entry = MetalFindTextureEntry(id);
    if (entry == nullptr)
        return;
    // The id is unmapped before its entry is recycled, so a lookup cannot reach a slot that
    // already belongs to another id.
    TextureIdMap::Remove(id);
    objc::Release(entry->texture);
    entry->texture = nullptr;
    GetMetalTextureEntryPool().Free(entry);
}

// [SECTION] Formats
namespace
{
    // Pixel formats of the layer's numbering that the stand-in's enumeration does not name.
    enum : uint64_t
    {
        kR8Unorm_sRGB = 11, kR16Unorm = 20, kRG8Unorm_sRGB = 31, kB5G6R5Unorm = 40, kA1BGR5Unorm = 41,
        kABGR4Unorm = 42, kR32Uint = 53, kRG16Unorm = 60, kRG16Float = 65, kRG11B10Float = 92, kRGB9E5Float = 93,
        kRG32Uint = 103, kRGBA16Unorm = 110, kRGBA16Uint = 113, kRGBA32Uint = 123, kGBGR422 = 240,
        kPVRTC_RGB_2BPP = 160, kEAC_R11Unorm = 170, kETC2_RGB8 = 180, kASTC_4x4_sRGB = 186, kASTC_4x4_LDR = 204,
    };

    struct RenderFormat
    {
        uint64_t linear;
        uint64_t sRGB;
    };
    // Indexed directly by the engine's render-texture code, so the order of rows must not change.
    // Formats without a separate sRGB form repeat the linear one, and {0, 0} marks codes with no
    // pixel format.
    const RenderFormat kRenderFormats[26] = {
        {mtl::kPixelFormatBGRA8Unorm, mtl::kPixelFormatBGRA8Unorm_sRGB},
        {0, 0},
        {mtl::kPixelFormatRGBA16Float, mtl::kPixelFormatRGBA16Float},
        {0, 0},
        {kB5G6R5Unorm, kB5G6R5Unorm},
        {kABGR4Unorm, kABGR4Unorm},
        {kA1BGR5Unorm, kA1BGR5Unorm},
        {mtl::kPixelFormatRGBA8Unorm, mtl::kPixelFormatRGBA8Unorm_sRGB},
        {mtl::kPixelFormatRGB10A2Unorm, mtl::kPixelFormatRGB10A2Unorm},
        {kRG11B10Float, kRG11B10Float},
        {kRGBA16Unorm, kRGBA16Unorm},
        {mtl::kPixelFormatRGBA32Float, mtl::kPixelFormatRGBA32Float},
        {mtl::kPixelFormatRG32Float, mtl::kPixelFormatRG32Float},
        {kRG16Float, kRG16Float},
        {mtl::kPixelFormatR32Float, mtl::kPixelFormatR32Float},
        {mtl::kPixelFormatR16Float, mtl::kPixelFormatR16Float},
        {mtl::kPixelFormatR8Unorm, kR8Unorm_sRGB},
        {kRGBA32Uint, kRGBA32Uint},
        {kRG32Uint, kRG32Uint},
        {kR32Uint, kR32Uint},
        {mtl::kPixelFormatBGRA8Unorm, mtl::kPixelFormatBGRA8Unorm_sRGB},
        {0, 0},
        {kRG11B10Float, kRG11B10Float},
        {kRG16Unorm, kRG16Unorm},
        {kRGBA16Uint, kRGBA16Uint},
        {mtl::kPixelFormatRG8Unorm, kRG8Unorm_sRGB},
    };
}

uint64_t MetalRenderTextureFormat(int format, bool sRGB)
{
    if (format < 0 || format >= 26)
        return 0;
    return sRGB ? kRenderFormats[format].sRGB : kRenderFormats[format].linear;
}

// An unknown format gives 0 and leaves the upload code as it came. Format 5 with sRGB gives
// RGBA8Unorm_sRGB and upload format 4, so its data must be converted before upload.
uint64_t MetalTextureFormat(int format, bool sRGB, int* uploadFormat)
{
    int upload = format;
    uint64_t pixel = 0;
    switch (format)
    {
        case 1: pixel = mtl::kPixelFormatA8Unorm; break;
        case 2: upload = 13; pixel = kABGR4Unorm; break;
        case 3: case 5: case 8: upload = 4; [[fallthrough]];
        case 4: pixel = sRGB ? mtl::kPixelFormatRGBA8Unorm_sRGB : mtl::kPixelFormatRGBA8Unorm; break;
        case 6: pixel = mtl::kPixelFormatRGBA32Float; break;
        case 7: pixel = kB5G6R5Unorm; break;
        case 9: pixel = kR16Unorm; break;
        case 13: pixel = kABGR4Unorm; break;
        case 14: pixel = sRGB ? mtl::kPixelFormatBGRA8Unorm_sRGB : mtl::kPixelFormatBGRA8Unorm; break;
        case 15: pixel = mtl::kPixelFormatR16Float; break;
        case 16: pixel = kRG16Float; break;
        case 17: pixel = mtl::kPixelFormatRGBA16Float; break;
        case 18: pixel = mtl::kPixelFormatR32Float; break;
        case 19: pixel = mtl::kPixelFormatRG32Float; break;
        case 20: pixel = mtl::kPixelFormatRGBA32Float; break;
        case 21: pixel = kGBGR422; break;
        case 22: pixel = kRGB9E5Float; break;
        case 62: pixel = sRGB ? kRG8Unorm_sRGB : (uint64_t)mtl::kPixelFormatRG8Unorm; break;
        case 63: pixel = sRGB ? kR8Unorm_sRGB : (uint64_t)mtl::kPixelFormatR8Unorm; break;
        default:
            if (format >= 30 && format <= 33)
            {
                static const uint64_t kPvrtc[4] = {160, 164, 162, 166};  // RGB 2, RGBA 2, RGB 4, RGBA 4 bpp
                // The sRGB variant directly follows its linear one: format 31 gives 164, or 165
                // with sRGB.
                pixel = kPvrtc[format - 30] + (sRGB ? 1 : 0);
            }
            else if (format >= 41 && format <= 44)
                pixel = kEAC_R11Unorm + (uint64_t)(format - 41) * 2;
            else if (format >= 45 && format <= 47)
            {
                static const uint64_t kEtc[3] = {kETC2_RGB8, kETC2_RGB8 + 2, kETC2_RGB8 - 2};  // RGB8, RGB8A1, EAC RGBA8
                // Formats 45, 46 and 47 give 180, 182 and 178, each plus one for sRGB.
                pixel = kEtc[format - 45] + (sRGB ? 1 : 0);
            }
            else if (format >= 48 && format <= 59)
            {
                // 4x4, 5x5, 6x6, 8x8, 10x10, 12x12 in the layer's numbering.
                static const uint64_t kAstcStep[6] = {0, 2, 4, 6, 12, 14};
                pixel = (sRGB ? kASTC_4x4_sRGB : kASTC_4x4_LDR) + kAstcStep[(format - 48) % 6];
            }
            break;
    }
    if (uploadFormat != nullptr)
        *uploadFormat = upload;
    return pixel;
}

// [SECTION] Samplers
void MetalSamplerCache::Label(uint64_t key, char* buffer, size_t size)
{
    // The key is the second half of a MetalTextureEntry: bytes 0 to 3 are reserved, then come
    // filter, wrap, anisotropy and flags. Filter 2 with wrap 1 gives "Sampler_flt2_wrap1"; keys
    // that differ only in anisotropy or flags share a label.
    uint8_t bytes[8];
    memcpy(bytes, &key, sizeof(bytes));
    snprintf(buffer, size, "Sampler_flt%i_wrap%i", bytes[4], bytes[5]);
}

// The cache keeps ownership of the result, so callers must not use it after Clear unless they
// retain it. All eight bytes take part in the lookup, so entries differing only in flags get
// separate samplers with equal settings.
mtl::SamplerState* MetalSamplerCache::Get(uint64_t key)
{
    auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second;
    uint8_t bytes[8];
    memcpy(bytes, &key, sizeof(bytes));
    const uint8_t filter = bytes[4], wrap = bytes[5], anisotropy = bytes[6];
    mtl::SamplerDescriptor desc;
    desc.minFilter = desc.magFilter = filter == 0 ? mtl::kMinMagNearest : mtl::kMinMagLinear;
    // Only filter 2 blends between mip levels; filter 1 is linear within a level but picks the
    // nearest one.
    desc.mipFilter = filter == 2 ? mtl::kMipLinear : mtl::kMipNearest;
    // Zero leaves the descriptor's default in place, and larger values are capped: 32 becomes 16.
    if (anisotropy != 0)
        desc.maxAnisotropy = anisotropy < 16 ? anisotropy : 16;
    desc.sAddressMode = desc.tAddressMode = desc.rAddressMode =
        wrap == 0 ? mtl::kAddressRepeat : mtl::kAddressClampToEdge;
    char label[64];
    Label(key, label, sizeof(label));
    desc.label = label;
    mtl::SamplerState* state = m_Device->NewSamplerState(desc);
    // Whatever the device answered is stored, null included, so the same key is not tried again
    // until Clear.
    m_Samplers.emplace(key, state);
    return state;
}

void MetalSamplerCache::Clear()
{
    for (auto& entry : m_Samplers)
        objc::Release(entry.second);
    m_Samplers.clear();
}
