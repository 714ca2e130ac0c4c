// Data-table reads (aim: at most 2x the yardstick): int and float cells by row and by key on
// a table of about 10 MB, and text cells decoded, through DataTableReader's static getters,
// against memcpy reads of the same bytes with the keys in a std::unordered_map and iconv
// decoding the same text bytes directly.
#include <benchmark/benchmark.h>

#include <iconv.h>
#include <string.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/DataTableReader.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

using namespace quorax;
namespace dt = game::data_table;

namespace
{
    // Pairs each kind of read through DataTableReader with a direct read of the same table bytes.
    // Data() builds the table once, together with the offsets, key map and random rows the direct
    // reads need, and installs the host handler that serves the bytes. EnsureLoaded() then makes
    // the reader load the table through that handler, and must run before a benchmark calls the
    // getters. Both sides of a pair walk the same 4096 probes in the same order, so they meet the
    // same pattern of rows.
    constexpr int32_t kTable = 7;
    constexpr int32_t kRows = 400000;  // 4 + 4 + 2 + 4 bytes a row and a 14-byte text: about 10 MB

    // Keys are distinct and never equal their own row: row 0 has key 3, row 1 has key 10. The
    // largest, 2799996 for row 399999, fits an int32_t.
    int32_t KeyOf(int32_t row) { return row * 7 + 3; }

    struct Fixture
    {
        std::vector<uint8_t> bytes;
        std::vector<int32_t> probes;  // random rows
        int32_t dataStart = 0, rowSize = 0, textIndex = 0;
        std::unordered_map<int32_t, int32_t> keys;
    };

    const Fixture& Data()
    {
        // The initialiser runs once, on first use. The fixture is held by pointer and never
        // deleted, so references to it stay valid until the process ends.
        static Fixture* f = [] {
            Fixture* made = new Fixture();
            data_table_builder::DataTable t;
            // The column order fixes the numbers used below: getters take the column index 1 to 4,
            // while the direct reads use the byte offsets 4, 8 and 10 within a row. Changing a
            // type or the order here means changing those offsets too.
            t.columns = { { dt::kInt32, true }, { dt::kInt32 }, { dt::kInt16 }, { dt::kFloat32 }, { dt::kText } };
            t.rows.reserve(kRows);
            // The remainder by 30000 keeps the third cell within int16_t, whose maximum is 32767.
            for (int32_t r = 0; r < kRows; ++r)
                t.rows.push_back({ int64_t(KeyOf(r)), int64_t(r * 3), int64_t(r % 30000), 0.5 * r, std::string("名称") + std::to_string(r % 100000) });
            made->bytes = data_table_builder::BuildDataTable(t);
            // The direct reads take the start of the rows from byte 12 of the table and the row
            // size from byte 16, so they follow the layout the builder wrote.
            memcpy(&made->dataStart, made->bytes.data() + 12, 4);
            memcpy(&made->rowSize, made->bytes.data() + 16, 4);
            int32_t textOffset;
            memcpy(&textOffset, made->bytes.data(), 4);
            made->textIndex = textOffset + 8;  // one text column
            for (int32_t r = 0; r < kRows; ++r)
                made->keys.emplace(KeyOf(r), r);
            // The generator's sequence for a given seed is set by the C++ standard, so each run
            // probes the same rows. The count of 4096 is a power of two, which lets the benchmarks
            // wrap with & 4095.
            std::mt19937 random(59);
            for (int i = 0; i < 4096; ++i)
                made->probes.push_back((int32_t)(random() % kRows));

            // The table through the base services' host, as the game loads it.
            game::BaseFun::noHost = false;
            // The handler ignores its arguments and answers each request with this table. It calls
            // Data() itself, so it must not be invoked until the initialiser has returned:
            // entering a static's initialisation again from within is undefined. That is why
            // loading is left to EnsureLoaded().
            game::BaseFun::hostHandler = game::HostHandler::Create([](int32_t, game::ObjectArray, game::ObjectArray) -> Ref<System::Object> {
                Ref<game::LoadResult> result = New<game::LoadResult>();
                const std::vector<uint8_t>& b = Data().bytes;
                result->bytes = Array<uint8_t>::New((int32_t)b.size());
                memcpy(result->bytes->data(), b.data(), b.size());
                return result;
            });
            return made;
        }();
        return *f;
    }

    void EnsureLoaded()
    {
        // Comes first because it installs the handler that Load depends on.
        Data();
        // The library may call a benchmark function several times while it settles the iteration
        // count, so a table already present is not loaded again.
        if (game::DataTableReader::GetTable(kTable).Get() == nullptr)
            game::DataTableReader::Load(true, Ref<System::String>(QuoraxStringNew("bench")), kTable);
    }

    // [SECTION] By row
    void BM_IntByRow(benchmark::State& state)
    {
        EnsureLoaded();
        const Fixture& f = Data();
        size_t i = 0;
        for (auto _ : state)
        {
            const int32_t row = f.probes[i++ & 4095];
            // The last argument, false, makes the second one a row number. Adding the two cells
            // lets one DoNotOptimize keep both reads alive.
            benchmark::DoNotOptimize(game::DataTableReader::GetInt(kTable, row, 1, false) + game::DataTableReader::GetInt(kTable, row, 2, false));
        }
    }
    BENCHMARK(BM_IntByRow);

    void BM_IntByRowMemcpy(benchmark::State& state)
    {
        const Fixture& f = Data();
        size_t i = 0;
        for (auto _ : state)
        {
            const int32_t row = f.probes[i++ & 4095];
            // The cast widens the product before it is added to the pointer. With 14-byte rows,
            // row 2 begins 28 bytes after dataStart.
            const uint8_t* cells = f.bytes.data() + f.dataStart + (size_t)row * f.rowSize;
            int32_t a;
            int16_t b;
            memcpy(&a, cells + 4, 4);
            memcpy(&b, cells + 8, 2);
            benchmark::DoNotOptimize(a + b);
        }
    }
    BENCHMARK(BM_IntByRowMemcpy);

    void BM_FloatByRow(benchmark::State& state)
    {
        EnsureLoaded();
        const Fixture& f = Data();
        size_t i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(game::DataTableReader::GetFloat(kTable, f.probes[i++ & 4095], 3, false));
    }
    BENCHMARK(BM_FloatByRow);

    void BM_FloatByRowMemcpy(benchmark::State& state)
    {
        const Fixture& f = Data();
        size_t i = 0;
        for (auto _ : state)
        {
            float v;
            // The float follows cells of 4, 4 and 2 bytes, so it sits at offset 10 and need not be
            // aligned; memcpy reads it without requiring alignment.
            memcpy(&v, f.bytes.data() + f.dataStart + (size_t)f.probes[i++ & 4095] * f.rowSize + 10, 4);
            benchmark::DoNotOptimize(v);
        }
    }
    BENCHMARK(BM_FloatByRowMemcpy);

    // [SECTION] By key
    void BM_IntByKey(benchmark::State& state)
    {
        EnsureLoaded();
        const Fixture& f = Data();
        size_t i = 0;
        // With true as the last argument the reader must find the row from the key. KeyOf is
        // computed inside the loop on both sides, so its cost cancels out.
        for (auto _ : state)
            benchmark::DoNotOptimize(game::DataTableReader::GetInt(kTable, KeyOf(f.probes[i++ & 4095]), 1, true));
    }
    BENCHMARK(BM_IntByKey);

    void BM_IntByKeyUnorderedMap(benchmark::State& state)
    {
        const Fixture& f = Data();
        size_t i = 0;
        for (auto _ : state)
        {
            const auto found = f.keys.find(KeyOf(f.probes[i++ & 4095]));
            // Stays -1 only for a key that is not in the map; the probes are rows below kRows,
            // each with an entry, so the copy is made every time.
            int32_t v = -1;
            if (found != f.keys.end())
                memcpy(&v, f.bytes.data() + f.dataStart + (size_t)found->second * f.rowSize + 4, 4);
            benchmark::DoNotOptimize(v);
        }
    }
    BENCHMARK(BM_IntByKeyUnorderedMap);

    void BM_FloatByKey(benchmark::State& state)
    {
        EnsureLoaded();
        const Fixture& f = Data();
        size_t i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(game::DataTableReader::GetFloat(kTable, KeyOf(f.probes[i++ & 4095]), 3, true));
    }
    BENCHMARK(BM_FloatByKey);

    void BM_FloatByKeyUnorderedMap(benchmark::State& state)
    {
        const Fixture& f = Data();
        size_t i = 0;
        for (auto _ : state)
        {
            const auto found = f.keys.find(KeyOf(f.probes[i++ & 4095]));
            float v = -1.0f;
            if (found != f.keys.end())
                memcpy(&v, f.bytes.data() + f.dataStart + (size_t)found->second * f.rowSize + 10, 4);
            benchmark::DoNotOptimize(v);
        }
    }
    BENCHMARK(BM_FloatByKeyUnorderedMap);

    // [SECTION] Text
    void BM_TextByRow(benchmark::State& state)
    {
        EnsureLoaded();
        const Fixture& f = Data();
        size_t i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(game::DataTableReader::GetText(kTable, f.probes[i++ & 4095], 4, false).Get());
    }
    BENCHMARK(BM_TextByRow);

    // The yardstick decodes into a fresh UTF-16 buffer as the reader makes a fresh text.
    void BM_TextByRowIconv(benchmark::State& state)
    {
        const Fixture& f = Data();
        // Opened once, outside the timed loop. Naming the byte order keeps iconv from putting a
        // byte order mark before the text.
        iconv_t converter = iconv_open("UTF-16LE", "GBK");
        std::u16string out;
        size_t i = 0;
        for (auto _ : state)
        {
            const int32_t row = f.probes[i++ & 4095];
            int32_t start, length;
            // The index holds the starts of all rows first and then all the lengths. Row 2 has its
            // start 8 bytes into it and its length at 4 * (400000 + 2) = 1600008.
            memcpy(&start, f.bytes.data() + f.textIndex + 4 * (size_t)row, 4);
            memcpy(&length, f.bytes.data() + f.textIndex + 4 * ((size_t)kRows + row), 4);
            // One unit per input byte is enough: in GBK an ASCII byte becomes one UTF-16 unit and
            // a two-byte character also becomes one. Two such characters and three digits take 7
            // bytes and fill 5 of the 7 units.
            out.assign((size_t)length, u'\0');
            // iconv takes a non-const input pointer but does not write to the text, hence the
            // cast.
            char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(f.bytes.data()) + start);
            size_t inLeft = (size_t)length;
            char* to = reinterpret_cast<char*>(out.data());
            size_t outLeft = out.size() * 2;
            // A call with null buffers puts the converter back in its initial state, so no text
            // depends on the one before.
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            iconv(converter, &in, &inLeft, &to, &outLeft);
            benchmark::DoNotOptimize(out.data());
        }
        iconv_close(converter);
    }
    BENCHMARK(BM_TextByRowIconv);
}
