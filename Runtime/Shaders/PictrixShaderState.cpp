#include "Runtime/Shaders/PictrixShaderState.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PictrixProgram.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
    enum { kVertexSlot = 1, kFragmentSlot = 2 };

    // A GLSL fragment variant links with its vertex stage: without one it cannot draw.
    bool ChoiceStands(Pictrix::SubProgram* const out[Pictrix::kProgramSlotCount])
    {
        if (out[kVertexSlot] != nullptr || out[kFragmentSlot] == nullptr)
            return true;
        const GpuProgram* program = out[kFragmentSlot]->GetGpuProgram();
        return program == nullptr || program->m_Stage != kShaderStageAllLinked;
    }
}

namespace Pictrix
{
    ShaderState::ShaderState()
        : m_Unsupported(false)
        , m_UnsupportedSets(kMemShader)
    {
        for (Program*& program : m_Programs)
            program = nullptr;
    }

    ShaderState::~ShaderState()
    {
        for (Program* program : m_Programs)
            if (program != nullptr)
                program->Release();
    }

    bool ShaderState::IsUnsupportedSet(const ShaderKeywordSet& set)
    {
        ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
        for (const ShaderKeywordSet& s : m_UnsupportedSets)
            if (s == set)
                return true;
        return false;
    }

    int ShaderState::GetUnsupportedSetCount()
    {
        ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
        return (int)m_UnsupportedSets.size();
    }

    void ShaderState::MergeProgramUnsupportedSets()
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_UnsupportedLock);
        for (Program* program : m_Programs)
            if (program != nullptr)
                program->MergeUnsupportedSetsInto(m_UnsupportedSets);
    }

    void SetStateProgram(ShaderState& state, int slot, Program* program)
    {
        if (program == nullptr)
            return;
        if (!program->IsFilled() || program->GetSubProgramCount() == 0)
        {
            state.m_Unsupported = true;
            return;
        }
        {
            ReadWriteSpinLock::AutoWriteLock lock(state.m_UnsupportedLock);
            program->MergeUnsupportedSetsInto(state.m_UnsupportedSets);
        }
        program->Retain();
        if (state.m_Programs[slot] != nullptr)
            state.m_Programs[slot]->Release();
        state.m_Programs[slot] = program;
    }

    bool ShaderState::HoldsRefusedVariant()
    {
        ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
        for (Program* program : m_Programs)
            if (program != nullptr && program->HoldsAnyKeywordSet(m_UnsupportedSets))
                return true;
        return false;
    }

    void RemoveUnsupportedSubPrograms(ShaderState& state)
    {
        if (!state.HoldsRefusedVariant())
            return;
        // A copy, so no program is changed while the state's lock is held.
        dynamic_array<ShaderKeywordSet> refused(kMemShader);
        {
            ReadWriteSpinLock::AutoReadLock lock(state.m_UnsupportedLock);
            refused = state.m_UnsupportedSets;
        }
        for (Program* program : state.m_Programs)
        {
            if (program == nullptr)
                continue;
            program->RemoveRefused(refused);
            if (!program->IsFilled() || program->GetSubProgramCount() == 0)
                state.m_Unsupported = true;
        }
    }

    namespace
    {
        void UseErrorPass(ShaderState* errorPass, InstanceID shader, bool pruneLater, SubProgram* out[kProgramSlotCount])
        {
            for (int slot = 0; slot < kProgramSlotCount; ++slot)
            {
                Program* program = errorPass != nullptr ? errorPass->GetProgram(slot) : nullptr;
                out[slot] = nullptr;
                if (program == nullptr || program->GetSubProgramCount() == 0)
                    continue;
                out[slot] = program->GetSubProgram(0);
                out[slot]->CreateGpuProgram();
            }
            if (pruneLater)
                QueueShaderForRecheck(shader);
            else
                QueueShaderForReset(shader);
        }
    }

    void ChooseSubPrograms(ShaderState& state, InstanceID shader, SubProgram* out[kProgramSlotCount],
                           const ShaderPassContext& context, ShaderState* errorPass)
    {
        const ShaderKeywordSet& requested = context.keywords;
        int attempts = 0;
        bool refusedAny = false;
        bool gaveUp = false;
        for (;;)
        {
            for (int slot = 0; slot < kProgramSlotCount; ++slot)
            {
                Program* program = state.m_Programs[slot];
                if (program == nullptr)
                {
                    out[slot] = nullptr;
                    continue;
                }
                ShaderKeywordSet variant;
                int status = 0;
                out[slot] = program->FindSubProgram(requested, variant, status);
                if (status != kSubProgramRefused)
                    continue;
                for (int other = 0; other < kProgramSlotCount; ++other)
                {
                    if (state.m_Programs[other] == nullptr)
                        continue;
                    state.m_Programs[other]->AddUnsupportedSet(requested);
                    state.m_Programs[other]->AddUnsupportedSet(variant);
                    out[other] = nullptr;
                }
                ++attempts;
                refusedAny = true;
                if (attempts < kMaxChooseAttempts)
                    slot = -1;  // start again at slot 0
                else
                    gaveUp = true;
            }

            if (!refusedAny)
            {
                if (gaveUp || !ChoiceStands(out))
                    UseErrorPass(errorPass, shader, false, out);
                return;
            }

            state.MergeProgramUnsupportedSets();
            const bool pending = state.HoldsRefusedVariant();
            if (!pending || context.jobifiedRendering)
            {
                if (pending)
                    WarningString("ShaderProgram is unsupported, but because jobified rendering is enabled the ShaderProgram can not be removed.");
                if (gaveUp || state.m_Unsupported || !ChoiceStands(out))
                    UseErrorPass(errorPass, shader, true, out);
                return;
            }
            RemoveUnsupportedSubPrograms(state);
            gaveUp = gaveUp || state.m_Unsupported;
            if (attempts >= kMaxChooseAttempts)
            {
                UseErrorPass(errorPass, shader, true, out);
                return;
            }
        }
    }
}
