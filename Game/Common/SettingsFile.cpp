/*
 * Keeps one integer per id in a text file through a ConfigTable, and serves a fixed list of notice
 * texts by index. For the settings, Init has to come first: it sets the path and key that the
 * other calls use, and loads the file. GetInt and SetInt then work on the table in memory, and a
 * change is written to the file when Save is called. The notice texts are independent of this and
 * are turned into string objects on the first request.
 */
#include "Game/Common/SettingsFile.h"
#include "Game/Common/GameText.h"

#include "Game/Common/ConfigTable.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace
    {
        // The position in this list is the notice index, so index 0 gives "The table is full." and
        // moving an entry changes the text shown for that number. An entry added at the end needs
        // a larger kCount; with fewer entries than kCount the remaining slots would be null
        // pointers.
        constexpr const char* kNoticeTexts[RoomNoticeTexts::kCount] = {
            "The table is full.",
            "The room is closed for maintenance.",
            "Not enough chips to join this room.",
            "Too many chips for this room.",
            "The game has started; please wait for the next round.",
            "Your seat was given to another player.",
            "The room owner has left.",
            "The room has been dissolved.",
            "You were removed from the table.",
            "The room password is wrong.",
            "The room no longer exists.",
            "Your level is too low for this room.",
            "Your level is too high for this room.",
            "The room only admits friends of its owner.",
            "The round ended by agreement.",
            "A player went offline; the game continues for them.",
            "A player is back online.",
            "The server is busy; please try again.",
            "Your connection to the room was lost.",
            "The room's time limit was reached.",
            "The match has ended.",
            "Rewards were sent to your account.",
            "The table is being prepared.",
            "Waiting for other players.",
            "Spectators cannot take part in this round.",
            "The room's rules were changed.",
            "Your account is already at another table.",
            "This room needs a room card.",
            "Not enough room cards.",
            "Daily limit for this room reached.",
            "The event room is not open yet.",
        };
    }

    // [SECTION] SettingsFile
    SettingsFile::SettingsFile(Ref<ConfigTable> table) { this->table = table; }

    Ref<System::String> SettingsFile::GetText() { return System::String::Empty(); }

    void SettingsFile::Save() { table->Save(path); }

    // [SECTION] IdSettingsFile
    Ref<System::String> IdSettingsFile::ValueKey() { return System::String::Concat(key, Text(kKeySuffix)); }

    // For id 42 the key is "42", the accessors look up "42_v", and the line added for a new id is
    // "42_v=0". Path and key are set before the load because both the load and ValueKey depend on
    // them.
    void IdSettingsFile::Init(int32_t id)
    {
        path = System::String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kFileName));
        key = System::ToString(id);
        const bool loaded = table->Load(path, true);
        // The value is looked up after a successful load. A failed load or an empty value falls
        // through to the initial line, while any other saved text is kept as it is, even if it is
        // no number; GetInt deals with that.
        if (loaded && table->GetValue(ValueKey())->get_Length() > 0)
            return;
        // The line carries the key the accessors read (key + suffix), not the bare id.
        table->AddLine(System::String::Concat(ValueKey(), Text(kInitialLine)));
    }

    int32_t IdSettingsFile::GetInt()
    {
        const Ref<System::String> value = table->GetValue(ValueKey());
        int32_t number = 0;
        // Text beyond the 32-bit range, such as "2147483648", fails here just like letters do. The
        // stored text is left unchanged, so the errors come back on each read until SetInt
        // replaces it.
        if (!System::TryParse<int32_t>(value, number))
        {
            MorvaEngine::Debug::LogError(System::String::Concat(Text(kNotANumber), value));
            MorvaEngine::Debug::LogError(Text(kReadAsZero));
            return 0;
        }
        if (number < 0)
        {
            MorvaEngine::Debug::LogError(Text(kReadAsZero));
            return 0;
        }
        return number;
    }

    // Stores the value unchecked: SetInt(-3) puts "-3" in the table, and GetInt then reads it as
    // 0.
    void IdSettingsFile::SetInt(int32_t value) { table->SetValue(ValueKey(), System::ToString(value)); }

    // [SECTION] RoomNoticeTexts
    Ref<Array<Ref<System::String>>> RoomNoticeTexts::get_Texts()
    {
        if (texts.Get() == nullptr)
        {
            // Filled through a local first, so that the shared field receives a complete array.
            Ref<Array<Ref<System::String>>> made = Array<Ref<System::String>>::New(kCount);
            for (int32_t i = 0; i < kCount; ++i)
                made->at(i) = Text(kNoticeTexts[i]);
            texts = made;
        }
        return texts;
    }

    Ref<System::String> RoomNoticeTexts::Get(int32_t index)
    {
        // The range is tested first, so a bad index neither builds the array nor reaches into it.
        return index >= 0 && index < kCount ? get_Texts()->at(index) : Ref<System::String>();
    }
}

QUORAX_REGISTER(game::SettingsFile, game::kGameImage)
{
    QUORAX_FIELD(table, QUORAX_PROTECTED);
    QUORAX_FIELD(key, QUORAX_PROTECTED);
    QUORAX_FIELD(path, QUORAX_PROTECTED);
    QUORAX_CONSTRUCTOR(Ref<game::ConfigTable>);
    QUORAX_METHOD(Init);
    QUORAX_METHOD(GetInt);
    QUORAX_METHOD(GetSecondInt);
    QUORAX_METHOD(GetText);
    QUORAX_METHOD(SetInt);
    QUORAX_METHOD(SetSecondInt);
    QUORAX_METHOD(SetText);
    QUORAX_METHOD(Save);
}
QUORAX_REGISTER(game::IdSettingsFile, game::kGameImage) { QUORAX_CONSTRUCTOR(Ref<game::ConfigTable>); }
QUORAX_REGISTER(game::RoomNoticeTexts, game::kGameImage)
{
    QUORAX_METHOD(get_Texts);
    QUORAX_METHOD(Get);
}
