#include "Runtime/Shaders/PictrixShaderState.h"

#include "Runtime/Shaders/PictrixProgram.h"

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

    void RemoveUnsupportedSubPrograms(ShaderState& state)
    {
        // A copy, so no program is changed while the state's lock is held.
        dynamic_array<ShaderKeywordSet> refused(kMemShader);
        {
            ReadWriteSpinLock::AutoReadLock lock(state.m_UnsupportedLock);
            refused = state.m_UnsupportedSets;
        }
        bool pending = false;
        for (Program* program : state.m_Programs)
            if (program != nullptr && program->HoldsAnyKeywordSet(refused))
                pending = true;
        if (!pending)
            return;
        for (Program* program : state.m_Programs)
        {
            if (program == nullptr)
                continue;
            program->RemoveRefused(refused);
            if (!program->IsFilled() || program->GetSubProgramCount() == 0)
                state.m_Unsupported = true;
        }
    }
}
