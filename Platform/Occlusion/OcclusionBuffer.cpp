/*
 * Keeps a small depth image behind a header that holds the matrix it belongs to, and tests boxes
 * against it. A buffer is initialised for a matrix, its depths are filled through the pointer
 * handed out, and boxes are then projected with the stored matrix and compared texel by texel.
 * Buffers for the same matrix can be combined. Whenever the test cannot decide, it answers
 * visible.
 */
#include <math.h>
#include <string.h>

#include "Platform/Occlusion/OcclusionKitInternal.h"

namespace
{
enum : uint32_t { kBufferActive = 0x4F434231 };

struct BufferHeader
{
    uint32_t state;  // kBufferActive, or 0 when empty
    uint32_t reserved[3];
    float worldToClip[16];
};
// The layout must fill the block exactly: 2048 + 128 * 128 * 4 = 67584 bytes. A change to one size
// has to be matched in the others.
static_assert(sizeof(BufferHeader) <= kOcclusionBufferHeaderSize);
static_assert(kOcclusionBufferHeaderSize + kOcclusionBufferWidth * kOcclusionBufferHeight * sizeof(float) ==
              kOcclusionBufferSize);

const BufferHeader* Header(const void* buffer)
{
    return static_cast<const BufferHeader*>(buffer);
}
const float* Depths(const void* buffer)
{
    return reinterpret_cast<const float*>(static_cast<const uint8_t*>(buffer) + kOcclusionBufferHeaderSize);
}
}  // namespace

void OcclusionInitBuffer(void* buffer, const float worldToClip[16])
{
    if (buffer == nullptr)
        return;
    BufferHeader* header = static_cast<BufferHeader*>(buffer);
    // The full header area is cleared, not just the struct, so its unused tail holds no stale
    // bytes.
    memset(header, 0, kOcclusionBufferHeaderSize);
    header->state = kBufferActive;
    memcpy(header->worldToClip, worldToClip, sizeof(header->worldToClip));
    float* depths = OcclusionGetBufferDepths(buffer);
    for (size_t i = 0; i < kOcclusionBufferWidth * kOcclusionBufferHeight; ++i)
        depths[i] = 1.0f;
}

bool OcclusionIsBufferActive(const void* buffer)
{
    return buffer != nullptr && Header(buffer)->state == kBufferActive;
}

float* OcclusionGetBufferDepths(void* buffer)
{
    return reinterpret_cast<float*>(static_cast<uint8_t*>(buffer) + kOcclusionBufferHeaderSize);
}

bool OcclusionIsBoxVisible(const void* buffer, const float centre[3], const float extents[3])
{
    if (!OcclusionIsBufferActive(buffer))
        return true;
    const float* m = Header(buffer)->worldToClip;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY, nearest = INFINITY;
    for (int corner = 0; corner < 8; ++corner)
    {
        float p[3];
        // The bits of corner pick the signs: corner 5 is binary 101, giving +x, -y, +z.
        for (int axis = 0; axis < 3; ++axis)
            p[axis] = centre[axis] + ((corner >> axis) & 1 ? extents[axis] : -extents[axis]);
        float clip[4];
        // The matrix is column-major, so a row's terms lie 4 apart and the translation starts at
        // index 12.
        for (int row = 0; row < 4; ++row)
            clip[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
        // A corner at or behind the eye plane: the box may wrap around the view.
        if (!(clip[3] > 1e-6f))
            return true;
        float x = clip[0] / clip[3], y = clip[1] / clip[3], z = clip[2] / clip[3];
        minX = fminf(minX, x);
        maxX = fmaxf(maxX, x);
        minY = fminf(minY, y);
        maxY = fmaxf(maxY, y);
        nearest = fminf(nearest, z);
    }
    // Only boxes wholly on screen and past the near plane can be proven hidden.
    if (!(minX >= -1.0f && maxX <= 1.0f && minY >= -1.0f && maxY <= 1.0f && nearest >= -1.0f))
        return true;
    const float width = static_cast<float>(kOcclusionBufferWidth), height = static_cast<float>(kOcclusionBufferHeight);
    // Clip -1..1 maps to texels 0..128. A box from -0.5 to 0.5 gives floor(32) = 32 and ceil(96) -
    // 1 = 95, so a texel it merely touches at its right edge is left out.
    int x0 = static_cast<int>(floorf((minX * 0.5f + 0.5f) * width));
    int x1 = static_cast<int>(ceilf((maxX * 0.5f + 0.5f) * width)) - 1;
    int y0 = static_cast<int>(floorf((minY * 0.5f + 0.5f) * height));
    int y1 = static_cast<int>(ceilf((maxY * 0.5f + 0.5f) * height)) - 1;
    const int lastX = static_cast<int>(kOcclusionBufferWidth) - 1, lastY = static_cast<int>(kOcclusionBufferHeight) - 1;
    // Clamping keeps at least one texel: a box of zero width at x = 0 gives x0 = 64 and x1 = 63,
    // and x1 is raised to 64. Without that the loops would not run and the box would count as
    // hidden.
    x0 = x0 < 0 ? 0 : (x0 > lastX ? lastX : x0);
    y0 = y0 < 0 ? 0 : (y0 > lastY ? lastY : y0);
    x1 = x1 < x0 ? x0 : (x1 > lastX ? lastX : x1);
    y1 = y1 < y0 ? y0 : (y1 > lastY ? lastY : y1);
    // Depth is brought to the 0..1 range of the stored texels, where 1 is far.
    const float boxDepth = nearest * 0.5f + 0.5f;
    const float* depths = Depths(buffer);
    // One texel that is not strictly nearer is enough to show the box; the negated comparison also
    // makes equal depths and NaN count as visible.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!(depths[y * kOcclusionBufferWidth + x] < boxDepth))
                return true;
    return false;
}

void OcclusionCombineBuffers(void* target, const void* other)
{
    if (!OcclusionIsBufferActive(target))
        return;
    // Matrices are compared bit for bit, since depths taken from different views cannot be merged
    // per texel.
    if (!OcclusionIsBufferActive(other) ||
        memcmp(Header(target)->worldToClip, Header(other)->worldToClip, sizeof(BufferHeader::worldToClip)) != 0)
    {
        // Only the state is cleared; the old depths remain, but the box test no longer reads them.
        static_cast<BufferHeader*>(target)->state = 0;
        return;
    }
    float* into = OcclusionGetBufferDepths(target);
    const float* from = Depths(other);
    // Keeping the farther depth hides only what both buffers hide: 0.3 and 0.8 give 0.8, so a box
    // at 0.5 stays visible.
    for (size_t i = 0; i < kOcclusionBufferWidth * kOcclusionBufferHeight; ++i)
        into[i] = fmaxf(into[i], from[i]);
}
