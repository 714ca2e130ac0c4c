#pragma once
// [SECTION] DigitCountdown: a two-digit countdown drawn with digit sprites on two images
// (image 0 the tens, image 1 the units), counting down in real time once begun.
//   - Begin(d): shown while d > 0, counting from d at the current real time; Update shows
//     d minus the real time elapsed. Nothing stops it at 0: a negative value keeps 00 shown
//     while it runs on.
//   - SetSeconds(x): the digits of x truncated, clamped to 0..99 (the ten sprites; above 99
//     shows 99, below 0 shows 00); seconds = x as given.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Sprite;
    namespace UI
    {
        class Image;
    }
}

namespace game
{
    // The ten digit sprites, sprite i showing digit i (set in the scene).
    class DigitSprites final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DigitSprites, "", "DigitSprites", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kDigits = 10;
        DigitSprites() {}
        Ref<Array<Ref<MorvaEngine::Sprite>>> sprites;
    };

    class DigitCountdown final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DigitCountdown, "", "DigitCountdown", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kTensImage = 0;
        static constexpr int32_t kUnitsImage = 1;
        static constexpr int32_t kLargestShown = 99;

        DigitCountdown() {}
        bool get_Running() { return running; }
        void SetVisible(bool visible);
        float get_Seconds() { return seconds; }
        void SetSeconds(float value);
        void Begin(float seconds);
        void Update();  // engine message

        Ref<Array<Ref<MorvaEngine::UI::Image>>> digitImages;
        Ref<DigitSprites> digitSprites;
        bool running;
        float seconds;
        float duration;
        float startTime;
    };
}
