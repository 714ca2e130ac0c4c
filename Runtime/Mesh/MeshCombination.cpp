/*
 * Builds one mesh out of sub-meshes of several others. Mesh::CombineMeshes reduces the input to a
 * list of usable instances, hands it to CombineMeshVertices and, if that succeeds, to
 * CombineMeshIndices. Both walk the list in the same order with their own running vertex offset,
 * so indices meet their vertices only while the two passes advance by the same count per instance.
 * The vertex pass sizes the result from all instances before it writes the first one, and the
 * index pass relies on that pass's vertex limit when it narrows indices to 16 bits.
 */
#include "Runtime/Mesh/MeshCombination.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/VertexData.h"

namespace
{
    // With at most 65535 vertices the highest index is 65534, which still fits the uint16_t lists
    // built in CombineMeshIndices.
    enum { kMaxCombinedVertices = 65535 };
    const float kScaleTolerance = 1e-5f;

    // The comparison is exact: the default (1, 1, 0, 0) means no remapping, and any other value,
    // however close, counts as a remap and can add a texture coordinate set to the result.
    bool IsIdentityScaleOffset(const Vector4f& v)
    {
        return v.x == 1.0f && v.y == 1.0f && v.z == 0.0f && v.w == 0.0f;
    }

    // Treats the matrix as affine: the fourth column is added as translation, the bottom row is
    // ignored and there is no perspective divide.
    Vector3f MultiplyPoint(const Matrix4x4f& m, const Vector3f& p)
    {
        return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
    }

    Vector3f Multiply(const Matrix3x3f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
    }

    // Only the sign matters to the caller: negative means the 3x3 part mirrors, for example a
    // scale of (-1, 1, 1) gives -1. Translation plays no part.
    float Determinant3x3(const Matrix4x4f& m)
    {
        return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
               m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
               m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
    }

    // How directions move under a transform: the 3x3 part as it is, divided by its uniform
    // scale, or its inverse transpose with the results made unit length.
    struct DirectionTransform
    {
        explicit DirectionTransform(const Matrix4x4f& transform) : matrix(transform)
        {
            // These are squared column lengths, the squared scale along each axis; a scale of (2,
            // 1, 1) gives 4, 1, 1.
            float lengths[3];
            for (int axis = 0; axis < 3; ++axis)
                lengths[axis] = transform.Get(0, axis) * transform.Get(0, axis) +
                                transform.Get(1, axis) * transform.Get(1, axis) +
                                transform.Get(2, axis) * transform.Get(2, axis);
            // A length near 1 has a square near 1, so no square root is needed here. In this case
            // the matrix stays as copied, and vectors keep whatever length the source gave them.
            bool unscaled = true;
            for (float squared : lengths)
                unscaled &= squared >= 1.0f - kScaleTolerance && squared <= 1.0f + kScaleTolerance;
            if (unscaled)
                return;
            const float longest = fmaxf(lengths[0], fmaxf(lengths[1], lengths[2]));
            const float shortest = fminf(lengths[0], fminf(lengths[1], lengths[2]));
            // The zero test comes first because a flattened axis would make the ratio a division
            // by zero. A uniform scale of 2 gives 4, 4, 4, so the ratio is 1 and every element is
            // multiplied by 1 / sqrt(4) = 0.5.
            if (shortest != 0.0f && longest / shortest < 1.0f + kScaleTolerance)
            {
                const float scale = 1.0f / sqrtf(lengths[0]);
                for (int i = 0; i < 9; ++i)
                    matrix[i] *= scale;
                return;
            }
            // Under uneven scale a normal moved by the plain matrix would no longer be
            // perpendicular to its surface. With scale (2, 1, 1), the normal (0.707, 0.707, 0)
            // becomes (0.354, 0.707, 0), and Apply then brings it to about (0.447, 0.894, 0).
            matrix.InvertTranspose();
            normalize = true;
        }

        Vector3f Apply(const Vector3f& v) const
        {
            const Vector3f moved = Multiply(matrix, v);
            if (!normalize)
                return moved;
            const float length = sqrtf(Dot(moved, moved));
            // A result too short to have a dependable direction becomes zero instead of being
            // divided by a number close to zero.
            return length > kScaleTolerance ? moved / length : Vector3f(0, 0, 0);
        }

        Matrix3x3f matrix;
        // Set only on the inverse transpose route; on the other two routes Apply returns the
        // product without touching its length.
        bool normalize = false;
    };

    // Writes count elements of dimension floats (or 4 bytes for colours) at a stride.
    uint8_t* ChannelAt(VertexData& data, int channel, uint32_t vertex)
    {
        return static_cast<uint8_t*>(data.GetChannelPointer(channel)) + (size_t)data.GetChannelStride(channel) * vertex;
    }

    void StoreFloats(VertexData& data, int channel, uint32_t vertex, const float* values, int dimension)
    {
        memcpy(ChannelAt(data, channel, vertex), values, sizeof(float) * (size_t)dimension);
    }

    // The source's set for destination set k: its own, else its highest below k, else set 0.
    int SourceTexCoordSet(const VertexData& source, int set)
    {
        // For a source holding sets 0 and 1, a request for set 3 ends at set 1, and a request for
        // set 0 looks at set 0 alone.
        for (int s = set; s >= 0; --s)
            if (source.HasChannel(kShaderChannelTexCoord0 + s))
                return s;
        // No set at or below the requested one; the caller then writes zeros.
        return -1;
    }
}

// Works in two passes: the first gathers the vertex total, the union of channels and the widest
// texture coordinates, the second writes each instance behind the previous one. Every instance
// must have a non-null mesh other than destination, since destination is cleared before the
// sources are read; CombineMeshes filters for this.
bool CombineMeshVertices(const dynamic_array<CombineInstance>& instances, Mesh& destination, bool useMatrices)
{
    uint32_t total = 0;
    uint32_t channels = 1u << kShaderChannelVertex;
    VertexChannelFormatAndDimension formats[kShaderChannelCount];
    memcpy(formats, kDefaultVertexChannelFormats, sizeof(formats));
    bool skinned = false;
    uint32_t bindPoseTotal = 0;
    for (const CombineInstance& instance : instances)
    {
        const Mesh& mesh = *instance.mesh;
        const VertexData& data = mesh.GetVertexData();
        // An instance contributes all vertices of its mesh, not just those its sub-mesh uses, so a
        // mesh listed twice for two sub-meshes counts twice.
        total += data.GetVertexCount();
        channels |= data.GetChannelMask();
        for (int set = 0; set < 4; ++set)
            if (data.HasChannel(kShaderChannelTexCoord0 + set))
            {
                uint8_t& dimension = formats[kShaderChannelTexCoord0 + set].dimension;
                // Keeps the widest dimension found, starting from the default format, so no source
                // loses components when stored.
                dimension = dimension > data.GetChannel(kShaderChannelTexCoord0 + set).dimension
                                ? dimension
                                : data.GetChannel(kShaderChannelTexCoord0 + set).dimension;
            }
        const bool hasSet0 = data.HasChannel(kShaderChannelTexCoord0);
        const uint8_t set0 = data.GetChannel(kShaderChannelTexCoord0).dimension;
        // A lightmap remap needs a set 1 to be written to. If the mesh has only set 0, set 1 is
        // added and later filled from set 0 with the scale and offset applied, so it must be at
        // least as wide as set 0. Set 2 gets the same treatment below for the realtime lightmap.
        if (hasSet0 && !data.HasChannel(kShaderChannelTexCoord1) && !IsIdentityScaleOffset(instance.lightmapScaleOffset))
        {
            channels |= 1u << kShaderChannelTexCoord1;
            if (formats[kShaderChannelTexCoord1].dimension < set0)
                formats[kShaderChannelTexCoord1].dimension = set0;
        }
        if (hasSet0 && !data.HasChannel(kShaderChannelTexCoord2) &&
            !IsIdentityScaleOffset(instance.realtimeLightmapScaleOffset))
        {
            channels |= 1u << kShaderChannelTexCoord2;
            if (formats[kShaderChannelTexCoord2].dimension < set0)
                formats[kShaderChannelTexCoord2].dimension = set0;
        }
        const SharedMeshData& shared = mesh.GetSharedMeshData();
        // One instance with both skin and bind poses makes the whole result skinned. Bind poses
        // are counted for every instance, matching the copy loop, which also advances by every
        // instance's poses.
        skinned |= !shared.m_Skin.empty() && !shared.m_BindPose.empty();
        bindPoseTotal += (uint32_t)shared.m_BindPose.size();
    }
    // This test has to stay ahead of destination.Clear, because a refused combination must leave
    // the destination untouched.
    if (total > kMaxCombinedVertices)
    {
        char text[160];
        snprintf(text, sizeof(text), "Cannot combine meshes: the result would have %u vertices, more than 65535", total);
        ErrorStringObject(text, destination.GetInstanceID());
        return false;
    }
    // A set missing from a source is filled from a lower one, so no set may be narrower than the
    // set before it. Going upwards carries the width along: dimensions 4, 2, 2, 2 become 4, 4, 4,
    // 4.
    for (int set = 1; set < 4; ++set)
        if (formats[kShaderChannelTexCoord0 + set].dimension < formats[kShaderChannelTexCoord0 + set - 1].dimension)
            formats[kShaderChannelTexCoord0 + set].dimension = formats[kShaderChannelTexCoord0 + set - 1].dimension;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        formats[channel].format = kDefaultVertexChannelFormats[channel].format;

    destination.Clear(true);
    uint32_t streams[kMaxVertexStreams];
    destination.GetStreamLayout(streams);
    destination.ResizeVertices(total, channels, channels, formats, streams);
    SharedMeshData& target = destination.GetWritableSharedMeshData();
    VertexData& out = target.GetVertexData();
    if (skinned)
    {
        target.m_Skin.resize(total, BoneInfluence());
        target.m_BindPose.resize(bindPoseTotal, Matrix4x4f::identity);
        destination.m_BoneNameHashes.resize(bindPoseTotal, 0u);
    }

    // Scratch buffers shared by all instances and resized without filling. They hold stale values
    // until a channel is read into them, hence the has checks before each use.
    dynamic_array<Vector3f> vectors(kMemTempAlloc);
    dynamic_array<Vector4f> wide(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    uint32_t offset = 0, poseOffset = 0;
    for (const CombineInstance& instance : instances)
    {
        const Mesh& mesh = *instance.mesh;
        const VertexData& source = mesh.GetVertexData();
        const uint32_t count = source.GetVertexCount();
        vectors.resize_without_fill(count);
        wide.resize_without_fill(count);

        mesh.GetPositions(vectors.data());
        // Positions must be stored before normals are fetched, because both pass through the same
        // vectors buffer.
        for (uint32_t i = 0; i < count; ++i)
        {
            const Vector3f p = useMatrices ? MultiplyPoint(instance.transform, vectors[i]) : vectors[i];
            StoreFloats(out, kShaderChannelVertex, offset + i, &p.x, 3);
        }

        const DirectionTransform directions(instance.transform);
        if ((channels & (1u << kShaderChannelNormal)) != 0)
        {
            const bool has = source.HasChannel(kShaderChannelNormal);
            if (has)
                mesh.GetChannel(kShaderChannelNormal, {kChannelFormatFloat, 3}, vectors.data(), count);
            for (uint32_t i = 0; i < count; ++i)
            {
                Vector3f n = has ? vectors[i] : Vector3f(0, 1, 0);
                if (has && useMatrices)
                    n = directions.Apply(n);
                StoreFloats(out, kShaderChannelNormal, offset + i, &n.x, 3);
            }
        }
        if ((channels & (1u << kShaderChannelTangent)) != 0)
        {
            const bool has = source.HasChannel(kShaderChannelTangent);
            if (has)
                mesh.GetChannel(kShaderChannelTangent, {kChannelFormatFloat, 4}, wide.data(), count);
            for (uint32_t i = 0; i < count; ++i)
            {
                Vector4f t = has ? wide[i] : Vector4f(1, 0, 0, 1);
                if (has && useMatrices)
                {
                    const Vector3f moved = directions.Apply(Vector3f(t.x, t.y, t.z));
                    // Only x, y and z are a direction; w carries the handedness sign and is passed
                    // through unchanged.
                    t = Vector4f(moved.x, moved.y, moved.z, t.w);
                }
                StoreFloats(out, kShaderChannelTangent, offset + i, &t.x, 4);
            }
        }
        for (int set = 0; set < 4; ++set)
        {
            const int channel = kShaderChannelTexCoord0 + set;
            if ((channels & (1u << channel)) == 0)
                continue;
            const int dimension = formats[channel].dimension;
            const int from = SourceTexCoordSet(source, set);
            const int fromDimension = from >= 0 ? source.GetChannel(kShaderChannelTexCoord0 + from).dimension : 0;
            // Always read as four floats, but only the components the source really has are used
            // below. A two-component source in a four-component set therefore gives (u, v, 0, 0).
            if (from >= 0)
                mesh.GetChannel(kShaderChannelTexCoord0 + from, {kChannelFormatFloat, (uint8_t)4}, wide.data(), count);
            const Vector4f* scaleOffset = set == 1 ? &instance.lightmapScaleOffset
                                          : set == 2 ? &instance.realtimeLightmapScaleOffset
                                                     : nullptr;
            // Applies whether the set is the source's own or borrowed from a lower one. With scale
            // and offset (0.5, 0.5, 0.25, 0), the coordinate (1, 1) becomes (0.75, 0.5).
            const bool remap = scaleOffset != nullptr && dimension >= 2 && !IsIdentityScaleOffset(*scaleOffset);
            for (uint32_t i = 0; i < count; ++i)
            {
                float uv[4] = {0, 0, 0, 0};
                for (int c = 0; c < fromDimension && c < 4; ++c)
                    uv[c] = (&wide[i].x)[c];
                if (remap)
                {
                    uv[0] = scaleOffset->z + scaleOffset->x * uv[0];
                    uv[1] = scaleOffset->w + scaleOffset->y * uv[1];
                }
                StoreFloats(out, channel, offset + i, uv, dimension);
            }
        }
        if ((channels & (1u << kShaderChannelColor)) != 0)
        {
            const bool has = source.HasChannel(kShaderChannelColor);
            colors.resize_without_fill(count);
            if (has)
                mesh.GetColors32(colors.data());
            for (uint32_t i = 0; i < count; ++i)
            {
                // White leaves the look unchanged where a shader multiplies by vertex colour, so
                // meshes without colours can join coloured ones.
                const ColorRGBA32 color = has ? colors[i] : ColorRGBA32(255, 255, 255, 255);
                memcpy(ChannelAt(out, kShaderChannelColor, offset + i), &color, 4);
            }
        }
        const SharedMeshData& shared = mesh.GetSharedMeshData();
        if (skinned)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                BoneInfluence influence = BoneInfluence();
                // Instances without skin, or with fewer influences than vertices, keep the default
                // influence for the remaining vertices.
                if (i < shared.m_Skin.size())
                {
                    influence = shared.m_Skin[i];
                    // Bone indices point into the instance's own bind poses, which now start at
                    // poseOffset. If the first instance has 3 poses, bone 1 of the second becomes
                    // 4.
                    for (int32_t& bone : influence.boneIndex)
                        bone += (int32_t)poseOffset;
                }
                target.m_Skin[offset + i] = influence;
            }
            const uint32_t poses = (uint32_t)shared.m_BindPose.size();
            for (uint32_t p = 0; p < poses; ++p)
            {
                target.m_BindPose[poseOffset + p] = shared.m_BindPose[p];
                // Hashes are matched to poses by position, so a list of another length cannot be
                // paired up and zeros are stored.
                destination.m_BoneNameHashes[poseOffset + p] =
                    mesh.m_BoneNameHashes.size() == poses ? mesh.m_BoneNameHashes[p] : 0u;
            }
            poseOffset += poses;
        }
        // Must advance exactly as the offset in CombineMeshIndices does, or triangles would refer
        // to another instance's vertices.
        offset += count;
    }
    if (!instances.empty())
        destination.m_RootBoneNameHash = instances[0].mesh->m_RootBoneNameHash;
    destination.SetChannelsDirty(channels, false);
    return true;
}

// Call it after CombineMeshVertices has returned true for the same list. When merging, all
// triangles gather in one list that is set once at the end; otherwise each instance's list is set
// as its own sub-mesh.
void CombineMeshIndices(const dynamic_array<CombineInstance>& instances, Mesh& destination, bool mergeSubMeshes)
{
    dynamic_array<int32_t> triangles(kMemTempAlloc);
    dynamic_array<uint16_t> merged(kMemTempAlloc);
    dynamic_array<uint16_t> own(kMemTempAlloc);
    destination.SetSubMeshCount(mergeSubMeshes ? 1u : (uint32_t)instances.size(), true);
    uint32_t offset = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const CombineInstance& instance = instances[i];
        instance.mesh->GetTriangles(triangles, (uint32_t)instance.subMeshIndex);
        dynamic_array<uint16_t>& list = mergeSubMeshes ? merged : own;
        if (!mergeSubMeshes)
            list.clear();
        // Marks where this instance begins in the merged list, so that the reversal below leaves
        // earlier instances alone.
        const size_t start = list.size();
        // The total was checked against 16 bits before the vertices were written.
        for (int32_t index : triangles)
            list.push_back((uint16_t)(index + (int32_t)offset));
        // A mirroring transform flips every triangle's winding.
        if (Determinant3x3(instance.transform) < 0.0f)
            for (size_t a = start, b = list.size(); a + 1 < b; ++a, --b)
            {
                const uint16_t swap = list[a];
                list[a] = list[b - 1];
                list[b - 1] = swap;
            }
        if (!mergeSubMeshes)
            destination.SetIndices(list.data(), (uint32_t)list.size(), (uint32_t)i, kMeshTopologyTriangles,
                                   kSetIndices16Bit);
        // Counts the whole mesh, as the vertex pass did, even though only one sub-mesh was read.
        offset += instance.mesh->GetVertexCount();
    }
    if (mergeSubMeshes)
        destination.SetIndices(merged.data(), (uint32_t)merged.size(), 0, kMeshTopologyTriangles, kSetIndices16Bit);
}

void Mesh::CombineMeshes(const CombineInstance* instances, size_t count, bool mergeSubMeshes, bool useMatrices)
{
    char text[512];
    if (!GetIsReadable())
    {
        snprintf(text, sizeof(text), "Cannot combine into mesh that does not allow access: %s", GetName());
        ErrorStringObject(text, GetInstanceID());
        return;
    }
    // Unmerged sub-mesh numbers follow this filtered list, not the caller's array: if the second
    // of three instances is skipped, the third becomes sub-mesh 1. If nothing is usable, the
    // destination still ends up cleared.
    dynamic_array<CombineInstance> usable(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            snprintf(text, sizeof(text), "Combine mesh instance %zu is null.", i);
            WarningStringObject(text, GetInstanceID());
            continue;
        }
        // Stops the whole call instead of skipping the instance, since clearing the destination
        // would wipe out this source as well.
        if (mesh == this)
        {
            snprintf(text, sizeof(text), "Cannot combine into a mesh that is also in the CombineInstances input: %s",
                     GetName());
            ErrorStringObject(text, GetInstanceID());
            return;
        }
        if (instance.subMeshIndex < 0 || (uint32_t)instance.subMeshIndex >= mesh->GetSubMeshCount())
        {
            snprintf(text, sizeof(text), "Submesh index %d is invalid for mesh %s.", instance.subMeshIndex,
                     mesh->GetName());
            WarningStringObject(text, mesh->GetInstanceID());
            continue;
        }
        if (!mesh->GetIsReadable())
        {
            snprintf(text, sizeof(text), "Cannot combine mesh that does not allow access: %s", mesh->GetName());
            WarningStringObject(text, mesh->GetInstanceID());
            continue;
        }
        // Empty meshes are dropped without a message, as they have nothing to add.
        if (mesh->GetVertexCount() == 0)
            continue;
        usable.push_back(instance);
    }
    if (!CombineMeshVertices(usable, *this, useMatrices))
        return;
    CombineMeshIndices(usable, *this, mergeSubMeshes);
    // Bounds depend on the new geometry, so they are recalculated once both passes are done.
    RecalculateBounds();
    MakeVertexFormatsSupported();
}
