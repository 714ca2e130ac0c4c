/*
 * Keeps one shared format object per distinct vertex layout and finds the device declaration that
 * fits the channels a draw asks for. The manager looks layouts up in a map under its lock, and
 * each format keeps its own sorted cache of declarations under a second lock. On a cache miss the
 * format fills in channels the mesh lacks and hands the finished layout to the device. Static
 * holders link themselves into a list on construction and get their formats from the manager when
 * the graphics-initialized callback runs.
 */
#include "Runtime/Mesh/VertexFormat.h"

#include <string.h>

#include <map>

#include "Runtime/Core/Managers/StaticHolder.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Mesh/VertexData.h"

// [SECTION] VertexFormat
VertexFormat::VertexFormat(uint32_t id, const ChannelInfo channels[kShaderChannelCount], bool useRenderThreadDevice)
    : m_ID(id), m_ChannelMask(0), m_Declarations(kMemVertexData), m_UseRenderThreadDevice(useRenderThreadDevice)
{
    memcpy(m_Channels, channels, sizeof(m_Channels));
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (m_Channels[c].dimension != 0)
            m_ChannelMask |= 1u << c;
}

// Gaps count too: channels in streams 0 and 2 give 3. A format with no channels gives 0.
int VertexFormat::GetStreamCount() const
{
    int count = 0;
    for (const ChannelInfo& channel : m_Channels)
        if (channel.dimension != 0 && channel.stream + 1 > count)
            count = channel.stream + 1;
    return count;
}

// Streams are numbered in three blocks: this format's, then the second's, then the defaults. With
// two streams here and one in the second format, the second's stream 0 becomes 2 and the first
// default stream is 3.
void VertexFormat::BuildDeclarationChannels(uint32_t channels, const VertexFormat* second, bool floatDefaults,
                                            ChannelInfo out[kShaderChannelCount]) const
{
    const uint32_t defaultMask = GetGraphicsCaps().defaultStreamChannelMask;
    ChannelInfo present[kShaderChannelCount];
    memcpy(present, m_Channels, sizeof(present));
    const int ownStreams = GetStreamCount();
    int nextStream = ownStreams;
    if (second != nullptr)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            ChannelInfo channel = second->m_Channels[c];
            if (channel.dimension == 0)
                continue;
            channel.stream = (uint8_t)(channel.stream + ownStreams);
            present[c] = channel;
        }
        nextStream += second->GetStreamCount();
    }

    int otherDefaultStream = -1;   // Color and the rest
    int normalDefaultStream = -1;  // Normal and Tangent
    int lastTexCoord = -1;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        out[c] = ChannelInfo{};
        if ((channels >> c & 1) == 0)
        {
            // An unrequested texture coordinate still serves as the source for a later missing
            // one, so asking for TexCoord1 alone can read TexCoord0.
            if (present[c].dimension != 0 && c >= kShaderChannelTexCoord0 && c <= kShaderChannelTexCoord3)
                lastTexCoord = c;
            continue;
        }
        const bool isTexCoord = c >= kShaderChannelTexCoord0 && c <= kShaderChannelTexCoord3;
        if (present[c].dimension != 0)
        {
            out[c] = present[c];
            if (isTexCoord)
                lastTexCoord = c;
            continue;
        }
        if (isTexCoord && lastTexCoord >= 0)
        {
            out[c] = present[lastTexCoord];
            continue;
        }
        if ((defaultMask >> c & 1) == 0)
            continue;
        if (c == kShaderChannelNormal || c == kShaderChannelTangent)
        {
            // Normal and tangent share one default stream, numbered only when the first of them
            // needs it, so unused defaults leave no gap. The tangent starts at 12 after three
            // floats, or at 4 after a four-byte colour.
            if (normalDefaultStream < 0)
                normalDefaultStream = nextStream++;
            if (floatDefaults)
                out[c] = {(uint8_t)normalDefaultStream, (uint8_t)(c == kShaderChannelNormal ? 0 : 12),
                          kChannelFormatFloat, (uint8_t)(c == kShaderChannelNormal ? 3 : 4)};
            else
                out[c] = {(uint8_t)normalDefaultStream, (uint8_t)(c == kShaderChannelNormal ? 0 : 4),
                          kChannelFormatColor, 4};
        }
        else
        {
            if (otherDefaultStream < 0)
                otherDefaultStream = nextStream++;
            out[c] = {(uint8_t)otherDefaultStream, (uint8_t)(c == kShaderChannelColor ? 0 : 4), kChannelFormatColor, 4};
        }
    }
}

VertexDeclaration* VertexFormat::GetVertexDeclaration(uint32_t channels, const VertexFormat* second,
                                                      bool floatDefaults) const
{
    channels &= m_ChannelMask | GetGraphicsCaps().defaultStreamChannelMask | kShaderChannelsTexCoords;
    // The channel bits sit below bit 24, the float flag at bit 24 and the second format's ID in
    // the upper half. Channels 0x9 with floatDefaults and second ID 2 give 0x201000009. Manager
    // IDs start at 1, which leaves 0 to mean no second format.
    const uint64_t key = (uint64_t)channels | (uint64_t)(floatDefaults ? 1 : 0) << 24 |
                         (uint64_t)(second != nullptr ? second->m_ID : 0) << 32;

    // Held through the device call and the insertion, because low is only valid while no other
    // thread changes the array.
    Mutex::AutoLock lock(m_DeclarationsMutex);
    size_t low = 0, high = m_Declarations.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_Declarations[middle].key < key)
            low = middle + 1;
        else
            high = middle;
    }
    GfxDevice* device = m_UseRenderThreadDevice ? GetUncheckedRealGraphicsDevice() : GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return nullptr;
    const bool found = low < m_Declarations.size() && m_Declarations[low].key == key;
    if (found && m_Declarations[low].deviceSerialNumber == device->GetSerialNumber())
        return m_Declarations[low].declaration;

    // A declaration of a device since destroyed must not reach the new one.
    VertexChannelLayout layout;
    BuildDeclarationChannels(channels, second, floatDefaults, layout.channels);
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
    // A stale entry already has the right key and place, so only a new key shifts the tail: with
    // five entries and low at 2, three move up.
    if (!found)
    {
        m_Declarations.push_back(CacheEntry{});
        memmove(&m_Declarations[low + 1], &m_Declarations[low], (m_Declarations.size() - 1 - low) * sizeof(CacheEntry));
    }
    m_Declarations[low] = CacheEntry{key, declaration, device->GetSerialNumber()};
    return declaration;
}

// [SECTION] VertexFormatManager
struct VertexFormatManager::Impl
{
    Mutex mutex;
    // Owns the formats: the manager's destructor deletes them, so pointers handed out die with it.
    std::map<VertexChannelLayout, VertexFormat*> formats;
    uint32_t nextID = 1;
};

VertexFormatManager::VertexFormatManager() : m_Impl(new Impl())
{
}

VertexFormatManager::~VertexFormatManager()
{
    for (auto& entry : m_Impl->formats)
        MORVA_DELETE(entry.second, kMemVertexData);
    delete m_Impl;
}

const VertexFormat* VertexFormatManager::GetVertexFormat(const ChannelInfo channels[kShaderChannelCount])
{
    VertexChannelLayout layout;
    memcpy(layout.channels, channels, sizeof(layout.channels));
    // Covers the search and the insertion together; otherwise two threads could each make a format
    // for the same layout.
    Mutex::AutoLock lock(m_Impl->mutex);
    auto found = m_Impl->formats.find(layout);
    if (found != m_Impl->formats.end())
        return found->second;
    VertexFormat* format = MORVA_NEW(VertexFormat, kMemVertexData)(m_Impl->nextID++, channels);
    m_Impl->formats.emplace(layout, format);
    return format;
}

int VertexFormatManager::GetFormatCount() const
{
    Mutex::AutoLock lock(m_Impl->mutex);
    return (int)m_Impl->formats.size();
}

namespace
{
    MORVA_STATIC_HOLDER(VertexFormatManager, s_VertexFormatManager, kMemVertexData, 16, "MeshVertexFormatManager",
                        "Managers");
}

VertexFormatManager& GetVertexFormatManager()
{
    return *s_VertexFormatManager.Get();
}

// [SECTION] StaticVertexFormat
namespace
{
    // Constant initialization sets this before any constructor runs, so holders in other source
    // files can link themselves in whatever the order of static construction.
    constinit StaticVertexFormat* s_StaticVertexFormats = nullptr;

    void RegisterStaticVertexFormats(void*)
    {
        GetEngineCallbacks().engineGraphicsInitialized.Register(&StaticVertexFormat::InitializeAll);
    }
    void UnregisterStaticVertexFormats(void*)
    {
        GetEngineCallbacks().engineGraphicsInitialized.Unregister(&StaticVertexFormat::InitializeAll);
    }
    InitializeAndCleanupRegistrar s_StaticVertexFormatsRegistrar(RegisterStaticVertexFormats,
                                                                   UnregisterStaticVertexFormats);
}

// The old head goes into m_Next before this holder becomes the head. Nothing unlinks a holder, so
// it must outlive every walk of the list.
StaticVertexFormat::StaticVertexFormat(uint32_t channelMask)
    : m_ChannelMask(channelMask), m_Format(nullptr), m_Next(s_StaticVertexFormats)
{
    s_StaticVertexFormats = this;
}

void StaticVertexFormat::InitializeAll()
{
    for (StaticVertexFormat* holder = s_StaticVertexFormats; holder != nullptr; holder = holder->m_Next)
    {
        ChannelInfo channels[kShaderChannelCount];
        BuildVertexChannels(holder->m_ChannelMask, kDefaultVertexChannelFormats, channels);
        holder->m_Format = GetVertexFormatManager().GetVertexFormat(channels);
    }
}
