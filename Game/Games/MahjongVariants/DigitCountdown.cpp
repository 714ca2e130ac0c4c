/*
 * Shows the real time left of a countdown on two digit images. Begin sets the length and the
 * start, and Update passes what is left to SetSeconds while running is true. Reaching zero does
 * not stop it: 00 stays until SetVisible(false) or a Begin with no time.
 */
#include "Game/Games/MahjongVariants/DigitCountdown.h"

#include <algorithm>

#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"

namespace game
{
    void DigitCountdown::SetVisible(bool visible)
    {
        // The images are touched only on a change, so hiding a countdown that is not running
        // leaves them as they are.
        if (visible != running)
            for (int32_t i = 0; i < digitImages->get_Length(); ++i)
                digitImages->at(i)->set_enabled(visible);
        running = visible;
    }

    void DigitCountdown::SetSeconds(float value)
    {
        // Two digits: what lies outside 0..99 shows the nearest end.
        const int32_t shown = std::clamp(static_cast<int32_t>(value), 0, kLargestShown);
        // 42.8 shows sprites 4 and 2; 7.9 shows 0 and 7.
        digitImages->at(kTensImage)->set_sprite(digitSprites->sprites->at(shown / 10));
        digitImages->at(kUnitsImage)->set_sprite(digitSprites->sprites->at(shown % 10));
        // Keeps the unclamped value, which can be negative.
        seconds = value;
    }

    void DigitCountdown::Begin(float seconds)
    {
        SetVisible(seconds > 0.0f);
        // The parameter hides the member seconds, which changes only in SetSeconds.
        duration = seconds;
        startTime = MorvaEngine::Time::get_realtimeSinceStartup();
    }

    void DigitCountdown::Update()
    {
        if (running)
            SetSeconds(duration - (MorvaEngine::Time::get_realtimeSinceStartup() - startTime));
    }
}

QUORAX_REGISTER(game::DigitSprites, game::kGameImage)
{
    QUORAX_FIELD(sprites);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::DigitCountdown, game::kGameImage)
{
    QUORAX_FIELD(digitImages);
    QUORAX_FIELD(digitSprites);
    QUORAX_FIELD(running);
    QUORAX_FIELD(seconds);
    QUORAX_FIELD(duration);
    QUORAX_FIELD(startTime);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Running);
    QUORAX_METHOD(SetVisible);
    QUORAX_METHOD(get_Seconds);
    QUORAX_METHOD(SetSeconds);
    QUORAX_METHOD(Begin);
    QUORAX_METHOD(Update);
}
