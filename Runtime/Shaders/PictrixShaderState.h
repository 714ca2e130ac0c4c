#pragma once
// [SECTION] The pass state's program slots.
// Every pass holds one ShaderState; its six slots (1 vertex, 2 fragment) each keep one
// reference to a Program. A slot that cannot hold a usable program marks the state
// unsupported; the sets the device refused are gathered in the state's own list, so that
// every slot drops the same variants and the slots stay consistent. The render-state
// values join this state with pass application.
//
//   Pictrix::ShaderState state;
//   Pictrix::SetStateProgram(state, 1, vertexProgram);    // the loader, per slot
//   Pictrix::SetStateProgram(state, 2, fragmentProgram);
//   Pictrix::RemoveUnsupportedSubPrograms(state);          // once the pass is set

#include "Runtime/Core/Threads/ReadWriteSpinLock.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"

namespace Pictrix
{
    class Program;

    enum { kProgramSlotCount = 6 };

    class ShaderState
    {
    public:
        ShaderState();
        // Gives back the reference of every slot.
        ~ShaderState();
        ShaderState(const ShaderState&) = delete;
        ShaderState& operator=(const ShaderState&) = delete;

        Program* GetProgram(int slot) const { return m_Programs[slot]; }
        bool IsUnsupported() const { return m_Unsupported; }
        void SetUnsupported() { m_Unsupported = true; }

        bool IsUnsupportedSet(const ShaderKeywordSet& set);
        int GetUnsupportedSetCount();
        // Merges the unsupported sets of every slot's program into the state's list
        // (the state's lock exclusively, then each program's shared).
        void MergeProgramUnsupportedSets();

    private:
        friend void SetStateProgram(ShaderState& state, int slot, Program* program);
        friend void RemoveUnsupportedSubPrograms(ShaderState& state);

        Program* m_Programs[kProgramSlotCount];
        bool m_Unsupported;
        dynamic_array<ShaderKeywordSet> m_UnsupportedSets;
        ReadWriteSpinLock m_UnsupportedLock;
    };

    // A null program does nothing. A program that was never filled or has no variant left
    // marks the state unsupported and is not stored. Otherwise its unsupported sets join the
    // state's list and the slot takes a reference (replacing any program it held).
    void SetStateProgram(ShaderState& state, int slot, Program* program);

    // When some slot's program still holds a variant whose set is in the state's list,
    // every program removes those variants; a program left empty marks the state unsupported.
    void RemoveUnsupportedSubPrograms(ShaderState& state);
}
