// Touch input: per-event UpdateTouches plus one PublishTouches per frame with 10 fingers
// moving, against a plain loop doing the same slot search, conversion to engine pixels and
// 68-byte record copies (aim: at most 1.5 times its time per event, and no allocation).
// Allocations are counted over every allocator of the memory manager; "allocs/event" must
// read 0.
// Quick run: morva_shellinput_bench --benchmark_min_time=0.5

#include <benchmark/benchmark.h>

#include <string.h>

#include "Benchmarks/AllocationCounter.h"
#include "Benchmarks/BenchmarkMain.h"
#include "Platform/Host/HostInput.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostTouch.h"
#include "Platform/Host/HostViews.h"

namespace
{
    enum { kFingers = 10 };

    // The main view of a 320 x 568 point screen rendered at 640 x 1136 pixels.
    struct Screen
    {
        Screen() : main(host::MakeRect(0, 0, 320, 568))
        {
            SetTouchScreenSize(640, 1136);
            SetTouchMainView(&main);
            for (int i = 0; i < kFingers; ++i)
            {
                fingers[i].identity = 1000 + (uint64_t)i;
                fingers[i].view = &main;
                fingers[i].location = fingers[i].previousLocation = host::Point{10.0 + i * 30, 100.0};
                pointers[i] = &fingers[i];
            }
        }
        host::View main;
        host::Touch fingers[kFingers];
        const host::Touch* pointers[kFingers];
    };

    Screen& GetScreen()
    {
        static Screen* screen = new Screen();
        return *screen;
    }

    void Move(Screen& screen, int frame)
    {
        for (int i = 0; i < kFingers; ++i)
        {
            host::Touch& t = screen.fingers[i];
            t.previousLocation = t.location;
            t.location = host::Point{10.0 + i * 30 + (frame & 7), 100.0 + (frame & 15)};
            t.timestamp = frame * 0.016;
        }
    }

    void BM_UpdateAndPublish(benchmark::State& state)
    {
        if (!benchalloc::InstallAllocationCounter())
        {
            state.SkipWithError("the allocation counter sees no allocation");
            return;
        }
        Screen& screen = GetScreen();
        ResetTouchInput();
        for (int i = 0; i < kFingers; ++i)
            screen.fingers[i].phase = host::kTouchPhaseBegan;
        const host::TouchSet all{screen.pointers, kFingers};
        UpdateTouches(all, all);
        PublishTouches();
        for (int i = 0; i < kFingers; ++i)
            screen.fingers[i].phase = host::kTouchPhaseMoved;

        int frame = 0;
        const uint64_t before = benchalloc::CountedAllocations();
        for (auto _ : state)
        {
            Move(screen, ++frame);
            // One callback per finger, as the view reports them one at a time.
            for (int i = 0; i < kFingers; ++i)
                UpdateTouches(host::TouchSet{&screen.pointers[i], 1}, all);
            PublishTouches();
            TouchRecord record;
            benchmark::DoNotOptimize(GetTouchRecord(kFingers - 1, record));
        }
        const double events = (double)state.iterations() * (double)kFingers;
        state.counters["allocs/event"] = (double)(benchalloc::CountedAllocations() - before) / events;
        state.SetItemsProcessed((int64_t)events);
        ShutdownInput();
    }
    BENCHMARK(BM_UpdateAndPublish);

    // The same work without the store: a slot search by identity, the conversion, a record
    // written per event and the frame's records copied out.
    struct PlainSlot
    {
        uint64_t identity;
        TouchRecord record;
    };

    void BM_PlainLoop(benchmark::State& state)
    {
        Screen& screen = GetScreen();
        static PlainSlot slots[kMaxTouchSlots];
        static TouchRecord published[kMaxTouchSlots];
        memset(slots, 0, sizeof(slots));
        for (int i = 0; i < kFingers; ++i)
            slots[i].identity = screen.fingers[i].identity;
        const double scaleX = 640.0 / 320.0, scaleY = 1136.0 / 568.0;
        int frame = 0;
        for (auto _ : state)
        {
            Move(screen, ++frame);
            for (int i = 0; i < kFingers; ++i)
            {
                const host::Touch& t = *screen.pointers[i];
                int slot = 0;
                while (slot < kMaxTouchSlots && slots[slot].identity != t.identity)
                    ++slot;
                if (slot == kMaxTouchSlots)
                    continue;
                TouchRecord record = slots[slot].record;
                record.fingerId = slot;
                record.rawPosition[0] = (float)t.location.x;
                record.rawPosition[1] = (float)t.location.y;
                const float x = (float)(t.location.x * scaleX), y = (float)((568.0 - t.location.y) * scaleY);
                record.deltaPosition[0] = x - record.position[0];
                record.deltaPosition[1] = y - record.position[1];
                record.position[0] = x;
                record.position[1] = y;
                record.phase = TouchRecord::kMoved;
                memcpy(&slots[slot].record, &record, sizeof(TouchRecord));
            }
            int count = 0;
            for (int slot = 0; slot < kMaxTouchSlots; ++slot)
                if (slots[slot].identity != 0)
                    memcpy(&published[count++], &slots[slot].record, sizeof(TouchRecord));
            benchmark::DoNotOptimize(published[count - 1]);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed((int64_t)state.iterations() * kFingers);
    }
    BENCHMARK(BM_PlainLoop);
}

MORVA_BENCHMARK_MAIN()
