// Fixed-layout record conversions (aim: at most 3x the yardstick; 5x for the largest record
// and the card-AI record): GameUtil.StructToBytes and BytesToStruct of TableEvent,
// TableResult, Game5FullState, TableGame3Record28168 and CardAiRecord, against a packer that
// the compiler writes from the same description: a new byte array, then one memcpy per scalar
// and per array into it (and back: one new array per array, one memcpy each).
#include <benchmark/benchmark.h>

#include <string.h>

#include <tuple>

#include "Benchmarks/ManagedBenchmarkMain.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/CardAiRecords.h"
#include "Game/Common/Records/CardGameRecords.h"
#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Common/Records/TableGame3Records.h"

using namespace quorax;
using namespace game;
using namespace game::mahjong136;

namespace
{
    // An array field's element type; void for any other field.
    template<class M>
    using Element = records::detail::ArrayElement<M>;

    // Declared ahead because packing is mutually recursive: a record hands each field to
    // PackField, which comes back to Pack for a nested record or for the elements of a record
    // array. The call inside PackField needs this declaration, as argument-dependent lookup alone
    // would not search this unnamed namespace.
    template<class R>
    void Pack(const R& record, uint8_t* out);

    // Needed ahead of UnpackField for the same reason.
    template<class R>
    void Unpack(const uint8_t* in, R& record);

    // The branch is picked at compile time from the member's type, so a scalar costs one
    // fixed-size memcpy. The only run-time choice is the one on f.kind. An array field must
    // already hold at least f.count elements, since its length is not checked here.
    template<class R, class M>
    void PackField(const R& record, const records::FieldSpec<R, M>& f, uint8_t* out)
    {
        using E = typename Element<M>::type;
        const M& value = record.*(f.member);
        if constexpr (std::is_void_v<E>)
        {
            // A type with a static FixedFields() counts as a nested record and is packed field by
            // field, because its layout in memory need not match its packed bytes.
            if constexpr (requires { M::FixedFields(); })
                Pack(value, out);
            else
                memcpy(out, &value, sizeof(M));
        }
        else if constexpr (requires { E::FixedFields(); })
        {
            // Entries arrays are copied as they lie in memory, with a stride of sizeof(E). Other
            // record arrays are packed one by one with a stride of kSize: if kSize were 12,
            // element 2 would start at out + 24.
            if (f.kind == records::FieldKind::Entries)
                memcpy(out, value->data(), sizeof(E) * (size_t)f.count);
            else
                for (int32_t k = 0; k < f.count; ++k)
                    Pack(value->at(k), out + k * records::LayoutOf<E>::kSize);
        }
        else
            memcpy(out, value->data(), sizeof(E) * (size_t)f.count);
    }

    // The mirror of PackField: its branches must stay matched to the ones there, or bytes written
    // by one would be read back differently by the other.
    template<class R, class M>
    void UnpackField(const uint8_t* in, R& record, const records::FieldSpec<R, M>& f)
    {
        using E = typename Element<M>::type;
        M& value = record.*(f.member);
        if constexpr (std::is_void_v<E>)
        {
            if constexpr (requires { M::FixedFields(); })
                Unpack(in, value);
            else
                memcpy(&value, in, sizeof(M));
        }
        else
        {
            // The array is replaced, not refilled, so the record may come in with empty
            // references, and the allocation is part of the measured cost.
            value = Array<E>::New(f.count);
            if constexpr (requires { E::FixedFields(); })
            {
                if (f.kind == records::FieldKind::Entries)
                    memcpy(value->data(), in, sizeof(E) * (size_t)f.count);
                else
                    for (int32_t k = 0; k < f.count; ++k)
                        Unpack(in + k * records::LayoutOf<E>::kSize, value->at(k));
            }
            else
                memcpy(value->data(), in, sizeof(E) * (size_t)f.count);
        }
    }

    template<class R>
    void Pack(const R& record, uint8_t* out)
    {
        using L = records::LayoutOf<R>;
        int32_t i = 0;
        // The fold over the comma operator runs strictly left to right, so i++ pairs the first
        // field with offsets[0], the second with offsets[1] and so on. A fold without that
        // ordering could mix up the offsets.
        std::apply([&](const auto&... f) { ((PackField(record, f, out + L::kComputed.offsets[i++])), ...); }, L::kFields);
    }

    template<class R>
    void Unpack(const uint8_t* in, R& record)
    {
        using L = records::LayoutOf<R>;
        int32_t i = 0;
        std::apply([&](const auto&... f) { ((UnpackField(in + L::kComputed.offsets[i++], record, f)), ...); }, L::kFields);
    }

    // A record with every array at its length, from zero bytes.
    template<class R>
    R Fresh()
    {
        // PackField reads through array references, so a record made for packing needs its arrays
        // allocated, even if all values are zero.
        return GameUtil::BytesToStruct<R>(Array<uint8_t>::New(records::LayoutOf<R>::kSize));
    }

    template<class R>
    void BM_StructToBytes(benchmark::State& state)
    {
        // Built once per record type and kept, since the library may enter this function several
        // times while it settles on an iteration count.
        static R record = Fresh<R>();
        for (auto _ : state)
            benchmark::DoNotOptimize(GameUtil::StructToBytes(record).Get());
    }

    template<class R>
    void BM_PackYardstick(benchmark::State& state)
    {
        static R record = Fresh<R>();
        for (auto _ : state)
        {
            // Allocated inside the loop, so the yardstick pays for its result array on every pass.
            Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(records::LayoutOf<R>::kSize);
            Pack(record, bytes->data());
            benchmark::DoNotOptimize(bytes.Get());
        }
    }

    template<class R>
    void BM_BytesToStruct(benchmark::State& state)
    {
        static Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(records::LayoutOf<R>::kSize);
        for (auto _ : state)
        {
            R record = GameUtil::BytesToStruct<R>(bytes);
            benchmark::DoNotOptimize(&record);
        }
    }

    template<class R>
    void BM_UnpackYardstick(benchmark::State& state)
    {
        static Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(records::LayoutOf<R>::kSize);
        for (auto _ : state)
        {
            R record{};
            Unpack(bytes->data(), record);
            // Passing the address out keeps the compiler from dropping the writes into a record
            // that nothing else reads.
            benchmark::DoNotOptimize(&record);
        }
    }
}

// Each record has four runs, and the ratio is taken between neighbours: StructToBytes over
// PackYardstick, then BytesToStruct over UnpackYardstick. For example, 300 ns against 100 ns is
// 3x.
BENCHMARK_TEMPLATE(BM_StructToBytes, TableEvent);
BENCHMARK_TEMPLATE(BM_PackYardstick, TableEvent);
BENCHMARK_TEMPLATE(BM_BytesToStruct, TableEvent);
BENCHMARK_TEMPLATE(BM_UnpackYardstick, TableEvent);
BENCHMARK_TEMPLATE(BM_StructToBytes, TableResult);
BENCHMARK_TEMPLATE(BM_PackYardstick, TableResult);
BENCHMARK_TEMPLATE(BM_BytesToStruct, TableResult);
BENCHMARK_TEMPLATE(BM_UnpackYardstick, TableResult);
BENCHMARK_TEMPLATE(BM_StructToBytes, Game5FullState);
BENCHMARK_TEMPLATE(BM_PackYardstick, Game5FullState);
BENCHMARK_TEMPLATE(BM_BytesToStruct, Game5FullState);
BENCHMARK_TEMPLATE(BM_UnpackYardstick, Game5FullState);
BENCHMARK_TEMPLATE(BM_StructToBytes, TableGame3Record28168);
BENCHMARK_TEMPLATE(BM_PackYardstick, TableGame3Record28168);
BENCHMARK_TEMPLATE(BM_BytesToStruct, TableGame3Record28168);
BENCHMARK_TEMPLATE(BM_UnpackYardstick, TableGame3Record28168);
BENCHMARK_TEMPLATE(BM_StructToBytes, CardAiRecord);
BENCHMARK_TEMPLATE(BM_PackYardstick, CardAiRecord);
BENCHMARK_TEMPLATE(BM_BytesToStruct, CardAiRecord);
BENCHMARK_TEMPLATE(BM_UnpackYardstick, CardAiRecord);

int main(int argc, char** argv) { return RunManagedBenchmarks(argc, argv); }
