// JSON transfers: writing a 1,000-key AnimationCurve as JSON text and reading it back
// through JsonWriteTransfer / JsonReadTransfer, against rapidjson alone parsing the same
// text into a document and rendering it again (with the same allocators). Aim: within 2x,
// the overhead of the transfer layer (field steps, lookups, coercions).
// Quick run: morva_objects_bench --benchmark_filter=Json --benchmark_min_time=0.5

#include <benchmark/benchmark.h>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Objects/Serialize/JsonReadTransfer.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

namespace
{
    // Makes a curve with the same keys in every run, at rising times 0.01 apart. Key 40 has time
    // 0.4, value 3 * 0.173 - 2.5 = -1.981, inSlope 7 * 0.37 = 2.59 and outSlope -(5 * 0.91) =
    // -4.55. The cycles 37, 11 and 7 share no factor, so a combination of value and slopes first
    // repeats after 2849 keys, well past the 1000 used.
    AnimationCurve<float> MakeCurve(int keys)
    {
        AnimationCurve<float> curve;
        for (int i = 0; i < keys; ++i)
        {
            Keyframe<float> key(i * 0.01f, (float)(i % 37) * 0.173f - 2.5f);
            key.inSlope = (float)(i % 11) * 0.37f;
            key.outSlope = -(float)(i % 7) * 0.91f;
            curve.AddKey(key);
        }
        return curve;
    }

    // Gives the rapidjson benchmark the text that the transfer layer writes for the same curve, so
    // both work on equal input.
    core::string CurveText(AnimationCurve<float>& curve)
    {
        JsonWriteTransfer transfer;
        transfer.Transfer(curve, "curve");
        core::string text(kMemTempAlloc);
        transfer.OutputToString(text);
        return text;
    }
}

static void BM_JsonCurveWriteAndRead(benchmark::State& state)
{
    AnimationCurve<float> curve = MakeCurve(1000);
    AnimationCurve<float> back;
    core::string text(kMemTempAlloc);
    for (auto _ : state)
    {
        {
            // The writer lives in its own scope and is gone before the reader starts; the text is
            // declared outside and stays.
            JsonWriteTransfer writer;
            writer.Transfer(curve, "curve");
            writer.OutputToString(text);
        }
        JsonReadTransfer reader(text.c_str());
        reader.Transfer(back, "curve");
        benchmark::DoNotOptimize(back.GetKeyCount());
    }
    // Doubled because each pass writes the text once and reads it once.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size() * 2);
}
BENCHMARK(BM_JsonCurveWriteAndRead)->Unit(benchmark::kMicrosecond);

static void BM_JsonCurveRapidJsonParseAndRender(benchmark::State& state)
{
    AnimationCurve<float> curve = MakeCurve(1000);
    const core::string text = CurveText(curve);
    core::string rendered(kMemTempAlloc);
    for (auto _ : state)
    {
        // Each allocator is declared before the objects that are given its address, so it is
        // destroyed after them. All are made anew in each pass, so their set-up is part of the
        // time.
        JsonTempLabelAllocator baseAllocator;
        JsonMemoryPool pool(kJsonPoolChunkSize, &baseAllocator);
        JsonTempLabelAllocator stackAllocator;
        JsonDocument document(rapidjson::kNullType, &pool, 1024, &stackAllocator);
        document.Parse(text.c_str());
        JsonTempLabelAllocator bufferAllocator;
        JsonStringBuffer buffer(&bufferAllocator);
        JsonCompactWriter writer(buffer, &bufferAllocator);
        document.Accept(writer);
        // Copies the result into a string, since the transfer benchmark also ends its writing with
        // a string.
        rendered.assign(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(rendered.size());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size() * 2);
}
BENCHMARK(BM_JsonCurveRapidJsonParseAndRender)->Unit(benchmark::kMicrosecond);
