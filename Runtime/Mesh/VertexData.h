#pragma once
// [SECTION] VertexData: the vertices of every piece of geometry in one block.
// Up to eight shader channels over up to four streams; each stream is an interleaved
// array with a fixed stride, every stream starts at a multiple of 16 inside one buffer,
// and the buffer has 16 spare bytes behind the data (32-byte aligned, zero-filled) so
// that vector code may load 16 bytes at any channel. Offsets and strides always follow
// from the channel set, the stream masks and the formats (UpdateStreams); stored offsets
// are never trusted.
//
//   VertexData data;
//   data.Resize(100, 0x09, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats);
//   float* positions = (float*)data.GetChannelPointer(kShaderChannelVertex);
//
// The serialized form is VertexDataTransfer.h's. Main thread and loading.

#include <stdint.h>

#include "Runtime/Mesh/Base/VertexChannels.h"

struct Vector3f;

// One stream of a VertexData.
struct StreamInfo
{
    uint32_t channelMask;  // the channels stored in this stream
    uint32_t offset;       // of the stream's first vertex inside the buffer
    uint8_t stride;        // bytes per vertex of this stream
};

class VertexData
{
public:
    VertexData();
    // The given channels of source, in the source's streams and formats.
    VertexData(const VertexData& source, uint32_t channels);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // The layout only; the buffer is untouched.
    void UpdateStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                       const uint32_t streamMasks[kMaxVertexStreams],
                       const VertexChannelFormatAndDimension formats[kShaderChannelCount]);
    // A new layout that keeps the vertices (converted where formats change). False, data
    // left empty, when the buffer cannot be had or the layout needs more than 2^31 bytes.
    bool Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                const uint32_t streamMasks[kMaxVertexStreams],
                const VertexChannelFormatAndDimension formats[kShaderChannelCount]);
    // Describes the caller's packed array of one channel; the pointer is not freed.
    void MakeSingleChannelView(void* data, uint32_t vertexCount, int channel, VertexChannelFormatAndDimension format);
    // Color bytes 0xFF, the other channels' bytes 0, for the given vertices.
    void FillDefaultValues(uint32_t firstVertex, uint32_t count, uint32_t channels);
    // Float and Float16 components of data read in the other byte order.
    void SwapEndianness();
    void Swap(VertexData& other);
    // Back to empty: no buffer, no channels.
    void Clear();

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int channel) const { return (m_CurrentChannels >> channel & 1) != 0 && m_Channels[channel].dimension != 0; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetDataPtr() { return m_Data; }
    const uint8_t* GetDataPtr() const { return m_Data; }
    bool IsFloatPath() const { return m_FloatPath; }
    // The first vertex's channel, or null when absent.
    void* GetChannelPointer(int channel);
    const void* GetChannelPointer(int channel) const;
    uint32_t GetChannelStride(int channel) const { return m_Streams[m_Channels[channel].stream].stride; }
    // The stream masks of the current layout.
    void GetStreamMasks(uint32_t masks[kMaxVertexStreams]) const;
    // The channels' own formats and dimensions.
    void GetChannelFormats(VertexChannelFormatAndDimension formats[kShaderChannelCount]) const;

    static const char* GetTypeString() { return "VertexData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);  // VertexDataTransfer.h

    // The read of the serialized form: stored channels (count 0, 6 or 8), mask, count and
    // the bytes' size. False and empty on corrupt records (logged).
    bool ApplyStoredLayout(const ChannelInfo* stored, int storedCount, uint32_t storedMask, uint32_t vertexCount,
                           uint32_t storedDataSize);
    // A zero-filled buffer of size (+16); false when it cannot be had.
    bool AllocateData(uint32_t size);

private:
    void FreeData();
    void RecomputeFloatPath();

    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_VertexSize;
    uint8_t* m_Data;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint32_t m_DataSize;
    bool m_FloatPath;
    bool m_OwnsData;
};

// The packed stride of the channels and, when asked, each channel's offset.
uint32_t ComputeChannelOffsets(uint32_t channels, const VertexChannelFormatAndDimension formats[kShaderChannelCount],
                               uint8_t offsetsOut[kShaderChannelCount] = nullptr);
// Stream 0, packed offsets in channel order; answers the stride.
uint32_t BuildVertexChannels(uint32_t channels, const VertexChannelFormatAndDimension formats[kShaderChannelCount],
                             ChannelInfo out[kShaderChannelCount]);
// Channels of firstChannels take firstFormats, the others of the union otherFormats.
uint32_t BuildVertexChannels(uint32_t firstChannels, const VertexChannelFormatAndDimension firstFormats[kShaderChannelCount],
                             uint32_t otherChannels, const VertexChannelFormatAndDimension otherFormats[kShaderChannelCount],
                             ChannelInfo out[kShaderChannelCount]);
// Copies and converts the given channels of the first vertexCount vertices; destination's
// buffer is the target. Unsupported pairs log "Unsupported conversion of vertex formats"
// and leave that channel as it was.
void CopyVertexChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source, VertexData& destination);
// Packed arrays of the given channels, each in the destination's own format and dimension
// (sources indexed by channel), into the first vertexCount vertices of destination. One pass per
// block of vertices whatever the number of channels, so each line of an interleaved stream is
// moved once; neighbouring channels not given are left as they were.
void CopyPackedChannels(uint32_t vertexCount, uint32_t channels, const void* const sources[kShaderChannelCount],
                        VertexData& destination);
// Area-weighted vertex normals of a triangle list; a zero-length normal stays zero.
void CalculateVertexNormals(const Vector3f* positions, const uint32_t* indices, int triangleCount, int vertexCount,
                            Vector3f* normals);
