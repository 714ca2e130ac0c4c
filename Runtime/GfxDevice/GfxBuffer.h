#pragma once
// [SECTION] GfxBuffer: the base of every GPU buffer (first cut).
// The device, not the buffer, creates, updates, maps and deletes buffers
// (GfxDevice::CreateBuffer and its siblings). Every buffer a device creates is linked into
// that device's list of live buffers until the device deletes it, so a back end can walk
// them (the OpenGL ES device re-creates them after a lost context).

#include <stdint.h>

#include "Runtime/Core/Utilities/LinkedList.h"

// What a buffer was created from. Mesh code compares whole descriptions to decide whether
// an existing buffer can be updated rather than made again.
struct GfxBufferDesc
{
    uint64_t size;    // bytes
    uint32_t target;  // kind of buffer; the back ends map it to their API's kinds
    uint32_t usage;   // 0 static, other values the back ends' dynamic modes
    uint32_t extra0;  // carried unchanged
    uint32_t extra1;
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
