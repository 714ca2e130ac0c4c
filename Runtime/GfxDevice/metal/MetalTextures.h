#pragma once
// [SECTION] The Metal back end's texture records, their pool, the format tables and the
// sampler cache.
// Each engine texture id maps (TextureIdMap) to a 16-byte MetalTextureEntry: the texture
// and the sampler bytes SetTextureParams stores. Entries come from one process-wide pool of
// 4096-byte pages holding 255 entries each (the page's last 16 bytes link the pages and
// keep the page's free list); pages are freed only with the pool. Samplers are made once
// per distinct 8-byte key and kept for the device's lifetime.
//
//   MetalStoreTexture(id, texture);                 // retains; a new entry when needed
//   mtl::Texture* t = MetalLookupTexture(id);       // null when absent
//   mtl::SamplerState* s = samplers.Get(entry->SamplerKey());
//
// Render thread; the map itself is shared with the main thread through its own lock.
//
// Index: [SECTION] Entries, Pool, Formats, Samplers.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace mtl
{
    class Device;
    class SamplerState;
    class Texture;
}

// [SECTION] Entries
struct MetalTextureEntry
{
    mtl::Texture* texture;  // owned
    uint32_t reserved;
    uint8_t filter;      // 0 point, 1 bilinear, 2 trilinear
    uint8_t wrap;        // 0 repeat, 1 clamp
    uint8_t anisotropy;  // 0 or 1: off
    uint8_t flags;       // bit 0: has mips

    uint64_t SamplerKey() const
    {
        uint64_t key;
        memcpy(&key, &reserved, sizeof(key));
        return key;
    }
};
static_assert(sizeof(MetalTextureEntry) == 16);

// The entry of the id, or null.
MetalTextureEntry* MetalFindTextureEntry(TextureID id);
mtl::Texture* MetalLookupTexture(TextureID id);
// The id's entry gets the texture (retained, the old one released); an id without an
// entry gets a new one with zero sampler bytes. Answers the entry (null for a refused id).
MetalTextureEntry* MetalStoreTexture(TextureID id, mtl::Texture* texture);
// Releases the texture and gives the entry back; nothing for an id without one.
void MetalRemoveTexture(TextureID id);

// [SECTION] Pool
class MetalTextureEntryPool
{
public:
    enum
    {
        kPageBytes = 4096,
        kEntriesPerPage = 255,
    };
    MetalTextureEntryPool() = default;
    ~MetalTextureEntryPool();  // frees every page
    MetalTextureEntryPool(const MetalTextureEntryPool&) = delete;
    MetalTextureEntryPool& operator=(const MetalTextureEntryPool&) = delete;

    // Zeroed; null only when a page cannot be made.
    MetalTextureEntry* Allocate();
    void Free(MetalTextureEntry* entry);
    int GetPageCount() const;

private:
    struct Page;
    Page* FindPage(const MetalTextureEntry* entry);
    Page* m_First = nullptr;
    Page* m_LastUsed = nullptr;
};
// The process's pool (made on first use, freed by MetalShutdownTextureEntryPool).
MetalTextureEntryPool& GetMetalTextureEntryPool();
void MetalShutdownTextureEntryPool();

// [SECTION] Formats
// The render-texture format's pixel format (sRGB form when asked); 0 for formats without one.
uint64_t MetalRenderTextureFormat(int format, bool sRGB);
// The texture format's pixel format, and the engine format the data is converted to first
// (the same code when none).
uint64_t MetalTextureFormat(int format, bool sRGB, int* uploadFormat);

// [SECTION] Samplers
class MetalSamplerCache
{
public:
    explicit MetalSamplerCache(mtl::Device* device) : m_Device(device) {}
    ~MetalSamplerCache() { Clear(); }
    MetalSamplerCache(const MetalSamplerCache&) = delete;
    MetalSamplerCache& operator=(const MetalSamplerCache&) = delete;

    mtl::SamplerState* Get(uint64_t key);
    void Clear();
    size_t GetCount() const { return m_Samplers.size(); }
    // The label the sampler of the key was given.
    static void Label(uint64_t key, char* buffer, size_t size);

private:
    mtl::Device* m_Device;  // not retained: the cache lives inside the device
    std::map<uint64_t, mtl::SamplerState*> m_Samplers;
};
