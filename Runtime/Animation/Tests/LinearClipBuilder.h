#pragma once
// Test support without a test framework (scenarios use it too): a dense two-frame muscle
// clip, one curve per value, linear from 0 to the value over one second, on the generic
// bindings given.

#include <stdint.h>

#include <new>
#include <vector>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Core/Startup/AnimationBinding.h"

namespace animtest
{
    // One curve per value of `to`, linear from 0 over one second, on the bindings given.
    inline AnimationClip* MakeLinearClip(const std::vector<GenericBinding>& bindings, const std::vector<float>& to)
    {
        const uint32_t curves = (uint32_t)to.size();
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateInstanceOfType(::TypeOf<AnimationClip>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        kinetra::memory::ChainedAllocator& a = clip->m_ClipAllocator;
        kinetra::ClipMuscleConstant* muscle = new (a.Allocate(sizeof(kinetra::ClipMuscleConstant),
                                                              alignof(kinetra::ClipMuscleConstant))) kinetra::ClipMuscleConstant();
        kinetra::Clip* data = new (a.Allocate(sizeof(kinetra::Clip), alignof(kinetra::Clip))) kinetra::Clip();
        float* samples = static_cast<float*>(a.Allocate(2 * curves * sizeof(float), alignof(float)));
        for (uint32_t i = 0; i < curves; ++i)
        {
            samples[i] = 0.0f;
            samples[curves + i] = to[i];
        }
        data->m_DenseClip.m_FrameCount = 2;
        data->m_DenseClip.m_CurveCount = curves;
        data->m_DenseClip.m_SampleRate = 1.0f;
        data->m_DenseClip.m_SampleArraySize = 2 * curves;
        data->m_DenseClip.m_SampleArray.Set(samples);
        muscle->m_Clip.Set(data);
        muscle->m_StartTime = 0.0f;
        muscle->m_StopTime = 1.0f;
        kinetra::ValueDelta* deltas =
            static_cast<kinetra::ValueDelta*>(a.Allocate(curves * sizeof(kinetra::ValueDelta), alignof(kinetra::ValueDelta)));
        for (uint32_t i = 0; i < curves; ++i)
            new (&deltas[i]) kinetra::ValueDelta();
        muscle->m_ValueArrayDelta.Set(deltas);
        muscle->m_ValueArrayDeltaCount = curves;
        clip->SetMuscleClip(muscle, sizeof(kinetra::ClipMuscleConstant));
        for (const GenericBinding& binding : bindings)
            clip->m_ClipBindingConstant.genericBindings.push_back(binding);
        return clip;
    }
}
