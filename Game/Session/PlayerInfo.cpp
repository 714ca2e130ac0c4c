/*
 * Computes what the lobby shows of a player (level, score and joined value texts) and copies
 * player records into one another. The level is worked out on demand and remembered with the
 * experience it belongs to, so the copy methods can assign Experience without resetting anything.
 * The score depends on shared state outside the record: SessionController says whether the user is
 * seated, and RoomSession supplies the totals. Both copy methods give the target its own integer
 * arrays.
 */
#include "Game/Session/PlayerInfo.h"

#include "Game/Common/LobbyTexts.h"
#include "Game/Session/Pack/LevelTable.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace
    {
        // Returns a new array, so a later write to one record's elements does not show in the
        // other. A null array stays null, which lets a copy also carry over that the values are
        // missing.
        Ref<Array<int32_t>> CopyValues(const Ref<Array<int32_t>>& values)
        {
            if (values.Get() == nullptr)
                return values;
            Ref<Array<int32_t>> copy = Array<int32_t>::New(values->get_Length());
            for (int32_t i = 0; i < values->get_Length(); ++i)
                copy->at(i) = values->at(i);
            return copy;
        }
    }

    // No experience is cached yet (experience is never -1 here: 0 or less answers 1).
    PlayerInfo::PlayerInfo()
    {
        levelExperience = -1;
        Countdown = -1;
    }

    int32_t PlayerInfo::GetLevel()
    {
        if (Experience <= 0)
            return 1;
        // The experience is compared at each call, so direct assignments to the field need no
        // notice to the cache. The level and its experience must be stored together, or a stale
        // level would pass as current.
        if (Experience != levelExperience)
        {
            cachedLevel = LevelTable::GetLevel(Experience);
            levelExperience = Experience;
        }
        return cachedLevel;
    }

    int64_t PlayerInfo::GetDisplayScore()
    {
        // Seated in a room, the room's score; at any other table (a table value alone is no
        // room) the coins.
        Ref<SessionController> session = SessionController::Instance;
        if (!MorvaEngine::Object::op_Implicit(session) || !session->get_IsSeated())
            return Coins;
        Ref<RoomSession> room = RoomSession::get_Instance();
        Ref<Array<int32_t>> scores = room->MemberTotals;
        if (scores.Get() == nullptr)
            return 0;
        // The member's index also selects the element of MemberTotals. The upper bound is tested
        // as well because the totals are a separate array that may be shorter than the index
        // requires.
        const int32_t index = room->IndexOfMember(UserId);
        if (index < 0 || index >= scores->get_Length())
            return 0;
        return (int64_t)scores->at(index);
    }

    Ref<System::String> PlayerInfo::GetAttrText()
    {
        Ref<System::String> separator = QUORAX_STR(",");
        // The text is built from three pieces: with 1, 2, 3 and 4 they are "1,2", ",3," and "4",
        // giving "1,2,3,4".
        return System::String::Concat(System::String::Concat(System::ToString(AttrA), separator, System::ToString(AttrB)),
                                      System::String::Concat(separator, System::ToString(AttrC), separator), System::ToString(AttrD));
    }

    Ref<System::String> PlayerInfo::GetExtraValuesText()
    {
        Ref<Array<Ref<System::String>>> parts = Array<Ref<System::String>>::New(4);
        // Marks must hold at least four values here; further ones are left out of the text.
        for (int32_t i = 0; i < 4; ++i)
            parts->at(i) = System::ToString(Marks->at(i));
        return System::String::Join(Ref<System::String>(QuoraxStringNew(lobby_texts::kRecordSeparator)), parts);
    }

    void PlayerInfo::UpdateFrom(Ref<PlayerInfoBase> other)
    {
        Coins = other->Coins;
        ValueD = other->ValueD;
        ValueA = other->ValueA;
        ValueB = other->ValueB;
        // The array is replaced, not filled in, so a null Marks in the other record becomes null
        // here too.
        Marks = CopyValues(other->Marks);
    }

    void PlayerInfo::CopyFrom(Ref<PlayerInfoBase> other)
    {
        Place = other->Place;
        UserId = other->UserId;
        AvatarKind = other->AvatarKind;
        Nickname = other->Nickname;
        AvatarUrl = other->AvatarUrl;
        Coins = other->Coins;
        ValueA = other->ValueA;
        ValueB = other->ValueB;
        Text2 = other->Text2;
        // The level cache needs no reset: GetLevel sees a changed experience at its next call.
        Experience = other->Experience;
        Kind = other->Kind;
        ValueD = other->ValueD;
        State = other->State;
        Slots = CopyValues(other->Slots);
        Value64 = other->Value64;
        FlagB = other->FlagB;
        TableValue = other->TableValue;
        Marks = CopyValues(other->Marks);
        ValueE = other->ValueE;
        // SetExtra writes into an existing object, so one is created first. If the other record
        // has no location, a location already held here stays.
        if (Extra.Get() == nullptr)
            Extra = New<LocationInfo>();
        SetExtra(other->Extra);
    }
}

// Lists what PlayerInfo itself declares; fields it takes from PlayerInfoBase, such as Coins and
// Marks, are not repeated.
QUORAX_REGISTER(game::PlayerInfo, game::kGameImage)
{
    QUORAX_FIELD(SecondaryId);
    QUORAX_FIELD(SubState);
    QUORAX_FIELD(LevelIndex);
    QUORAX_FIELD(Countdown);
    QUORAX_FIELD(IsCurrentSeat);
    QUORAX_FIELD(AutoPlay);
    QUORAX_FIELD(ExtraText);
    QUORAX_FIELD(AttrA);
    QUORAX_FIELD(AttrB);
    QUORAX_FIELD(AttrC);
    QUORAX_FIELD(AttrD);
    QUORAX_FIELD(Attr0);
    QUORAX_FIELD(Attr5);
    QUORAX_FIELD(Attr7);
    QUORAX_FIELD(Attr16);
    QUORAX_FIELD(Attr17);
    QUORAX_FIELD(Attr18);
    QUORAX_FIELD(levelExperience, QUORAX_PRIVATE);
    QUORAX_FIELD(cachedLevel, QUORAX_PRIVATE);
    QUORAX_FIELD(Flag);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetLevel);
    QUORAX_METHOD(GetDisplayScore);
    QUORAX_METHOD(GetAttrText);
    QUORAX_METHOD(GetExtraValuesText);
    QUORAX_METHOD(get_Coins);
    QUORAX_METHOD(set_Coins);
    QUORAX_METHOD(AddCoins);
    QUORAX_METHOD(UpdateFrom);
    QUORAX_METHOD(CopyFrom);
}
