#pragma once
// [SECTION] SpriteNumber: a number drawn as a sprite. Image 1 shows the number's sprite (its
// decimal text, from the number atlas); the other images only follow its visibility. -1
// hides every image and loads nothing; a number without a sprite shows the frame images
// with an empty number image (the asset loader logs the miss).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine::UI
{
    class Image;
}

namespace game
{
    class SpriteNumber final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SpriteNumber, "", "SpriteNumber", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kAtlasName = "ui/numbers";
        static constexpr int32_t kHidden = -1;
        static constexpr int32_t kNumberImage = 1;

        SpriteNumber() {}
        void Show(int32_t number);

        Ref<Array<Ref<MorvaEngine::UI::Image>>> images;
    };
}
