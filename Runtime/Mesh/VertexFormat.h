#pragma once
// [SECTION] VertexFormat: one shared, immutable description of a vertex layout, and the
// declarations the device makes for it.
// Every distinct layout (eight ChannelInfo, compared as raw bytes) has exactly one
// VertexFormat, made by the global VertexFormatManager ("MeshVertexFormatManager") and
// kept for the whole run; draws ask it for the device declaration of the channels a
// shader reads (cached per request and device: a declaration dies with its device). StaticVertexFormat holders name fixed channel sets
// whose formats are made once the graphics device exists.
//
//   const VertexFormat* format = GetVertexFormatManager().GetVertexFormat(channels);
//   VertexDeclaration* declaration = format->GetVertexDeclaration(shaderChannels, nullptr, false);

#include <stdint.h>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/Base/VertexChannels.h"

class VertexDeclaration;

class VertexFormat
{
public:
    VertexFormat(uint32_t id, const ChannelInfo channels[kShaderChannelCount], bool useRenderThreadDevice = false);
    VertexFormat(const VertexFormat&) = delete;
    VertexFormat& operator=(const VertexFormat&) = delete;

    uint32_t GetID() const { return m_ID; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    // Highest stream a present channel uses, plus one.
    int GetStreamCount() const;

    // The device's declaration for the requested channels: channels of a second format
    // (streams after this one's) override this one's; a missing texture coordinate reads
    // the last present one below it; other missing channels in the device's default-stream
    // mask read default streams (8-bit, or float normals and tangents with floatDefaults);
    // the rest stay absent. Null without a device. Any thread.
    VertexDeclaration* GetVertexDeclaration(uint32_t channels, const VertexFormat* second, bool floatDefaults) const;

    // The eight channel records GetVertexDeclaration would hand the device.
    void BuildDeclarationChannels(uint32_t channels, const VertexFormat* second, bool floatDefaults,
                                  ChannelInfo out[kShaderChannelCount]) const;

private:
    struct CacheEntry
    {
        uint64_t key;
        VertexDeclaration* declaration;
        uint64_t deviceSerialNumber;  // the device that made it; another device makes its own
    };

    uint32_t m_ID;
    uint32_t m_ChannelMask;
    ChannelInfo m_Channels[kShaderChannelCount];
    mutable dynamic_array<CacheEntry> m_Declarations;  // sorted by key
    mutable Mutex m_DeclarationsMutex;
    bool m_UseRenderThreadDevice;
};

class VertexFormatManager
{
public:
    VertexFormatManager();
    ~VertexFormatManager();
    VertexFormatManager(const VertexFormatManager&) = delete;
    VertexFormatManager& operator=(const VertexFormatManager&) = delete;

    // Finds or makes the format of the layout; new formats get the next ID, from 1.
    const VertexFormat* GetVertexFormat(const ChannelInfo channels[kShaderChannelCount]);
    int GetFormatCount() const;

private:
    struct Impl;
    Impl* m_Impl;
};

VertexFormatManager& GetVertexFormatManager();

// A fixed channel set whose format is made with the default formats once graphics starts
// (InitializeAll, on GetEngineCallbacks().engineGraphicsInitialized). Static storage only.
class StaticVertexFormat
{
public:
    explicit StaticVertexFormat(uint32_t channelMask);
    StaticVertexFormat(const StaticVertexFormat&) = delete;
    StaticVertexFormat& operator=(const StaticVertexFormat&) = delete;

    uint32_t GetChannelMask() const { return m_ChannelMask; }
    // Null until InitializeAll ran.
    const VertexFormat* GetVertexFormat() const { return m_Format; }

    static void InitializeAll();

private:
    uint32_t m_ChannelMask;
    const VertexFormat* m_Format;
    StaticVertexFormat* m_Next;
};
