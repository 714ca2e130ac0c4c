#pragma once
// [SECTION] EffectPanel: the card tables' full-screen effects, the outcome indicator's
// effects, timer and banner under the names the card tables call.
//   - Flash(k, s): the indicator's PlayEffect (effect k restarted, off after s seconds, 2.5 s
//     for effects 2 to 4, one timer at a time).
//   - ShowCall(k): effect 5 for 1 s; calls 0 and 6 show their own picture alone, every other
//     call the frame picture with picture k beside it (a call without a picture: the frame
//     alone); effects 0 and 1 off. No pop-in.
//   - ShowResult(k): the indicator's ShowChoice (effect 6 with the banner of 1 or 0 and its
//     sound).

#include "Game/Common/Panels/OutcomeIndicator.h"

namespace game
{
    class EffectPanel final : public OutcomeIndicator
    {
        QUORAX_CLASS(EffectPanel, "", "EffectPanel", OutcomeIndicator)

    public:
        static constexpr int32_t kResultEffect = kChoiceEffect;

        EffectPanel() {}
        void Flash(int32_t index, float seconds) { PlayEffect(index, seconds); }
        void ShowCall(int32_t call);
        void ShowResult(int32_t result) { ShowChoice(result); }
    };
}
