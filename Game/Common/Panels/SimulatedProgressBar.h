#pragma once
// [SECTION] SimulatedProgressBar: a bar with a percentage label that fills itself in random
// steps of 1 to 3 % a frame, pausing 0.2 to 0.4 s on about one step in twenty, until full;
// then it hides and calls onComplete (when set) once. Not driven by real progress. The last
// step is not clipped, so the label can read past 100 % while the image stays full. A second
// Begin restarts from 0 and drops the running routine. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
}

namespace MorvaEngine::UI
{
    class Image;
    class Text;
}

namespace game
{
    class SimulatedProgressBar final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SimulatedProgressBar, "", "SimulatedProgressBar", MorvaEngine::ManagedBehaviour)

    public:
        using Routine = Ref<System::Collections::IEnumerator>;
        static constexpr int32_t kPauseOdds = 20;  // one step in this many pauses
        static constexpr float kPauseMin = 0.2f;
        static constexpr float kPauseMax = 0.4f;
        static constexpr float kStepMin = 0.01f;
        static constexpr float kStepMax = 0.03f;

        SimulatedProgressBar() : fill(0.0f) {}
        Ref<MorvaEngine::UI::Image> get_bar() { return bar; }
        Ref<MorvaEngine::UI::Text> get_label() { return label; }
        void Begin();
        void Advance(float step);
        void Hide();
        float get_fill() { return fill; }

        Ref<MorvaEngine::UI::Image> bar;
        Ref<MorvaEngine::UI::Text> label;
        Ref<System::Action<>> onComplete;  // may be null

        // The fill routine Begin starts: one step a frame until full.
        Routine FillRoutine();

    private:
        float fill;  // unclipped: the image's own fill amount stops at 1
    };
}
