/*
 * Draws particles as copies of up to four meshes. PlanMeshBatches takes references on the mesh
 * data and divides the particles into batches small enough for 16-bit indices, recording where
 * each ends in the vertex and index buffers. WriteMeshParticles later fills those ranges, building
 * a transform per particle and handing it to a vertex writer chosen by layout. Both must pick the
 * same mesh for a particle and count the same sizes, or batches would overlap. An introsort for
 * depth keys sits between them, and ReleaseMeshBatches gives the references back.
 */
#include "Runtime/ParticleSystem/Rendering/MeshParticleVertices.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"
#include "Runtime/ParticleSystem/Rendering/ParticleStreamData.h"

// The constant offset separates this draw from other uses of the same particle seed. The result
// depends on the seed alone, so the choice need not be stored: planning and writing arrive at the
// same mesh.
float ParticleMeshRandom(uint32_t seed)
{
    return Random01FromSeedBelowOne(seed + kParticleRandomMeshChoice);
}

// Divides the range from 0 to 1 into equal bands, and a value on a border goes to the lower one.
// With two meshes 0.5 gives 0; with three, 0.7 lies above 0.667 and gives 2. Whatever fits no
// band, NaN included, gets the last mesh. meshCount must be at least 1.
int ChooseParticleMesh(float value, int meshCount)
{
    const float step = 1.0f / (float)meshCount;
    for (int c = 0; c < meshCount - 1; ++c)
        if (value >= step * (float)c && value <= step * (float)(c + 1))
            return c;
    return meshCount - 1;
}

namespace
{
    uint32_t MeshVertexCountOf(const ParticleMeshSource& source) { return source.meshData->GetVertexData().GetVertexCount(); }

    // The mesh of the particle at buffer index i.
    int MeshOfParticle(const ParticleMeshBatches& batches, const ParticleSystemParticles& p, size_t i)
    {
        // A single mesh needs no random draw.
        return batches.meshCount > 1 ? ChooseParticleMesh(ParticleMeshRandom(p.randomSeed[i]), batches.meshCount) : 0;
    }

    void ReportMeshParticleOverflow(size_t vertices)
    {
        char message[160];
        snprintf(message, sizeof(message),
                 "Mesh particle system has too many vertices - some particles will be ignored (%zu exceeds limit of %d)",
                 vertices, kMaxParticleMeshBatches * kParticleMeshBatchVertexLimit);
        WarningString(message);
    }
}

// The recorded ends are running totals over all batches, so a batch starts where the one before it
// ended. The converted index pointers are stored and not copied, and must stay valid until the
// particles are written.
void PlanMeshBatches(Mesh* const meshes[4], const uint16_t* const convertedIndices[4], const uint32_t convertedCounts[4],
                     bool sorted, const ParticleSystemParticles& p, ParticleMeshBatches& batches)
{
    // Clears the structure without releasing anything, so it must hold no references on entry. The
    // null pointers it leaves tell ReleaseMeshBatches which entries are unused.
    memset(&batches, 0, sizeof(batches));
    uint32_t maxIndexCount = 0;
    for (int m = 0; m < 4 && meshes[m] != nullptr; ++m)
    {
        Mesh& mesh = *meshes[m];
        // The first null or empty mesh ends the list, and meshes after it are ignored. Used
        // entries therefore lie at the front without gaps.
        if (mesh.GetVertexCount() == 0)
            break;
        ParticleMeshSource& source = batches.meshes[m];
        // The reference is held until ReleaseMeshBatches, so the data outlives a change to the
        // mesh between planning and writing.
        source.meshData = mesh.AcquireSharedMeshData();
        // A converted index list, where there is one, replaces the mesh's own indices.
        if (convertedCounts[m] != 0)
        {
            source.indices = convertedIndices[m];
            source.indexCount = convertedCounts[m];
        }
        else
        {
            const SubMesh& subMesh = mesh.GetSubMesh(0);
            // firstByte counts bytes and an index takes two, so byte 12 is index 6. The count is
            // cut to what the buffer holds past that point.
            const uint32_t available = source.meshData->GetIndexCount() - subMesh.firstByte / 2;
            source.indices = source.meshData->GetIndices() + subMesh.firstByte / 2;
            source.indexCount = subMesh.indexCount < available ? subMesh.indexCount : available;
        }
        const uint32_t vertices = MeshVertexCountOf(source);
        if (vertices > batches.maxVertexCount)
            batches.maxVertexCount = vertices;
        if (source.indexCount > maxIndexCount)
            maxIndexCount = source.indexCount;
        ++batches.meshCount;
    }
    if (batches.meshCount == 0)
        return;

    // Sorted copies of several meshes come in an order the plan cannot see: each counts as the
    // largest, so the writer's batches are the plan's whatever the order.
    const bool asLargest = sorted && batches.meshCount > 1;
    const size_t count = p.GetParticleCount();
    uint32_t V = 0, I = 0, B = 0;
    bool overflow = false;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t vertices = batches.maxVertexCount, indices = maxIndexCount;
        if (!asLargest)
        {
            const ParticleMeshSource& source = batches.meshes[MeshOfParticle(batches, p, i)];
            vertices = MeshVertexCountOf(source);
            indices = source.indexCount;
        }
        // Closes the batch before the particle that would reach the limit, so a batch stays below
        // it. If the limit were 1000 and each copy had 300 vertices, three copies make 900, the
        // fourth would make 1200, and the batch ends at particle 3 with 900 vertices.
        if (V + vertices >= B + kParticleMeshBatchVertexLimit)
        {
            batches.batchEndParticle[batches.batchCount] = (uint32_t)i;
            batches.batchEndVertex[batches.batchCount] = V;
            batches.batchEndIndex[batches.batchCount] = I;
            ++batches.batchCount;
            B = V;
            // The last available batch has just been closed, so this particle and those behind it
            // belong to no batch and are not drawn.
            if (batches.batchCount == kMaxParticleMeshBatches)
            {
                overflow = true;
                break;
            }
        }
        V += vertices;
        I += indices;
    }
    // Closes the batch still open. With no particles this gives one batch of size zero.
    if (!overflow)
    {
        batches.batchEndParticle[batches.batchCount] = (uint32_t)count;
        batches.batchEndVertex[batches.batchCount] = V;
        batches.batchEndIndex[batches.batchCount] = I;
        ++batches.batchCount;
        return;
    }
    // The number reported is an estimate that takes each particle for the first mesh. With smaller
    // first meshes it can fall below the limit, so it is raised to limit + 1 to keep the message
    // consistent.
    const size_t wanted = count * MeshVertexCountOf(batches.meshes[0]);
    const size_t limit = (size_t)kMaxParticleMeshBatches * kParticleMeshBatchVertexLimit;
    ReportMeshParticleOverflow(wanted > limit ? wanted : limit + 1);
}

// The pointer is cleared with the release, so a second call finds nothing to give back.
void ReleaseMeshBatches(ParticleMeshBatches& batches)
{
    for (ParticleMeshSource& source : batches.meshes)
        if (source.meshData != nullptr)
        {
            source.meshData->Release();
            source.meshData = nullptr;
        }
    batches.meshCount = 0;
}

// [SECTION] Sorting
bool ParticleSortKeyBefore(const ParticleSortKey& a, const ParticleSortKey& b)
{
    // Compares the raw bits as unsigned integers, larger first. That is a strict order for any bit
    // pattern, which the scans in IntroSortPartition need in order to stop. For non-negative IEEE
    // floats it matches descending numeric order.
    uint32_t x, y;
    memcpy(&x, &a.key, 4);
    memcpy(&y, &b.key, 4);
    return x > y;
}

namespace
{
    enum
    {
        kIntroSortInsertionRun = 31,  // ranges of at most this many entries
        kIntroSortNintherFrom = 64,   // a last index above it takes the median of three medians
    };

    inline void IntroSortSwap(ParticleSortKey* a, ParticleSortKey* b)
    {
        const ParticleSortKey t = *a;
        *a = *b;
        *b = t;
    }

    ParticleSortKey* IntroSortMedian(ParticleSortKey* a, ParticleSortKey* b, ParticleSortKey* c)
    {
        // Finds the middle of three with two or three comparisons and moves nothing.
        if (ParticleSortKeyBefore(*a, *b))
        {
            if (ParticleSortKeyBefore(*b, *c))
                return b;
            return ParticleSortKeyBefore(*a, *c) ? c : a;
        }
        if (ParticleSortKeyBefore(*a, *c))
            return a;
        return ParticleSortKeyBefore(*b, *c) ? c : b;
    }

    // Lifts one entry out and shifts those that belong after it by one place. Equal entries are
    // not passed, so this part alone keeps their order.
    void IntroSortInsertion(ParticleSortKey* first, ParticleSortKey* end)
    {
        for (ParticleSortKey* i = first + 1; i < end; ++i)
        {
            const ParticleSortKey moving = *i;
            ParticleSortKey* j = i;
            for (; j > first && ParticleSortKeyBefore(moving, j[-1]); --j)
                *j = j[-1];
            *j = moving;
        }
    }

    // Restores the heap below root, where a parent never sorts before its children; the top is
    // thus the entry that sorts last. The child that sorts later is the one to rise, or it would
    // end up under its sibling.
    void IntroSortSiftDown(ParticleSortKey* keys, size_t root, size_t count)
    {
        for (size_t child; (child = 2 * root + 1) < count; root = child)
        {
            if (child + 1 < count && ParticleSortKeyBefore(keys[child], keys[child + 1]))
                ++child;
            if (!ParticleSortKeyBefore(keys[root], keys[child]))
                return;
            IntroSortSwap(keys + root, keys + child);
        }
    }

    void IntroSortHeap(ParticleSortKey* keys, size_t count)
    {
        // Starts at the last entry that has a child and works up to the top.
        for (size_t i = count / 2; i-- > 0;)
            IntroSortSiftDown(keys, i, count);
        // The top belongs at the end of the remaining range. It is swapped there, the range
        // shrinks by one, and the new top sinks to its place.
        for (size_t end = count; end-- > 1;)
        {
            IntroSortSwap(keys, keys + end);
            IntroSortSiftDown(keys, 0, end);
        }
    }

    // last is inclusive here. Longer ranges take nine samples: a span of 80 has a step of 10 and
    // looks at 0, 10, 20, then 30, 40, 50, then 60, 70, 80. This makes a lopsided split less
    // likely on partly ordered input.
    ParticleSortKey* IntroSortPivot(ParticleSortKey* first, ParticleSortKey* last)
    {
        const size_t span = (size_t)(last - first);
        ParticleSortKey* middle = first + span / 2;
        if (span <= kIntroSortNintherFrom)
            return IntroSortMedian(first, middle, last);
        const size_t step = span / 8;
        return IntroSortMedian(IntroSortMedian(first, first + step, first + 2 * step),
                               IntroSortMedian(middle - step, middle, middle + step),
                               IntroSortMedian(last - 2 * step, last - step, last));
    }

    // Splits [first, end) around a pivot and returns its final place: what lies before it is
    // not after it, what lies past it is not before it. Equal keys stop both scans, so a run
    // of them splits in the middle.
    ParticleSortKey* IntroSortPartition(ParticleSortKey* first, ParticleSortKey* end)
    {
        ParticleSortKey* last = end - 1;
        // The pivot waits at the end during the scans and goes to its final place afterwards.
        IntroSortSwap(IntroSortPivot(first, last), last);
        const ParticleSortKey pivot = *last;
        ParticleSortKey* low = first;
        ParticleSortKey* high = last;
        for (;;)
        {
            while (ParticleSortKeyBefore(*low, pivot))  // the pivot at the end stops it
                ++low;
            // high starts on the pivot itself, so it steps down before the first comparison. The
            // test against low keeps it from running out of the range.
            do
                --high;
            while (high > low && ParticleSortKeyBefore(pivot, *high));
            if (low >= high)
                break;
            IntroSortSwap(low, high);
            ++low;
        }
        // low now stands on the first entry that does not sort before the pivot, so swapping the
        // two keeps both sides right. Keys 5, 1, 4 with pivot 3 become 5, 4, 1; low ends on the 1,
        // and the result is 5, 4, 3, 1.
        IntroSortSwap(low, last);
        return low;
    }
}

// Sorts [first, end) in place; equal keys may change their order. Ranges of one entry or none are
// left alone.
void IntroSort(ParticleSortKey* first, ParticleSortKey* end, size_t budget)
{
    while (end - first > kIntroSortInsertionRun)
    {
        // The budget is used up when splits go badly too often. Heap sort then bounds the work at
        // n log n whatever the input.
        if (budget == 0)
        {
            IntroSortHeap(first, (size_t)(end - first));
            return;
        }
        ParticleSortKey* split = IntroSortPartition(first, end);
        // Three quarters remain after each split, in whole numbers: 10 gives 5 + 2 = 7, and 1
        // gives 0.
        budget = budget / 2 + budget / 4;
        // Recursion takes the smaller side and the loop goes on with the larger. A recursive call
        // thus covers less than half the range, which keeps the stack depth logarithmic.
        if (split - first < end - (split + 1))
        {
            IntroSort(first, split, budget);
            first = split + 1;
        }
        else
        {
            IntroSort(split + 1, end, budget);
            end = split;
        }
    }
    if (end - first > 1)
        IntroSortInsertion(first, end);
}

// [SECTION] Writers
namespace
{
    // Stands in for missing channels: with stride 0 all vertices read the same bytes. It must be
    // as long as the widest channel read from it, the four-float tangent.
    alignas(16) const float kMeshParticleZeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Neutral for the tint in WriteMeshCopy, where 255 becomes a factor of 256 / 256.
    const uint8_t kMeshParticleWhite[4] = {255, 255, 255, 255};

    // The channel's data, or the constant with stride 0.
    void OpenMeshChannel(const VertexData& data, int channel, uint8_t format, int dimension, const void* constant,
                         const uint8_t*& source, uint32_t& stride)
    {
        const ChannelInfo& c = data.GetChannel(channel);
        // The writers copy raw bytes, so a channel in another format, or with too few components,
        // has to count as missing.
        if (data.HasChannel(channel) && c.format == format && c.dimension >= dimension && data.GetVertexCount() > 0)
        {
            source = static_cast<const uint8_t*>(data.GetChannelPointer(channel));
            stride = data.GetChannelStride(channel);
            if (source != nullptr)
                return;
        }
        // Also reached when the channel exists but its pointer is null. The constant may be null
        // itself; OpenMeshParticleChannels uses that to recognise missing texture sets.
        source = static_cast<const uint8_t*>(constant);
        stride = 0;
    }

    // The matrix is stored by columns, the first being m[0] to m[2]. out must not overlap v,
    // because out[0] is written before v[0] is read for the last time.
    inline void MeshParticleMul3(const float m[9], const float v[3], float out[3])
    {
        out[0] = m[0] * v[0] + m[3] * v[1] + m[6] * v[2];
        out[1] = m[1] * v[0] + m[4] * v[1] + m[7] * v[2];
        out[2] = m[2] * v[0] + m[5] * v[1] + m[8] * v[2];
    }

    // One texture set's tile: u' = u * scaleU + offsetU, v' likewise.
    struct MeshSheetTile
    {
        // When false the coordinates are copied unchanged and the four factors are not read.
        bool remap;
        float scaleU, offsetU, scaleV, offsetV;
    };

    // kPlainSet: the built-in layout's one texture set, not remapped (the common case, kept
    // free of the general set loop).
    template<bool kNormal, bool kColor, bool kTangent, bool kPlainSet>
    float* WriteMeshCopy(const MeshParticleWriteSettings& s, const MeshParticleChannels& mesh, const MeshParticleTransform& t,
                         const ParticleSystemParticles& p, size_t particle, ColorRGBA32 color, const MeshSheetTile tiles[4],
                         const float setOneExtra[2], uint8_t* record, float* out)
    {
        // Writes one mesh copy in the order position, normal, colour, texture sets or stream
        // record, tangent. MeshParticleVertexSize adds up the same fields, and the two must change
        // together. With custom streams the sets go through the record, so the built-in loop gets
        // none.
        const int builtInSets = s.customStreams ? 0 : (s.texCoordSets < 4 ? s.texCoordSets : 4);
        int recordSets[4];
        int recordSetCount = 0;
        int vertexIndexSlot = -1;
        if (s.customStreams && record != nullptr)
        {
            const ParticleStreamSlots& slots = *s.slots;
            float velocity[3];
            // Both velocity parts count, as in Integrate, and the sum is turned by the same matrix
            // as the normals.
            const float v[3] = {p.velocity[0][particle] + p.animatedVelocity[0][particle],
                                p.velocity[1][particle] + p.animatedVelocity[1][particle],
                                p.velocity[2][particle] + p.animatedVelocity[2][particle]};
            MeshParticleMul3(t.rotation, v, velocity);
            if (slots.Has(kParticleStreamVelocity))
                memcpy(record + slots.offset[kParticleStreamVelocity], velocity, 12);
            if (slots.Has(kParticleStreamSpeed))
            {
                const float speed = sqrtf(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
                memcpy(record + slots.offset[kParticleStreamSpeed], &speed, 4);
            }
            if (slots.Has(kParticleStreamCenter))
                memcpy(record + slots.offset[kParticleStreamCenter], &t.center, 12);
            // Every listed set, gaps included, so no slot keeps another particle's bytes.
            for (int k = 0; k < 4; ++k)
                if (slots.Has(kParticleStreamTexCoord0 + k))
                    recordSets[recordSetCount++] = k;
            // -1 means that the stream is not listed; an offset of 0 is a valid slot.
            vertexIndexSlot = slots.Has(kParticleStreamVertexIndex) ? slots.offset[kParticleStreamVertexIndex] : -1;
        }
        // The output cursor moves in floats, so the record length is needed in units of four
        // bytes.
        const size_t recordWords = record != nullptr ? s.recordSize / 4 : 0;
        const ParticleStreamSlots* slots = s.slots;
        const float* m = t.matrix;
        const float tx = t.translation.x, ty = t.translation.y, tz = t.translation.z;

        const uint32_t pr = color.r, pg = color.g, pb = color.b, pa = color.a;
        for (uint32_t j = 0; j < mesh.vertexCount; ++j)
        {
            float v[3];
            // Copied bytewise because interleaved source channels need not be aligned for floats.
            memcpy(v, mesh.position + (size_t)j * mesh.positionStride, 12);
            // The matrix already holds size and rotation, and the translation holds the particle's
            // position plus its turned pivot.
            out[0] = m[0] * v[0] + m[3] * v[1] + m[6] * v[2] + tx;
            out[1] = m[1] * v[0] + m[4] * v[1] + m[7] * v[2] + ty;
            out[2] = m[2] * v[0] + m[5] * v[1] + m[8] * v[2] + tz;
            out += 3;
            if constexpr (kNormal)
            {
                float n[3];
                memcpy(n, mesh.normal + (size_t)j * mesh.normalStride, 12);
                // Uses the rotation without the size, so a normal of length 1 keeps that length.
                MeshParticleMul3(t.rotation, n, out);
                out += 3;
            }
            if constexpr (kColor)
            {
                const uint8_t* mc = mesh.color + (size_t)j * mesh.colorStride;
                // Adding 1 lets the shift by 8 replace a division by 255: a tint of 255 with a
                // mesh value of 255 gives 255 * 256 >> 8 = 255, with 127 it gives 127, and with 0
                // it gives 0.
                const uint8_t c[4] = {(uint8_t)((pr * (mc[0] + 1u)) >> 8), (uint8_t)((pg * (mc[1] + 1u)) >> 8),
                                      (uint8_t)((pb * (mc[2] + 1u)) >> 8), (uint8_t)((pa * (mc[3] + 1u)) >> 8)};
                // The four colour bytes fill one float-sized slot, hence the advance by 1.
                memcpy(out, c, 4);
                out += 1;
            }
            if constexpr (kPlainSet)
            {
                memcpy(out, mesh.texCoord[0] + (size_t)j * mesh.texCoordStride[0], 8);
                out += 2;
            }
            for (int k = 0; !kPlainSet && k < builtInSets; ++k)
            {
                float st[2];
                memcpy(st, mesh.texCoord[k] + (size_t)j * mesh.texCoordStride[k], 8);
                if (tiles[k].remap)
                {
                    st[0] = st[0] * tiles[k].scaleU + tiles[k].offsetU;
                    st[1] = st[1] * tiles[k].scaleV + tiles[k].offsetV;
                }
                memcpy(out, st, 8);
                out += 2;
                // Set 1 is followed by two more floats, the sheet blend values or zeros. This is
                // the extra 8 bytes MeshParticleVertexSize adds for two sets or more.
                if (k == 1)
                {
                    memcpy(out, setOneExtra, 8);
                    out += 2;
                }
            }
            if (!kPlainSet && recordWords > 0)
            {
                // The record is shared by the vertices of this copy: its per-particle fields stay,
                // while texture coordinates and vertex index are overwritten for each vertex
                // before it is copied out.
                for (int n = 0; n < recordSetCount; ++n)
                {
                    const int k = recordSets[n];
                    float st[2];
                    memcpy(st, mesh.texCoord[k] + (size_t)j * mesh.texCoordStride[k], 8);
                    if (tiles[k].remap)
                    {
                        st[0] = st[0] * tiles[k].scaleU + tiles[k].offsetU;
                        st[1] = st[1] * tiles[k].scaleV + tiles[k].offsetV;
                    }
                    memcpy(record + slots->offset[kParticleStreamTexCoord0 + k], st, 8);
                }
                if (vertexIndexSlot >= 0)
                {
                    // Counts from 0 again in each copy and is stored as a float like the other
                    // streams.
                    const float index = (float)j;
                    memcpy(record + vertexIndexSlot, &index, 4);
                }
                memcpy(out, record, 4 * recordWords);
                out += recordWords;
            }
            if constexpr (kTangent)
            {
                float g[4];
                memcpy(g, mesh.tangent + (size_t)j * mesh.tangentStride, 16);
                MeshParticleMul3(t.rotation, g, out);
                // The fourth component is carried over unrotated, as it is no part of the
                // direction.
                out[3] = g[3];
                out += 4;
            }
        }
        return out;
    }

    typedef float* (*MeshCopyWriter)(const MeshParticleWriteSettings&, const MeshParticleChannels&,
                                     const MeshParticleTransform&, const ParticleSystemParticles&, size_t, ColorRGBA32,
                                     const MeshSheetTile*, const float*, uint8_t*, float*);
    // By normal | colour << 1 | tangent << 2, then the same with the plain set.
    const MeshCopyWriter kMeshCopyWriters[16] = {
        &WriteMeshCopy<false, false, false, false>, &WriteMeshCopy<true, false, false, false>,
        &WriteMeshCopy<false, true, false, false>,  &WriteMeshCopy<true, true, false, false>,
        &WriteMeshCopy<false, false, true, false>,  &WriteMeshCopy<true, false, true, false>,
        &WriteMeshCopy<false, true, true, false>,   &WriteMeshCopy<true, true, true, false>,
        &WriteMeshCopy<false, false, false, true>,  &WriteMeshCopy<true, false, false, true>,
        &WriteMeshCopy<false, true, false, true>,   &WriteMeshCopy<true, true, false, true>,
        &WriteMeshCopy<false, false, true, true>,   &WriteMeshCopy<true, false, true, true>,
        &WriteMeshCopy<false, true, true, true>,    &WriteMeshCopy<true, true, true, true>,
    };

    MeshCopyWriter MeshCopyWriterFor(const MeshParticleWriteSettings& s, const MeshSheetTile* tiles)
    {
        // The plain writer neither remaps nor writes the pair after set 1, so it may be chosen
        // only for one built-in set without a tile. The four bits must follow the table's order:
        // normal, tangent and plain set give 1 + 4 + 8 = 13, the entry with those three arguments
        // true.
        const bool plainSet = !s.customStreams && s.texCoordSets == 1 && !tiles[0].remap;
        return kMeshCopyWriters[(s.normal ? 1 : 0) | (s.color ? 2 : 0) | (s.tangent ? 4 : 0) | (plainSet ? 8 : 0)];
    }

    // Zero-initialised, so remap is false for the four sets.
    const MeshSheetTile kMeshNoTiles[4] = {};
}

void OpenMeshParticleChannels(const VertexData& data, MeshParticleChannels& c)
{
    // The channel pointers lead into the mesh's own vertex data and are valid only as long as that
    // data is held.
    c.vertexCount = data.GetVertexCount();
    OpenMeshChannel(data, kShaderChannelVertex, kChannelFormatFloat, 3, kMeshParticleZeros, c.position, c.positionStride);
    OpenMeshChannel(data, kShaderChannelNormal, kChannelFormatFloat, 3, kMeshParticleZeros, c.normal, c.normalStride);
    OpenMeshChannel(data, kShaderChannelTangent, kChannelFormatFloat, 4, kMeshParticleZeros, c.tangent, c.tangentStride);
    OpenMeshChannel(data, kShaderChannelColor, kChannelFormatColor, 4, kMeshParticleWhite, c.color, c.colorStride);
    for (int k = 0; k < 4; ++k)
    {
        // Null is passed in place of a constant so that a missing set can be told apart and
        // replaced below.
        OpenMeshChannel(data, kShaderChannelTexCoord0 + k, kChannelFormatFloat, 2, nullptr, c.texCoord[k], c.texCoordStride[k]);
        if (c.texCoord[k] != nullptr)
            continue;
        // The set below it, or zeros for set 0.
        c.texCoord[k] = k > 0 ? c.texCoord[k - 1] : reinterpret_cast<const uint8_t*>(kMeshParticleZeros);
        // The stride must come from the same set as the pointer. As the sets are filled in
        // ascending order, a mesh with set 0 alone uses it for sets 1 to 3 as well.
        c.texCoordStride[k] = k > 0 ? c.texCoordStride[k - 1] : 0;
    }
}

uint32_t MeshParticleVertexSize(const MeshParticleWriteSettings& s)
{
    // With normal, colour and two built-in sets the size is 12 + 12 + 4 + 16 + 8 = 52 bytes; with
    // one set it is 36, as the blend pair is then absent.
    const uint32_t sets = s.texCoordSets < 4 ? s.texCoordSets : 4;
    const uint32_t texCoords = s.customStreams ? s.recordSize : 8 * sets + (sets > 1 ? 8 : 0);
    return 12 + (s.normal ? 12 : 0) + (s.color ? 4 : 0) + texCoords + (s.tangent ? 16 : 0);
}

float* WriteMeshParticleVertices(const MeshParticleWriteSettings& settings, const MeshParticleChannels& mesh,
                                 const MeshParticleTransform& transform, const ParticleSystemParticles& particles,
                                 size_t particle, ColorRGBA32 color, uint8_t* record, float* cursor)
{
    // Without a sheet no set is remapped, and the pair after set 1 is zero.
    return MeshCopyWriterFor(settings, kMeshNoTiles)(settings, mesh, transform, particles, particle, color, kMeshNoTiles,
                                       kMeshParticleZeros, record, cursor);
}

float* WriteMeshParticleVerticesAnimated(const MeshParticleWriteSettings& settings, const MeshParticleChannels& mesh,
                                         const MeshParticleTransform& transform, const ParticleSystemParticles& particles,
                                         size_t particle, ColorRGBA32 color, float sheetPosition, uint8_t* record,
                                         float* cursor)
{
    // Whole part and fraction select the tile and the blend. The upper bound in the next test is
    // the largest float below 2^32, because converting a larger value to uint32_t is undefined.
    const float frame = sheetPosition * settings.frameCount;
    // Negative or NaN positions (no sheet writes them) take tile 0.
    const uint32_t base = frame > 0.0f && frame < 4294967040.0f ? (uint32_t)frame : 0u;
    // Zero columns would divide by zero below and count as one.
    const uint32_t tilesX = settings.tilesX > 0 ? settings.tilesX : 1u;
    MeshSheetTile tiles[4];
    for (int k = 0; k < 4; ++k)
    {
        // Set 0 shows the current tile and the other sets the one after it, so a shader can blend
        // the two. With 8 frames in 4 columns, position 0.7 gives frame 5.6: set 0 takes tile 5
        // (column 1, row 1) and set 1 takes tile 6.
        const uint32_t tile = base + (k > 0 ? 1u : 0u);
        const float column = (float)(tile % tilesX), row = (float)(tile / tilesX);
        tiles[k].remap = (settings.uvMask & (1u << k)) != 0;
        tiles[k].scaleU = settings.invTilesX;
        tiles[k].offsetU = column * settings.invTilesX;
        tiles[k].scaleV = settings.invTilesY;
        // Rows count from the top while v grows upwards: with two rows, row 0 starts at 0.5 and
        // row 1 at 0.
        tiles[k].offsetV = (1.0f - settings.invTilesY) - row * settings.invTilesY;
    }
    // The blend fraction and the full frame position, 0.6 and 5.6 in the example above. They are
    // written only if set 1 is remapped; otherwise the slot holds zeros.
    const float extra[2] = {frame - (float)base, frame};
    return MeshCopyWriterFor(settings, tiles)(settings, mesh, transform, particles, particle, color, tiles,
                                       tiles[1].remap ? extra : kMeshParticleZeros, record, cursor);
}

// The buffers must be as large as the last planned ends, and the particles must be those the plan
// was made for, since batch ends, mesh choices and sizes are taken from it unchecked. Indices
// restart in each batch.
void WriteMeshParticles(const ParticleGeometryJob& job, const ParticleSystemParticles& p, const ParticleJobArrays& arrays,
                        void* vertices, uint16_t* indices)
{
    const ParticleMeshBatches& batches = job.meshBatches;
    const size_t count = p.GetParticleCount();
    if (batches.meshCount == 0 || batches.batchCount == 0 || count == 0 || vertices == nullptr || indices == nullptr)
        return;
    const ParticleRenderSettings& settings = job.renderSettings;
    const ParticleVertexLayout& layout = settings.layout;

    MeshParticleWriteSettings write;
    write.normal = (layout.channelMask & (1u << kShaderChannelNormal)) != 0;
    write.color = (layout.channelMask & (1u << kShaderChannelColor)) != 0;
    write.tangent = (layout.channelMask & (1u << kShaderChannelTangent)) != 0;
    write.customStreams = settings.useCustomVertexStreams;
    write.texCoordSets = (uint8_t)(layout.texCoordStreamCount < 4 ? layout.texCoordStreamCount : 4);
    write.recordSize = write.customStreams ? layout.tailStride : 0;
    write.tilesX = job.flags & kParticleFlagTilesXMask;
    write.uvMask = (job.flags & kParticleFlagUVMask) >> kParticleFlagUVMaskShift;
    write.invTilesX = job.invTilesX;
    write.invTilesY = job.invTilesY;
    write.frameCount = job.frameCount;
    // The writers follow the layout's order field by field: a layout they would not fill
    // exactly is not written at all.
    FAIL_IF_RET(MeshParticleVertexSize(write) != layout.stride, , "mesh particle vertex layout the writers cannot fill");
    // The flag alone is not enough, as the frame array is read for each particle.
    const bool animated = (job.flags & kParticleFlagHasFrameArray) != 0 && arrays.frame != nullptr;

    // The per-particle stream records (custom streams), by buffer index.
    const size_t padded = (count + 3) & ~(size_t)3;
    const size_t tailBytes = (size_t)layout.tailStride * padded;
    enum { kMeshTailStackBytes = 1999 };
    alignas(16) uint8_t stackTail[kMeshTailStackBytes + 1];
    uint8_t* heapTail = nullptr;
    uint8_t* tail = nullptr;
    ParticleStreamSlots slots;
    if (write.customStreams && layout.tailStride > 0)
    {
        // Small record blocks live on the stack and larger ones in temporary memory, which is
        // freed at the end. heapTail stays null for the stack case and so decides whether there is
        // anything to free.
        tail = tailBytes + 15 <= kMeshTailStackBytes
                   ? stackTail
                   : (heapTail = static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemTempAlloc, tailBytes, 16)));
        if (tail == nullptr)
            return;
        // Fills the records and also the slot offsets that the vertex writer uses to patch them.
        WriteParticleVertexStreams(layout.streams, tail, layout.tailStride, p.uses3DRotation, job, p, arrays, count, slots);
    }
    write.slots = &slots;

    MeshParticleChannels channels[4];
    for (int m = 0; m < batches.meshCount; ++m)
        OpenMeshParticleChannels(batches.meshes[m].meshData->GetVertexData(), channels[m]);

    uint8_t* outVertices = static_cast<uint8_t*>(vertices);
    const bool world = (job.flags & kParticleFlagLocalSpace) == 0;
    // Runs on across the batches: each one continues with the particle at which the one before it
    // ended.
    size_t position = 0;
    for (int k = 0; k < batches.batchCount; ++k)
    {
        const uint32_t startVertex = k > 0 ? batches.batchEndVertex[k - 1] : 0;
        const uint32_t startIndex = k > 0 ? batches.batchEndIndex[k - 1] : 0;
        // The start comes from the plan and not from where the last batch stopped writing, so each
        // batch lies where its recorded ends say.
        uint8_t* v = outVertices + (size_t)startVertex * layout.stride;
        uint16_t* ix = indices + startIndex;
        // S is the first vertex of the current copy counted from the start of the batch. Counting
        // per batch is what keeps indices within 16 bits.
        uint32_t S = 0, written = 0;
        for (; position < batches.batchEndParticle[k] && position < padded; ++position)
        {
            const size_t slot = position < count ? position : count - 1;
            // The sort keys change the drawing order only; seeds, sizes, colours and stream
            // records are still looked up by the buffer index i.
            const size_t i = arrays.sortKeys != nullptr ? arrays.sortKeys[position].index : slot;
            const int meshIndex = MeshOfParticle(batches, p, i);
            const ParticleMeshSource& mesh = batches.meshes[meshIndex];
            const uint32_t meshVertices = channels[meshIndex].vertexCount;

            // Integrate may keep a particle past its lifetime until its trail is empty. Such a
            // particle gets size 0, so its copy collapses to a point but still fills the vertices
            // planned for it.
            const bool alive = p.agePercent[i] < 100.0f;
            const float sx = alive ? arrays.sizeX[i] : 0.0f;
            const float sy = alive ? arrays.sizeY[i] : 0.0f;
            const float sz = alive ? arrays.sizeZ[i] : 0.0f;
            // The pivot is scaled by the particle's size and its axes are exchanged: y goes to the
            // third component and z, negated, to the second.
            const Vector3f pivot(settings.pivot.x * sx, -settings.pivot.z * sy, settings.pivot.y * sz);
            Quaternionf q;
            if (p.uses3DRotation)
                q = EulerToQuaternion(Vector3f(p.rotation[0][i], p.rotation[1][i], p.rotation[2][i]), kRotationOrderZXY);
            else
            {
                Vector3f axis = p.usesAxisOfRotation
                                    ? Vector3f(p.axisOfRotation[0][i], p.axisOfRotation[1][i], p.axisOfRotation[2][i])
                                    : Vector3f(0.0f, 1.0f, 0.0f);
                const float length = sqrtf(SqrMagnitude(axis));
                // An axis too short to normalise is replaced by the y axis, which avoids a
                // division by almost zero.
                axis = length > 1e-5f ? axis * (1.0f / length) : Vector3f(0.0f, 1.0f, 0.0f);
                // A rotation by an angle about a unit axis is the quaternion (axis * sin(angle /
                // 2), cos(angle / 2)), so the angle is halved.
                const float half = p.rotation[2][i] * 0.5f;
                q = Quaternionf(axis.x * sinf(half), axis.y * sinf(half), axis.z * sinf(half), cosf(half));
            }
            const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
            const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
            // The rotation comes from the quaternion, column by column. Matrix and translation
            // start at zero because they are derived from it just below.
            MeshParticleTransform t = {{}, Vector3f(0.0f, 0.0f, 0.0f),
                                       {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 2 * (xy - wz), 1 - 2 * (xx + zz),
                                        2 * (yz + wx), 2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)},
                                       Vector3f(p.position[0][i], p.position[1][i], p.position[2][i])};
            const float sizes[3] = {sx, sy, sz};
            const float emitter[3] = {job.emitterScale.x, job.emitterScale.y, job.emitterScale.z};
            // Scales whole columns, so size acts along the mesh's own axes before the rotation.
            // The emitter's scale joins in for world-space particles only.
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    t.matrix[3 * c + r] = t.rotation[3 * c + r] * sizes[c] * (world ? emitter[c] : 1.0f);
            Vector3f pivotOffset;
            // The pivot turns with the particle. The call reads and writes three consecutive
            // floats starting at x.
            MeshParticleMul3(t.rotation, &pivot.x, &pivotOffset.x);
            t.translation = t.center + pivotOffset;

            // Records were written by buffer index, so the lookup uses i and not the drawing
            // position.
            uint8_t* record = tail != nullptr ? tail + i * layout.tailStride : nullptr;
            float* cursor = reinterpret_cast<float*>(v);
            if (animated)
                WriteMeshParticleVerticesAnimated(write, channels[meshIndex], t, p, i, arrays.colors[i], arrays.frame[i],
                                                  record, cursor);
            else
                WriteMeshParticleVertices(write, channels[meshIndex], t, p, i, arrays.colors[i], record, cursor);
            // Equals the distance the writer advanced, because the layout's stride was checked
            // against MeshParticleVertexSize.
            v += (size_t)meshVertices * layout.stride;
            // Indices past the copy (a mesh changed since it was cached) fold onto its first vertex.
            const uint32_t triangles = mesh.indexCount / 3;
            for (uint32_t n = 0; n < 3 * triangles; ++n)
                ix[n] = (uint16_t)(S + (mesh.indices[n] < meshVertices ? mesh.indices[n] : 0u));
            ix += 3 * triangles;
            // Indices that form no whole triangle become the copy's first vertex. A count of 8
            // gives two triangles and two fillers, so ix still moves by the full indexCount the
            // plan reserved.
            for (uint32_t n = 3 * triangles; n < mesh.indexCount; ++n)
                *ix++ = (uint16_t)S;
            S += meshVertices;
            written += meshVertices;
        }
        // What the plan kept for larger copies: zero vertices and degenerate triangles.
        const uint32_t plannedVertices = batches.batchEndVertex[k] - startVertex;
        // Happens when several meshes are sorted: the plan then reserved the largest mesh for each
        // particle, while smaller ones may have been written.
        if (written < plannedVertices)
            memset(v, 0, (size_t)(plannedVertices - written) * layout.stride);
        uint16_t* indexEnd = indices + batches.batchEndIndex[k];
        // Index 0 three times over has no area, so the rest of the range draws nothing.
        while (ix < indexEnd)
            *ix++ = 0;
    }
    if (heapTail != nullptr)
        MORVA_FREE(kMemTempAlloc, heapTail);
}
