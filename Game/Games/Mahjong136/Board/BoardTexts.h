#pragma once
// The tile board's fixed texts: the parts of the group prefabs' names, the slot kinds, the
// own tiles' material, the effect end states, the digit texture property and the log texts.

namespace game::board_texts
{
    constexpr const char* kPrefabPrefix = "tiles/";
    constexpr const char* kPrefabSeparator = "_";
    constexpr const char* kPrefabSuffix = ".prefab";
    // By slot: hand, wall, discards, row, melds, set-aside, drawn.
    constexpr const char* kSlotKinds[7] = { "hand", "wall", "discards", "row", "melds", "aside", "drawn" };
    constexpr const char* kOwnTileMaterial = "tiles/own_tile.mat";
    constexpr const char* kEffectEndA = "Base Layer.EffectEndA";
    constexpr const char* kEffectEndB = "Base Layer.EffectEndB";
    constexpr const char* kTextureProperty = "_MainTex";
    constexpr const char* kNoGroupLog = "TileBoard: no tile group could be made for slot ";
}

namespace game::board_texts
{
    constexpr const char* kPickSound = "tile_pick";
    constexpr const char* kClockTickSound = "clock_tick";
    constexpr const char* kEffectBSound = "effect_b";
    constexpr const char* kClockRangeLog = "TileBoard: the clock cannot show ";
}
