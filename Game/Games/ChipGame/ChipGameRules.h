#pragma once
// [SECTION] ChipGameRules: the rules and state object of the chip-betting game's variant A,
// five seats. First cut: the type's one-time initialisation, the constructor (one per-seat
// data object per seat), get_Instance and Register; the table's records, rounds and panels
// come with the chip-betting game's variant A.
//   - Type initialisation (EnsureType) runs once per process, before the first get_Instance,
//     Register or constructor goes on: when no ChipGameRules is current it creates one and
//     registers it. It never runs again, also not once that object is unregistered.
// Main thread only.

#include "Game/Common/TableRulesBase.h"

namespace game::chipgame
{
    class ChipGameRules : public NamedRulesBase
    {
        QUORAX_CLASS(ChipGameRules, "", "ChipGameRules", NamedRulesBase)

    public:
        static constexpr int32_t kSeats = 5;

        ChipGameRules();
        int32_t PlayerCount() override { return kSeats; }

        // The current game object when it is a ChipGameRules, else null.
        static Ref<ChipGameRules> get_Instance();
        static void Register(Ref<ChipGameRules> rules);
        static void EnsureType();  // the one-time type initialisation

        static inline bool s_TypeReady;
    };
}
