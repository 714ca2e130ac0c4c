#pragma once
// [SECTION] TileCount and TileBadge: a tile code with a count, and the tile image with its
// count drawn by a SpriteNumber.
//   - TileBadge.Show (a boxed TileCount, or null): the image is enabled exactly when a pair
//     is given; with one, the image shows the code's tile sprite (LoadTileSprite) and the
//     number shows the count; without one, the number shows SpriteNumber.kHidden.
//   - LoadTileSprite (code): the sprite kSpritePrefix + the code in decimal from the atlas
//     kAtlasName (AssetLoader, kind 3); null when it is missing or no sprite.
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
    class SpriteNumber;

    struct TileCount
    {
        QUORAX_STRUCT(TileCount, "", "TileCount")
        QUORAX_CLASS_FLAGS(kQuoraxClassPointerFree)

        TileCount() : code(0), count(0) {}
        TileCount(uint8_t tileCode, uint8_t tileCount) : code(tileCode), count(tileCount) {}
        uint8_t code;
        uint8_t count;
    };

    class TileBadge : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TileBadge, "", "TileBadge", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kAtlasName = "ui/tiles";
        static constexpr const char* kSpritePrefix = "tile_";

        TileBadge() {}
        void Show(Ref<System::Object> pair);
        static Ref<MorvaEngine::Sprite> LoadTileSprite(uint8_t code);

        Ref<MorvaEngine::UI::Image> image;
        Ref<SpriteNumber> number;
    };
}
