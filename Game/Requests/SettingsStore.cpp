/*
 * Holds the flags in a static array and passes region reads and refreshes on to the classes that
 * own them.
 */
#include "Game/Requests/SettingsStore.h"

#include "Game/Requests/RegionConfig.h"
#include "Game/Requests/RoomOrderStore.h"

namespace game
{
    Ref<Array<bool>> SettingsStore::Flags()
    {
        // SetFlag and GetFlag both come through here, so whichever runs first makes the array and
        // later calls share it.
        if (s_Flags.Get() == nullptr)
            s_Flags = Array<bool>::New(kFlagCount);
        return s_Flags;
    }

    void SettingsStore::SetFlag(int32_t index, bool value) { Flags()->at(index) = value; }
    bool SettingsStore::GetFlag(int32_t index) { return Flags()->at(index); }
    RegionChoice SettingsStore::GetRegion() { return RoomOrderStore::get_Instance()->GetRegionPair(); }
    void SettingsStore::Refresh() { RegionConfig::Load(); }
}

QUORAX_REGISTER(game::SettingsStore, game::kGameImage)
{
    QUORAX_FIELD(s_Flags, QUORAX_PRIVATE);
    QUORAX_METHOD(SetFlag);
    QUORAX_METHOD(GetFlag);
    QUORAX_METHOD(GetRegion);
    QUORAX_METHOD(Refresh);
}
