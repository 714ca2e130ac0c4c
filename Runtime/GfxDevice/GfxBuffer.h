#pragma once
// [SECTION] GfxBuffer and GPUSkinPoseBuffer: the bases of every GPU buffer and skin pose
// buffer.
// The device, not the buffer, creates, updates, maps and deletes buffers
// (GfxDevice::CreateBuffer and its siblings). Every buffer a device creates is linked at
// the head of that device's list of live buffers (unlinked from any list it was in) and
// unlinked when the device deletes it, so a back end can walk them (the OpenGL ES device
// makes them again after a lost context). The back ends' buffers and the recording
// client's proxies (threaded/ThreadedBuffer.h) derive from these.

#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Utilities/LinkedList.h"

struct Matrix4x4f;

// What a buffer was created from. Mesh code compares whole descriptions to decide whether
// an existing buffer can be updated rather than made again.
struct GfxBufferDesc
{
    uint64_t size;    // bytes
    uint32_t target;  // kind of buffer; the back ends map it to their API's kinds
    uint32_t usage;   // 0 static, other values the back ends' dynamic modes
    uint32_t extra0;  // carried unchanged
    uint32_t extra1;

    bool operator==(const GfxBufferDesc& other) const
    {
        return size == other.size && target == other.target && usage == other.usage && extra0 == other.extra0 &&
               extra1 == other.extra1;
    }
    bool operator!=(const GfxBufferDesc& other) const { return !(*this == other); }
};

enum GfxBufferTarget : uint32_t
{
    kGfxBufferTargetVertex = 0,
    kGfxBufferTargetIndex = 1,
};

class GfxBuffer : public ListElement
{
public:
    explicit GfxBuffer(const GfxBufferDesc& desc) : m_Desc(desc) {}
    virtual ~GfxBuffer();

    const GfxBufferDesc& GetDesc() const { return m_Desc; }

protected:
    GfxBufferDesc m_Desc;
};

// The base of GPU skinning pose buffers.
class GPUSkinPoseBuffer
{
public:
    virtual uint32_t GetBoneCount() const { return m_BoneCount; }
    virtual ~GPUSkinPoseBuffer();

protected:
    uint32_t m_BoneCount = 0;
};

// The bone matrices UpdateSkinPoseBuffer uploads, read within the call (the recording
// client copies them into its stream once their job is done).
struct GPUSkinPoseData
{
    const Matrix4x4f* boneMatrices;
    uint32_t boneCount;
    JobFence fence;  // the job computing the matrices, or none
};

// One mesh's GPU skinning: the source vertices, the per-vertex bone weights, the pose and
// the buffer the skinned vertices go to.
struct GPUSkinningInfo
{
    GfxBuffer* sourceBuffer;
    uint32_t sourceStride;
    uint32_t sourceOffset;
    GfxBuffer* skinData;
    GPUSkinPoseBuffer* poseBuffer;
    GfxBuffer* destination;
    uint32_t vertexCount;
    uint32_t bonesPerVertex;
    uint32_t channelFlags;
    bool flushNow;  // run every queued skinning job now
};
