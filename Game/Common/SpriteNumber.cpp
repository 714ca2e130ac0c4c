/*
 * Draws a number by loading the sprite named after its decimal text and switching a set of images
 * on or off together.
 */
#include "Game/Common/SpriteNumber.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameText.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void SpriteNumber::Show(int32_t number)
    {
        // For 7 the sprite "7" goes into image 1 before the images are enabled; for -1 only the
        // loop runs, so the old sprite stays in place, unseen.
        const bool shown = number != kHidden;
        if (shown)
        {
            Ref<MorvaEngine::Sprite> sprite =
                As<MorvaEngine::Sprite>(AssetLoader::Load(Text(kAtlasName), System::ToString(number), AssetLoader::kKindBySelector, false));
            images->at(kNumberImage)->set_sprite(sprite);
        }
        for (Ref<MorvaEngine::UI::Image> image : *images)
            image->set_enabled(shown);
    }
}

QUORAX_REGISTER(game::SpriteNumber, game::kGameImage)
{
    QUORAX_FIELD(images);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
}
