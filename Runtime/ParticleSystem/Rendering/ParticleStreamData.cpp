/*
 * Fills one record per particle with the custom stream values that all its vertices share. The
 * stream list is walked once: each stream gets a slot at a running byte offset, and its values are
 * written for all particles before the next stream is looked at. Streams that the vertex producer
 * computes itself just have their space reserved, and the producer finds it through the reported
 * slots. The offsets are correct only while widths and skipped entries agree with the vertex
 * layout built from the same list.
 */
#include "Runtime/ParticleSystem/Rendering/ParticleStreamData.h"

#include <math.h>
#include <string.h>

#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"

namespace
{
    // One stream's values for every particle, w floats at offset of each record.
    template<class F>
    void WriteStreamValues(uint8_t* tail, size_t stride, size_t offset, size_t count, int width, F&& value)
    {
        // Room for the widest stream. A callback may set more values than the stream has, as the
        // size callback does, because just width floats are copied. With stride 32 and offset 8,
        // particle 2 is written at byte 72.
        float values[4];
        for (size_t i = 0; i < count; ++i)
        {
            value(i, values);
            memcpy(tail + i * stride + offset, values, sizeof(float) * (size_t)width);
        }
    }

    // Picks the streams for which this pass reserves space and writes no values.
    bool IsProducerStream(uint8_t stream)
    {
        switch (stream)
        {
        case kParticleStreamTexCoord0:
        case kParticleStreamTexCoord1:
        case kParticleStreamTexCoord2:
        case kParticleStreamTexCoord3:
        case kParticleStreamCenter:
        case kParticleStreamVertexIndex:
        case kParticleStreamVelocity:
        case kParticleStreamSpeed: return true;
        default: return false;
        }
    }
}

// The tail must hold stride * count bytes, and the stride must cover the widths of all listed
// streams, because neither is checked here.
void WriteParticleVertexStreams(const uint8_t* streams, uint8_t* tail, size_t stride, bool rotation3D,
                                const ParticleGeometryJob& job, const ParticleSystemParticles& p,
                                const ParticleJobArrays& arrays, size_t count, ParticleStreamSlots& slots)
{
    // Marks every stream as not listed first, so that Has() answers false for those the loop does
    // not reach.
    for (int16_t& o : slots.offset)
        o = -1;
    if (count > 0 && stride > 0)
        memset(tail, 0, stride * count);
    size_t offset = 0;
    for (int e = 0; e < ParticleSystemRenderer::kMaxVertexStreams && streams[e] != kParticleStreamListEnd; ++e)
    {
        const uint8_t stream = streams[e];
        // Skipped without moving the offset, so later streams keep their places. It also keeps the
        // value from indexing past the slot table.
        if (stream >= kParticleStreamListEnd)
            continue;  // the layout builder reported it and left it out
        const int width = GetParticleTailStreamWidth(stream);
        if (width == 0)
        {
            // A width of 0 means the stream has no place in the tail; the 0 stored here says it is
            // listed and is not a tail position.
            slots.offset[stream] = 0;
            continue;
        }
        slots.offset[stream] = (int16_t)offset;
        // With no particles the offsets are still worked out, so the slots are valid even though
        // nothing is written.
        if (IsProducerStream(stream) || count == 0)
        {
            offset += 4 * (size_t)width;
            continue;
        }
        // Both the caller and the buffer must use 3D rotation before the x and y arrays are read;
        // otherwise those components are 0.
        const bool has3DRotation = rotation3D && p.uses3DRotation;
        const float frameCount = job.frameCount;
        switch (stream)
        {
        case kParticleStreamSheetBlend:
            WriteStreamValues(tail, stride, offset, count, width, [&](size_t i, float* v) {
                // The fraction between two sheet frames: a frame value of 0.35 with 16 frames
                // gives 5.6, so the blend is 0.6. Without a frame array it is 0.
                const float x = arrays.frame != nullptr ? arrays.frame[i] * frameCount : 0.0f;
                v[0] = x - truncf(x);
            });
            break;
        case kParticleStreamSheetFrame:
            WriteStreamValues(tail, stride, offset, count, width, [&](size_t i, float* v) {
                v[0] = arrays.frame != nullptr ? arrays.frame[i] * frameCount : 0.0f;
            });
            break;
        case kParticleStreamSize1:
        case kParticleStreamSize2:
        case kParticleStreamSize3:
            // One callback serves all three sizes, and the stream's width decides how many
            // components are kept.
            WriteStreamValues(tail, stride, offset, count, width, [&](size_t i, float* v) {
                v[0] = arrays.sizeX[i];
                v[1] = arrays.sizeY[i];
                v[2] = arrays.sizeZ[i];
            });
            break;
        case kParticleStreamRotation1:
            WriteStreamValues(tail, stride, offset, count, width, [&](size_t i, float* v) { v[0] = p.rotation[2][i]; });
            break;
        case kParticleStreamRotation3:
            WriteStreamValues(tail, stride, offset, count, width, [&](size_t i, float* v) {
                v[0] = has3DRotation ? p.rotation[0][i] : 0.0f;
                v[1] = has3DRotation ? p.rotation[1][i] : 0.0f;
                v[2] = p.rotation[2][i];
            });
            break;
        case kParticleStreamSpin1:
            WriteStreamValues(tail, stride, offset, count, width, [&](size_t i, float* v) {
                v[0] = p.usesRotationalSpeed ? p.rotationalSpeed[2][i] : 0.0f;
            });
            break;
        case kParticleStreamSpin3:
            WriteStreamValues(tail, stride, offset, count, width, [&](size_t i, float* v) {
                const bool spin = p.usesRotationalSpeed;
                v[0] = spin && has3DRotation ? p.rotationalSpeed[0][i] : 0.0f;
                v[1] = spin && has3DRotation ? p.rotationalSpeed[1][i] : 0.0f;
                v[2] = spin ? p.rotationalSpeed[2][i] : 0.0f;
            });
            break;
        case kParticleStreamAge:
            // Turns percent into a fraction: 25 becomes 0.25.
            WriteStreamValues(tail, stride, offset, count, width,
                              [&](size_t i, float* v) { v[0] = p.agePercent[i] * 0.01f; });
            break;
        case kParticleStreamInvLifetime:
            WriteStreamValues(tail, stride, offset, count, width, [&](size_t i, float* v) { v[0] = p.invStartLifetime[i]; });
            break;
        case kParticleStreamFixedRandom1:
        case kParticleStreamFixedRandom2:
        case kParticleStreamFixedRandom3:
        case kParticleStreamFixedRandom4:
            WriteStreamValues(tail, stride, offset, count, width, [&](size_t i, float* v) {
                // Adding k gives each component its own draw, and since the seed is the sole
                // varying input the values stay the same while the particle keeps its seed.
                for (int k = 0; k < width; ++k)
                    v[k] = Random01FromSeed(p.randomSeed[i] + kParticleRandomVertexStreams + (uint32_t)k);
            });
            break;
        case kParticleStreamAgingRandom1:
        case kParticleStreamAgingRandom2:
        case kParticleStreamAgingRandom3:
        case kParticleStreamAgingRandom4:
            WriteStreamValues(tail, stride, offset, count, width, [&](size_t i, float* v) {
                // Ages lie in [0, 100]; anything else (no live particle has it) adds 0.
                const float scaled = p.agePercent[i] * 100000.0f;
                // The range is tested before the cast because converting a float outside the
                // target's range is undefined; NaN fails the first comparison and gives 0. An age
                // of 50 percent becomes 5000000.
                const uint32_t age = scaled >= 0.0f && scaled < 4294967296.0f ? (uint32_t)scaled : 0u;
                for (int k = 0; k < width; ++k)
                    v[k] = Random01FromSeed(p.randomSeed[i] + kParticleRandomVertexStreams + age + (uint32_t)k);
            });
            break;
        default:
        {
            // Custom data 1 (31-34) and 2 (35-38): zeros without the stream's data.
            const int data = stream >= kParticleStreamCustom1_1 ? 1 : 0;
            // Leaves the switch and not the loop, so the offset below still advances past the
            // zeroed slot.
            if (!p.usesCustomData[data])
                break;
            const ParticleFloatArray* values = p.customData[data];
            WriteStreamValues(tail, stride, offset, count, width, [&](size_t i, float* v) {
                for (int k = 0; k < width; ++k)
                    v[k] = values[k][i];
            });
            break;
        }
        }
        // Must advance exactly as the reserved case above does, or every later stream would be
        // written to the wrong place.
        offset += 4 * (size_t)width;
    }
}
