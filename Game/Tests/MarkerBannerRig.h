/*
 * Builds a whole banner bottom-up on the installed fake engine and hands it back with each of its
 * references filled, so a test can drive it without loading a prefab. Each part sits on a game
 * object of its own; nothing is parented, and the parts are tied together through the banner's
 * fields alone.
 */
#pragma once
// A marker-tile banner as its prefab places it, built in code: its animator, its frame (off),
// its icon and its two sprite numbers, each with its images (disabled).

#include "Game/Games/Common/Mahjong/MarkerBonus.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/UI/Widgets/Image.h"

namespace game_test
{
    inline Ref<game::MarkerTileBanner> PlaceMarkerBanner()
    {
        FakeEngine& engine = FakeEngine::Get();
        // Takes the component through GameTest::Construct before returning it, so the fields set
        // below are written after that step and not before.
        auto add = [&engine](const char* name, const QuoraxClass* klass) {
            Ref<MorvaEngine::Component> c = engine.AddComponent(engine.CreateGameObject(name), klass);
            GameTest::Construct(c);
            return c;
        };
        Ref<game::MarkerTileBanner> banner = Cast<game::MarkerTileBanner>(add("Banner", ClassOf<game::MarkerTileBanner>()));
        banner->animator = Cast<MorvaEngine::Animator>(add("Animation", ClassOf<MorvaEngine::Animator>()));
        banner->panel = engine.CreateGameObject("Frame");
        banner->panel->SetActive(false);
        banner->icon = Cast<MorvaEngine::UI::Image>(add("Icon", ClassOf<MorvaEngine::UI::Image>()));
        banner->numbers = Array<Ref<game::SpriteNumber>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<game::SpriteNumber> number = Cast<game::SpriteNumber>(add("Number", ClassOf<game::SpriteNumber>()));
            // One slot more than kNumberImage because that constant is itself a valid index; the
            // loop below therefore runs up to and including it.
            number->images = Array<Ref<MorvaEngine::UI::Image>>::New(game::SpriteNumber::kNumberImage + 1);
            for (int32_t k = 0; k <= game::SpriteNumber::kNumberImage; ++k)
            {
                number->images->at(k) = Cast<MorvaEngine::UI::Image>(add("Digit", ClassOf<MorvaEngine::UI::Image>()));
                number->images->at(k)->set_enabled(false);
            }
            banner->numbers->at(i) = number;
        }
        return banner;
    }
}
