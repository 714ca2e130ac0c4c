/*
 * Turns a boxed tile code and count into a tile picture with its number, or hides both when the
 * box is null. Show drives the two widgets and gets the picture from LoadTileSprite, which builds
 * the sprite's name from the code.
 */
#include "Game/Games/Mahjong136/TileBadge.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameText.h"
#include "Game/Common/SpriteNumber.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void TileBadge::Show(Ref<System::Object> pair)
    {
        const bool given = pair.Get() != nullptr;
        image->set_enabled(given);
        if (!given)
        {
            number->Show(SpriteNumber::kHidden);
            return;
        }
        // Unboxing needs a value, so it comes after the null return.
        const TileCount tiles = Unbox<TileCount>(pair);
        image->set_sprite(LoadTileSprite(tiles.code));
        number->Show(tiles.count);
    }

    Ref<MorvaEngine::Sprite> TileBadge::LoadTileSprite(uint8_t code)
    {
        // The cast makes the byte print as a number: code 25 gives tile_25.
        return As<MorvaEngine::Sprite>(AssetLoader::Load(Text(kAtlasName), System::String::Concat(Text(kSpritePrefix), System::ToString((int32_t)code)),
                                                         AssetLoader::kKindBySelector, false));
    }
}

QUORAX_REGISTER(game::TileCount, game::kGameImage)
{
    QUORAX_FIELD(code);
    QUORAX_FIELD(count);
}
QUORAX_REGISTER(game::TileBadge, game::kGameImage)
{
    QUORAX_FIELD(image);
    QUORAX_FIELD(number);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(LoadTileSprite);
}
