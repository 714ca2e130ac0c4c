// The animation data against plain yardsticks.
//   Binding: BindSkeletonTransforms over a 100-bone hierarchy (a binary tree of named
//   transforms, every node wanted), beside a walk of the same hierarchy that computes the
//   same path hashes and finds each in a std::unordered_map. Aim: within 3 times the map.
//   Loading: a clip of 5,000 keys (float curves, an event, a muscle clip with a 5,000-word
//   streamed part) read from its binary stream by the clip's own entry point, beside memcpy
//   of the same bytes. Counters: bytes per second, and the muscle blob's blocks per read
//   (one: the stored size is reserved once). Aim: within 4 times memcpy's time. "ReadOnly"
//   leaves the clips' construction and destruction out of the timing. Argument 0 reads the
//   memory stream's 256-byte windows, 1 the 7168-byte windows a serialized file is loaded
//   through.
#include <benchmark/benchmark.h>

#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Animation/Avatar/AvatarBindings.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace animation_data_benchmarks
{
    constexpr uint32_t kBones = 100;
    constexpr int kFloatCurves = 50;
    constexpr int kKeysPerCurve = 100;  // 5,000 keys
    constexpr uint32_t kStreamedWords = 5000;

    // [SECTION] Binding
    struct Hierarchy
    {
        GameObject* root = nullptr;
        std::vector<Transform*> bones;
        std::vector<uint32_t> pathIDs;
        kinetra::memory::ChainedAllocator blob{kinetra::memory::ChainedAllocator::kDefaultBlockSize, kMemAnimation};
        kinetra::AvatarConstant* avatar = nullptr;

        Hierarchy()
        {
            root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
            std::vector<uint32_t> running;
            std::vector<int32_t> parents;
            for (uint32_t i = 0; i < kBones; ++i)
            {
                const std::string name = "Bone" + std::to_string(i);
                GameObject* bone = CreateGameObjectWithComponents(name.c_str(), "Transform", nullptr);
                const int32_t parent = i == 0 ? -1 : (int32_t)(i - 1) / 2;
                bone->QueryTransform()->SetParent(parent < 0 ? root->QueryTransform() : bones[(size_t)parent], false);
                bones.push_back(bone->QueryTransform());
                running.push_back(AppendPathHash(parent < 0 ? kPathHashStart : running[(size_t)parent], name.c_str()));
                pathIDs.push_back(~running.back());
                parents.push_back(parent);
            }
            avatar = kinetra::NewConstant<kinetra::AvatarConstant>(blob);
            kinetra::Skeleton* skeleton = kinetra::CreateSkeleton(kBones, 0, blob);
            int32_t* human = kinetra::NewConstantArray<int32_t>(blob, kBones);
            for (uint32_t i = 0; i < kBones; ++i)
            {
                skeleton->m_Node[i].m_ParentId = parents[i];
                skeleton->m_ID[i] = pathIDs[i];
                human[i] = (int32_t)i;
            }
            avatar->m_AvatarSkeleton.Set(skeleton);
            avatar->m_HumanSkeletonIndexArray.Set(human);
            avatar->m_HumanSkeletonIndexCount = kBones;
        }
        ~Hierarchy() { DestroyObjectImmediate(root); }
    };

    void BM_BindSkeletonTransforms(benchmark::State& state)
    {
        Hierarchy hierarchy;
        kinetra::memory::KinetraAllocator allocator(kMemAnimation);
        for (auto _ : state)
        {
            AvatarTransformBinding* binding =
                BindSkeletonTransforms(*hierarchy.root->QueryTransform(), *hierarchy.avatar, allocator);
            benchmark::DoNotOptimize(binding->boundTransforms);
            DestroyAvatarTransformBinding(binding, allocator);
        }
        state.counters["bones/s"] = benchmark::Counter((double)state.iterations() * kBones, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_BindSkeletonTransforms);

    void WalkAndLookUp(Transform& transform, uint32_t running, const std::unordered_map<uint32_t, int32_t>& nodes,
                       std::vector<Transform*>& bound)
    {
        const auto found = nodes.find(~running);
        if (found != nodes.end())
            bound[(size_t)found->second] = &transform;
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
        {
            Transform& child = transform.GetChild(i);
            WalkAndLookUp(child, AppendPathHash(running, child.GetName()), nodes, bound);
        }
    }

    void BM_UnorderedMapPathLookup(benchmark::State& state)
    {
        Hierarchy hierarchy;
        std::unordered_map<uint32_t, int32_t> nodes;
        for (uint32_t i = 0; i < kBones; ++i)
            nodes[hierarchy.pathIDs[i]] = (int32_t)i;
        for (auto _ : state)
        {
            std::vector<Transform*> bound(kBones, nullptr);
            WalkAndLookUp(*hierarchy.root->QueryTransform(), kPathHashStart, nodes, bound);
            benchmark::DoNotOptimize(bound.data());
        }
        state.counters["bones/s"] = benchmark::Counter((double)state.iterations() * kBones, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_UnorderedMapPathLookup);

    // [SECTION] Loading
    dynamic_array<uint8_t> WriteClip()
    {
        AnimationClip clip;
        clip.SetName("Walk");
        for (int c = 0; c < kFloatCurves; ++c)
        {
            FloatCurve& curve = clip.m_FloatCurves.emplace_back();
            curve.attribute = "m_Value" + core::string(std::to_string(c).c_str());
            curve.path = "Root/Bone";
            dynamic_array<Keyframe<float>> keys(kMemTempAlloc);
            for (int k = 0; k < kKeysPerCurve; ++k)
                keys.push_back(Keyframe<float>((float)k / 30.0f, (float)(k * c)));
            curve.curve.AssignSorted(keys.data(), kKeysPerCurve);
            GenericBinding binding{};
            binding.path = 1000u + (uint32_t)c;
            binding.attribute = (uint32_t)c;
            binding.classID = 114;
            clip.m_ClipBindingConstant.genericBindings.push_back(binding);
        }
        clip.m_Events.emplace_back().functionName = "Step";
        // A first write makes the default muscle clip; give it a streamed part, measure the
        // blob a read lays out (one read into a single large block) and store that size, as
        // stored clips carry it.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToMemory(clip, bytes);
        kinetra::Clip* runtime = clip.GetMuscleClip()->m_Clip.Get();
        uint32_t* words = kinetra::NewConstantArray<uint32_t>(clip.m_ClipAllocator, kStreamedWords);
        for (uint32_t i = 0; i < kStreamedWords; ++i)
            words[i] = i * 2654435761u;
        runtime->m_StreamedClip.data.Set(words);
        runtime->m_StreamedClip.dataSize = kStreamedWords;
        // The measuring read's blob must fit one block: the muscle clip's stream plus the
        // rest of the clip's hold more bytes than its in-memory layout takes.
        clip.SetMuscleClipSize(1u << 20);
        WriteObjectToMemory(clip, bytes);
        AnimationClip measure;
        ReadObjectFromMemory(measure, bytes);
        const kinetra::memory::ChainedAllocator::BlockHeader* first = measure.m_ClipAllocator.GetFirstBlock();
        clip.SetMuscleClipSize(first->next == nullptr ? (uint32_t)(measure.m_ClipAllocator.GetCursor() - first->payload) : 0);
        WriteObjectToMemory(clip, bytes);
        return bytes;
    }

    uint32_t CountBlocks(const kinetra::memory::ChainedAllocator& allocator)
    {
        uint32_t blocks = 0;
        for (const kinetra::memory::ChainedAllocator::BlockHeader* block = allocator.GetFirstBlock(); block != nullptr;
             block = block->next)
            ++blocks;
        return blocks;
    }

    // The persistent manager's stream cache block.
    constexpr size_t kFileBlockSize = 7168;

    // A written clip and its reads: argument 0 through the memory stream's 256-byte
    // windows, 1 through a serialized file's 7168-byte ones.
    struct ClipSource
    {
        dynamic_array<uint8_t> bytes = WriteClip();
        std::vector<uint8_t*> blocks;

        ClipSource()
        {
            for (size_t at = 0; at < bytes.size(); at += kFileBlockSize)
                blocks.push_back(bytes.data() + at);
        }

        void Read(AnimationClip& clip, int64_t fileBlocks) const
        {
            if (fileBlocks == 0)
            {
                ReadObjectFromMemory(clip, bytes);
                return;
            }
            MemoryCacherReadBlocks cacher(blocks.data(), (int32_t)bytes.size(), kFileBlockSize);
            BinaryReadTransfer transfer(kNoTransferFlags, nullptr, clip.GetMemoryLabel());
            transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
            clip.TransferBinaryRead(transfer);
            transfer.GetCachedReader().End();
        }
    };

    void BM_LoadClip(benchmark::State& state)
    {
        const ClipSource source;
        uint64_t blocks = 0;
        for (auto _ : state)
        {
            AnimationClip clip;
            source.Read(clip, state.range(0));
            blocks += CountBlocks(clip.m_ClipAllocator);
            benchmark::DoNotOptimize(clip.m_FloatCurves.data());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)source.bytes.size());
        state.counters["blobBlocks"] = (double)blocks / (double)state.iterations();
        state.counters["bytes"] = (double)source.bytes.size();
    }
    BENCHMARK(BM_LoadClip)->Arg(0)->Arg(1);

    // The same reads with the clips' construction and destruction outside the timing: a
    // batch of fresh clips is read, then destroyed with the clock stopped.
    void BM_LoadClipReadOnly(benchmark::State& state)
    {
        const ClipSource source;
        constexpr int kBatch = 64;
        std::vector<AnimationClip*> clips;
        int next = kBatch;
        for (auto _ : state)
        {
            if (next == kBatch)
            {
                state.PauseTiming();
                for (AnimationClip* clip : clips)
                    delete clip;
                clips.clear();
                for (int i = 0; i < kBatch; ++i)
                    clips.push_back(new AnimationClip());
                next = 0;
                state.ResumeTiming();
            }
            source.Read(*clips[(size_t)next], state.range(0));
            benchmark::DoNotOptimize(clips[(size_t)next]->m_FloatCurves.data());
            ++next;
        }
        for (AnimationClip* clip : clips)
            delete clip;
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)source.bytes.size());
    }
    BENCHMARK(BM_LoadClipReadOnly)->Arg(0)->Arg(1);

    void BM_MemcpyClipBytes(benchmark::State& state)
    {
        const dynamic_array<uint8_t> bytes = WriteClip();
        for (auto _ : state)
        {
            std::vector<uint8_t> copy(bytes.size());
            memcpy(copy.data(), bytes.data(), bytes.size());
            benchmark::DoNotOptimize(copy.data());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
    }
    BENCHMARK(BM_MemcpyClipBytes);
}
