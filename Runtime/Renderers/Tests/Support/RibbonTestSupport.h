#pragma once
// Test support for the line and trail renderers: a device stand-in that runs the scheduled
// geometry jobs into memory the test reads (at once or when the test says), and an
// animation module that keeps the binding it is given.

#include <vector>

#include "Runtime/Core/Startup/AnimationBinding.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Renderers/Lines/LineGeometry.h"

namespace ribbontest
{
    // Runs the scheduled geometry jobs into its own vertex memory, at once or when told.
    class GeometryCaptureDevice : public RecordingGfxDevice
    {
    public:
        void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* jobFunction, GeometryJobCombineFunc* combineFunction,
                                            void (*)(void*), DynamicVBOGeometryJobInstruction* jobs, int count, int,
                                            DynamicChunkHandle* outChunk) override
        {
            ++scheduleCalls;
            jobCounts.push_back(count);
            size_t total = 0;
            for (int i = 0; i < count; ++i)
                total += jobs[i].vertexCount;
            vertices.assign(total, LineVertex{});
            size_t offset = 0;
            for (int i = 0; i < count; ++i)
            {
                jobs[i].vertexPointer = vertices.data() + offset;
                offset += jobs[i].vertexCount;
            }
            m_Function = jobFunction;
            m_Combine = combineFunction;
            m_Jobs = jobs;
            m_Count = count;
            outChunk->chunkID = 77;
            outChunk->frameStamp = (uint32_t)scheduleCalls;
            if (noChunk)
                combineFunction(jobs);  // as a device without a chunk: no job runs
            else if (!deferJobs)
                RunJobs();
        }

        void RunJobs()
        {
            for (int i = 0; i < m_Count; ++i)
                m_Function(&m_Jobs[i]);
            m_Combine(m_Jobs);
            m_Count = 0;
        }

        bool deferJobs = false;
        bool noChunk = false;
        int scheduleCalls = 0;
        std::vector<int> jobCounts;
        std::vector<LineVertex> vertices;

    private:
        GeometryJobFunc* m_Function = nullptr;
        GeometryJobCombineFunc* m_Combine = nullptr;
        DynamicVBOGeometryJobInstruction* m_Jobs = nullptr;
        int m_Count = 0;
    };

    class WidthAnimation : public IAnimation
    {
    public:
        bool BindSkeletonIndices(Animator&, const uint32_t*, int, int16_t*) override { return false; }
        void RegisterBinding(const TypeRecord& type, int index, IAnimationBinding& binding) override
        {
            registeredType = &type;
            kind = index;
            registered = &binding;
        }
        JobFence* GetEvaluationFence(Animator&) override { return nullptr; }
        Animator* GetAnimator(GameObject&) override { return nullptr; }
        Object& GetAnimatorObject(Animator& animator) override { return *reinterpret_cast<Object*>(&animator); }
        void ComputeSkinPose(const SkinPoseRequest&) override {}

        const TypeRecord* registeredType = nullptr;
        int kind = -1;
        IAnimationBinding* registered = nullptr;
    };
}
