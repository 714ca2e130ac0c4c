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
    constexpr const char* kEffectsFullLog = "TileBoard: every tile effect is in use";
    constexpr const char* kCounterNoTableLog = "TileBoard: no table for the counter's music";
}

namespace game::board_texts
{
    constexpr const char* kDealSound = "tile_deal";
    constexpr const char* kDealDoneSound = "deal_done";
    constexpr const char* kDiceSound = "dice_roll";
    constexpr const char* kReachSound = "hand_reach";
    constexpr const char* kDiceCompleteCall = "ClearDiceRolling";  // the board's method the dice tweens call
    constexpr const char* kNoBreakCodesLog = "TileBoard: the table gives no break code";
    constexpr const char* kDieValueLog = "TileBoard: no die shows the value ";
    // The hand's states by number 1-10 (index 0-9): the full paths the animator reports, the
    // names the flows play. The discard states are the discard slot's kind followed by 0-2.
    constexpr const char* kHandStatePaths[10] = {
        "Base Layer.dice",    "Base Layer.discards0", "Base Layer.discards1", "Base Layer.discards2", "Base Layer.held",
        "Base Layer.drawn_end", "Base Layer.reach",   "Base Layer.drawn",     "Base Layer.arrange",   "Base Layer.aside",
    };
    constexpr const char* kHandStateNames[10] = {
        "dice", "discards0", "discards1", "discards2", "held", "drawn_end", "reach", "drawn", "arrange", "aside",
    };
}
