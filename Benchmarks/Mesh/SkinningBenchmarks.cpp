// SkinMesh in vertices per second on one core, 1, 2 and 4 bones per vertex with position,
// normal and tangent (the packed 40-byte layout), beside the math core's scalar skinning
// reference over the same vertices, influences and 64 bone matrices.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VectorRoutineSets.h"
#include "Runtime/Mesh/Renderers/Skinning.h"
#include "Runtime/Mesh/SharedMeshData.h"

namespace
{
    constexpr int kSkinBones = 64;

    struct SkinWork
    {
        SkinWork(int bonesPerVertex, uint32_t count) : bones(bonesPerVertex), vertices(count)
        {
            std::mt19937 rng(77);
            std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
            matrices.resize(kSkinBones);
            for (Matrix4x4f& m : matrices)
                for (int e = 0; e < 16; ++e)
                    m.GetPtr()[e] = e % 5 == 0 ? 1.0f + 0.1f * unit(rng) : 0.1f * unit(rng);
            source.resize((size_t)count * 10);
            for (float& f : source)
                f = unit(rng);
            output.resize(source.size());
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
        const VecSkinVerticesFunc reference =
            GetVecRoutineSet(kVecRoutinesScalarReference)->skinVertices[VecSkinVerticesIndex(work.bones, 2)];
        const float* begin = work.source.data();
        for (auto _ : state)
        {
            reference(work.matrices.data(), begin, begin + work.source.size(), work.Influences(), work.output.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed((int64_t)state.iterations() * work.vertices);
    }

    void SkinMeshArguments(benchmark::internal::Benchmark* b)
    {
        b->ArgNames({"bones", "vertices"});
        for (int bones : {1, 2, 4})
            for (int count : {2000, 100000})
                b->Args({bones, count});
    }
    BENCHMARK(BM_SkinMesh)->Apply(SkinMeshArguments);
    BENCHMARK(BM_SkinMesh_ScalarReference)->Apply(SkinMeshArguments);
}
