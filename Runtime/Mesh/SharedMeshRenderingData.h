#pragma once
// [SECTION] SharedMeshRenderingData: the device buffers a mesh or a sprite's render data
// uploaded its vertices and indices into, shared with the render thread by reference
// count. The owner copies it before changing it while others hold it (count above 1).
// AddDefaultStreamsToMeshBuffers gives a draw the device's default streams for channels
// a shader reads and the geometry lacks.

#include <stdint.h>

#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Mesh/Base/VertexChannels.h"

class GfxBuffer;
class GfxDevice;
class VertexDeclaration;
class VertexFormat;
struct DrawBuffersRange;
struct GfxBufferDesc;

class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    explicit SharedMeshRenderingData(MemLabelIdentifier label);
    ~SharedMeshRenderingData() override;

    // Deletes the index and vertex buffers through device; the format is forgotten.
    void ReleaseBuffers(GfxDevice& device);
    // In place when the buffer exists with this description in an updatable mode (1 or
    // 2); otherwise made again.
    void UpdateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* indices, uint32_t flags);

    GfxBuffer* indexBuffer;
    GfxBuffer* vertexBuffers[kMaxVertexStreams];
    uint32_t vertexStrides[kMaxVertexStreams];
    const VertexFormat* vertexFormat;
};

// The buffers one draw takes.
struct MeshBuffers
{
    enum { kMaxStreams = kMaxVertexStreams + 2 };  // the mesh's and two default streams

    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource vertexStreams[kMaxStreams] = {};
    int streamCount = 0;
    VertexDeclaration* vertexDeclaration = nullptr;
};

// Appends data's vertex streams up to the first without a buffer, while out has room.
void AppendMeshStreams(MeshBuffers& out, const SharedMeshRenderingData& data);

// Appends the device's default buffers for the channels in required & ~available that
// the device's default-stream mask holds, enough for range's vertices.
void AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, uint32_t requiredChannels,
                                    uint32_t availableChannels, const DrawBuffersRange& range);
