// The 108-card table's hot calls:
//   - Record intake: a 5004 text (Base64 of the 8296-byte table record) decoded, converted
//     to the TableRecord and checked, as the rules take it in before dispatching, against
//     OpenSSL's EVP_DecodeBlock into a buffer plus a memcpy of the record's bytes. Aim:
//     within 4 times the reference; the managed bytes allocated per intake are reported.
//   - SortCards of a 36-card hand against std::sort of the same cards' keys (both copy the
//     unsorted hand back first). Aim: within 2 times the reference.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ClassLibrary/Action.h"  // GameBase.h names Action<> in an event
#include "Game/Common/GameUtil.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/QuoraxApi.h"

using namespace quorax;
using game::twodeck::Card;
using game::twodeck::CardList;
using game::twodeck::TableRecord;
using game::twodeck::TwoDeckRules;

namespace
{
    constexpr int32_t kBenchRecordSize = game::records::LayoutOf<TableRecord>::kSize;
    constexpr int32_t kBenchHandSize = 36;

    Card BenchCard(int32_t i)
    {
        const int32_t group = i % 5 == 4 ? TwoDeckRules::kTrumpGroup : 1 + i % 4;
        return Card{ (uint8_t)(1 + i % 4), (uint8_t)(1 + (i * 7) % 13), (uint8_t)group, (int8_t)((i * 11) % 23) };
    }

    // A dealt table: four 25-card hands and the kitty.
    Ref<System::String> BenchRecordText()
    {
        TableRecord r = game::GameUtil::BytesToStruct<TableRecord>(Array<uint8_t>::New(kBenchRecordSize));
        r.playerCount = 4;
        r.recordType = TwoDeckRules::kDeal;
        for (int32_t s = 1; s <= 4; ++s)
        {
            CardList& hand = game::twodeck::BySeat(r.seats, s).hand;
            for (int32_t i = 0; i < 25; ++i)
                hand.cards->at(hand.count++) = BenchCard(s * 25 + i);
        }
        for (int32_t i = 0; i < 8; ++i)
            r.kitty.cards->at(r.kitty.count++) = BenchCard(i);
        return System::Convert::ToBase64String(game::GameUtil::StructToBytes(r));
    }

    void BM_TwoDeckRecordIntake(benchmark::State& state)
    {
        Ref<System::String> text = BenchRecordText();
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        for (auto _ : state)
        {
            Ref<Array<uint8_t>> bytes = System::Convert::FromBase64String(text);
            TableRecord record = game::GameUtil::BytesToStruct<TableRecord>(bytes);
            benchmark::DoNotOptimize(TwoDeckRules::CheckRecord(record).Get());
            benchmark::DoNotOptimize(record.kitty.count);
        }
        state.counters["bytes_allocated"] = (double)(QuoraxGCGetAllocatedBytes() - before) / (double)std::max<int64_t>(1, state.iterations());
    }
    BENCHMARK(BM_TwoDeckRecordIntake);

    void BM_TwoDeckRecordIntakeReference(benchmark::State& state)
    {
        Ref<System::String> managed = BenchRecordText();
        std::string text;
        for (int32_t i = 0; i < managed->get_Length(); ++i)
            text.push_back((char)managed->get_Chars(i));
        std::vector<unsigned char> decoded(text.size());
        std::vector<unsigned char> record(kBenchRecordSize);
        for (auto _ : state)
        {
            const int n = EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(text.data()), (int)text.size());
            std::memcpy(record.data(), decoded.data(), std::min<size_t>((size_t)n, record.size()));
            benchmark::DoNotOptimize(record.data());
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK(BM_TwoDeckRecordIntakeReference);

    void BM_TwoDeckSortCards(benchmark::State& state)
    {
        Ref<TwoDeckRules> rules = New<TwoDeckRules>();
        rules->record.trumpSuit = 2;
        CardList unsorted = CardList::Create();
        for (int32_t i = 0; i < kBenchHandSize; ++i)
            unsorted.cards->at(unsorted.count++) = BenchCard(i * 3);
        CardList hand = CardList::Create();
        hand.count = kBenchHandSize;
        for (auto _ : state)
        {
            std::memcpy(hand.cards->data(), unsorted.cards->data(), sizeof(Card) * kBenchHandSize);
            rules->SortCards(hand, false);
            benchmark::DoNotOptimize(hand.cards->data());
        }
    }
    BENCHMARK(BM_TwoDeckSortCards);

    void BM_TwoDeckSortCardsReference(benchmark::State& state)
    {
        Ref<TwoDeckRules> rules = New<TwoDeckRules>();
        rules->record.trumpSuit = 2;
        std::vector<int32_t> unsorted;
        for (int32_t i = 0; i < kBenchHandSize; ++i)
            unsorted.push_back(rules->SortKey(BenchCard(i * 3)));
        std::vector<int32_t> keys(kBenchHandSize);
        for (auto _ : state)
        {
            std::copy(unsorted.begin(), unsorted.end(), keys.begin());
            std::sort(keys.begin(), keys.end(), std::greater<int32_t>());
            benchmark::DoNotOptimize(keys.data());
        }
    }
    BENCHMARK(BM_TwoDeckSortCardsReference);
}
