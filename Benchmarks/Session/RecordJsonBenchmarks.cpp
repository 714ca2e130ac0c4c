// The message records' JSON form against rapidjson doing the same work directly (aims:
// writing at most 2x, reading at most 3x): a RoomInfo with 8 members and 8 rounds, written
// with PackUtil.ToJson against a rapidjson writer emitting the same text from plain data,
// and read with PackUtil.FromJson against rapidjson parsing that text into a document.
#include <benchmark/benchmark.h>

#include <string>

#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

using namespace quorax;

namespace
{
    Ref<System::String> Text(const std::string& s) { return Ref<System::String>(QuoraxStringNew(s.c_str())); }

    Ref<game::RoomInfo> Room()
    {
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        room->RoomKey = Text("room-key-4711");
        room->RoomNumber = Text("471100");
        room->Rules = New<game::RoomRule>();
        room->Rules->RuleKey = Text("rules-46");
        room->Rules->TotalRounds = 8;
        room->Rules->GameId = 46;
        room->Rules->OptionText = Text("101100110");
        room->State = 2;
        room->OwnerId = 880100;
        room->Members = Array<Ref<game::RoomMember>>::New(8);
        room->MemberSeats = Array<int32_t>::New(8);
        for (int32_t i = 0; i < 8; ++i)
        {
            room->Members->at(i) = New<game::RoomMember>();
            room->Members->at(i)->UserId = 880100 + i;
            room->Members->at(i)->Name = Text("player " + std::to_string(i));
            room->MemberSeats->at(i) = i;
        }
        for (int32_t r = 1; r <= 8; ++r)
        {
            Ref<game::RoundRecord> round = New<game::RoundRecord>();
            round->RoundNumber = r;
            round->Scores = Array<int32_t>::New(8);
            round->Seats = Array<int32_t>::New(8);
            for (int32_t i = 0; i < 8; ++i)
            {
                round->Scores->at(i) = (r * 37 + i * 11) % 200 - 100;
                round->Seats->at(i) = (i + r) % 8;
            }
            room->Rounds->Add(round);
        }
        room->StartTime = System::DateTime(2024, 5, 6, 7, 8, 9, System::DateTimeKind::Utc);
        return room;
    }

    // The same room as plain data, written member by member as ToJson writes it.
    struct PlainRoom
    {
        Ref<game::RoomInfo> source;
        std::string key, number, ruleKey, options, start;
        std::string names[8];
    };

    void WritePlain(const PlainRoom& p, JsonCompactWriter& w)
    {
        const game::RoomInfo& room = *p.source.Get();
        w.StartObject();
        w.Key("RoomKey"); w.String(p.key.c_str(), (rapidjson::SizeType)p.key.size());
        w.Key("RoomNumber"); w.String(p.number.c_str(), (rapidjson::SizeType)p.number.size());
        w.Key("Rules"); w.StartObject();
        w.Key("RuleKey"); w.String(p.ruleKey.c_str(), (rapidjson::SizeType)p.ruleKey.size());
        w.Key("TotalRounds"); w.Int(8);
        w.Key("GameId"); w.Int(46);
        w.Key("OptionText"); w.String(p.options.c_str(), (rapidjson::SizeType)p.options.size());
        w.EndObject();
        w.Key("State"); w.Int(room.State);
        w.Key("OwnerId"); w.Int(room.OwnerId);
        w.Key("Members"); w.StartArray();
        for (int32_t i = 0; i < 8; ++i)
        {
            w.StartObject();
            w.Key("UserId"); w.Int(room.Members->at(i)->UserId);
            w.Key("Name"); w.String(p.names[i].c_str(), (rapidjson::SizeType)p.names[i].size());
            w.EndObject();
        }
        w.EndArray();
        w.Key("MemberSeats"); w.StartArray();
        for (int32_t i = 0; i < 8; ++i)
            w.Int(room.MemberSeats->at(i));
        w.EndArray();
        w.Key("Rounds"); w.StartArray();
        for (int32_t r = 0; r < room.Rounds->get_Count(); ++r)
        {
            Ref<game::RoundRecord> round = room.Rounds->get_Item(r);
            w.StartObject();
            w.Key("RoundNumber"); w.Int(round->RoundNumber);
            w.Key("Scores"); w.StartArray();
            for (int32_t i = 0; i < 8; ++i)
                w.Int(round->Scores->at(i));
            w.EndArray();
            w.Key("Seats"); w.StartArray();
            for (int32_t i = 0; i < 8; ++i)
                w.Int(round->Seats->at(i));
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
        w.Key("StartTime"); w.String(p.start.c_str(), (rapidjson::SizeType)p.start.size());
        w.EndObject();
    }

    PlainRoom Plain()
    {
        PlainRoom p;
        p.source = Room();
        p.key = "room-key-4711";
        p.number = "471100";
        p.ruleKey = "rules-46";
        p.options = "101100110";
        p.start = "2024-05-06T07:08:09.0000000Z";
        for (int i = 0; i < 8; ++i)
            p.names[i] = "player " + std::to_string(i);
        return p;
    }

    void BM_RoomToJson(benchmark::State& state)
    {
        Ref<game::RoomInfo> room = Room();
        size_t bytes = 0;
        for (auto _ : state)
        {
            Ref<System::String> json = game::PackUtil::ToJson(room);
            bytes = (size_t)json->get_Length();
            benchmark::DoNotOptimize(json.Get());
        }
        state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
    }
    BENCHMARK(BM_RoomToJson);

    void BM_RoomWriteRapidJson(benchmark::State& state)
    {
        const PlainRoom p = Plain();
        size_t bytes = 0;
        for (auto _ : state)
        {
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            WritePlain(p, w);
            bytes = buffer.GetSize();
            benchmark::DoNotOptimize(buffer.GetString());
        }
        state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
    }
    BENCHMARK(BM_RoomWriteRapidJson);

    void BM_RoomFromJson(benchmark::State& state)
    {
        Ref<System::String> json = game::PackUtil::ToJson(Room());
        for (auto _ : state)
        {
            Ref<game::RoomInfo> room = game::PackUtil::FromJson<game::RoomInfo>(json);
            if (room.Get() == nullptr)
                state.SkipWithError("the room did not read");
            benchmark::DoNotOptimize(room.Get());
        }
        state.SetBytesProcessed((int64_t)(state.iterations() * json->get_Length()));
    }
    BENCHMARK(BM_RoomFromJson);

    void BM_RoomParseRapidJson(benchmark::State& state)
    {
        const PlainRoom p = Plain();
        JsonStringBuffer buffer;
        JsonCompactWriter w(buffer);
        WritePlain(p, w);
        const std::string json(buffer.GetString(), buffer.GetSize());
        if (json != [&] { Ref<System::String> t = game::PackUtil::ToJson(p.source); std::string s; for (int32_t i = 0; i < t->get_Length(); ++i) s += (char)t->Chars()[i]; return s; }())
            state.SkipWithError("the yardstick writes another text");
        for (auto _ : state)
        {
            JsonDocument d;
            d.Parse<rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
            benchmark::DoNotOptimize(d.IsObject());
        }
        state.SetBytesProcessed((int64_t)(state.iterations() * json.size()));
    }
    BENCHMARK(BM_RoomParseRapidJson);
}
