/*
 * Runs a fake progress bar from a single value, fill, which the image and the label both show.
 * Begin resets that value and starts FillRoutine, which calls Advance once per step, then hides
 * the object and invokes the callback.
 */
#include "Game/Common/Panels/SimulatedProgressBar.h"
#include "Game/Common/GameText.h"

#include "Game/Common/Panels/PanelTexts.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Random;
    using System::String;

    void SimulatedProgressBar::Begin()
    {
        // Without this a second Begin would leave two routines raising the same fill, and each
        // would invoke onComplete.
        StopAllCoroutines();
        // Hide left the object inactive after the last run, so it is switched on again before the
        // routine starts.
        get_gameObject()->SetActive(true);
        fill = 0.0f;
        bar->set_fillAmount(fill);
        label->set_text(Text(panel_texts::kBarStart));
        StartCoroutine(FillRoutine());
    }

    void SimulatedProgressBar::Advance(float step)
    {
        // From 0.99 a step of 0.03 gives 1.02, which ends the loop in FillRoutine.
        fill += step;
        bar->set_fillAmount(fill);
        label->set_text(String::Concat(System::ToString(fill * 100.0f, Text(panel_texts::kBarFormat)), Text(panel_texts::kBarSuffix)));
    }

    void SimulatedProgressBar::Hide() { get_gameObject()->SetActive(false); }

    SimulatedProgressBar::Routine SimulatedProgressBar::FillRoutine()
    {
        while (fill < 1.0f)
        {
            if (Random::Range(0, kPauseOdds) == 0)
                co_yield New<MorvaEngine::WaitForSeconds>(Random::Range(kPauseMin, kPauseMax));
            Advance(Random::Range(kStepMin, kStepMax));
            co_yield Ref<System::Object>();
        }
        // Hiding comes before the callback, so a callback that calls Begin again keeps its bar
        // visible.
        Hide();
        if (onComplete.Get() != nullptr)
            onComplete->Invoke();
    }
}

QUORAX_REGISTER(game::SimulatedProgressBar, game::kGameImage)
{
    QUORAX_FIELD(bar);
    QUORAX_FIELD(label);
    QUORAX_FIELD(onComplete);
    QUORAX_FIELD(fill, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_bar);
    QUORAX_METHOD(get_label);
    QUORAX_METHOD(Begin);
    QUORAX_METHOD(Advance);
    QUORAX_METHOD(Hide);
    QUORAX_METHOD(FillRoutine);
}
