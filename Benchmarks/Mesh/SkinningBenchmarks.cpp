// SkinMesh in vertices per second on one core, 1, 2 and 4 bones per vertex with position,
// normal and tangent (the packed 40-byte layout), beside the math core's scalar skinning
// reference over the same vertices, influences and 64 bone matrices; and one frame of the
// skinning phase (UpdateSkinnedMeshes) for 100 renderers of 2000 vertices on a skeleton of 16
// bones, written into mapped buffers of a device that keeps their bytes.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdint.h>

#include <map>
#include <random>
#include <vector>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRendererManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VectorRoutineSets.h"
#include "Runtime/Mesh/Renderers/Skinning.h"
#include "Runtime/Mesh/SharedMeshData.h"

namespace
{
    // Size of the matrix palette. Each random bone index is taken modulo this, so every influence
    // points inside `matrices`.
    constexpr int kSkinBones = 64;

    // Input and output of one skinning run, shared by the routine under test and its scalar
    // reference. The seed is fixed, so two instances built with the same arguments hold identical
    // matrices, vertices and influences, and the two timings can be compared.
    struct SkinWork
    {
        SkinWork(int bonesPerVertex, uint32_t count) : bones(bonesPerVertex), vertices(count)
        {
            std::mt19937 rng(77);
            std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
            matrices.resize(kSkinBones);
            // Near-identity matrices: e % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal,
            // which land within 0.9 to 1.1, while the others stay within -0.1 to 0.1. Skinned
            // values therefore keep about the size of their input.
            for (Matrix4x4f& m : matrices)
                for (int e = 0; e < 16; ++e)
                    m.GetPtr()[e] = e % 5 == 0 ? 1.0f + 0.1f * unit(rng) : 0.1f * unit(rng);
            // Ten floats per vertex: three of position, three of normal, four of tangent, which
            // gives the 40-byte stride set in BM_SkinMesh.
            source.resize((size_t)count * 10);
            for (float& f : source)
                f = unit(rng);
            output.resize(source.size());
            // All three influence forms are filled from one draw, whatever `bones` is: the
            // two-bone form keeps the first two indices at half weight each, the one-bone form the
            // first index alone. The weights of a vertex sum to 1 in both weighted forms.
            for (uint32_t v = 0; v < count; ++v)
            {
                BoneInfluence influence{};
                for (int k = 0; k < 4; ++k)
                {
                    influence.weight[k] = 0.25f;
                    influence.boneIndex[k] = (int32_t)(rng() % kSkinBones);
                }
                four.push_back(influence);
                two.push_back(BoneWeights2{{0.5f, 0.5f}, {influence.boneIndex[0], influence.boneIndex[1]}});
                one.push_back(influence.boneIndex[0]);
            }
        }
        // Picks the array whose element type fits the bone count; any count other than 1 or 2 gets
        // the four-bone form. The pointer is into this object's vectors, so it holds only while
        // the object lives.
        const void* Influences() const
        {
            return bones == 1 ? (const void*)one.data() : bones == 2 ? (const void*)two.data() : (const void*)four.data();
        }

        int bones;
        uint32_t vertices;
        std::vector<Matrix4x4f> matrices;
        std::vector<float> source, output;
        std::vector<BoneInfluence> four;
        std::vector<BoneWeights2> two;
        std::vector<int32_t> one;
    };

    void BM_SkinMesh(benchmark::State& state)
    {
        SkinWork work((int)state.range(0), (uint32_t)state.range(1));
        // `info` holds bare pointers into `work`, which has to outlive the loop. It is filled
        // once, outside the timing.
        SkinMeshInfo info;
        info.cachedPose = work.matrices.data();
        info.boneCount = kSkinBones;
        info.bonesPerVertex = work.bones;
        info.influences = work.Influences();
        info.source = reinterpret_cast<const uint8_t*>(work.source.data());
        info.destination = work.output.data();
        info.stride = 40;
        info.vertexCount = work.vertices;
        info.skinNormals = info.skinTangents = true;
        // Byte offsets within a vertex: the normal follows 12 bytes of position, the tangent
        // follows another 12 of normal, and its 16 bytes end at the stride of 40.
        info.normalOffset = 12;
        info.tangentOffset = 24;
        for (auto _ : state)
        {
            SkinMesh(info);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed((int64_t)state.iterations() * work.vertices);
    }

    void BM_SkinMesh_ScalarReference(benchmark::State& state)
    {
        SkinWork work((int)state.range(0), (uint32_t)state.range(1));
        // The routine is looked up before the loop, so only the skinning itself is timed.
        const VecSkinVerticesFunc reference =
            GetVecRoutineSet(kVecRoutinesScalarReference)->skinVertices[VecSkinVerticesIndex(work.bones, 2)];
        const float* begin = work.source.data();
        for (auto _ : state)
        {
            // The source is passed as a begin and end pointer instead of a vertex count: 2000
            // vertices span 20000 floats.
            reference(work.matrices.data(), begin, begin + work.source.size(), work.Influences(), work.output.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed((int64_t)state.iterations() * work.vertices);
    }

    // Six runs for each benchmark. The order inside Args matters: range(0) is read as the bone
    // count and range(1) as the vertex count. At 40 bytes a vertex the source is 80 KB for the
    // small count and 4 MB for the large one.
    void SkinMeshArguments(benchmark::internal::Benchmark* b)
    {
        b->ArgNames({"bones", "vertices"});
        for (int bones : {1, 2, 4})
            for (int count : {2000, 100000})
                b->Args({bones, count});
    }
    BENCHMARK(BM_SkinMesh)->Apply(SkinMeshArguments);
    BENCHMARK(BM_SkinMesh_ScalarReference)->Apply(SkinMeshArguments);

    // The null device with buffers whose bytes can be mapped.
    class MappingDevice : public GfxDeviceNull
    {
    public:
        GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) override
        {
            GfxBuffer* buffer = GfxDeviceNull::CreateBuffer(desc, initialData, flags);
            // The storage starts zeroed and is keyed by the buffer's address; the initial data is
            // not copied into it.
            m_Bytes[buffer].resize((size_t)desc.size);
            return buffer;
        }
        void DeleteBuffer(GfxBuffer* buffer) override
        {
            // Dropped along with the buffer, so a later buffer at the same address starts with
            // fresh bytes. Erasing a key that is not in the map does nothing.
            m_Bytes.erase(buffer);
            GfxDeviceNull::DeleteBuffer(buffer);
        }
        void* BeginBufferWrite(GfxBuffer* buffer, size_t, size_t) override
        {
            // find, not operator[], so an unknown buffer yields null and no empty entry is added.
            // Map nodes don't move, so a returned pointer survives the creation of other buffers.
            auto found = m_Bytes.find(buffer);
            return found != m_Bytes.end() ? found->second.data() : nullptr;
        }

    private:
        std::map<GfxBuffer*, std::vector<uint8_t>> m_Bytes;
    };

    // Builds the whole scene on each call and tears it down again, since the library may call the
    // function several times while it settles the iteration count.
    void BM_UpdateSkinnedMeshes(benchmark::State& state)
    {
        const int kRenderers = 100, kVertices = 2000, kBones = 16;
        MappingDevice device;
        // Set before any mesh or renderer exists and cleared after the last is destroyed, as the
        // device is a local of this function.
        SetGfxDevice(&device);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::vector<GameObject*> objects;
        std::vector<InstanceID> bones;
        // One skeleton serves all the renderers, which refer to its transforms by instance ID.
        for (int b = 0; b < kBones; ++b)
        {
            GameObject* bone = CreateGameObjectWithComponents("Bone", "Transform", nullptr);
            bone->QueryTransform()->SetPosition(Vector3f(unit(rng), unit(rng), unit(rng)));
            objects.push_back(bone);
            bones.push_back(bone->QueryTransform()->GetInstanceID());
        }
        std::vector<Mesh*> meshes;
        for (int r = 0; r < kRenderers; ++r)
        {
            std::vector<Vector3f> positions, normals;
            std::vector<Vector4f> tangents;
            std::vector<int32_t> indices;
            for (int v = 0; v < kVertices; ++v)
            {
                positions.push_back(Vector3f(unit(rng), unit(rng), unit(rng)));
                normals.push_back(Vector3f(0, 1, 0));
                tangents.push_back(Vector4f(1, 0, 0, 1));
                indices.push_back(v);
            }
            Mesh* mesh = NewMesh();
            mesh->SetVertices(positions.data(), kVertices);
            mesh->SetNormals(normals.data(), kVertices);
            mesh->SetTangents(tangents.data(), kVertices);
            // Whole triangles only: 2000 / 3 * 3 is 1998, so the last two indices are left out.
            mesh->SetTriangles(indices.data(), (uint32_t)(kVertices / 3 * 3), 0, true);
            SharedMeshData& data = mesh->GetWritableSharedMeshData();
            data.m_Skin.resize((size_t)kVertices, BoneInfluence());
            for (BoneInfluence& influence : data.m_Skin)
                for (int k = 0; k < 4; ++k)
                {
                    influence.weight[k] = 0.25f;
                    influence.boneIndex[k] = (int32_t)(rng() % kBones);
                }
            // One bind pose for each of the 16 bones handed to SetBones below; the random indices
            // stay under the same count.
            data.m_BindPose.resize((size_t)kBones, Matrix4x4f::identity);
            // The skin and bind poses were written straight into the shared data, so the caches
            // are cleared by hand afterwards.
            mesh->ClearSkinCaches();
            meshes.push_back(mesh);
            GameObject* body = CreateGameObjectWithComponents("Body", "Transform", nullptr);
            objects.push_back(body);
            SkinnedMeshRenderer* renderer =
                static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(*body, TypeOf<SkinnedMeshRenderer>()));
            renderer->SetMesh(mesh->GetInstanceID());
            renderer->SetBones(bones.data(), bones.size());
            renderer->SetQuality(4);
            // No camera is set up here, so the renderers are told to update without being seen.
            renderer->SetUpdateWhenOffscreen(true);
        }
        // Applies the queued additions, so that the count below and the timed frames see the new
        // renderers.
        GetRendererScene().ApplyPendingAddRemove();
        if (GetSkinnedMeshRendererManager().GetRendererCount() < (size_t)kRenderers)
            state.SkipWithError("the renderers are not in the scene");
        for (auto _ : state)
        {
            UpdateSkinnedMeshes();
            benchmark::ClobberMemory();
        }
        // Items are vertices: 100 * 2000 = 200000 per frame. The cast comes first so that the
        // whole product is computed in 64 bits.
        state.SetItemsProcessed((int64_t)state.iterations() * kRenderers * kVertices);
        // Teardown goes from user to used: the objects with their renderers, then the scene's
        // pending removals, then the meshes, and last the device.
        for (GameObject* object : objects)
            DestroyObjectImmediate(object);
        GetRendererScene().ApplyPendingAddRemove();
        for (Mesh* mesh : meshes)
            DestroyObjectImmediate(mesh);
        SetGfxDevice(nullptr);
    }
    BENCHMARK(BM_UpdateSkinnedMeshes)->Unit(benchmark::kMicrosecond);
}
