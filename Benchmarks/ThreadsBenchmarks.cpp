// ThreadedStreamBuffer against a plain ring guarded by one mutex and two condition
// variables: throughput of 16-byte and 1 KiB messages through a 1 MiB ring, one writer
// and one reader, and the latency of a 16-byte round trip between two threads.
//
// Stream/Items/<impl>/<size>/<batch>: batch messages are published (submitted and
// released, or written and read under one lock) at a time; batch 1 is the per-command
// case. Aims (summary): the stream buffer at least 2x the mutex ring's throughput when
// every message is published, and at least level with it when 32 are.
//
// Stream/Items/BareRing/1024/<batch>: the copy floor, a ring with no waiting policy. At
// 1 KiB a message costs about what moving its lines from one thread's core to the other's
// costs, which depends on where the machine placed the two threads: on a virtual machine
// the floor can differ fivefold from one run to the next, and the stream buffer's 1 KiB
// times follow it. Read them against the floor of the same repetitions.

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "Benchmarks/CoreBenchmarkSummary.h"
#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

namespace
{
    // Holds 65,536 messages of 16 bytes or 1024 of 1 KiB. BareRing needs it to stay a power of
    // two, and the largest batch, 32 * 1024 = 32,768 bytes, must fit in it.
    const size_t kRingBytes = 1 << 20;
    const size_t kRoundTripBytes = 16;
    // Byte 0 of every item: 1 = more follow, 0 = the last one.
    const char kMore = 1;
    // The end mark travels inside the data, so the reader threads need no separate stop flag and
    // see everything sent before it.
    const char kLast = 0;

    // [SECTION] The plain ring
    class MutexRing
    {
    public:
        // The capacity is fixed for the ring's life. A single Write or Read larger than it would
        // wait forever, since its condition could never hold.
        explicit MutexRing(size_t capacity) : m_Bytes(capacity) {}

        // Waits until the whole message fits, then copies it under the lock, so a reader never
        // sees part of a message.
        void Write(const void* data, size_t size)
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_NotFull.wait(lock, [&] { return m_Bytes.size() - m_Used >= size; });
            Copy(m_WritePosition, data, size);
            // The position wraps while m_Used keeps the fill level, which tells a full ring from
            // an empty one when both positions are equal.
            m_WritePosition = (m_WritePosition + size) % m_Bytes.size();
            m_Used += size;
            // Unlocking first lets the woken thread take the mutex at once instead of waking only
            // to block on it. One notification is enough with one reader and one writer.
            lock.unlock();
            m_NotEmpty.notify_one();
        }

        // The mirror of Write: it waits for all the bytes asked for, so a reader that asks for a
        // batch sleeps until the whole batch has been written.
        void Read(void* data, size_t size)
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_NotEmpty.wait(lock, [&] { return m_Used >= size; });
            // Splits a read that crosses the end. With 16 bytes left before the end and 32 wanted,
            // first is 16 and the other 16 come from the start. Without a crossing the second copy
            // has length 0.
            size_t first = m_Bytes.size() - m_ReadPosition < size ? m_Bytes.size() - m_ReadPosition : size;
            memcpy(data, m_Bytes.data() + m_ReadPosition, first);
            memcpy((char*)data + first, m_Bytes.data(), size - first);
            m_ReadPosition = (m_ReadPosition + size) % m_Bytes.size();
            m_Used -= size;
            lock.unlock();
            m_NotFull.notify_one();
        }

    private:
        // Copies in at most two pieces, as Read does. The caller must hold the lock and have
        // checked that there is room.
        void Copy(size_t position, const void* data, size_t size)
        {
            size_t first = m_Bytes.size() - position < size ? m_Bytes.size() - position : size;
            memcpy(m_Bytes.data() + position, data, first);
            memcpy(m_Bytes.data(), (const char*)data + first, size - first);
        }

        std::vector<char> m_Bytes;
        size_t m_ReadPosition = 0;
        size_t m_WritePosition = 0;
        // Bytes written and not yet read, between 0 and the capacity. Both wait conditions depend
        // on it, so it changes only under the mutex.
        size_t m_Used = 0;
        std::mutex m_Mutex;
        std::condition_variable m_NotEmpty;
        std::condition_variable m_NotFull;
    };

    // [SECTION] The copy floor
    // Each side spins on the other's published total and never sleeps. The capacity is a
    // power of two and item sizes divide it, so no item crosses the end.
    class BareRing
    {
    public:
        // The mask replaces a modulo and works only for a power of two: for 1,048,576 it is
        // 1,048,575, which keeps the low 20 bits of a running total.
        explicit BareRing(size_t capacity) : m_Bytes(capacity), m_Mask((int64_t)capacity - 1) {}

        // Returns a slot to fill in place. The reader cannot see the item until Publish, so the
        // caller copies first and publishes after. Only one thread may write.
        char* Write(size_t size)
        {
            // Tests against the last read total it saw and loads the shared one only when the ring
            // looks full. An old value is too low, so it can cause a needless wait but never an
            // overwrite. With 1,048,576 written and 0 known read, a 1024-byte item waits until
            // 1024 bytes are released.
            while (m_Written + (int64_t)size - m_KnownRead > (int64_t)m_Bytes.size())
            {
                AtomicSpinHint();
                m_KnownRead = m_Read.load(std::memory_order_acquire);
            }
            char* slot = m_Bytes.data() + (m_Written & m_Mask);
            m_Written += (int64_t)size;
            return slot;
        }
        // The release store pairs with the acquire load in Read: a reader that sees the new total
        // also sees the item bytes copied before it.
        void Publish() { m_Published.store(m_Written, std::memory_order_release); }

        // Returns a pointer into the ring, valid until Release lets the writer reuse the slot.
        // Like Write, it loads the shared total only when the known items have run out.
        const char* Read(size_t size)
        {
            while (m_ReadTotal + (int64_t)size > m_KnownWritten)
            {
                AtomicSpinHint();
                m_KnownWritten = m_Published.load(std::memory_order_acquire);
            }
            const char* slot = m_Bytes.data() + (m_ReadTotal & m_Mask);
            m_ReadTotal += (int64_t)size;
            return slot;
        }
        // Pairs with the acquire load in Write, so the reader's copies out of the slots are
        // finished before the writer fills them again.
        void Release() { m_Read.store(m_ReadTotal, std::memory_order_release); }

    private:
        std::vector<char> m_Bytes;
        int64_t m_Mask;
        // The 128-byte alignment keeps the writer's fields, the two shared totals and the reader's
        // fields on separate cache lines, so one side's private updates do not slow the other. The
        // totals only grow; masking turns them into positions.
        alignas(128) int64_t m_Written = 0;  // writer's
        int64_t m_KnownRead = 0;
        alignas(128) std::atomic<int64_t> m_Published{ 0 };
        alignas(128) std::atomic<int64_t> m_Read{ 0 };
        alignas(128) int64_t m_ReadTotal = 0;  // reader's
        int64_t m_KnownWritten = 0;
    };

    // [SECTION] Readers on the other thread
    struct StreamSink
    {
        // The buffer belongs to the benchmark function, which must wait for the thread to exit
        // before it returns, as this struct lives on its stack too.
        ThreadedStreamBuffer* buffer;
        size_t itemSize;
        int batch;

        static void* Entry(void* data)
        {
            StreamSink* self = (StreamSink*)data;
            std::vector<char> item(self->itemSize);
            // A count down, not a remainder: a division per message would cost more than
            // the message (the mutex ring's side counts the same way).
            for (int left = self->batch;;)
            {
                // Copies the item out before any release, since a released slot may be written
                // again.
                memcpy(item.data(), self->buffer->GetReadDataPointer(self->itemSize, 4), self->itemSize);
                benchmark::DoNotOptimize(item.data());
                if (item[0] == kLast)
                    break;
                if (--left == 0)
                {
                    self->buffer->ReadReleaseData();
                    left = self->batch;
                }
            }
            // Releases what the loop left over. With batches of 32 and 70 items before the last
            // one, releases come after items 32 and 64, and this one covers the remaining 6 and
            // the last.
            self->buffer->ReadReleaseData();
            return nullptr;
        }
    };

    // Reads whole batches in one locked call, then looks through them for the end mark. Since each
    // read waits for a full batch, the writer must send full batches to the very end.
    struct MutexSink
    {
        MutexRing* ring;
        size_t itemSize;
        int batch;

        static void* Entry(void* data)
        {
            MutexSink* self = (MutexSink*)data;
            std::vector<char> items(self->itemSize * self->batch);
            for (;;)
            {
                self->ring->Read(items.data(), items.size());
                benchmark::DoNotOptimize(items.data());
                for (int i = 0; i < self->batch; ++i)
                    if (items[i * self->itemSize] == kLast)
                        return nullptr;
            }
        }
    };

    // Follows the same steps as StreamSink on the bare ring, so the difference between their rows
    // comes from the rings and not from the loop around them.
    struct BareSink
    {
        BareRing* ring;
        size_t itemSize;
        int batch;

        static void* Entry(void* data)
        {
            BareSink* self = (BareSink*)data;
            std::vector<char> item(self->itemSize);
            for (int left = self->batch;;)
            {
                memcpy(item.data(), self->ring->Read(self->itemSize), self->itemSize);
                benchmark::DoNotOptimize(item.data());
                if (item[0] == kLast)
                    break;
                if (--left == 0)
                {
                    self->ring->Release();
                    left = self->batch;
                }
            }
            self->ring->Release();
            return nullptr;
        }
    };

    // Sends each message back through a second buffer, so each buffer keeps a single writer and a
    // single reader.
    struct StreamEcho
    {
        ThreadedStreamBuffer* in;
        ThreadedStreamBuffer* out;

        static void* Entry(void* data)
        {
            StreamEcho* self = (StreamEcho*)data;
            char item[kRoundTripBytes];
            do
            {
                memcpy(item, self->in->GetReadDataPointer(kRoundTripBytes, 4), kRoundTripBytes);
                // The item is already in the local copy, so its slot can go back to the sender
                // before the reply is written.
                self->in->ReadReleaseData();
                memcpy(self->out->GetWriteDataPointer(kRoundTripBytes, 4), item, kRoundTripBytes);
                self->out->WriteSubmitData();
            } while (item[0] == kMore);
            // The test comes after the reply, so the last message is echoed too and the benchmark
            // has to collect it.
            return nullptr;
        }
    };

    // The same echo over two mutex rings. Read and Write publish by themselves, so there are no
    // separate submit or release steps.
    struct MutexEcho
    {
        MutexRing* in;
        MutexRing* out;

        static void* Entry(void* data)
        {
            MutexEcho* self = (MutexEcho*)data;
            char item[kRoundTripBytes];
            do
            {
                self->in->Read(item, kRoundTripBytes);
                self->out->Write(item, kRoundTripBytes);
            } while (item[0] == kMore);
            return nullptr;
        }
    };

    // [SECTION] Throughput
    void ItemArguments(benchmark::internal::Benchmark* benchmark)
    {
        // Gives four runs: 16 and 1024 bytes, each with batches of 1 and 32. PrintStreamSummary
        // loops over the same values, so the two lists have to change together.
        for (int size : { 16, 1024 })
            for (int batch : { 1, 32 })
                benchmark->Args({ size, batch });
        // Real time is needed because the writer may sleep while the reader works, which its CPU
        // time would not show. The argument names and the real-time setting also become part of
        // the benchmark name the summary looks up.
        benchmark->ArgNames({ "bytes", "batch" })->UseRealTime();
    }

    // This thread is the writer and StreamSink the reader. The timed loop copies one message per
    // pass and submits after each full batch, so the cost of a submit is spread over the batch.
    void BM_StreamBufferItems(benchmark::State& state)
    {
        const size_t itemSize = (size_t)state.range(0);
        const int batch = (int)state.range(1);
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, kRingBytes, kMemUtility);
        StreamSink sink = { &buffer, itemSize, batch };
        Thread reader;
        reader.SetName("StreamSink");
        reader.Run(StreamSink::Entry, &sink);

        std::vector<char> item(itemSize, kMore);
        int left = batch;
        for (auto _ : state)
        {
            memcpy(buffer.GetWriteDataPointer(itemSize, 4), item.data(), itemSize);
            if (--left == 0)
            {
                buffer.WriteSubmitData();
                left = batch;
            }
        }
        // The last message joins whatever part of a batch is still unsubmitted, and the submit
        // below publishes both. It is sent after the loop, so it is neither timed nor counted.
        item[0] = kLast;
        memcpy(buffer.GetWriteDataPointer(itemSize, 4), item.data(), itemSize);
        buffer.WriteSubmitData();
        // The reader uses the buffer and the sink on this stack, so it must be gone before they
        // are destroyed.
        reader.WaitForExit(false);
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)itemSize);
    }
    BENCHMARK(BM_StreamBufferItems)->Name("Stream/Items/StreamBuffer")->Apply(ItemArguments);

    // Each pass gathers one message, and the ring is locked once per batch, so at batch 32 one
    // lock covers 32 messages.
    void BM_MutexRingItems(benchmark::State& state)
    {
        const size_t itemSize = (size_t)state.range(0);
        const int batch = (int)state.range(1);
        MutexRing ring(kRingBytes);
        MutexSink sink = { &ring, itemSize, batch };
        Thread reader;
        reader.SetName("MutexSink");
        reader.Run(MutexSink::Entry, &sink);

        // Items are gathered and written batch at a time, as a caller of such a ring would.
        std::vector<char> items(itemSize * batch, kMore);
        std::vector<char> item(itemSize, kMore);
        int gathered = 0;
        for (auto _ : state)
        {
            memcpy(items.data() + gathered * itemSize, item.data(), itemSize);
            if (++gathered == batch)
            {
                ring.Write(items.data(), items.size());
                gathered = 0;
            }
        }
        // Fills the final batch with end marks, because MutexSink only reads whole batches. After
        // 70 messages in batches of 32, 6 are gathered and entries 6 to 31 are marked. gathered is
        // below batch here, so at least one mark is sent.
        for (int i = gathered; i < batch; ++i)
            items[i * itemSize] = kLast;
        ring.Write(items.data(), items.size());
        reader.WaitForExit(false);
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)itemSize);
    }
    BENCHMARK(BM_MutexRingItems)->Name("Stream/Items/MutexRing")->Apply(ItemArguments);

    // Publishes and releases at the same batch borders, so when the writer finds the ring full at
    // most 31 of its items are unpublished, and the reader can still release the rest. That keeps
    // the two spinning sides from waiting on each other.
    void BM_BareRingItems(benchmark::State& state)
    {
        const size_t itemSize = (size_t)state.range(0);
        const int batch = (int)state.range(1);
        BareRing ring(kRingBytes);
        BareSink sink = { &ring, itemSize, batch };
        Thread reader;
        reader.SetName("BareSink");
        reader.Run(BareSink::Entry, &sink);

        std::vector<char> item(itemSize, kMore);
        int left = batch;
        for (auto _ : state)
        {
            memcpy(ring.Write(itemSize), item.data(), itemSize);
            if (--left == 0)
            {
                ring.Publish();
                left = batch;
            }
        }
        item[0] = kLast;
        memcpy(ring.Write(itemSize), item.data(), itemSize);
        ring.Publish();
        reader.WaitForExit(false);
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)itemSize);
    }
    // Only 1 KiB messages are run, the size the summary sets against this floor.
    BENCHMARK(BM_BareRingItems)
        ->Name("Stream/Items/BareRing")
        ->Args({ 1024, 1 })
        ->Args({ 1024, 32 })
        ->ArgNames({ "bytes", "batch" })
        ->UseRealTime();

    // [SECTION] Round trip
    void BM_StreamBufferRoundTrip16(benchmark::State& state)
    {
        // One buffer for each direction. At most one message is under way at a time, so neither
        // ring ever fills and the time is that of handing over, not of waiting for room.
        ThreadedStreamBuffer toEcho;
        ThreadedStreamBuffer back;
        toEcho.Create(ThreadedStreamBuffer::kModeThreaded, kRingBytes, kMemUtility);
        back.Create(ThreadedStreamBuffer::kModeThreaded, kRingBytes, kMemUtility);
        StreamEcho echo = { &toEcho, &back };
        Thread thread;
        thread.SetName("StreamEcho");
        thread.Run(StreamEcho::Entry, &echo);

        char item[kRoundTripBytes];
        memset(item, kMore, sizeof(item));
        for (auto _ : state)
        {
            memcpy(toEcho.GetWriteDataPointer(kRoundTripBytes, 4), item, kRoundTripBytes);
            toEcho.WriteSubmitData();
            // Waits for the reply before the next pass, so each pass is one full round trip. The
            // reply overwrites item with the same bytes, and the first stays kMore.
            memcpy(item, back.GetReadDataPointer(kRoundTripBytes, 4), kRoundTripBytes);
            back.ReadReleaseData();
        }
        item[0] = kLast;
        memcpy(toEcho.GetWriteDataPointer(kRoundTripBytes, 4), item, kRoundTripBytes);
        toEcho.WriteSubmitData();
        // Takes the echo of the last message out of the buffer; its content is not needed.
        back.GetReadDataPointer(kRoundTripBytes, 4);
        back.ReadReleaseData();
        thread.WaitForExit(false);
        // Counts the 16 bytes once per round trip, although they cross between the threads twice.
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kRoundTripBytes);
    }
    BENCHMARK(BM_StreamBufferRoundTrip16)->Name("Stream/RoundTrip16/StreamBuffer")->UseRealTime();

    // The same exchange over mutex rings, where a thread that finds its ring empty sleeps on the
    // condition variable until the other side notifies it.
    void BM_MutexRingRoundTrip16(benchmark::State& state)
    {
        MutexRing toEcho(kRingBytes);
        MutexRing back(kRingBytes);
        MutexEcho echo = { &toEcho, &back };
        Thread thread;
        thread.SetName("MutexEcho");
        thread.Run(MutexEcho::Entry, &echo);

        char item[kRoundTripBytes];
        memset(item, kMore, sizeof(item));
        for (auto _ : state)
        {
            toEcho.Write(item, kRoundTripBytes);
            back.Read(item, kRoundTripBytes);
        }
        item[0] = kLast;
        toEcho.Write(item, kRoundTripBytes);
        back.Read(item, kRoundTripBytes);
        thread.WaitForExit(false);
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kRoundTripBytes);
    }
    BENCHMARK(BM_MutexRingRoundTrip16)->Name("Stream/RoundTrip16/MutexRing")->UseRealTime();
}

// Prints the comparison from the medians of a finished run, looking rows up by their full names.
// Renaming a benchmark or its arguments means changing the strings here. Nothing is printed when
// no stream benchmark ran.
void PrintStreamSummary(const BenchmarkMedians& m)
{
    if (!m.HasPrefix("Stream/"))
        return;
    printf("\nStream buffer against the mutex ring (throughput ratio, median of the repetitions):\n");
    for (int size : { 16, 1024 })
        for (int batch : { 1, 32 })
        {
            // Rebuilds the suffix the library adds to a name, for example
            // /bytes:16/batch:1/real_time.
            const std::string args = "/bytes:" + std::to_string(size) + "/batch:" + std::to_string(batch) + "/real_time";
            const double ours = m.Ns("Stream/Items/StreamBuffer" + args);
            const double ring = m.Ns("Stream/Items/MutexRing" + args);
            // These are times, so the ring's goes on top: 60 ns for the ring against 20 ns for the
            // stream buffer gives 3.00x. A negative result is treated as no figure and printed as
            // a dash.
            const double speed = BenchmarkMedians::Ratio(ring, ours);
            // The aim is twice the speed when each message is published and equal speed at 32, so
            // a ratio of 1.5 misses the first and meets the second.
            const double aim = batch == 1 ? 2.0 : 1.0;
            if (speed < 0)
                printf("  %4d-byte messages, published %s: -\n", size, batch == 1 ? "every one " : "32 at once");
            else
                printf("  %4d-byte messages, published %s: %6.2fx (%.1f vs %.1f ns per message)  aim >= %.0fx %s\n", size,
                       batch == 1 ? "every one " : "32 at once", speed, ours, ring, aim, speed >= aim ? "met" : "MISSED");
        }
    for (int batch : { 1, 32 })
    {
        const std::string args = "/bytes:1024/batch:" + std::to_string(batch) + "/real_time";
        const double floor = m.Ns("Stream/Items/BareRing" + args);
        // Here the quotient is time over time, the other way round from the table above: 30 ns
        // against a floor of 25 ns prints 1.20x, and lower is better. The row is left out unless
        // both times are positive, which also avoids a division by zero.
        const double ours = m.Ns("Stream/Items/StreamBuffer" + args);
        if (floor > 0 && ours > 0)
            printf("  1024-byte copy floor (bare ring), published %s: %.1f ns per message; the stream buffer takes %.2fx that\n",
                   batch == 1 ? "every one " : "32 at once", floor, ours / floor);
    }
    // The round trips take no arguments, so their names carry only the real-time suffix. The line
    // is skipped unless the ratio is positive.
    const double trip = BenchmarkMedians::Ratio(m.Ns("Stream/RoundTrip16/MutexRing/real_time"), m.Ns("Stream/RoundTrip16/StreamBuffer/real_time"));
    if (trip > 0)
        printf("  16-byte round trip: %.2fx the mutex ring's speed\n", trip);
}
