#pragma once
// [SECTION] AutoStartControl: the automatic start's countdown control of the room panel.
//   - Start begins the countdown of `seconds` (a scene value; kDefaultSeconds when it is not
//     positive): Running, and the label (when set) shows the whole seconds left, rounded up.
//     Start while running begins again. It is the control's own entry, not the engine's
//     start message: registered as "StartCountdown", so a scene start begins no countdown.
//   - Update counts the game time down; at 0 the label shows 0, Running ends and Finished
//     (the session controller's callback) runs once. Stop ends a countdown without Finished.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    template<class... T> class Action;
}

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class AutoStartControl : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(AutoStartControl, "", "AutoStartControl", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kDefaultSeconds = 10.0f;

        AutoStartControl() {}
        void Start();
        void Stop();
        void Update();

        Ref<System::Action<>> Finished;  // the finish callback
        bool Running;
        float seconds;                        // the countdown's length, set in the scene
        Ref<MorvaEngine::UI::Text> label;     // the seconds left, optional
        float remaining;

    private:
        void ShowRemaining();
    };
}
