#pragma once
// [SECTION] TableSettings: the four user switches of a 136-tile table, as the table's
// settings file stores them: firstSwitch (the per-seat numbers), secondSwitch (the animated
// hand), thirdSwitch, viewStyle (0 or 1: the camera set-up and the tile look); and
// dialectVoice (the table's voice language counts for its voice lines), which the file
// does not keep.

#include "Game/GameImages.h"

namespace game
{
    class TableSettings final : public System::Object
    {
        QUORAX_CLASS(TableSettings, "", "TableSettings", System::Object)

    public:
        TableSettings() {}

        bool firstSwitch;
        bool secondSwitch;
        bool thirdSwitch;
        uint8_t viewStyle;
        bool dialectVoice;
    };
}
