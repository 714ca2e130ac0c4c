#pragma once
// [SECTION] SlotSettings: three numbered values per player, kept as "<player>_<key>=<value>"
// lines of a settings file under the persistent data path (the settings file base). Open
// loads the file and starts the player's slots from the reset value when the stored
// version is another than version, or the stored date is not today's (the request API's
// local date unless the clock says otherwise; tests cross midnight with it). Other players'
// lines stay. Nothing saves by itself: the owner calls Save. Main thread only.

#include "Game/Common/SettingsFile.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System
{
    template<class... T> class Func;
}

namespace game
{
    class SlotSettings final : public SettingsFile
    {
        QUORAX_CLASS(SlotSettings, "", "SlotSettings", SettingsFile)

    public:
        using Clock = System::Func<System::DateTime>;
        static constexpr const char* kFileName = "/slotsettings.txt";
        static constexpr const char* kSeparator = "_";
        static constexpr const char* kVersionKey = "version";
        static constexpr const char* kDateKey = "date";
        static constexpr const char* kShortDate = "d";

        explicit SlotSettings(Ref<ConfigTable> table);
        void Init(int32_t playerId) override { Open(playerId); }
        void Open(int32_t playerId);
        void ResetSlots();
        int32_t GetInt(int32_t slot);  // 0 when absent or no number
        Ref<System::String> GetText(int32_t slot);
        void SetInt(int32_t slot, int32_t value);
        void SetText(int32_t slot, Ref<System::String> text);
        void Save() override { SettingsFile::Save(); }

        int32_t version;
        int32_t slotCount;
        Ref<Clock> clock;  // null: RequestApi.GetNow

    private:
        Ref<System::String> KeyOf(Ref<System::String> name);
        Ref<System::String> Today();
    };
}
