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
//   Pictrix::SubProgram* chosen[Pictrix::kProgramSlotCount];
//   Pictrix::ChooseSubPrograms(state, shaderID, chosen, context, errorPass);  // each draw

#include <stdint.h>

#include "Runtime/Core/Threads/ReadWriteSpinLock.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"

struct ShaderPassContext;
typedef int32_t InstanceID;

namespace Pictrix
{
    class Program;
    class SubProgram;

    // Selection rounds before a pass gives up and draws with the error shader.
    enum { kMaxChooseAttempts = 10 };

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
        // Some slot's program still holds a variant whose set is in the state's list.
        bool HoldsRefusedVariant();

    private:
        friend void SetStateProgram(ShaderState& state, int slot, Program* program);
        friend void RemoveUnsupportedSubPrograms(ShaderState& state);
        friend void ChooseSubPrograms(ShaderState&, InstanceID, SubProgram**, const ShaderPassContext&, ShaderState*);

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

    // Fills out with the variant of every slot for the context's keywords (none for an empty
    // slot). A refused variant is recorded in every slot's program and the choice starts
    // over; the refused variants are removed between rounds unless rendering jobs run.
    // After ten rounds with refusals, or when the state is left unsupported, the slots take
    // the first variants of errorPass (the error shader's pass; null gives none) and shader
    // is queued: for a recheck when refused variants remain to be pruned, else for a reset.
    void ChooseSubPrograms(ShaderState& state, InstanceID shader, SubProgram* out[kProgramSlotCount],
                           const ShaderPassContext& context, ShaderState* errorPass);
}
