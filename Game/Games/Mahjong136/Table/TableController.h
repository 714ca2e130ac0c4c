#pragma once
// [SECTION] TableController: the controller half of a 136-tile table (a ControllerBase that
// adds the table behaviour to its object through AttachView), the table's sound player and a
// first cut of the voice line player (PlayVoice: the effects-channel clip kVoicePrefix +
// category + "_" + seat slot + "_" + name, category 9 at kQuietVoiceVolume); the effect player
// comes with the variants. DoneFlag: the plain flag through which one coroutine waits for
// another.

#include "Game/Games/Mahjong136/ControllerBase.h"
#include "Game/Games/MahjongVariants/TableSound.h"

namespace game
{
    class TableController : public ControllerBase
    {
        QUORAX_CLASS(TableController, "", "TableController", ControllerBase)

    public:
        static constexpr int32_t kQuietVoiceCategory = 9;
        static constexpr float kVoiceVolume = 1.0f;
        static constexpr float kQuietVoiceVolume = 0.6f;

        TableController() { sound = New<TableSound>(); }
        void PlayVoice(int32_t category, int32_t slot, Ref<System::String> name);

        Ref<TableSound> sound;
    };

    class DoneFlag final : public System::Object
    {
        QUORAX_CLASS(DoneFlag, "", "DoneFlag", System::Object)

    public:
        DoneFlag() {}
        bool done;
    };
}
