// Byte-range loading through "morvavideo": the loader as its asset's resource-loading
// delegate serves a clip's range of a resource file (content information, chunks of 128 KiB,
// 8 MiB per request while the tracks are unknown, one chunk after), refuses other schemes and
// reads past the end, and hands the pool's buffers over, which come back through the data
// objects' deallocator; the pool's trimming by age on the timer, its last-in-first-out reuse,
// and the counting lock under contention.
#include <gtest/gtest.h>

#include <string.h>

#include <thread>

#include "Runtime/Video/Tests/PlatformVideoTestSupport.h"

namespace platform_byte_range_tests
{
using platformtest::ClipFacts;

constexpr int64_t kChunk = 131072;
constexpr int64_t kMiB = 1 << 20;

// The fixture stands in for the platform: Serve calls the loader's delegate method directly and
// compares what comes back with the bytes cut out of the resource file.
class PlatformByteRange : public platformtest::PlatformVideoTest
{
protected:
    void SetUp() override
    {
        PlatformVideoTest::SetUp();
        // The pool is shared by the whole process, so buffers left by an earlier test would upset
        // the counts below.
        MediaBufferPool::Clear();
    }
    // A playback of a clip stored as a range of a resource file (filler around it).
    AVFoundationVideoPlayback* OpenRange(size_t payload)
    {
        // WriteMovieRange fills in m_Offset and m_Size, which the lines below then use to cut out
        // the expected bytes and to open the range.
        const std::string path = WriteMovieRange("clip.resource", ClipFacts(), payload, m_Offset, m_Size);
        std::vector<uint8_t> file;
        EXPECT_TRUE(ReadAll(path, file));
        // m_Movie starts at the range's first byte, so a request's offset indexes it directly:
        // offset 0 is byte m_Offset of the file.
        m_Movie.assign(file.begin() + (ptrdiff_t)m_Offset, file.begin() + (ptrdiff_t)(m_Offset + m_Size));
        return Open(path.c_str(), m_Offset, m_Size);
    }
    // Takes the size from the end position and then reads everything in one go; a file that cannot
    // be opened or a short read gives false.
    static bool ReadAll(const std::string& path, std::vector<uint8_t>& bytes)
    {
        FILE* in = fopen(path.c_str(), "rb");
        if (in == nullptr)
            return false;
        fseek(in, 0, SEEK_END);
        bytes.resize((size_t)ftell(in));
        fseek(in, 0, SEEK_SET);
        const bool ok = fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
        fclose(in);
        return ok;
    }
    // What one request brought: one length per response, in order. bytesMatch starts out true, so
    // a request without responses counts as matching and the lengths have to be checked as well.
    struct Served
    {
        bool answer = false;
        bool finished = false;
        std::vector<size_t> lengths;
        bool bytesMatch = true;
    };
    Served Serve(AVFoundationVideoPlayback& playback, const char* url, bool information, int64_t offset, int64_t length)
    {
        media::LoadingRequest* request = media::LoadingRequest::Create(url, information, true, offset, length);
        Served served;
        served.answer = playback.GetLoader()->ShouldWaitForLoadingOfRequestedResource(
            playback.GetLoader()->GetAsset()->GetResourceLoader(), *request);
        served.finished = request->IsFinished();
        // Responses carry no position of their own here; each is taken to continue where the one
        // before it ended.
        int64_t at = offset;
        for (size_t i = 0; i < request->GetResponseCount(); ++i)
        {
            std::vector<uint8_t> bytes;
            request->CopyResponse(i, bytes);
            served.lengths.push_back(bytes.size());
            // An empty response is accepted before memcmp, which needs valid pointers even for a
            // length of 0. One mismatch keeps the result false for good.
            served.bytesMatch &= bytes.empty() || memcmp(bytes.data(), m_Movie.data() + at, bytes.size()) == 0;
            at += (int64_t)bytes.size();
        }
        if (information && served.answer)
        {
            const media::ContentInformationRequest& answer = *request->GetContentInformationRequest();
            EXPECT_EQ(answer.contentType, "public.mpeg-4");
            EXPECT_EQ(answer.contentLength, (int64_t)m_Size) << "the range's size";
            EXPECT_TRUE(answer.byteRangeAccessSupported);
        }
        // Released only after the responses are copied, because letting go of the request also
        // lets go of the pool buffers behind them.
        request->Release();
        return served;
    }
    const std::string& URL() const { return m_URL; }

    uint64_t m_Offset = 0, m_Size = 0;
    std::vector<uint8_t> m_Movie;
    std::string m_URL = "morvavideo:///clip.resource";
};

TEST_F(PlatformByteRange, BeforeTheTracksAreKnownARequestGetsChunksUpToEightMebibytes)
{
    // 21 MiB leaves room for the 20 MiB request at offset 1000 further down. The media is
    // deliberately not settled, so the loader does not know the tracks yet.
    AVFoundationVideoPlayback* playback = OpenRange((size_t)(21 * kMiB));
    ASSERT_GT(m_Size, (uint64_t)(20 * kMiB));
    // 300000 bytes split into 131072 + 131072 + 37856. A request for nothing still gets one empty
    // response and finishes. The last row delivers the final 100 bytes before the next read fails,
    // so a refusal does not mean that nothing was sent.
    const struct
    {
        const char* what;
        int64_t offset, length;
        bool answer, finished;
        std::vector<size_t> lengths;
    } cases[] = {
        {"300000 bytes", 0, 300000, true, true, {131072, 131072, 37856}},
        {"nothing", 5, 0, true, true, {0}},
        {"past the end", (int64_t)m_Size, 1000, false, false, {}},
        {"across the end: the read after the last byte fails", (int64_t)m_Size - 100, 1000, false, false, {100}},
    };
    for (const auto& c : cases)
    {
        const Served served = Serve(*playback, URL().c_str(), true, c.offset, c.length);
        EXPECT_EQ(served.answer, c.answer) << c.what;
        EXPECT_EQ(served.finished, c.finished) << c.what;
        EXPECT_EQ(served.lengths, c.lengths) << c.what;
        EXPECT_TRUE(served.bytesMatch) << c.what << ": the range's own bytes";
    }
    // The limit is 64 chunks of 131072 bytes, 8388608 in all, out of the 20 MiB asked for.
    const Served big = Serve(*playback, URL().c_str(), false, 1000, 20 * kMiB);
    EXPECT_TRUE(big.answer);
    EXPECT_TRUE(big.finished) << "finished although short: the platform asks for the rest";
    EXPECT_EQ(big.lengths, std::vector<size_t>(64, (size_t)kChunk)) << "8 MiB";
    EXPECT_TRUE(big.bytesMatch);
}

TEST_F(PlatformByteRange, OnceTheTracksAreKnownARequestGetsOneChunk)
{
    AVFoundationVideoPlayback* playback = OpenRange(400000);
    // Settling makes the tracks known, which is what changes the answer: the same 300000 bytes
    // that took three chunks before now yield one of 131072, and the request still finishes.
    media::SettleMedia();
    ASSERT_TRUE(playback->IsReady());
    EXPECT_EQ(playback->GetLoader()->GetAsset()->GetPulledByteCount(), (int64_t)m_Size) << "every byte came through the delegate";
    const Served served = Serve(*playback, URL().c_str(), false, 0, 300000);
    EXPECT_TRUE(served.finished);
    EXPECT_EQ(served.lengths, (std::vector<size_t>{131072}));
    EXPECT_TRUE(served.bytesMatch);
}

TEST_F(PlatformByteRange, OtherSchemesAreNotTakenOn)
{
    AVFoundationVideoPlayback* playback = OpenRange(1000);
    // The second URL differs from the accepted scheme only in its capitals: the comparison is
    // case-sensitive.
    for (const char* url : {"http://example.invalid/clip.resource", "MorvaVideo:///clip.resource", "file:///clip.resource"})
    {
        const Served served = Serve(*playback, url, true, 0, 100);
        EXPECT_FALSE(served.answer) << url;
        EXPECT_TRUE(served.lengths.empty()) << url;
    }
}

TEST_F(PlatformByteRange, TheBuffersComeBackToThePoolWhenThePlatformLetsGo)
{
    AVFoundationVideoPlayback* playback = OpenRange(400000);
    // Built by hand rather than through Serve, which would release the request before the pool
    // could be looked at.
    media::LoadingRequest* request = media::LoadingRequest::Create(URL().c_str(), false, true, 0, 300000);
    ASSERT_TRUE(playback->GetLoader()->ShouldWaitForLoadingOfRequestedResource(playback->GetLoader()->GetAsset()->GetResourceLoader(),
                                                                               *request));
    // The count covers buffers waiting in the pool, not those handed out, so three in use read as
    // 0.
    EXPECT_EQ(MediaBufferPool::GetCount(), 0u) << "the platform holds all three";
    request->Release();
    EXPECT_EQ(MediaBufferPool::GetCount(), 3u);
    EXPECT_TRUE(MediaBufferPool::IsTrimTimerRunning());
}

TEST_F(PlatformByteRange, ALoneBufferIsFreedAtTheTickWhereItIsNineAndTheTimerStops)
{
    MediaBufferPool::Release(MediaBufferPool::Acquire());
    media::SettleMedia();  // the first tick comes at once
    // Eight more seconds bring ticks 2 to 9. The buffer is 0 ticks old at the first, so it reaches
    // nine only at the tenth, after the loop.
    for (int tick = 2; tick <= 9; ++tick)
    {
        HostAdvanceVirtualClock(1.0);
        media::SettleMedia();
        EXPECT_EQ(MediaBufferPool::GetCount(), 1u) << "tick " << tick;
    }
    HostAdvanceVirtualClock(1.0);
    media::SettleMedia();
    EXPECT_EQ(MediaBufferPool::GetCount(), 0u) << "the tenth tick";
    // With nothing left to age the timer ends; a later release has to start it again.
    EXPECT_FALSE(MediaBufferPool::IsTrimTimerRunning());
}

TEST_F(PlatformByteRange, TenRecordsKeepTheNewestElevenGoAll)
{
    // All ten are acquired before any is released. Otherwise the second five would simply be the
    // first five handed out again.
    std::vector<void*> older, newer;
    for (int i = 0; i < 5; ++i)
        older.push_back(MediaBufferPool::Acquire());
    for (int i = 0; i < 5; ++i)
        newer.push_back(MediaBufferPool::Acquire());
    for (void* buffer : older)
        MediaBufferPool::Release(buffer);
    media::SettleMedia();  // the five are a tick old
    for (void* buffer : newer)
        MediaBufferPool::Release(buffer);
    // At this tick ten buffers wait, five of age 1 and five of age 0, and the older ones go
    // although they are far from nine ticks old: the fuller the pool, the sooner it lets go.
    HostAdvanceVirtualClock(1.0);
    media::SettleMedia();
    ASSERT_EQ(MediaBufferPool::GetCount(), 5u) << "ten records: those of age 0 stay";
    // Walked backwards because the pool returns the last one released first. This also empties the
    // pool for the next part.
    for (auto it = newer.rbegin(); it != newer.rend(); ++it)
        EXPECT_EQ(MediaBufferPool::Acquire(), *it) << "the kept ones are the newer five";

    std::vector<void*> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.push_back(MediaBufferPool::Acquire());
    for (void* buffer : eleven)
        MediaBufferPool::Release(buffer);
    // None of the eleven has been through a tick before, so here the number alone decides and not
    // the age.
    HostAdvanceVirtualClock(1.0);
    media::SettleMedia();
    EXPECT_EQ(MediaBufferPool::GetCount(), 0u) << "eleven or more: all go";
    EXPECT_FALSE(MediaBufferPool::IsTrimTimerRunning());
}

TEST_F(PlatformByteRange, AcquireAfterTwoReleasesGivesTheOneReleasedLast)
{
    void* first = MediaBufferPool::Acquire();
    void* second = MediaBufferPool::Acquire();
    EXPECT_EQ((uintptr_t)first % MediaBufferPool::kBufferAlignment, 0u);
    memset(second, 0x5A, MediaBufferPool::kBufferSize);  // all of it is the caller's
    MediaBufferPool::Release(first);
    MediaBufferPool::Release(second);
    // Both come back in reverse order of release, which also shows that the pool handed out the
    // same two blocks and not new ones.
    EXPECT_EQ(MediaBufferPool::Acquire(), second);
    EXPECT_EQ(MediaBufferPool::Acquire(), first);
    MediaBufferPool::Release(first);
    MediaBufferPool::Release(second);
}

TEST(CountingLock, HoldersExcludeEachOtherUnderContention)
{
    CountingLock lock;
    // Deliberately a plain integer: if two holders overlapped, increments could be lost and the
    // sum fall short of 4 × 20000.
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                lock.Lock();
                ++counter;
                lock.Unlock();
            }
        });
    // Joining comes before the check, since the threads use the lock and the counter by reference
    // and both live on this stack frame.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
}

}  // namespace platform_byte_range_tests
