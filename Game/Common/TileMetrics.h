#pragma once
// [SECTION] TileMetrics: the sizes of the 136-tile table's tiles that layouts share besides
// the tile width, which is SeatUtil's (thickness, and the lift of a tile stacked on another),
// and whether every tile is shown face up (reveal). Statics of the table; it sets them, the
// defaults stand until it does.

#include "Game/GameImages.h"

namespace game
{
    class TileMetrics final : public System::Object
    {
        QUORAX_CLASS(TileMetrics, "", "TileMetrics", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr float kDefaultTileThickness = 0.7f;
        static constexpr float kDefaultStackHeight = 0.7f;

        static inline float TileThickness = kDefaultTileThickness;
        static inline float StackHeight = kDefaultStackHeight;
        static inline bool RevealAll = false;
    };
}
