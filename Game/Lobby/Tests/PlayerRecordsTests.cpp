// The player record's level, copies and shown score, and the player's fixed-layout records
// through Marshal: their byte offsets, short, long and null arrays, and the records that have
// no native form.
#include "Game/Lobby/Tests/Support/LobbyFixture.h"

#include <string.h>

#include "Game/Lobby/FixedRecords.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Session/Pack/LevelTable.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Platform/ClassLibrary/InteropServices/Marshal.h"

namespace
{
    using namespace lobby_test;
    using game::FixedRecord370;
    using game::FixedRecord48;
    using game::PlayerInfo;
    using System::Runtime::InteropServices::Marshal;

    using PlayerRecordTest = LobbyTest;

    TEST_F(PlayerRecordTest, TheLevelFollowsTheThresholdsAndIsCachedForOneExperience)
    {
        Ref<Array<int32_t>> t = game::LevelTable::get_Thresholds();
        ASSERT_EQ(t->get_Length(), 100);
        const struct
        {
            int32_t experience, level;
        } cases[] = {
            { 0, 1 }, { -7, 1 }, { t->at(0), 1 }, { t->at(1), 2 }, { t->at(1) - 1, 1 }, { t->at(99), 100 }, { t->at(99) + 1000, 100 },
        };
        for (const auto& c : cases)
        {
            Ref<PlayerInfo> player = New<PlayerInfo>();
            player->Experience = c.experience;
            EXPECT_EQ(player->GetLevel(), c.level) << c.experience;
        }
        // Below the first threshold the table gives 0 (the build's first threshold is 1, so a
        // player reaches it only with no experience, which is level 1).
        EXPECT_EQ(game::LevelTable::GetLevel(t->at(0) - 1), 0);
        // A second call with the same experience answers the cache, not the table.
        Ref<PlayerInfo> player = New<PlayerInfo>();
        player->Experience = t->at(20);
        EXPECT_EQ(player->GetLevel(), 21);
        player->cachedLevel = 55;
        EXPECT_EQ(player->GetLevel(), 55);
        player->Experience = t->at(30);
        EXPECT_EQ(player->GetLevel(), 31);
    }

    TEST_F(PlayerRecordTest, CopyFromLeavesTheIdsTheCounterTheLookTheCacheAndThePlaceNames)
    {
        Ref<PlayerInfo> from = New<PlayerInfo>();
        from->PlayerId = 1;
        from->Place = 2;
        from->UserId = 3;
        from->Nickname = S("Neo");
        from->AvatarUrl = S("Display");
        from->Coins = 5000000000LL;
        from->ValueA = 4;
        from->ValueB = 5;
        from->Text2 = S("second");
        from->Experience = 6;
        from->Kind = 7;
        from->ValueC = 8;
        from->ValueD = 9;
        from->State = 10;
        from->Slots->at(5) = 11;
        from->Value64 = 12;
        from->FlagB = true;
        from->Counter = 13;
        from->TableValue = 14;
        from->Marks->at(0) = 15;
        from->LookCode = 16;
        from->ValueE = 17;
        from->Extra->X = 1.5;
        from->Extra->TextE = S("Province");
        from->Extra->TextF = S("City");
        from->Extra->TextG = S("District");
        from->Extra->TextH = S("Street");

        Ref<PlayerInfo> to = New<PlayerInfo>();
        to->PlayerId = 100;
        to->ValueC = 108;
        to->Counter = 113;
        to->LookCode = 116;
        to->levelExperience = 40;
        to->cachedLevel = 41;
        to->Extra->TextE = S("Mine");
        to->CopyFrom(from);
        EXPECT_EQ(to->Place, 2);
        EXPECT_EQ(to->UserId, 3);
        EXPECT_EQ(Utf8(to->Nickname) + Utf8(to->AvatarUrl) + Utf8(to->Text2), "NeoDisplaysecond");
        EXPECT_EQ(to->Coins, 5000000000LL);
        EXPECT_EQ(to->ValueA + to->ValueB + to->Experience + to->Kind + to->ValueD + to->State + to->TableValue + to->ValueE,
                  4 + 5 + 6 + 7 + 9 + 10 + 14 + 17);
        EXPECT_EQ(to->Slots->at(5), 11);
        EXPECT_NE(to->Slots.Get(), from->Slots.Get());  // a copy of the array
        EXPECT_EQ(to->Value64, 12);
        EXPECT_TRUE(to->FlagB);
        EXPECT_EQ(to->Marks->at(0), 15);
        EXPECT_EQ(to->Extra->X, 1.5);
        EXPECT_EQ(Utf8(to->Extra->TextH), "Street");
        // Left as they were:
        EXPECT_EQ(to->PlayerId, 100);
        EXPECT_EQ(to->ValueC, 108);
        EXPECT_EQ(to->Counter, 113);
        EXPECT_EQ(to->LookCode, 116);
        EXPECT_EQ(to->levelExperience, 40);
        EXPECT_EQ(to->cachedLevel, 41);
        EXPECT_EQ(Utf8(to->Extra->TextE), "Mine");
        EXPECT_EQ(to->Extra->TextF.Get(), nullptr);
        EXPECT_EQ(to->Extra->TextG.Get(), nullptr);

        Ref<PlayerInfo> balances = New<PlayerInfo>();
        balances->UpdateFrom(from);
        EXPECT_EQ(balances->Coins, from->Coins);
        EXPECT_EQ(balances->ValueD + balances->ValueA + balances->ValueB, 9 + 4 + 5);
        EXPECT_EQ(Utf8(balances->GetExtraValuesText()), "15/-1/-1/-1");
        EXPECT_EQ(balances->UserId, 0);
        balances->AddCoins(-1);
        EXPECT_EQ(balances->Coins, 4999999999LL);
    }

    TEST_F(PlayerRecordTest, TheShownScoreIsTheRoomsWhileSeatedElseTheCoins)
    {
        Ref<game::RoomSession> room = game::RoomSession::get_Instance();
        Ref<game::RoomInfo> info = New<game::RoomInfo>();
        info->Members = Array<Ref<game::RoomMember>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            info->Members->at(i) = New<game::RoomMember>();
            info->Members->at(i)->UserId = 700 + i;
        }
        room->CurrentRoom = info;
        room->MemberTotals = Array<int32_t>::New(2);
        room->MemberTotals->at(1) = -25;
        Ref<PlayerInfo> other = New<PlayerInfo>();
        other->UserId = 701;
        other->Coins = 90;
        Ref<game::SessionController> session = AddScript<game::SessionController>("Session");
        game::SessionController::Instance = session;
        const struct
        {
            bool seated;
            int32_t myTable, userId;
            bool scores;
            int64_t shown;
        } cases[] = {
            { false, 0, 701, true, 90 },   // not seated: the coins
            { false, 2, 701, true, 90 },   // at a table that is no room: the coins as well
            { true, 2, 701, true, -25 },   // seated in the room: the room's score
            { true, 2, 999, true, 0 },     // a player the room does not know
            { true, 2, 701, false, 0 },    // a room without scores
        };
        for (const auto& c : cases)
        {
            session->set_IsSeated(c.seated);
            api->myPlayer->TableValue = c.myTable;
            other->UserId = c.userId;
            Ref<Array<int32_t>> kept = room->MemberTotals;
            if (!c.scores)
                room->MemberTotals = nullptr;
            EXPECT_EQ(other->GetDisplayScore(), c.shown) << c.seated << "/" << c.myTable << "/" << c.userId << "/" << c.scores;
            room->MemberTotals = kept;
        }
        room->CurrentRoom = nullptr;
        room->MemberTotals = nullptr;
        game::SessionController::Instance = nullptr;
        // No session controller at all: the coins.
        EXPECT_EQ(other->GetDisplayScore(), 90);
    }

    Ref<Array<uint8_t>> Bytes(int32_t length, uint8_t first)
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(length);
        for (int32_t i = 0; i < length; ++i)
            bytes->at(i) = (uint8_t)(first + i);
        return bytes;
    }

    TEST_F(PlayerRecordTest, TheFortyEightByteRecordRefusesAShortArrayCutsALongOneAndZeroesANullOne)
    {
        ASSERT_EQ(Marshal::SizeOf<FixedRecord48>(), 48);
        FixedRecord48 record{};
        record.first = 0x01020304;
        record.second = -2;
        uint8_t native[48];

        record.bytes = Bytes(39, 1);
        memset(native, 0xEE, sizeof native);
        const std::string message = RaisedMessage<System::ArgumentException>([&] { Marshal::StructureToPtr(record, native, false); });
        EXPECT_EQ(message,
                  "Type could not be marshaled because the length of an embedded array instance does not match the declared length in the layout.");
        EXPECT_EQ(native[0], 0x04);  // the field before it is written
        EXPECT_EQ(native[4], 0xEE);

        record.bytes = Bytes(45, 1);
        memset(native, 0xEE, sizeof native);
        Marshal::StructureToPtr(record, native, false);
        EXPECT_EQ(native[4], 1);
        EXPECT_EQ(native[43], 40);
        int32_t second = 0;
        memcpy(&second, native + 44, 4);
        EXPECT_EQ(second, -2);
        const FixedRecord48 back = Marshal::PtrToStructure<FixedRecord48>(native);
        ASSERT_EQ(back.bytes->get_Length(), 40);
        EXPECT_EQ(back.bytes->at(39), 40);
        EXPECT_EQ(back.second, -2);

        record.bytes = nullptr;
        memset(native, 0xEE, sizeof native);
        Marshal::StructureToPtr(record, native, false);
        for (int i = 4; i < 44; ++i)
            EXPECT_EQ(native[i], 0) << i;
        EXPECT_EQ(native[44], 0xFE);
    }

    TEST_F(PlayerRecordTest, TheThreeSeventyByteRecordPlacesItsArraysAt12And63And114)
    {
        FixedRecord370 record = FixedRecord370::Create(99);
        ASSERT_EQ(record.first->get_Length(), 51);
        ASSERT_EQ(record.second->get_Length(), 51);
        ASSERT_EQ(record.third->get_Length(), 256);
        record.value = 0x1122334455667788LL;
        record.number = 7;
        record.first->at(0) = 0xA1;
        record.second->at(0) = 0xB2;
        record.third->at(0) = 0xC3;
        record.third->at(255) = 0xC4;
        const int32_t size = Marshal::SizeOf<FixedRecord370>();
        ASSERT_GE(size, 370);
        std::vector<uint8_t> native((size_t)size, 0);
        Marshal::StructureToPtr(record, native.data(), false);
        int64_t value = 0;
        memcpy(&value, native.data(), 8);
        EXPECT_EQ(value, record.value);
        EXPECT_EQ(native[8], 7);
        EXPECT_EQ(native[12], 0xA1);
        EXPECT_EQ(native[63], 0xB2);
        EXPECT_EQ(native[114], 0xC3);
        EXPECT_EQ(native[369], 0xC4);
        const FixedRecord370 back = Marshal::PtrToStructure<FixedRecord370>(native.data());
        EXPECT_EQ(back.third->at(255), 0xC4);
        EXPECT_EQ(back.second->at(0), 0xB2);
    }

    TEST_F(PlayerRecordTest, TheRecordsWithoutANativeFormRaiseBothWays)
    {
        uint8_t native[64] = {};
        const struct
        {
            const QuoraxClass* type;
            const char* message;
        } cases[] = {
            { ClassOf<game::tr_playerInfo>(), "Cannot marshal field 'data' of type 'tr_playerInfo'." },
            { ClassOf<game::tr_playerInfoOfClub>(), "Cannot marshal field 'time' of type 'tr_playerInfoOfClub'." },
        };
        for (const auto& c : cases)
        {
            std::vector<uint8_t> value(64, 0);
            const std::string to = RaisedMessage<System::Runtime::InteropServices::MarshalDirectiveException>(
                [&] { Marshal::StructureToPtr(c.type, static_cast<const void*>(value.data()), static_cast<void*>(native)); });
            const std::string from = RaisedMessage<System::Runtime::InteropServices::MarshalDirectiveException>(
                [&] { Marshal::PtrToStructure(c.type, static_cast<const void*>(native), static_cast<void*>(value.data())); });
            EXPECT_EQ(to, c.message);
            EXPECT_EQ(from, c.message);
        }
        game::tr_playerInfo info{};
        info.id = 42;
        EXPECT_EQ(Utf8(info.ToString()), std::string(game::tr_playerInfo::kTextPrefix) + "42");
    }
}
