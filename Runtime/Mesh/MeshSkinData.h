#pragma once
// [SECTION] Mesh skin data: what skinning and skinned bounds need of a mesh's bones beyond
// the stored influences (the Mesh members GetBoneWeights, ValidateBoneIndices and
// GetBonesBounds, made lazily and kept until Mesh::ClearSkinCaches), and blend shapes
// applied to vertices.
//
//   const BoneWeights2* two = static_cast<const BoneWeights2*>(mesh.GetBoneWeights(2));
//   const dynamic_array<MinMaxAABB>& boxes = mesh.GetBonesBounds();   // empty: bad indices

#include <stddef.h>
#include <stdint.h>

struct BlendShapeData;
struct BoneInfluence;
struct Matrix4x4f;
struct MinMaxAABB;
struct Vector3f;

// A box nothing has extended yet: +infinity minimum, -infinity maximum.
MinMaxAABB EmptyBoneBounds();
// Every vertex (with its blend-shape reach when there are shape vertices) transformed by the
// bind pose of each bone it has a positive weight for extends that bone's box. Bone indices
// must be valid for the bind poses (Mesh::ValidateBoneIndices).
void ComputeBonesBounds(const Matrix4x4f* bindPoses, const Vector3f* positions, const BoneInfluence* influences,
                        size_t vertexCount, const BlendShapeData& shapes, MinMaxAABB* out);

class VertexData;

// The frames a channel weight selects and their factors (factor above 0.0001, at most 1):
// below the first full weight (or with one frame) frame 0 at weight / f[0]; otherwise the two
// frames around the weight, blended linearly. Calls apply(shape index, factor).
template<class Apply>
void ForEachBlendShapeFrame(const float* fullWeights, int firstShape, int frameCount, float weight, Apply&& apply)
{
    auto applyFrame = [&](int frame, float factor) {
        if (factor > 0.0001f)
            apply(firstShape + frame, factor < 1.0f ? factor : 1.0f);
    };
    if (frameCount < 1 || !(weight > 0.0001f))
        return;
    const float* f = fullWeights + firstShape;
    if (frameCount == 1 || weight < f[0])
    {
        applyFrame(0, weight / f[0]);
        return;
    }
    int j = 0;
    while (j < frameCount - 2 && f[j + 1] < weight)
        ++j;
    const float t = (weight - f[j]) / (f[j + 1] - f[j]);
    applyFrame(j, 1.0f - t);
    applyFrame(j + 1, t);
}

// out (the base's layout, float positions, normals and tangents) gets the base vertices plus
// every channel's weighted shape deltas; weights beyond weightCount count as 0.
void ApplyBlendShapes(const VertexData& base, const BlendShapeData& shapes, const float* weights, int weightCount,
                      VertexData& out);

// The same channel and frame choice for four sampled base vertices (particle emission from a
// mesh): positions[k] (and normals[k] when normals is non-null and the shape has normals)
// get the weighted deltas of samples[k]. Each shape's vertices are in ascending base-vertex
// order, so a sample is found by bisection.
void ApplyBlendShapesToSamples(const BlendShapeData& shapes, const float* weights, int weightCount,
                               const uint32_t samples[4], Vector3f positions[4], Vector3f* normals);
