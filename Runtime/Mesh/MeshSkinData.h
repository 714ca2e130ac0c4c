#pragma once
// [SECTION] Mesh skin data: what skinning and skinned bounds need of a mesh's bones beyond
// the stored influences (the Mesh members GetBoneWeights, ValidateBoneIndices and
// GetBonesBounds, made lazily and kept until Mesh::ClearSkinCaches).
//
//   const BoneWeights2* two = static_cast<const BoneWeights2*>(mesh.GetBoneWeights(2));
//   const dynamic_array<MinMaxAABB>& boxes = mesh.GetBonesBounds();   // empty: bad indices

#include <stddef.h>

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
