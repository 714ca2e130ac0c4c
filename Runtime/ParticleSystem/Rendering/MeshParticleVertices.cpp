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

float ParticleMeshRandom(uint32_t seed)
{
    return Random01FromSeedBelowOne(seed + kParticleRandomMeshChoice);
}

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

void PlanMeshBatches(Mesh* const meshes[4], const uint16_t* const convertedIndices[4], const uint32_t convertedCounts[4],
                     bool sorted, const ParticleSystemParticles& p, ParticleMeshBatches& batches)
{
    memset(&batches, 0, sizeof(batches));
    uint32_t maxIndexCount = 0;
    for (int m = 0; m < 4 && meshes[m] != nullptr; ++m)
    {
        Mesh& mesh = *meshes[m];
        if (mesh.GetVertexCount() == 0)
            break;
        ParticleMeshSource& source = batches.meshes[m];
        source.meshData = mesh.AcquireSharedMeshData();
        if (convertedCounts[m] != 0)
        {
            source.indices = convertedIndices[m];
            source.indexCount = convertedCounts[m];
        }
        else
        {
            const SubMesh& subMesh = mesh.GetSubMesh(0);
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
        if (V + vertices >= B + kParticleMeshBatchVertexLimit)
        {
            batches.batchEndParticle[batches.batchCount] = (uint32_t)i;
            batches.batchEndVertex[batches.batchCount] = V;
            batches.batchEndIndex[batches.batchCount] = I;
            ++batches.batchCount;
            B = V;
            if (batches.batchCount == kMaxParticleMeshBatches)
            {
                overflow = true;
                break;
            }
        }
        V += vertices;
        I += indices;
    }
    if (!overflow)
    {
        batches.batchEndParticle[batches.batchCount] = (uint32_t)count;
        batches.batchEndVertex[batches.batchCount] = V;
        batches.batchEndIndex[batches.batchCount] = I;
        ++batches.batchCount;
        return;
    }
    const size_t wanted = count * MeshVertexCountOf(batches.meshes[0]);
    const size_t limit = (size_t)kMaxParticleMeshBatches * kParticleMeshBatchVertexLimit;
    ReportMeshParticleOverflow(wanted > limit ? wanted : limit + 1);
}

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
namespace
{
    enum { kIntroSortInsertionRun = 16 };

    inline uint32_t IntroSortBits(const ParticleSortKey& key)
    {
        uint32_t bits;
        memcpy(&bits, &key.key, 4);
        return bits;
    }

    // a goes before b.
    inline bool IntroSortBefore(const ParticleSortKey& a, const ParticleSortKey& b)
    {
        return IntroSortBits(a) > IntroSortBits(b);
    }

    void IntroSortInsertion(ParticleSortKey* keys, size_t count)
    {
        for (size_t i = 1; i < count; ++i)
        {
            const ParticleSortKey moving = keys[i];
            size_t j = i;
            for (; j > 0 && IntroSortBefore(moving, keys[j - 1]); --j)
                keys[j] = keys[j - 1];
            keys[j] = moving;
        }
    }

    void IntroSortSiftDown(ParticleSortKey* keys, size_t root, size_t count)
    {
        for (size_t child; (child = 2 * root + 1) < count; root = child)
        {
            if (child + 1 < count && IntroSortBefore(keys[child], keys[child + 1]))
                ++child;
            if (!IntroSortBefore(keys[root], keys[child]))
                return;
            const ParticleSortKey swap = keys[root];
            keys[root] = keys[child];
            keys[child] = swap;
        }
    }

    void IntroSortHeap(ParticleSortKey* keys, size_t count)
    {
        for (size_t i = count / 2; i-- > 0;)
            IntroSortSiftDown(keys, i, count);
        for (size_t end = count; end-- > 1;)
        {
            const ParticleSortKey swap = keys[0];
            keys[0] = keys[end];
            keys[end] = swap;
            IntroSortSiftDown(keys, 0, end);
        }
    }

    void IntroSortRange(ParticleSortKey* keys, size_t count, int depth)
    {
        while (count > kIntroSortInsertionRun)
        {
            if (depth-- == 0)
            {
                IntroSortHeap(keys, count);
                return;
            }
            // The median of the first, middle and last entry moves to the front as the pivot.
            ParticleSortKey* a = keys + 1;
            ParticleSortKey* b = keys + count / 2;
            ParticleSortKey* c = keys + count - 1;
            if (IntroSortBefore(*b, *a))
            {
                const ParticleSortKey t = *a; *a = *b; *b = t;
            }
            if (IntroSortBefore(*c, *b))
            {
                const ParticleSortKey t = *b; *b = *c; *c = t;
                if (IntroSortBefore(*b, *a))
                {
                    const ParticleSortKey u = *a; *a = *b; *b = u;
                }
            }
            const ParticleSortKey t = keys[0]; keys[0] = *b; *b = t;
            const ParticleSortKey pivot = keys[0];
            size_t low = 1, high = count;
            for (;;)
            {
                while (IntroSortBefore(keys[low], pivot))
                    ++low;
                --high;
                while (IntroSortBefore(pivot, keys[high]))
                    --high;
                if (low >= high)
                    break;
                const ParticleSortKey swap = keys[low];
                keys[low] = keys[high];
                keys[high] = swap;
                ++low;
            }
            // [0, low) goes first; the smaller side recurses, the larger loops.
            if (low < count - low)
            {
                IntroSortRange(keys, low, depth);
                keys += low;
                count -= low;
            }
            else
            {
                IntroSortRange(keys + low, count - low, depth);
                count = low;
            }
        }
        IntroSortInsertion(keys, count);
    }
}

void IntroSort(ParticleSortKey* keys, size_t count)
{
    int depth = 0;
    for (size_t n = count; n > 1; n >>= 1)
        depth += 2;
    IntroSortRange(keys, count, depth);
}

// [SECTION] Writer
namespace
{
    struct MeshCopyLayout
    {
        size_t stride;
        int normalOffset, colorOffset, uvOffset, tailOffset, tangentOffset;  // -1 absent
        size_t tailStride;
        int tailUVSlot;  // TexCoord0's slot in the tail; -1 none
    };

    // Reads float channel data of a mesh vertex, zeros for other formats.
    Vector3f ReadMeshFloat3(const VertexData& data, int channel, uint32_t v)
    {
        const ChannelInfo& c = data.GetChannel(channel);
        if (!data.HasChannel(channel) || c.format != kChannelFormatFloat)
            return Vector3f(0.0f, 0.0f, 0.0f);
        const uint8_t* base = static_cast<const uint8_t*>(data.GetChannelPointer(channel)) + v * data.GetChannelStride(channel);
        float values[3] = {0.0f, 0.0f, 0.0f};
        memcpy(values, base, sizeof(float) * (c.dimension < 3 ? c.dimension : 3));
        return Vector3f(values[0], values[1], values[2]);
    }

    void MeshMul3(const float m[9], const Vector3f& v, Vector3f& out)
    {
        out = Vector3f(m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
                       m[2] * v.x + m[5] * v.y + m[8] * v.z);
    }

    // One copy of the mesh: position through M (scaled rotation) plus the rotated pivot
    // offset, the normal through the rotation, the colour and the first texture coordinates.
    void WriteMeshParticleVertices(const VertexData& data, uint32_t vertexCount, const float scaled[9],
                                   const float rotation[9], const Vector3f& translation, const Vector3f& pivot,
                                   ColorRGBA32 color, const MeshCopyLayout& layout, const uint8_t* tail, uint8_t* out)
    {
        Vector3f pivotOffset;
        MeshMul3(rotation, pivot, pivotOffset);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            uint8_t* w = out + v * layout.stride;
            memset(w, 0, layout.stride);
            Vector3f position;
            MeshMul3(scaled, ReadMeshFloat3(data, kShaderChannelVertex, v), position);
            position = position + translation + pivotOffset;
            memcpy(w, &position, 12);
            if (layout.normalOffset >= 0)
            {
                Vector3f normal;
                MeshMul3(rotation, ReadMeshFloat3(data, kShaderChannelNormal, v), normal);
                memcpy(w + layout.normalOffset, &normal, 12);
            }
            if (layout.colorOffset >= 0)
                memcpy(w + layout.colorOffset, &color, 4);
            const Vector3f uv = ReadMeshFloat3(data, kShaderChannelTexCoord0, v);
            if (layout.tailOffset >= 0 && tail != nullptr)
            {
                memcpy(w + layout.tailOffset, tail, layout.tailStride);
                if (layout.tailUVSlot >= 0)
                    memcpy(w + layout.tailOffset + layout.tailUVSlot, &uv, 8);
            }
            else if (layout.uvOffset >= 0)
                memcpy(w + layout.uvOffset, &uv, 8);
        }
    }

    MeshCopyLayout MeshCopyLayoutOf(const ParticleVertexLayout& layout)
    {
        MeshCopyLayout l;
        l.stride = layout.stride;
        l.tailStride = layout.tailStride;
        l.tailUVSlot = -1;
        const bool normal = (layout.channelMask & (1u << kShaderChannelNormal)) != 0;
        const bool color = (layout.channelMask & (1u << kShaderChannelColor)) != 0;
        l.normalOffset = normal ? layout.channels[kShaderChannelNormal].offset : -1;
        l.colorOffset = color ? layout.channels[kShaderChannelColor].offset : -1;
        const bool uv = (layout.channelMask & (1u << kShaderChannelTexCoord0)) != 0;
        l.uvOffset = uv ? layout.channels[kShaderChannelTexCoord0].offset : -1;
        l.tailOffset = layout.tailStride > 0 ? l.uvOffset : -1;
        l.tangentOffset = -1;
        return l;
    }
}

void WriteMeshParticles(const ParticleGeometryJob& job, const ParticleSystemParticles& p, const ParticleJobArrays& arrays,
                        void* vertices, uint16_t* indices)
{
    const ParticleMeshBatches& batches = job.meshBatches;
    const size_t count = p.GetParticleCount();
    if (batches.meshCount == 0 || batches.batchCount == 0 || count == 0 || vertices == nullptr || indices == nullptr)
        return;
    const ParticleRenderSettings& settings = job.renderSettings;
    const MeshCopyLayout layout = MeshCopyLayoutOf(settings.layout);

    // The per-particle tail values (custom streams), by buffer index.
    const size_t padded = (count + 3) & ~(size_t)3;
    const size_t tailBytes = layout.tailStride * padded;
    enum { kMeshTailStackBytes = 1999 };
    alignas(16) uint8_t stackTail[kMeshTailStackBytes + 1];
    uint8_t* heapTail = nullptr;
    uint8_t* tail = nullptr;
    ParticleStreamSlots slots;
    if (layout.tailStride > 0)
    {
        tail = tailBytes + 15 <= kMeshTailStackBytes
                   ? stackTail
                   : (heapTail = static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemTempAlloc, tailBytes, 16)));
        if (tail == nullptr)
            return;
        WriteParticleVertexStreams(settings.layout.streams, tail, layout.tailStride, p.uses3DRotation, job, p, arrays,
                                   count, slots);
    }
    MeshCopyLayout copyLayout = layout;
    if (tail != nullptr)
        copyLayout.tailUVSlot = slots.Has(kParticleStreamTexCoord0) ? slots.offset[kParticleStreamTexCoord0] : -1;

    uint8_t* outVertices = static_cast<uint8_t*>(vertices);
    const bool world = (job.flags & kParticleFlagLocalSpace) == 0;
    size_t position = 0;
    for (int k = 0; k < batches.batchCount; ++k)
    {
        const uint32_t startVertex = k > 0 ? batches.batchEndVertex[k - 1] : 0;
        const uint32_t startIndex = k > 0 ? batches.batchEndIndex[k - 1] : 0;
        uint8_t* v = outVertices + (size_t)startVertex * layout.stride;
        uint16_t* ix = indices + startIndex;
        uint32_t S = 0, written = 0;
        for (; position < batches.batchEndParticle[k] && position < padded; ++position)
        {
            const size_t slot = position < count ? position : count - 1;
            const size_t i = arrays.sortKeys != nullptr ? arrays.sortKeys[position].index : slot;
            const ParticleMeshSource& mesh = batches.meshes[MeshOfParticle(batches, p, i)];
            const VertexData& data = mesh.meshData->GetVertexData();
            const uint32_t meshVertices = data.GetVertexCount();

            const bool alive = p.agePercent[i] < 100.0f;
            const float sx = alive ? arrays.sizeX[i] : 0.0f;
            const float sy = alive ? arrays.sizeY[i] : 0.0f;
            const float sz = alive ? arrays.sizeZ[i] : 0.0f;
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
                axis = length > 1e-5f ? axis * (1.0f / length) : Vector3f(0.0f, 1.0f, 0.0f);
                const float half = p.rotation[2][i] * 0.5f;
                q = Quaternionf(axis.x * sinf(half), axis.y * sinf(half), axis.z * sinf(half), cosf(half));
            }
            const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
            const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
            const float rotation[9] = {1 - 2 * (yy + zz), 2 * (xy + wz),     2 * (xz - wy),
                                       2 * (xy - wz),     1 - 2 * (xx + zz), 2 * (yz + wx),
                                       2 * (xz + wy),     2 * (yz - wx),     1 - 2 * (xx + yy)};
            float scaled[9];
            const float sizes[3] = {sx, sy, sz};
            const float emitter[3] = {job.emitterScale.x, job.emitterScale.y, job.emitterScale.z};
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    scaled[3 * c + r] = rotation[3 * c + r] * sizes[c] * (world ? emitter[c] : 1.0f);

            const uint8_t* record = tail != nullptr ? tail + i * layout.tailStride : nullptr;
            WriteMeshParticleVertices(data, meshVertices, scaled, rotation,
                                      Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]), pivot,
                                      arrays.colors[i], copyLayout, record, v);
            v += (size_t)meshVertices * layout.stride;
            // Indices past the copy (a mesh changed since it was cached) fold onto its first vertex.
            const uint32_t triangles = mesh.indexCount / 3;
            for (uint32_t t = 0; t < 3 * triangles; ++t)
                ix[t] = (uint16_t)(S + (mesh.indices[t] < meshVertices ? mesh.indices[t] : 0u));
            ix += 3 * triangles;
            for (uint32_t t = 3 * triangles; t < mesh.indexCount; ++t)
                *ix++ = (uint16_t)S;
            S += meshVertices;
            written += meshVertices;
        }
        // What the plan kept for larger copies: zero vertices and degenerate triangles.
        const uint32_t plannedVertices = batches.batchEndVertex[k] - startVertex;
        if (written < plannedVertices)
            memset(v, 0, (size_t)(plannedVertices - written) * layout.stride);
        uint16_t* indexEnd = indices + batches.batchEndIndex[k];
        while (ix < indexEnd)
            *ix++ = 0;
    }
    if (heapTail != nullptr)
        MORVA_FREE(kMemTempAlloc, heapTail);
}
