/*
 * Arranges vertex channels in interleaved streams within one aligned block, and allocates,
 * converts, fills and copies that data. UpdateStreams turns channel and stream masks into offsets,
 * strides and a size but touches no memory, so the copying constructor and Resize follow it with
 * an allocation, while ApplyStoredLayout leaves the data pointer null. In a mask, bit c stands for
 * channel c. A block is either owned or only viewed, and FreeData acts on that flag.
 * CopyVertexChannels moves data between two layouts with conversion, whereas CopyPackedChannels
 * interleaves tightly packed arrays already in the destination's formats.
 */
#include "Runtime/Mesh/VertexData.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
    // Bytes allocated beyond the layout, so that a 16-byte access starting inside the data stays
    // within the block. m_DataSize does not include them, so allocations have to add them.
    const uint32_t kDataPadding = 16;
    // With the block aligned to 32 and stream offsets rounded to 16, the start of each stream in
    // an owned block is aligned to 16 bytes.
    const uint32_t kDataAlignment = 32;
    // Layout sizes are held in 32 bits. Keeping them below this limit leaves room to add the
    // padding without wrapping.
    const uint64_t kMaxDataSize = 0x80000000ull;

    uint32_t ChannelBytes(const ChannelInfo& channel)
    {
        return GetChannelFormatSize(channel.format) * channel.dimension;
    }

    // Rounds up to the next multiple of 16: 360 gives 368, and 368 stays. The result is 32 bits
    // wide, so the rounded value has to fit in that.
    uint32_t AlignTo16(uint64_t value)
    {
        return (uint32_t)((value + 15) & ~(uint64_t)15);
    }

    uint32_t SwapBytes32(uint32_t v) { return __builtin_bswap32(v); }
    uint16_t SwapBytes16(uint16_t v) { return __builtin_bswap16(v); }

    // The layout Algorithm of UpdateStreams in 64 bits, to check sizes before applying.
    uint64_t ComputeLayoutSize(uint32_t vertexCount, uint32_t channels, const uint32_t streamMasks[kMaxVertexStreams],
                               const ChannelInfo formats[kShaderChannelCount])
    {
        // Has to round and add in the same order as UpdateStreams, or the check would pass a
        // different size from the one applied. With 3 vertices and strides of 20 and 4, stream 0
        // ends at 60, stream 1 starts at 64 and the size is 76. The end of the last stream is not
        // rounded.
        uint64_t offset = 0;
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const uint32_t mask = channels & streamMasks[s];
            if (mask == 0)
                continue;
            uint32_t stride = 0;
            for (int c = 0; c < kShaderChannelCount; ++c)
                if (mask >> c & 1)
                    stride += ChannelBytes(formats[c]);
            offset = (offset + 15) & ~(uint64_t)15;
            offset += (uint64_t)vertexCount * stride;
        }
        return offset;
    }

    // Clears ok for a format it cannot read but never sets it, so the caller starts it at true.
    // Values are read with memcpy because an interleaved component need not be aligned.
    float ReadComponentAsFloat(const uint8_t* p, int format, bool& ok)
    {
        switch (format)
        {
            case kChannelFormatFloat:
            {
                float f;
                memcpy(&f, p, 4);
                return f;
            }
            case kChannelFormatFloat16:
            {
                uint16_t h;
                memcpy(&h, p, 2);
                return HalfToFloat(h);
            }
            case kChannelFormatColor: return p[0] * (1.0f / 255.0f);
            // 127 reads as 1, and -128 reads slightly below -1; WriteFloatComponent clamps such a
            // value when it is written back to a byte.
            case kChannelFormatByte: return (int8_t)p[0] * (1.0f / 127.0f);
            default: ok = false; return 0.0f;
        }
    }

    void WriteFloatComponent(uint8_t* p, int format, float value)
    {
        switch (format)
        {
            case kChannelFormatFloat: memcpy(p, &value, 4); break;
            case kChannelFormatFloat16:
            {
                const uint16_t h = FloatToHalfTruncate(value);
                memcpy(p, &h, 2);
                break;
            }
            case kChannelFormatColor:
            {
                const float c = value >= 0.0f ? (value > 1.0f ? 1.0f : value) : 0.0f;  // NaN as 0
                // Adding a half before the cut rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
                p[0] = (uint8_t)(c * 255.0f + 0.5f);
                break;
            }
            case kChannelFormatByte:
            {
                // NaN fails both the >= -1 and the < -1 comparison, so it ends as 0 and never
                // reaches the integer cast.
                const float c = value >= -1.0f ? (value > 1.0f ? 1.0f : value) : (value < -1.0f ? -1.0f : 0.0f);
                // floorf is needed for negative values: -1 gives -126.5, which floors to -127,
                // while a plain cast would cut it to -126.
                p[0] = (uint8_t)(int8_t)floorf(c * 127.0f + 0.5f);
                break;
            }
            default: break;
        }
    }

    // Conversions go through float: one side must be Float, the other any of the four
    // float-like formats.
    bool IsConvertible(int from, int to)
    {
        // Equal formats pass before the UInt32 test, since copying bytes needs no trip through
        // float. Float16 to Color is refused further down because neither side is Float.
        if (from == to)
            return true;
        if (from == kChannelFormatUInt32 || to == kChannelFormatUInt32 || from >= kChannelFormatCount ||
            to >= kChannelFormatCount)
            return false;
        return from == kChannelFormatFloat || to == kChannelFormatFloat;
    }
}

// [SECTION] Life
VertexData::VertexData()
    : m_Channels(), m_Streams(), m_VertexSize(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0),
      m_DataSize(0), m_FloatPath(true), m_OwnsData(true)
{
}

// Delegating to the default constructor matters: UpdateStreams reads m_CurrentChannels, which must
// already be 0. The source's stream masks are reused, so the kept channels stay in the streams
// they had there.
VertexData::VertexData(const VertexData& source, uint32_t channels) : VertexData()
{
    uint32_t masks[kMaxVertexStreams];
    source.GetStreamMasks(masks);
    VertexChannelFormatAndDimension formats[kShaderChannelCount];
    source.GetChannelFormats(formats);
    // A channel the source lacks has no format to take over, so it is dropped from the request.
    channels &= source.m_CurrentChannels;
    UpdateStreams(source.m_VertexCount, channels, 0, masks, formats);
    // A failed allocation leaves an empty object with no vertices. A constructor has no return
    // value, so this is how the caller can tell.
    if (!AllocateData(m_DataSize))
    {
        Clear();
        return;
    }
    // A source with a layout but no data still gives a zeroed block of the right size.
    if (source.m_Data == nullptr)
        return;
    if (m_DataSize == source.m_DataSize)
        memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyVertexChannels(m_VertexCount, channels, source, *this);
}

VertexData::~VertexData()
{
    FreeData();
}

void VertexData::FreeData()
{
    // A view's memory belongs to someone else, so only the pointer is dropped. Ownership is then
    // reset to true, so that a block allocated next is freed later.
    if (m_OwnsData && m_Data != nullptr)
        MORVA_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
    m_OwnsData = true;
}

bool VertexData::AllocateData(uint32_t size)
{
    // The old block goes first, so m_Data is null whenever this fails or the size is 0. The layout
    // fields are not touched here; callers that fail call Clear to bring the two back into
    // agreement.
    FreeData();
    if (size == 0)
        return true;
    void* block = AllocateWithLabel((size_t)size + kDataPadding, kDataAlignment, kMemVertexData,
                                    kAllocateOptionNone, __FILE__, __LINE__);
    if (block == nullptr)
        return false;
    // Vertices and channels that no copy fills later therefore read as zero, and the padding has
    // defined contents too.
    memset(block, 0, (size_t)size + kDataPadding);
    m_Data = static_cast<uint8_t*>(block);
    return true;
}

void VertexData::Clear()
{
    FreeData();
    memset(m_Channels, 0, sizeof(m_Channels));
    memset(m_Streams, 0, sizeof(m_Streams));
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_DataSize = 0;
    m_FloatPath = true;
}

void VertexData::Swap(VertexData& other)
{
    // The raw bytes can be exchanged because the members are plain values and one pointer to a
    // separate block. The pointer and its ownership flag move together, so each block still has
    // one owner.
    uint8_t scratch[sizeof(VertexData)];
    memcpy(scratch, static_cast<void*>(this), sizeof(VertexData));
    memcpy(static_cast<void*>(this), static_cast<void*>(&other), sizeof(VertexData));
    memcpy(static_cast<void*>(&other), scratch, sizeof(VertexData));
}

// [SECTION] Layout
void VertexData::UpdateStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                               const uint32_t streamMasks[kMaxVertexStreams],
                               const VertexChannelFormatAndDimension formats[kShaderChannelCount])
{
    // Adding wins over removing. With 0x0B present, adding 0x04 and removing 0x02 gives 0x0D. A
    // channel in both masks stays and takes the new format, which is how a format is changed.
    const uint32_t effective = (addChannels | (m_CurrentChannels & ~removeChannels)) & 0xFFu;
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t offset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo{};
        const uint32_t mask = effective & streamMasks[s];
        if (mask == 0)
            continue;
        // The set is rebuilt from the streams, so a channel that no stream mask names is dropped
        // even if it was asked for.
        m_CurrentChannels |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((mask >> c & 1) == 0)
                continue;
            ChannelInfo& channel = m_Channels[c];
            channel.stream = (uint8_t)s;
            channel.offset = (uint8_t)stride;
            // Kept channels hold on to the format already in m_Channels. Callers that start from a
            // blank object must therefore pass their channels as added.
            if (addChannels >> c & 1)
            {
                channel.format = formats[c].format;
                channel.dimension = formats[c].dimension;
            }
            stride += ChannelBytes(channel);
        }
        // Ten vertices of 36 bytes end at 360, so the next stream starts at 368. Empty streams
        // were skipped above and take no space.
        offset = AlignTo16(offset);
        stream.channelMask = mask;
        stream.offset = (uint32_t)offset;
        // A byte is enough: eight channels of four 4-byte components come to 128.
        stream.stride = (uint8_t)stride;
        m_VertexSize += stride;
        offset += (uint64_t)vertexCount * stride;
    }
    // Absent channels are zeroed so that no stale format or offset remains. Resize compares the
    // whole array with memcmp and would otherwise see a difference that means nothing.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((m_CurrentChannels >> c & 1) == 0)
            m_Channels[c] = ChannelInfo{};
    m_DataSize = offset < kMaxDataSize ? (uint32_t)offset : (uint32_t)kMaxDataSize;
    RecomputeFloatPath();
}

// True when position, normal and tangent are each absent or Float and the texcoords together fill
// whole 4-byte words. A Float16 pair (4 bytes) passes and three Float16 components (6 bytes) do
// not. Colour has no influence. It has to run again after each layout change.
void VertexData::RecomputeFloatPath()
{
    bool floatPath = true;
    const int floatChannels[] = {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTangent};
    for (int c : floatChannels)
        if (HasChannel(c) && m_Channels[c].format != kChannelFormatFloat)
            floatPath = false;
    uint32_t texCoordBytes = 0;
    for (int c = kShaderChannelTexCoord0; c <= kShaderChannelTexCoord3; ++c)
        if (HasChannel(c))
            texCoordBytes += ChannelBytes(m_Channels[c]);
    m_FloatPath = floatPath && texCoordBytes % 4 == 0;
}

// There are two kinds of failure. A layout that is too large returns false with the object
// unchanged, while a failed allocation returns false with the object emptied.
bool VertexData::Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                        const uint32_t streamMasks[kMaxVertexStreams],
                        const VertexChannelFormatAndDimension formats[kShaderChannelCount])
{
    {
        // Refuse a layout beyond 2 GB before anything changes.
        ChannelInfo wanted[kShaderChannelCount];
        // Kept channels are measured in their present format and added ones in the new format, the
        // same choice UpdateStreams makes later.
        memcpy(wanted, m_Channels, sizeof(wanted));
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (addChannels >> c & 1)
            {
                wanted[c].format = formats[c].format;
                wanted[c].dimension = formats[c].dimension;
            }
        const uint32_t effective = addChannels | (m_CurrentChannels & ~removeChannels);
        if (ComputeLayoutSize(vertexCount, effective, streamMasks, wanted) >= kMaxDataSize)
        {
            ErrorString("VertexData: the vertex layout needs more than 2 GB");
            return false;
        }
    }

    // After the swap this object is empty and old holds the former layout and block. Old's
    // destructor then frees the block on each return path, unless the reallocation below took it
    // over.
    VertexData old;
    Swap(old);
    // This block starts from the old layout so that kept channels keep their formats.
    memcpy(m_Channels, old.m_Channels, sizeof(m_Channels));
    // Must be set before UpdateStreams, which works out the kept channels from it.
    m_CurrentChannels = old.m_CurrentChannels;
    UpdateStreams(vertexCount, addChannels, removeChannels, streamMasks, formats);

    if (vertexCount == 0 || m_DataSize == 0)
        return true;  // old's buffer goes with old

    // Stream offsets count as layout. One stream of 36 bytes can grow in place, but with a second
    // stream, going from 10 to 20 vertices moves its start from 368 to 720, so the data has to be
    // copied channel by channel.
    const bool sameLayout = memcmp(m_Channels, old.m_Channels, sizeof(m_Channels)) == 0 &&
                            memcmp(m_Streams, old.m_Streams, sizeof(m_Streams)) == 0;
    // A view fails this test, because its memory is not ours to reallocate. It takes the copying
    // path and ends as an owned block.
    if (old.m_Data != nullptr && old.m_OwnsData && sameLayout)
    {
        void* block = ReallocateWithLabel(old.m_Data, (size_t)m_DataSize + kDataPadding, kDataAlignment, kMemVertexData,
                                          kAllocateOptionNone, __FILE__, __LINE__);
        if (block == nullptr)
        {
            Clear();
            return false;
        }
        // Without this, old's destructor would free the block just taken over.
        old.m_Data = nullptr;
        m_Data = static_cast<uint8_t*>(block);
        // Clears from the end of the old data, so the former padding is included. Growing from 360
        // to 720 bytes clears 720 + 16 - 360 = 376 bytes.
        if (m_DataSize + kDataPadding > old.m_DataSize)
            memset(m_Data + old.m_DataSize, 0, m_DataSize + kDataPadding - old.m_DataSize);
        return true;
    }

    if (!AllocateData(m_DataSize))
    {
        Clear();
        return false;
    }
    if (old.m_Data != nullptr)
    {
        // Vertices beyond the smaller count keep the zeros from AllocateData, as do channels that
        // old did not have. Channels whose format changed are converted on the way.
        const uint32_t count = old.m_VertexCount < vertexCount ? old.m_VertexCount : vertexCount;
        CopyVertexChannels(count, m_CurrentChannels & old.m_CurrentChannels, old, *this);
    }
    return true;
}

// Describes the caller's memory as one tightly packed channel without copying it. The memory has
// to outlive the view. An invalid channel number leaves the object empty, after whatever it held
// was released.
void VertexData::MakeSingleChannelView(void* data, uint32_t vertexCount, int channel,
                                       VertexChannelFormatAndDimension format)
{
    Clear();
    if (channel < 0 || channel >= kShaderChannelCount)
        return;
    ChannelInfo& info = m_Channels[channel];
    info.stream = 0;
    info.offset = 0;
    info.format = format.format;
    info.dimension = format.dimension;
    m_CurrentChannels = 1u << channel;
    m_Streams[0].channelMask = m_CurrentChannels;
    m_Streams[0].offset = 0;
    m_Streams[0].stride = (uint8_t)ChannelBytes(info);
    m_VertexSize = m_Streams[0].stride;
    m_VertexCount = vertexCount;
    const uint64_t size = (uint64_t)vertexCount * m_VertexSize;
    m_DataSize = size < kMaxDataSize ? (uint32_t)size : (uint32_t)kMaxDataSize;
    m_Data = static_cast<uint8_t*>(data);
    // Clear left this true; it has to be false so that FreeData does not free the caller's memory.
    m_OwnsData = false;
    RecomputeFloatPath();
}

void VertexData::GetStreamMasks(uint32_t masks[kMaxVertexStreams]) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        masks[s] = m_Streams[s].channelMask;
}

void VertexData::GetChannelFormats(VertexChannelFormatAndDimension formats[kShaderChannelCount]) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        formats[c] = {m_Channels[c].format, m_Channels[c].dimension};
}

void* VertexData::GetChannelPointer(int channel)
{
    // Null covers a bad number, an absent channel and a layout without data alike.
    if (channel < 0 || channel >= kShaderChannelCount || !HasChannel(channel) || m_Data == nullptr)
        return nullptr;
    const ChannelInfo& info = m_Channels[channel];
    // This is the channel in vertex 0. The next vertex is one stream stride further, not one
    // channel size.
    return m_Data + m_Streams[info.stream].offset + info.offset;
}

const void* VertexData::GetChannelPointer(int channel) const
{
    // Dropping const is harmless here because the other overload changes no member.
    return const_cast<VertexData*>(this)->GetChannelPointer(channel);
}

void VertexData::FillDefaultValues(uint32_t firstVertex, uint32_t count, uint32_t channels)
{
    if (m_Data == nullptr || firstVertex >= m_VertexCount)
        return;
    // Comparing with what is left, instead of testing firstVertex + count, avoids a sum that could
    // wrap. The subtraction cannot go below zero because of the return above.
    if (count > m_VertexCount - firstVertex)
        count = m_VertexCount - firstVertex;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels >> c & 1) == 0 || !HasChannel(c))
            continue;
        const ChannelInfo& info = m_Channels[c];
        const uint32_t stride = m_Streams[info.stream].stride;
        const uint32_t bytes = ChannelBytes(info);
        uint8_t* p = m_Data + m_Streams[info.stream].offset + info.offset + (size_t)firstVertex * stride;
        // Bytes of 0xFF are full intensity and full alpha in the Color format. Other channels
        // become zero, including a position's fourth component.
        const int value = c == kShaderChannelColor ? 0xFF : 0;
        for (uint32_t i = 0; i < count; ++i, p += stride)
            memset(p, value, bytes);
    }
}

void VertexData::SwapEndianness()
{
    if (m_Data == nullptr)
        return;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = m_Streams[s];
        if (stream.stride == 0)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            // Channels are interleaved, so each component is found and swapped on its own. The
            // values move as integers, which keeps every bit of a float as it was. Running the
            // function twice restores the data.
            uint8_t* vertex = m_Data + stream.offset + (size_t)v * stream.stride;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                if ((stream.channelMask >> c & 1) == 0 || !HasChannel(c))
                    continue;
                const ChannelInfo& info = m_Channels[c];
                uint8_t* p = vertex + info.offset;
                for (int k = 0; k < info.dimension; ++k)
                {
                    if (info.format == kChannelFormatFloat)
                    {
                        uint32_t w;
                        memcpy(&w, p + 4 * k, 4);
                        w = SwapBytes32(w);
                        memcpy(p + 4 * k, &w, 4);
                    }
                    else if (info.format == kChannelFormatFloat16)
                    {
                        uint16_t h;
                        memcpy(&h, p + 2 * k, 2);
                        h = SwapBytes16(h);
                        memcpy(p + 2 * k, &h, 2);
                    }
                }
            }
        }
    }
}

// [SECTION] Stored layouts
bool VertexData::ApplyStoredLayout(const ChannelInfo* stored, int storedCount, uint32_t storedMask,
                                   uint32_t vertexCount, uint32_t storedDataSize)
{
    // Clearing first means a refused layout leaves an empty object. On success only the layout is
    // set: m_Data is still null.
    Clear();
    ChannelInfo channels[kShaderChannelCount] = {};
    // The mask matters only when no channel has a dimension. With no stored channels at all, bit 5
    // is moved to the tangent's bit 7: 0x2B becomes 0x8B.
    uint32_t mask = storedMask;
    if (storedCount == 8)
        memcpy(channels, stored, sizeof(channels));
    else if (storedCount == 6)
    {
        // In the six-channel form the first five entries keep their index, and the sixth is the
        // tangent, which now sits at index 7. Channels 5 and 6 stay empty.
        for (int i = 0; i < 5; ++i)
            channels[i] = stored[i];
        channels[kShaderChannelTangent] = stored[5];
        // A packed colour is given four one-byte components whatever dimension was stored, so its
        // size comes out as 4 bytes.
        if (channels[kShaderChannelColor].format == kChannelFormatColor)
            channels[kShaderChannelColor].dimension = 4;
    }
    else if (storedCount == 0)
        mask = (storedMask & 0x1F) | ((storedMask & 0x20) << 2);
    else
    {
        // An unknown count is reported but does not fail: with an empty mask the result is a
        // layout without channels, and the function returns true.
        ErrorString("Unknown shader channel count");
        mask = 0;
    }

    bool anyDimension = false;
    for (const ChannelInfo& channel : channels)
    {
        // Has to come before any use of the values, since the stream number indexes streamMasks
        // below and format and dimension decide the sizes.
        if (channel.stream >= kMaxVertexStreams || channel.format >= kChannelFormatCount || channel.dimension > 4)
        {
            ErrorString("Corrupt vertex data");
            Clear();
            return false;
        }
        anyDimension |= channel.dimension != 0;
    }

    uint32_t streamMasks[kMaxVertexStreams] = {};
    VertexChannelFormatAndDimension formats[kShaderChannelCount];
    uint32_t channelSet;
    ChannelInfo layoutFormats[kShaderChannelCount];
    // A single channel with a dimension makes the channel list decide everything. The mask is then
    // ignored, and channels with dimension 0 count as absent.
    if (anyDimension)
    {
        channelSet = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            formats[c] = {channels[c].format, channels[c].dimension};
            if (channels[c].dimension != 0)
            {
                streamMasks[channels[c].stream] |= 1u << c;
                channelSet |= 1u << c;
            }
        }
        memcpy(layoutFormats, channels, sizeof(layoutFormats));
    }
    else
    {
        channelSet = mask & 0xFF;
        memcpy(streamMasks, kVertexStreamsSingle, sizeof(streamMasks));
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            formats[c] = kDefaultVertexChannelFormats[c];
            // Stream and offset can stay 0 because ComputeLayoutSize reads only format and
            // dimension; the stream comes from the masks.
            layoutFormats[c] = {0, 0, formats[c].format, formats[c].dimension};
        }
    }

    // The bytes read must hold the layout; more is kept.
    if (ComputeLayoutSize(vertexCount, channelSet, streamMasks, layoutFormats) > storedDataSize)
    {
        ErrorString("Corrupt vertex data");
        Clear();
        return false;
    }
    UpdateStreams(vertexCount, channelSet, 0xFF, streamMasks, formats);
    // Replaces the computed size with the stored one, which can be larger. The copying constructor
    // then sees a size difference and copies channel by channel.
    m_DataSize = storedDataSize;
    return true;
}

// [SECTION] Free functions
uint32_t ComputeChannelOffsets(uint32_t channels, const VertexChannelFormatAndDimension formats[kShaderChannelCount],
                               uint8_t offsetsOut[kShaderChannelCount])
{
    // Packs the channels in index order with no gaps. Float3 position, 4-byte colour and float2
    // texcoord get offsets 0, 12 and 16 and a stride of 24. Pass null for the offsets to get the
    // stride alone.
    uint32_t stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        // An absent channel gets 0, the same as the first present one, so presence has to be read
        // from the mask.
        if (offsetsOut != nullptr)
            offsetsOut[c] = 0;
        if ((channels >> c & 1) == 0)
            continue;
        if (offsetsOut != nullptr)
            offsetsOut[c] = (uint8_t)stride;
        stride += GetChannelFormatSize(formats[c].format) * formats[c].dimension;
    }
    return stride;
}

uint32_t BuildVertexChannels(uint32_t firstChannels, const VertexChannelFormatAndDimension firstFormats[kShaderChannelCount],
                             uint32_t otherChannels, const VertexChannelFormatAndDimension otherFormats[kShaderChannelCount],
                             ChannelInfo out[kShaderChannelCount])
{
    // A channel in both sets takes its format from the first. All channels share stream 0 in index
    // order, and absent entries are written as zero.
    const uint32_t all = firstChannels | otherChannels;
    uint32_t stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        out[c] = ChannelInfo{};
        if ((all >> c & 1) == 0)
            continue;
        const VertexChannelFormatAndDimension& f = (firstChannels >> c & 1) ? firstFormats[c] : otherFormats[c];
        out[c] = {0, (uint8_t)stride, f.format, f.dimension};
        stride += GetChannelFormatSize(f.format) * f.dimension;
    }
    return stride;
}

uint32_t BuildVertexChannels(uint32_t channels, const VertexChannelFormatAndDimension formats[kShaderChannelCount],
                             ChannelInfo out[kShaderChannelCount])
{
    // With the second mask 0 its formats are never read, so passing the same array again only
    // fills the parameter.
    return BuildVertexChannels(channels, formats, 0, formats, out);
}

void CopyVertexChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source, VertexData& destination)
{
    const uint8_t* sourceData = source.GetDataPtr();
    uint8_t* destinationData = destination.GetDataPtr();
    if (sourceData == nullptr || destinationData == nullptr)
        return;
    // The count is cut to what both sides hold, so a caller may pass the larger of the two.
    if (vertexCount > source.GetVertexCount())
        vertexCount = source.GetVertexCount();
    if (vertexCount > destination.GetVertexCount())
        vertexCount = destination.GetVertexCount();
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels >> c & 1) == 0 || !source.HasChannel(c) || !destination.HasChannel(c))
            continue;
        const ChannelInfo& S = source.GetChannel(c);
        const ChannelInfo& D = destination.GetChannel(c);
        const uint32_t sourceStride = source.GetStream(S.stream).stride;
        const uint32_t destinationStride = destination.GetStream(D.stream).stride;
        const uint8_t* from = sourceData + source.GetStream(S.stream).offset + S.offset;
        uint8_t* to = destinationData + destination.GetStream(D.stream).offset + D.offset;
        const uint32_t sourceBytes = ChannelBytes(S);
        const uint32_t destinationBytes = ChannelBytes(D);

        if (S.format == D.format)
        {
            // A wider destination is filled as a conversion fills it: a position's w is 1.
            const uint32_t copy = sourceBytes < destinationBytes ? sourceBytes : destinationBytes;
            // Float3 to float4 copies 12 bytes, zeroes 4 and then writes 1 at byte 12. UInt32 is
            // left out because WriteFloatComponent writes nothing for it.
            const bool fillW = c == kShaderChannelVertex && D.dimension == 4 && S.dimension < 4 &&
                               D.format != kChannelFormatUInt32;
            const uint32_t size = GetChannelFormatSize(D.format);
            for (uint32_t i = 0; i < vertexCount; ++i, from += sourceStride, to += destinationStride)
            {
                // A narrower destination drops the trailing components, so the channel next to it
                // is not overwritten.
                memcpy(to, from, copy);
                if (destinationBytes > copy)
                    memset(to + copy, 0, destinationBytes - copy);
                if (fillW)
                    WriteFloatComponent(to + 3 * size, D.format, 1.0f);
            }
            continue;
        }
        // A channel that cannot be converted is reported and skipped. Its destination bytes stay
        // as they were, and the remaining channels are still copied.
        if (!IsConvertible(S.format, D.format))
        {
            ErrorString("Unsupported conversion of vertex formats");
            continue;
        }
        const uint32_t sourceSize = GetChannelFormatSize(S.format);
        const uint32_t destinationSize = GetChannelFormatSize(D.format);
        const int n = S.dimension < D.dimension ? S.dimension : D.dimension;
        for (uint32_t i = 0; i < vertexCount; ++i, from += sourceStride, to += destinationStride)
        {
            // The reader needs this flag, but IsConvertible has already turned away formats it
            // cannot read, so the result is not looked at.
            bool ok = true;
            for (int k = 0; k < n; ++k)
                WriteFloatComponent(to + k * destinationSize, D.format,
                                    ReadComponentAsFloat(from + k * sourceSize, S.format, ok));
            // Missing components become 0, apart from a position's fourth, which becomes 1 so that
            // it stays a point.
            for (int k = n; k < D.dimension; ++k)
                WriteFloatComponent(to + k * destinationSize, D.format,
                                    (k == 3 && c == kShaderChannelVertex) ? 1.0f : 0.0f);
        }
    }
}

namespace
{
    // One channel's transfer. The source is tightly packed, so size is both the element size and
    // the source step, while the destination steps by stride. Stream and offset are kept for
    // sorting and for finding neighbours.
    struct PackedCopy
    {
        const uint8_t* from;
        uint8_t* to;
        uint32_t size;
        uint32_t stride;
        uint32_t stream;
        uint32_t offset;
        bool wide;  // a 16-byte store whose spare bytes a later copy of the same vertex rewrites
    };

    // Four vertices a step: the loop's own instructions cost as much as the copies.
    template<uint32_t kStore>
    void CopyPackedRun(uint8_t* to, uint32_t stride, const uint8_t* from, uint32_t size, uint32_t count)
    {
        // kStore is the number of bytes moved and size the step in the source. With 16 and 12,
        // each store carries 4 bytes of the next element, which land just after this one in the
        // destination. A fixed kStore lets the compiler use plain moves instead of a call.
        uint32_t v = 0;
        for (; v + 4 <= count; v += 4, to += 4 * (size_t)stride, from += 4 * size)
        {
            __builtin_memcpy(to, from, kStore);
            __builtin_memcpy(to + stride, from + size, kStore);
            __builtin_memcpy(to + 2 * stride, from + 2 * size, kStore);
            __builtin_memcpy(to + 3 * stride, from + 3 * size, kStore);
        }
        for (; v < count; ++v, to += stride, from += size)
            __builtin_memcpy(to, from, kStore);
    }

    void CopyPackedRun(const PackedCopy& c, uint32_t first, uint32_t count, bool wide)
    {
        uint8_t* to = c.to + (size_t)first * c.stride;
        const uint8_t* from = c.from + (size_t)first * c.size;
        if (wide)
            return CopyPackedRun<16>(to, c.stride, from, c.size, count);
        // The usual element sizes go to fixed-size copies; others, such as 2 or 6 bytes, take the
        // plain loop.
        switch (c.size)
        {
            case 4: return CopyPackedRun<4>(to, c.stride, from, c.size, count);
            case 8: return CopyPackedRun<8>(to, c.stride, from, c.size, count);
            case 12: return CopyPackedRun<12>(to, c.stride, from, c.size, count);
            case 16: return CopyPackedRun<16>(to, c.stride, from, c.size, count);
            default:
                for (uint32_t v = 0; v < count; ++v, to += c.stride, from += c.size)
                    memcpy(to, from, c.size);
        }
    }
}

#if defined(__SSE2__)
namespace
{
    // The layout scripts build most (float3 position and normal, byte colour, float2 uv in
    // one 36-byte stream), every channel given: four vertices are assembled in registers
    // from whole source vectors and written as nine 16-byte stores. Colour bytes travel as
    // one 32-bit lane (shuffles only move bits).
    bool IsScriptedLayout(const PackedCopy* copies, int n)
    {
        // Each offset is the sum of the sizes before it, and 28 + 8 = 36 fills the stride. Sizes
        // are compared instead of formats, because the shuffles only move bits.
        static const uint32_t kOffsets[4] = {0, 12, 24, 28}, kSizes[4] = {12, 12, 4, 8};
        if (n != 4)
            return false;
        for (int i = 0; i < 4; ++i)
            if (copies[i].stream != copies[0].stream || copies[i].stride != 36 || copies[i].offset != kOffsets[i] ||
                copies[i].size != kSizes[i])
                return false;
        return true;
    }

    // Answers the vertices done, a multiple of four.
    uint32_t CopyScriptedLayout(const PackedCopy* copies, uint32_t vertexCount)
    {
        // The float pointers only serve to step in 4-byte units; no arithmetic is done on the
        // values. The steps per round are 12, 12, 4 and 8 floats read and 36 written, which is 144
        // bytes or four vertices.
        const float* p = reinterpret_cast<const float*>(copies[0].from);
        const float* q = reinterpret_cast<const float*>(copies[1].from);
        const float* c = reinterpret_cast<const float*>(copies[2].from);
        const float* u = reinterpret_cast<const float*>(copies[3].from);
        float* d = reinterpret_cast<float*>(copies[0].to);
// Takes lanes i and j of a, then k and l of b. _MM_SHUFFLE wants the highest lane first, hence the
// reversed order.
#define MORVA_PICK(a, b, i, j, k, l) _mm_shuffle_ps(a, b, _MM_SHUFFLE(l, k, j, i))
        uint32_t v = 0;
        // The loads cover exactly four elements of each source, so nothing is read beyond the
        // vertices counted here.
        for (; v + 4 <= vertexCount; v += 4, p += 12, q += 12, c += 4, u += 8, d += 36)
        {
            // Vertices a, b, c, d: positions P, normals N, colours C, uvs U.
            const __m128 p0 = _mm_loadu_ps(p), p1 = _mm_loadu_ps(p + 4), p2 = _mm_loadu_ps(p + 8);
            // n0 holds aN0 aN1 aN2 bN0, n1 holds bN1 bN2 cN0 cN1 and n2 holds cN2 dN0 dN1 dN2;
            // positions split the same way. For the first store the inner pick gives aP2 aP2 aN0
            // aN0, and the outer one adds its lanes 0 and 2 to aP0 aP1.
            const __m128 n0 = _mm_loadu_ps(q), n1 = _mm_loadu_ps(q + 4), n2 = _mm_loadu_ps(q + 8);
            const __m128 u0 = _mm_loadu_ps(u), u1 = _mm_loadu_ps(u + 4), cc = _mm_loadu_ps(c);
            // aP0 aP1 aP2 aN0
            _mm_storeu_ps(d, MORVA_PICK(p0, MORVA_PICK(p0, n0, 2, 2, 0, 0), 0, 1, 0, 2));
            // aN1 aN2 aC aU0
            _mm_storeu_ps(d + 4, MORVA_PICK(n0, MORVA_PICK(cc, u0, 0, 0, 0, 0), 1, 2, 0, 2));
            // aU1 bP0 bP1 bP2
            _mm_storeu_ps(d + 8, MORVA_PICK(MORVA_PICK(u0, p0, 1, 1, 3, 3), p1, 0, 2, 0, 1));
            // bN0 bN1 bN2 bC
            _mm_storeu_ps(d + 12, MORVA_PICK(MORVA_PICK(n0, n1, 3, 3, 0, 0), MORVA_PICK(n1, cc, 1, 1, 1, 1), 0, 2, 0, 2));
            // bU0 bU1 cP0 cP1
            _mm_storeu_ps(d + 16, MORVA_PICK(u0, p1, 2, 3, 2, 3));
            // cP2 cN0 cN1 cN2
            _mm_storeu_ps(d + 20, MORVA_PICK(MORVA_PICK(p2, n1, 0, 0, 2, 2), MORVA_PICK(n1, n2, 3, 3, 0, 0), 0, 2, 0, 2));
            // cC cU0 cU1 dP0
            _mm_storeu_ps(d + 24, MORVA_PICK(MORVA_PICK(cc, u1, 2, 2, 0, 0), MORVA_PICK(u1, p2, 1, 1, 1, 1), 0, 2, 0, 2));
            // dP1 dP2 dN0 dN1
            _mm_storeu_ps(d + 28, MORVA_PICK(p2, n2, 2, 3, 1, 2));
            // dN2 dC dU0 dU1
            _mm_storeu_ps(d + 32, MORVA_PICK(MORVA_PICK(n2, cc, 3, 3, 3, 3), u1, 0, 2, 2, 3));
        }
#undef MORVA_PICK
        // Up to three vertices remain, and the caller's general loop finishes them.
        return v;
    }
}
#endif

// Each source must be tightly packed and already in the destination's format for that channel,
// since bytes are moved unchanged. A channel with a null source is skipped and keeps its contents
// in the destination.
void CopyPackedChannels(uint32_t vertexCount, uint32_t channels, const void* const sources[kShaderChannelCount],
                        VertexData& destination)
{
    uint8_t* data = destination.GetDataPtr();
    if (data == nullptr)
        return;
    if (vertexCount > destination.GetVertexCount())
        vertexCount = destination.GetVertexCount();
    // In stream and offset order: a wide store may only spill into channels written after it.
    PackedCopy copies[kShaderChannelCount];
    int n = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels >> c & 1) == 0 || !destination.HasChannel(c) || sources[c] == nullptr)
            continue;
        const ChannelInfo& info = destination.GetChannel(c);
        const StreamInfo& stream = destination.GetStream(info.stream);
        const PackedCopy copy{static_cast<const uint8_t*>(sources[c]), data + stream.offset + info.offset,
                              ChannelBytes(info), stream.stride, info.stream, info.offset, false};
        // Insertion sort as the entries arrive; there are at most eight, so nothing more is
        // needed.
        int at = n++;
        for (; at > 0 && (copies[at - 1].stream > copy.stream ||
                          (copies[at - 1].stream == copy.stream && copies[at - 1].offset > copy.offset));
             --at)
            copies[at] = copies[at - 1];
        copies[at] = copy;
    }
    // A channel alone in its stream is one block copy.
    int kept = 0;
    for (int i = 0; i < n; ++i)
    {
        // Such a channel leaves the list at once, so the later steps see only interleaved
        // channels. Compacting in place works because kept never passes i.
        if (copies[i].stride == copies[i].size)
            memcpy(copies[i].to, copies[i].from, (size_t)vertexCount * copies[i].size);
        else
            copies[kept++] = copies[i];
    }
    n = kept;
    for (int i = 0; i < n; ++i)
    {
        PackedCopy& c = copies[i];
        // Only 12-byte elements gain from a 16-byte store, which spills 4 bytes.
        if (c.size != 12)
            continue;
        // Follows the channels that touch this one without a gap and are also being copied. A
        // position at 0 with a normal at 12 covers 24 bytes, so it can go wide. With only 2 bytes
        // behind it, or a neighbour that is not in the list, the spill would destroy data that
        // nobody writes again.
        uint32_t covered = c.offset + c.size;
        for (int j = i + 1; j < n && copies[j].stream == c.stream && copies[j].offset == covered; ++j)
            covered += copies[j].size;
        c.wide = covered >= c.offset + 16;
    }
    uint32_t done = 0;
#if defined(__SSE2__)
    if (IsScriptedLayout(copies, n))
        done = CopyScriptedLayout(copies, vertexCount);
#endif
    // Blocks small enough for the stream's lines to stay in the first-level cache between copies.
    const uint32_t kBlock = 64;
    // Within a block the channels run in sorted order, so each spill is repaired by the copy after
    // it. A spill never leaves its own vertex, so blocks do not affect each other.
    for (uint32_t first = done; first < vertexCount; first += kBlock)
    {
        const uint32_t count = vertexCount - first < kBlock ? vertexCount - first : kBlock;
        // A wide load reads past its element: never past the last one.
        const bool last = first + count == vertexCount;
        for (int i = 0; i < n; ++i)
        {
            if (copies[i].wide && last)
            {
                // All but the final element can be read wide, since the 4 extra bytes belong to
                // the element after. The final one is copied at its exact size. With a count of 1
                // the first call does nothing.
                CopyPackedRun(copies[i], first, count - 1, true);
                CopyPackedRun(copies[i], vertexCount - 1, 1, false);
            }
            else
            {
                CopyPackedRun(copies[i], first, count, copies[i].wide);
            }
        }
    }
}

void CalculateVertexNormals(const Vector3f* positions, const uint32_t* indices, int triangleCount, int vertexCount,
                            Vector3f* normals)
{
    // The array serves as the accumulator and has to start at zero. For the same reason it must
    // not be the positions array.
    for (int i = 0; i < vertexCount; ++i)
        normals[i] = Vector3f(0.0f, 0.0f, 0.0f);
    for (int t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = indices[t * 3 + 0], i1 = indices[t * 3 + 1], i2 = indices[t * 3 + 2];
        // A triangle with an index out of range is left out as a whole, before any position is
        // read.
        if (i0 >= (uint32_t)vertexCount || i1 >= (uint32_t)vertexCount || i2 >= (uint32_t)vertexCount)
            continue;
        const Vector3f& p0 = positions[i0];
        const Vector3f a(positions[i1].x - p0.x, positions[i1].y - p0.y, positions[i1].z - p0.z);
        const Vector3f b(positions[i2].x - p0.x, positions[i2].y - p0.y, positions[i2].z - p0.z);
        // The length of the cross product is twice the triangle's area, so larger triangles weigh
        // more in the sum. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and the reverse winding
        // gives (0,0,-1). A triangle without area adds nothing.
        const Vector3f n = Cross(a, b);
        const uint32_t corners[3] = {i0, i1, i2};
        for (uint32_t index : corners)
        {
            normals[index].x += n.x;
            normals[index].y += n.y;
            normals[index].z += n.z;
        }
    }
    for (int i = 0; i < vertexCount; ++i)
    {
        Vector3f& n = normals[i];
        const float length = sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
        // A vertex used by no triangle, or one whose faces cancel out, keeps a zero normal instead
        // of being divided by zero.
        if (length > 0.0f)
            n = Vector3f(n.x / length, n.y / length, n.z / length);
    }
}
