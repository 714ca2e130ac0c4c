/*
 * Builds the quads of a sliced or tiled sprite in two phases that have to agree on the tile
 * counts. On the calling thread, AxisSegments cuts each axis into borders and centre,
 * ComputeSlices crosses the two axes into slices, and CountGeometry gives the buffer sizes.
 * FillGeometry then walks the same slices, usually in a job, and writes into the buffers already
 * sized. Both phases go through TileCounts, so a change to its rounding affects the allocation and
 * the fill alike. The target mesh is the one object shared between the phases, and its reference
 * is released when the writing is over.
 */
#include "Runtime/Mesh/SpriteTilingMesh.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // Holds copies of what the fill reads, so the job never touches the Sprite. The target is kept
    // alive by the reference that was handed to Generate.
    struct SpriteTilingJobData
    {
        float uvRect[4];  // u0, v0, u1, v1
        float threshold;
        Vector2f spriteSize;
        SharedMeshData* target;
        int32_t drawMode;
        int32_t sliceCount;
        bool adaptive;
        TilingSlice slices[SpriteTilingMesh::kMaxSlices];
    };

    struct Segment
    {
        // 0 for the first border, 1 for the centre, 2 for the second border. It stays with the
        // segment when others are dropped, so ComputeSlices can still form the right slice index
        // from it.
        int number;
        float sourceOffset, sourceLength, outputOffset, outputLength;
    };

    // The used segments of one axis (first border, centre, second border).
    int AxisSegments(float first, float second, float drawSize, float spriteSize, Segment out[3])
    {
        const float sum = first + second;
        const float a = fabsf(drawSize);
        // Borders that don't fit the drawn size shrink by a common factor. With borders 2 and 2, a
        // sprite of 10 and a drawn size of 3, k is 0.75: the borders are drawn 1.5 long each and
        // the centre, at 3 - 4 = -1, drops out.
        const float k = sum > a ? a / sum : 1.0f;
        const float lengths[3][2] = {{first, k * first}, {spriteSize - sum, a - sum}, {second, k * second}};
        float source = 0.0f, output = 0.0f;
        int count = 0;
        for (int s = 0; s < 3; ++s)
        {
            // A segment needs a length in the sprite and on the output. The offsets below still
            // advance past a dropped one: in the example above the second border starts at source
            // 8 (2 + 6) and output 1.5.
            if (lengths[s][0] > 0.0f && lengths[s][1] > 0.0f)
                out[count++] = Segment{s, source, lengths[s][0], output, lengths[s][1]};
            source += lengths[s][0] > 0.0f ? lengths[s][0] : 0.0f;
            output += lengths[s][1] > 0.0f ? lengths[s][1] : 0.0f;
        }
        return count;
    }

    float Tiles(float output, float source, float threshold, bool adaptive, bool rounded)
    {
        float n = output / source;
        // Catches a division by a zero source, including 0 / 0, before the value reaches floorf or
        // ceilf.
        if (!isfinite(n) || n > 65535.0f)
            n = 65535.0f;
        // A continuous axis is counted in whole quads for the allocation but filled from the
        // fraction: output 2.5 over source 1 gives 3 when rounded and 2.5 otherwise.
        if (!adaptive)
            return rounded ? ceilf(n) : n;
        const float f = floorf(n);
        const float tiles = (n - f) > source * threshold ? f + 1.0f : f;
        // At least one adaptive tile remains, however small the output is, because the fill
        // divides the output size by this count.
        return tiles > 1.0f ? tiles : 1.0f;
    }

    void FillGeometry(const SpriteTilingJobData& job)
    {
        VertexData& data = job.target->GetVertexData();
        uint8_t* positions = static_cast<uint8_t*>(data.GetChannelPointer(kShaderChannelVertex));
        uint8_t* uvs = static_cast<uint8_t*>(data.GetChannelPointer(kShaderChannelTexCoord0));
        // A mesh without either channel is left unfilled; RunJob still releases the target and
        // frees the job afterwards.
        if (positions == nullptr || uvs == nullptr)
            return;
        const uint32_t positionStride = data.GetChannelStride(kShaderChannelVertex);
        const uint32_t uvStride = data.GetChannelStride(kShaderChannelTexCoord0);
        uint16_t* indices = reinterpret_cast<uint16_t*>(job.target->m_IndexBuffer.data());
        const float vertexCapacity = (float)data.GetVertexCount();
        // The buffer is sized in bytes and an index takes two of them.
        const float indexCapacity = (float)(job.target->m_IndexBuffer.size() / 2);
        const Vector2f uvOrigin(job.uvRect[0], job.uvRect[1]);
        const Vector2f uvSpan(job.uvRect[2] - job.uvRect[0], job.uvRect[3] - job.uvRect[1]);
        uint32_t v = 0, i = 0;
        auto put = [&](uint32_t at, float x, float y, float u, float w) {
            const Vector3f p(x, y, 0.0f);
            const Vector2f t(u, w);
            memcpy(positions + (size_t)at * positionStride, &p, sizeof(p));
            memcpy(uvs + (size_t)at * uvStride, &t, sizeof(t));
        };
        for (int s = 0; s < job.sliceCount; ++s)
        {
            const TilingSlice& slice = job.slices[s];
            // uA and uB are the texture coordinates of the slice's lower and upper source corners,
            // found by linear interpolation. With u running from 0.25 to 0.75 over a sprite 2
            // units wide, a source position of 0.5 gives 0.25 + 0.5 * 0.5 / 2 = 0.375.
            const Vector2f uA(uvOrigin.x + uvSpan.x * slice.sourcePosition.x / job.spriteSize.x,
                              uvOrigin.y + uvSpan.y * slice.sourcePosition.y / job.spriteSize.y);
            const Vector2f uB(uvOrigin.x + uvSpan.x * (slice.sourcePosition.x + slice.sourceSize.x) / job.spriteSize.x,
                              uvOrigin.y + uvSpan.y * (slice.sourcePosition.y + slice.sourceSize.y) / job.spriteSize.y);
            Vector2f counts(1, 1), tile = slice.outputSize;
            if (job.drawMode == kSpriteDrawModeTiled)
            {
                counts = SpriteTilingMesh::TileCounts(slice, job.threshold, job.adaptive, false);
                // Adaptive tiles stretch to fill the slice evenly, so an output of 5 with 2 tiles
                // makes each 2.5 long. Continuous tiles keep the source size and the last one is
                // cut.
                tile = job.adaptive ? Vector2f(slice.outputSize.x / counts.x, slice.outputSize.y / counts.y)
                                    : slice.sourceSize;
            }
            const float quads = counts.x * counts.y;
            if ((float)v + 4.0f * quads > vertexCapacity || (float)i + 6.0f * quads > indexCapacity)
            {
                char text[256];
                snprintf(text, sizeof(text), "Only allocated %d,%d but needs %d, %d for Sprite tiling generation",
                         (int)vertexCapacity, (int)indexCapacity, (int)((float)v + 4.0f * quads),
                         (int)((float)i + 6.0f * quads));
                ErrorString(text);
                return;
            }
            // With a fractional count the loop makes as many passes as the rounded count: 2.5 runs
            // for 0, 1 and 2.
            for (float r = 0; r < counts.y; r += 1.0f)
            {
                // The drawn part of this row's tiles. For a continuous count of 2.5 it is 1, 1 and
                // then 0.5, and the texture coordinate below is cut by the same share, so the
                // picture is cropped and not squeezed.
                const float fy = counts.y - r > 1.0f ? 1.0f : (job.adaptive ? 1.0f : counts.y - r);
                const float topV = uB.y * fy + uA.y * (1.0f - fy);
                for (float c = 0; c < counts.x; c += 1.0f)
                {
                    const float fx = counts.x - c > 1.0f ? 1.0f : (job.adaptive ? 1.0f : counts.x - c);
                    const float rightU = uB.x * fx + uA.x * (1.0f - fx);
                    const float x0 = slice.outputPosition.x + c * tile.x, x1 = slice.outputPosition.x + (c + fx) * tile.x;
                    const float y0 = slice.outputPosition.y + r * tile.y, y1 = slice.outputPosition.y + (r + fy) * tile.y;
                    put(v + 0, x0, y0, uA.x, uA.y);
                    put(v + 1, x1, y0, rightU, uA.y);
                    put(v + 2, x1, y1, rightU, topV);
                    put(v + 3, x0, y1, uA.x, topV);
                    // Two triangles in clockwise order for a mesh with y up. The casts lose
                    // nothing, since Generate allows at most 65534 vertices and so the highest
                    // index is 65533.
                    const uint16_t quad[6] = {(uint16_t)v, (uint16_t)(v + 2), (uint16_t)(v + 1),
                                              (uint16_t)v, (uint16_t)(v + 3), (uint16_t)(v + 2)};
                    memcpy(indices + i, quad, sizeof(quad));
                    v += 4;
                    i += 6;
                }
            }
        }
    }

    void RunJob(void* userData)
    {
        SpriteTilingJobData* job = static_cast<SpriteTilingJobData*>(userData);
        FillGeometry(*job);
        // Released after the last write, as this may be the final reference to the mesh, and
        // before the job that holds the pointer is deleted.
        job->target->Release();
        MORVA_DELETE(job, kMemTempJobAlloc);
    }

    void SetSingleSubMesh(SharedMeshData& mesh, uint32_t indexCount, uint32_t vertexCount)
    {
        SubMesh subMesh;
        subMesh.indexCount = indexCount;
        subMesh.vertexCount = vertexCount;
        // Replaces whatever sub-meshes the target had, so that its ranges match the buffers just
        // resized.
        mesh.m_SubMeshes.clear();
        mesh.m_SubMeshes.push_back(subMesh);
    }
}

namespace SpriteTilingMesh
{
    Vector2f TileCounts(const TilingSlice& slice, float threshold, bool adaptive, bool rounded)
    {
        return Vector2f(Tiles(slice.outputSize.x, slice.sourceSize.x, threshold, adaptive, rounded),
                        Tiles(slice.outputSize.y, slice.sourceSize.y, threshold, adaptive, rounded));
    }

    void ComputeSlices(const float border[4], const Vector2f& origin, const Vector2f& drawSize,
                       const Vector2f& spriteSize, TilingSlice slices[kMaxSlices], int& sliceCount)
    {
        Segment xs[3], ys[3];
        const int xCount = AxisSegments(border[0], border[2], drawSize.x, spriteSize.x, xs);
        const int yCount = AxisSegments(border[1], border[3], drawSize.y, spriteSize.y, ys);
        // A negative draw size mirrors the rectangle about its origin, while the segments are laid
        // out with positive lengths, so the base moves to the lower edge. With drawSize.x = -4 and
        // a pivot of 0.5 the origin is 2 and the base -2, covering -2 to 2.
        const Vector2f base(origin.x + (drawSize.x < 0.0f ? drawSize.x : 0.0f),
                            origin.y + (drawSize.y < 0.0f ? drawSize.y : 0.0f));
        sliceCount = 0;
        // Rows go from bottom to top and columns from left to right, so the slices come out in
        // rising index order even when some are absent.
        for (int y = 0; y < yCount; ++y)
            for (int x = 0; x < xCount; ++x)
                slices[sliceCount++] = TilingSlice{ys[y].number * 3 + xs[x].number,
                                                   Vector2f(xs[x].sourceOffset, ys[y].sourceOffset),
                                                   Vector2f(xs[x].sourceLength, ys[y].sourceLength),
                                                   Vector2f(base.x + xs[x].outputOffset, base.y + ys[y].outputOffset),
                                                   Vector2f(xs[x].outputLength, ys[y].outputLength)};
    }

    void CountGeometry(float threshold, int drawMode, bool adaptive, const TilingSlice* slices, int sliceCount,
                       int& indexCount, int& vertexCount)
    {
        indexCount = vertexCount = 0;
        for (int s = 0; s < sliceCount; ++s)
        {
            float quads = 1.0f;
            if (drawMode == kSpriteDrawModeTiled)
            {
                const Vector2f tiles = TileCounts(slices[s], threshold, adaptive, true);
                quads = tiles.x * tiles.y;
            }
            vertexCount = (int)((float)vertexCount + 4.0f * quads);
            indexCount = (int)((float)indexCount + 6.0f * quads);
        }
    }

    bool Generate(JobFence& fence, SharedMeshData* target, const Vector2f& drawSize, int drawMode, bool adaptive,
                  const Sprite& sprite, float threshold)
    {
        // Pixels become units here: at 100 pixels per unit a border of 16 pixels is 0.16. The
        // slice layout and the tile counts below work in units.
        const float inverse = 1.0f / sprite.GetPixelsToUnits();
        const Vector4f& b = sprite.GetBorder();
        const float border[4] = {b.x * inverse, b.y * inverse, b.z * inverse, b.w * inverse};
        const Rectf& rect = sprite.GetRect();
        const Vector2f spriteSize(rect.width * inverse, rect.height * inverse);
        const Vector2f& pivot = sprite.GetPivot();
        const Vector2f origin(-(pivot.x * drawSize.x), -(pivot.y * drawSize.y));

        // Allocated before it is known whether a job will run, because the slices are computed
        // straight into it. The fallback at the end has to delete it again.
        SpriteTilingJobData* job = MORVA_NEW(SpriteTilingJobData, kMemTempJobAlloc)();
        job->target = nullptr;
        ComputeSlices(border, origin, drawSize, spriteSize, job->slices, job->sliceCount);
        int indices = 0, vertices = 0;
        CountGeometry(threshold, drawMode, adaptive, job->slices, job->sliceCount, indices, vertices);

        // Stays at the full 0 to 1 range when the sprite has no texture.
        float uv[4] = {0, 0, 1, 1};
        const SpriteRenderData& rd = sprite.GetRenderData();
        if (const Texture2D* texture = rd.GetTexture(); texture != nullptr)
        {
            const SpriteUVParameters parameters{(float)texture->GetGPUWidth(), (float)texture->GetGPUHeight(),
                                                rd.uvTransform, rd.textureRect, rd.textureRectOffset, rect, pivot,
                                                rd.GetPackingRotation()};
            Vector2f lower(0, 0), upper(1, 1);
            // The positions passed are the sprite rectangle's corners in units relative to the
            // pivot, taken at the sprite's own size and not the drawn size.
            ComputeSpriteUV(parameters, -pivot.x * rect.width * inverse, -pivot.y * rect.height * inverse, lower);
            ComputeSpriteUV(parameters, (rect.width - pivot.x * rect.width) * inverse,
                            (rect.height - pivot.y * rect.height) * inverse, upper);
            uv[0] = lower.x;
            uv[1] = lower.y;
            uv[2] = upper.x;
            uv[3] = upper.y;
        }

        if (vertices >= 1 && vertices <= kMaxVertices && indices >= 1 && indices <= kMaxIndices)
        {
            memcpy(job->uvRect, uv, sizeof(uv));
            job->threshold = threshold;
            job->spriteSize = spriteSize;
            job->target = target;
            job->drawMode = drawMode;
            job->adaptive = adaptive;
            // The buffers get their final size before the job is scheduled, since the fill takes
            // raw pointers into them and checks itself against these counts.
            SetSpriteVertexCount(*target, (uint32_t)vertices);
            SetSpriteIndexCount(*target, (uint32_t)indices);
            SetSingleSubMesh(*target, (uint32_t)indices, (uint32_t)vertices);
            // Without workers (tools, start-up) the fill runs here.
            if (GetJobQueue() != nullptr)
                ScheduleJob(fence, &RunJob, job, 0);
            else
                RunJob(job);
            // The job now owns the target reference and itself; neither may be used here after
            // this point.
            return true;
        }

        // Both counts are zero when an axis has no segment, for instance at a draw width of 0.
        // That is an ordinary case and reports nothing.
        if (vertices != 0 && indices != 0)
        {
            char text[256];
            snprintf(text, sizeof(text),
                     "Cannot generate 9 slice most likely because the size is too big. Requires %d vertices and %d "
                     "indices",
                     vertices, indices);
            ErrorString(text);
        }
        SetSpriteVertexCount(*target, 4);
        SetSpriteIndexCount(*target, 6);
        SetSingleSubMesh(*target, 6, 4);
        VertexData& data = target->GetVertexData();
        uint8_t* positions = static_cast<uint8_t*>(data.GetChannelPointer(kShaderChannelVertex));
        uint8_t* uvs = static_cast<uint8_t*>(data.GetChannelPointer(kShaderChannelTexCoord0));
        if (positions != nullptr && uvs != nullptr)
        {
            // Bottom-left, top-left, top-right, bottom-right. This order differs from the one in
            // FillGeometry, so the quad has its own index list below.
            const Vector3f p[4] = {Vector3f(origin.x, origin.y, 0), Vector3f(origin.x, origin.y + drawSize.y, 0),
                                   Vector3f(origin.x + drawSize.x, origin.y + drawSize.y, 0),
                                   Vector3f(origin.x + drawSize.x, origin.y, 0)};
            const Vector2f t[4] = {Vector2f(uv[0], uv[1]), Vector2f(uv[0], uv[3]), Vector2f(uv[2], uv[3]),
                                   Vector2f(uv[2], uv[1])};
            for (int k = 0; k < 4; ++k)
            {
                memcpy(positions + (size_t)k * data.GetChannelStride(kShaderChannelVertex), &p[k], sizeof(Vector3f));
                memcpy(uvs + (size_t)k * data.GetChannelStride(kShaderChannelTexCoord0), &t[k], sizeof(Vector2f));
            }
        }
        static const uint16_t kQuad[6] = {0, 1, 3, 1, 2, 3};
        memcpy(target->m_IndexBuffer.data(), kQuad, sizeof(kQuad));
        // The fence is not touched on this path, so the reference and the job are given up here.
        target->Release();
        MORVA_DELETE(job, kMemTempJobAlloc);
        return false;
    }
}
