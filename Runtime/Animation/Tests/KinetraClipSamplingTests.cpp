// Clip sampling: the streamed store through its cache, the dense and constant stores, the
// clip time of a normalised time, and the checks of clips from outside.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"

namespace kinetra_clip_sampling_tests
{

using namespace kinetra;

namespace
{
    // One cubic segment of one curve, in force from its frame's time until the curve's next key. d
    // is the value at the frame's time itself. The index is signed so that a test can write a
    // negative one.
    struct Key
    {
        int32_t curve;
        float a, b, c, d;
    };
    // The keys that take effect at one time. Expected stops at the first frame that lies later
    // than the sampled time, so frames need ascending times there.
    struct Frame
    {
        float time;
        std::vector<Key> keys;
    };

    // Copies the bits unchanged, so NaN and −0.0 also arrive in the stream as they are.
    uint32_t FloatWord(float f)
    {
        uint32_t w;
        memcpy(&w, &f, 4);
        return w;
    }

    // Lays a stream out as 32-bit words: time, key count, then five words per key (curve, a, b, c,
    // d). A frame with n keys takes 2 + 5n words. Nothing is checked, so the tests can also write
    // streams that break the rules.
    std::vector<uint32_t> StreamWords(const std::vector<Frame>& frames)
    {
        std::vector<uint32_t> words;
        for (const Frame& frame : frames)
        {
            words.push_back(FloatWord(frame.time));
            words.push_back((uint32_t)frame.keys.size());
            for (const Key& key : frame.keys)
            {
                words.push_back((uint32_t)key.curve);
                for (float f : {key.a, key.b, key.c, key.d})
                    words.push_back(FloatWord(f));
            }
        }
        return words;
    }

    // Clips built in the fixture's allocator.
    class ClipTest : public ::testing::Test
    {
    public:
        ClipTest() : allocator(memory::ChainedAllocator::kDefaultBlockSize, kMemTest) {}

        // dataSize counts words, while the cache's m_Position counts bytes; the tests multiply by
        // 4 to compare them.
        void SetStream(Clip& clip, uint32_t curves, const std::vector<uint32_t>& words)
        {
            clip.m_StreamedClip.curveCount = curves;
            clip.m_StreamedClip.dataSize = (uint32_t)words.size();
            uint32_t* data = NewConstantArray<uint32_t>(allocator, (uint32_t)words.size());
            // An empty vector may return a null pointer from data(), which memcpy must not be
            // given even for zero bytes.
            if (!words.empty())
                memcpy(data, words.data(), words.size() * 4);
            clip.m_StreamedClip.data.Set(data);
        }
        // The sample count is taken from the vector and not from curves × frames, so a test can
        // make the two disagree. Samples are stored frame by frame, with all curves of a frame
        // side by side.
        void SetDense(Clip& clip, uint32_t curves, int32_t frames, float rate, float begin, const std::vector<float>& samples)
        {
            clip.m_DenseClip.m_CurveCount = curves;
            clip.m_DenseClip.m_FrameCount = frames;
            clip.m_DenseClip.m_SampleRate = rate;
            clip.m_DenseClip.m_BeginTime = begin;
            clip.m_DenseClip.m_SampleArraySize = (uint32_t)samples.size();
            float* data = NewConstantArray<float>(allocator, (uint32_t)samples.size());
            if (!samples.empty())
                memcpy(data, samples.data(), samples.size() * 4);
            clip.m_DenseClip.m_SampleArray.Set(data);
        }
        void SetConstants(Clip& clip, const std::vector<float>& values)
        {
            clip.m_ConstantClip.dataSize = (uint32_t)values.size();
            float* data = NewConstantArray<float>(allocator, (uint32_t)values.size());
            if (!values.empty())
                memcpy(data, values.data(), values.size() * 4);
            clip.m_ConstantClip.data.Set(data);
        }
        // Makes a new buffer for each call and returns a copy of its values. State passes from one
        // call to the next through the cache alone, so the order of the sampled times matters.
        std::vector<float> Sample(const Clip& clip, float time, ClipSampleCache& cache)
        {
            ClipSampleBuffer* buffer = CreateClipSampleBuffer(clip, allocator);
            SampleClip(clip, time, cache, *buffer);
            return std::vector<float>(buffer->m_Values, buffer->m_Values + buffer->m_Count);
        }

    protected:
        // What the tests create in here is not destroyed piece by piece. Each test gets its own
        // fixture, and with it its own allocator.
        memory::ChainedAllocator allocator;
    };

    // Seven curves: key sets at 0, 0.5 (curves 0-3), 1.25 (curves 4, 6) and a terminating
    // frame at 100; curve 5 never gets a key.
    std::vector<Frame> SevenCurveFrames()
    {
        // Seven curves make one group of four and three left over, so both ways of evaluating are
        // used.
        std::vector<Frame> frames;
        frames.push_back({0.0f, {{0, 1, 2, 3, 4}, {1, -1, 0.5f, 0.25f, 2}, {2, 0, 0, 1, 0}, {3, 0.1f, 0.2f, 0.3f, 0.4f},
                                 {4, 2, -3, 1, 5}, {6, 0, 0, 0, 7}}});
        frames.push_back({0.5f, {{0, 0, 0, 2, 1}, {1, 3, 3, 3, 3}, {2, -2, 1, 0, 9}, {3, 0, 0, 0, -1}}});
        frames.push_back({1.25f, {{4, 0.5f, 0.5f, 0.5f, 0.5f}, {6, 1, 1, 1, 1}}});
        frames.push_back({100.0f, {}});
        return frames;
    }

    // What one segment gives, in the sampler's order of operations.
    float Cubic(const Key& key, float start, float time)
    {
        // The comparisons with the sampler are exact, so this order of operations has to stay.
        // Curve 0 at 0.25: ((1 × 0.25 + 2) × 0.25 + 3) × 0.25 + 4 = 4.890625.
        const float x = time - start;
        return ((key.a * x + key.b) * x + key.c) * x + key.d;
    }

    // Every curve's latest segment at or before the time, evaluated plainly.
    std::vector<float> Expected(const std::vector<Frame>& frames, uint32_t curves, float time)
    {
        // A curve without a key up to the time stays 0, which is also the expected value before
        // the first frame.
        std::vector<float> values(curves, 0.0f);
        for (const Frame& frame : frames)
        {
            // A frame exactly at the time still counts. Later frames overwrite earlier ones, so
            // each curve ends up with its latest segment.
            if (frame.time > time)
                break;
            for (const Key& key : frame.keys)
                values[(size_t)key.curve] = Cubic(key, frame.time, time);
        }
        return values;
    }
}

// [SECTION] The streamed store
TEST_F(ClipTest, StreamedCurvesMatchAPlainEvaluationForwardAndBack)
{
    Clip clip;
    const std::vector<Frame> frames = SevenCurveFrames();
    SetStream(clip, 7, StreamWords(frames));
    ClipSampleCache* cache = CreateClipSampleCache(clip, 7, allocator);
    // Before the first sample the last time lies below every finite time, so any first time counts
    // as a step forward.
    EXPECT_EQ(cache->m_LastTime, -INFINITY);
    // Runs forward to 3.0, back to 0.1, forward again and back to −1.0, where no frame has begun
    // and every curve is 0. The one cache is kept throughout, so each step back has to undo what
    // later frames left in it.
    for (float time : {0.0f, 0.25f, 0.5f, 0.75f, 1.25f, 3.0f, 0.1f, 0.6f, 2.0f, -1.0f})
    {
        SCOPED_TRACE(time);
        const std::vector<float> values = Sample(clip, time, *cache);
        const std::vector<float> expected = Expected(frames, 7, time);
        ASSERT_EQ(values.size(), 7u);
        for (size_t c = 0; c < 7; ++c)
            EXPECT_EQ(values[c], expected[c]) << c;  // four lanes and one by one alike
        EXPECT_EQ(values[5], 0.0f);  // no key ever: the zeroed segment

        // An earlier time gives what a fresh cache gives.
        ClipSampleCache* fresh = CreateClipSampleCache(clip, 7, allocator);
        EXPECT_EQ(Sample(clip, time, *fresh), values);
    }
}

TEST_F(ClipTest, TheSameTimeTwiceLeavesTheStreamWhereItIs)
{
    Clip clip;
    SetStream(clip, 7, StreamWords(SevenCurveFrames()));
    ClipSampleCache* cache = CreateClipSampleCache(clip, 7, allocator);
    // 0.7 lies past the frames at 0 and 0.5 and before the one at 1.25. The two consumed frames
    // take 32 and 22 words, so the position is 216 bytes.
    const std::vector<float> first = Sample(clip, 0.7f, *cache);
    const uint32_t position = cache->m_Position;
    EXPECT_EQ(position, (2u + 6 * 5 + 2 + 4 * 5) * 4);  // two frames consumed
    // The cleared coefficients serve as a marker. Reading the frames again would restore them and
    // give the first result, so the differing value below shows that the cached segments were
    // used.
    memset(cache->m_Segments, 0, 4 * sizeof(float));  // a repeated time must not re-read the frames
    const std::vector<float> again = Sample(clip, 0.7f, *cache);
    EXPECT_EQ(cache->m_Position, position);
    EXPECT_EQ(cache->m_LastTime, 0.7f);
    EXPECT_NE(again[0], first[0]);
    // Forward on: only the next frame is read.
    Sample(clip, 1.5f, *cache);
    // The frame at 1.25 has two keys, 12 words or 48 bytes. The terminating frame at 100 is not
    // due yet and stays unread.
    EXPECT_EQ(cache->m_Position, position + (2u + 2 * 5) * 4);
}

TEST_F(ClipTest, AStreamWithoutItsTerminatingFrameStopsAtTheEndOfTheData)
{
    Clip clip;
    std::vector<Frame> frames = SevenCurveFrames();
    frames.pop_back();
    std::vector<uint32_t> words = StreamWords(frames);
    // A cut frame behind the last whole one: its header promises two keys, one is there.
    for (uint32_t w : {FloatWord(2.0f), 2u, 0u, FloatWord(0.0f), FloatWord(0.0f), FloatWord(0.0f), FloatWord(99.0f)})
        words.push_back(w);
    SetStream(clip, 7, words);
    ClipSampleCache* cache = CreateClipSampleCache(clip, 7, allocator);
    const std::vector<float> values = Sample(clip, 50.0f, *cache);
    EXPECT_EQ(values, Expected(frames, 7, 50.0f));  // the cut frame's key is not read
    // The position stays at the start of the cut frame. The frame is dropped as a whole, including
    // the key that is complete.
    EXPECT_EQ(cache->m_Position, (uint32_t)(words.size() - 7) * 4);
    // A second call meets the same cut frame again and has to get past it; curve 4 simply goes on
    // along its segment from 1.25.
    EXPECT_EQ(Sample(clip, 60.0f, *cache)[4], Expected(frames, 7, 60.0f)[4]);

    // A stream that ends inside a frame header, or holds nothing at all.
    Clip header;
    // A time without a key count. No frame can be read, so the position stays at 0 and the curve
    // keeps its zeroed segment.
    SetStream(header, 1, {FloatWord(0.0f)});
    ClipSampleCache* headerCache = CreateClipSampleCache(header, 1, allocator);
    EXPECT_EQ(Sample(header, 1.0f, *headerCache)[0], 0.0f);
    EXPECT_EQ(headerCache->m_Position, 0u);
}

// [SECTION] The dense and constant stores
TEST_F(ClipTest, DenseCurvesInterpolateHoldAndExtrapolateWithinAFrame)
{
    Clip clip;
    // Two curves, three frames at 10 frames a second from 1.0 s.
    SetDense(clip, 2, 3, 10.0f, 1.0f, {0.0f, 100.0f, 1.0f, 200.0f, 3.0f, 0.0f});
    // Constants come behind the dense curves in the output, so they appear as values 2 and 3
    // whatever the time is.
    SetConstants(clip, {42.0f, -1.0f});
    ClipSampleCache* cache = CreateClipSampleCache(clip, 4, allocator);
    struct Case
    {
        float time;
        float first, second;
    };
    // The frame position is (time − 1.0) × 10. At 1.15 it is 1.5, which gives 1 + 0.5 × 2 = 2 and
    // 200 − 0.5 × 200 = 100. At 0.95 it is −0.5, which gives 0 − 0.5 × 1 and 100 − 0.5 × 100.
    const Case cases[] = {
        {1.1f, 1.0f, 200.0f},    // on frame 1
        {1.15f, 2.0f, 100.0f},   // halfway between frames 1 and 2
        {1.2f, 3.0f, 0.0f},      // on the last frame
        {5.0f, 3.0f, 0.0f},      // far past the end: the last frame
        {0.95f, -0.5f, 50.0f},   // half a frame before the first: along the first interval
        {0.5f, 0.0f, 100.0f},    // more than a frame before: frame 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        const std::vector<float> values = Sample(clip, c.time, *cache);
        ASSERT_EQ(values.size(), 4u);
        EXPECT_NEAR(values[0], c.first, 1e-4f);
        // Wider than for the first curve: this one changes by 100 to 200 per frame, which
        // magnifies the rounding of the frame position.
        EXPECT_NEAR(values[1], c.second, 1e-2f);
        EXPECT_EQ(values[2], 42.0f);
        EXPECT_EQ(values[3], -1.0f);
    }

    Clip empty;
    ClipSampleBuffer* buffer = CreateClipSampleBuffer(empty, allocator);
    EXPECT_EQ(buffer->m_Count, 0u);
    EXPECT_EQ(buffer->m_Values, nullptr);
    ClipSampleCache* emptyCache = CreateClipSampleCache(empty, 0, allocator);
    // With no curves the buffer has no values array, so sampling must not write anything.
    SampleClip(empty, 1.0f, *emptyCache, *buffer);
    EXPECT_EQ(GetClipCurveCount(clip), 4u);
    memory::KinetraAllocator heap(kMemTest);
    // Each object goes back to the allocator that made it. Both destroy functions also accept
    // null.
    DestroyClipSampleBuffer(CreateClipSampleBuffer(clip, heap), heap);
    DestroyClipSampleCache(CreateClipSampleCache(clip, 4, heap), heap);
    DestroyClipSampleCache(nullptr, heap);
    DestroyClipSampleBuffer(nullptr, heap);
}

// [SECTION] Clip time
TEST(KinetraClipTime, NormalisedTimesBecomeClipTimes)
{
    struct Case
    {
        bool loop, negative;
        float time, offset, direction;
        float normalized, cycles;
    };
    // Looping splits time + offset: 2.25 gives position 0.25 and 2 cycles. Without looping the
    // time is clamped to 0 to 1 and the offset is ignored. A reversed direction mirrors the
    // position, 0.25 to 0.75, and −0.0 counts as reversed, so the sign bit decides and not a
    // comparison with zero. The negative loop time −0.25 wraps to 0.75 with zero cycles.
    const Case cases[] = {
        {true, false, 2.0f, 0.25f, 1.0f, 0.25f, 2.0f},   {false, false, 1.7f, 0.0f, 1.0f, 1.0f, 0.0f},
        {true, true, -0.25f, 0.0f, 1.0f, 0.75f, -0.0f},  {true, false, 0.25f, 0.0f, -1.0f, 0.75f, 0.0f},
        {false, false, 0.25f, 0.0f, -0.0f, 0.75f, 0.0f}, {false, false, -3.0f, 0.5f, 1.0f, 0.0f, 0.0f},
        {true, false, 0.5f, 0.25f, 1.0f, 0.75f, 0.0f},   {false, false, 0.5f, 0.25f, 1.0f, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.loop << c.negative << " " << c.time << " + " << c.offset << " dir " << c.direction);
        // No case expects −9, so an output that is left unwritten fails.
        float normalized = -9.0f, cycles = -9.0f;
        const float time = ComputeClipTime(c.loop, c.negative, c.time, 2.0f, 6.0f, c.offset, c.direction, normalized, cycles);
        EXPECT_FLOAT_EQ(normalized, c.normalized);
        EXPECT_FLOAT_EQ(cycles, c.cycles);
        // The clip runs from 2 to 6, so a position of 0.25 is clip time 3.
        EXPECT_FLOAT_EQ(time, 2.0f + 4.0f * c.normalized);
    }
}

// [SECTION] Checks of clips from outside
TEST_F(ClipTest, MalformedClipsAreRejected)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas can't capture anything and get the fixture as
        // an argument. They call its setters from outside the class, which is why those are
        // public.
        void (*build)(ClipTest&, Clip&);
        uint32_t total;
        bool valid;
    };
    // Times may repeat but not decrease. Dense samples must number exactly curves × frames, and
    // the constants have to fill what streamed and dense curves leave of the total. Key count and
    // curve index are taken as signed, so 0xFFFFFFFF is −1.
    const Case cases[] = {
        {"well formed", [](ClipTest& t, Clip& c) { t.SetStream(c, 7, StreamWords(SevenCurveFrames())); }, 7, true},
        {"no curves", [](ClipTest&, Clip&) {}, 0, true},
        {"a frame cut off",
         [](ClipTest& t, Clip& c) {
             std::vector<uint32_t> w = StreamWords(SevenCurveFrames());
             // The last word is the key count of the closing frame, which is left with its time
             // alone.
             w.pop_back();
             t.SetStream(c, 7, w);
         },
         7, false},
        {"a header cut off", [](ClipTest& t, Clip& c) { t.SetStream(c, 1, {FloatWord(0.0f)}); }, 1, false},
        {"curve index beyond the streamed curves",
         [](ClipTest& t, Clip& c) { t.SetStream(c, 2, StreamWords({{0.0f, {{2, 0, 0, 0, 1}}}})); }, 2, false},
        {"negative curve index", [](ClipTest& t, Clip& c) { t.SetStream(c, 2, StreamWords({{0.0f, {{-1, 0, 0, 0, 1}}}})); }, 2,
         false},
        {"negative key count", [](ClipTest& t, Clip& c) { t.SetStream(c, 1, {FloatWord(0.0f), 0xFFFFFFFFu}); }, 1, false},
        {"decreasing times", [](ClipTest& t, Clip& c) { t.SetStream(c, 1, StreamWords({{1.0f, {}}, {0.5f, {}}})); }, 1, false},
        {"equal times", [](ClipTest& t, Clip& c) { t.SetStream(c, 1, StreamWords({{1.0f, {}}, {1.0f, {}}})); }, 1, true},
        {"a time that is not a number", [](ClipTest& t, Clip& c) { t.SetStream(c, 1, StreamWords({{NAN, {}}})); }, 1, false},
        {"dense curves without frames", [](ClipTest& t, Clip& c) { t.SetDense(c, 2, 0, 30.0f, 0.0f, {}); }, 2, false},
        {"dense samples short", [](ClipTest& t, Clip& c) { t.SetDense(c, 2, 2, 30.0f, 0.0f, {1, 2, 3}); }, 2, false},
        {"dense samples long", [](ClipTest& t, Clip& c) { t.SetDense(c, 1, 2, 30.0f, 0.0f, {1, 2, 3}); }, 1, false},
        {"dense samples exact", [](ClipTest& t, Clip& c) { t.SetDense(c, 1, 3, 30.0f, 0.0f, {1, 2, 3}); }, 1, true},
        {"fewer curves than streamed and dense",
         [](ClipTest& t, Clip& c) { t.SetDense(c, 1, 3, 30.0f, 0.0f, {1, 2, 3}); }, 0, false},
        {"constants short of the curve count", [](ClipTest& t, Clip& c) { t.SetConstants(c, {1.0f}); }, 2, false},
        {"constants that make up the curve count", [](ClipTest& t, Clip& c) { t.SetConstants(c, {1.0f, 2.0f}); }, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Clip clip;
        c.build(*this, clip);
        const char* failure = nullptr;
        EXPECT_EQ(ValidateClip(clip, c.total, &failure), c.valid);
        // The reason is set when a clip is rejected and stays null when it passes.
        EXPECT_EQ(failure == nullptr, c.valid);
        // Whatever it holds, sampling stays inside the clip's data.
        ClipSampleCache* cache = CreateClipSampleCache(clip, c.total, allocator);
        ClipSampleBuffer* buffer = CreateClipSampleBuffer(clip, allocator);
        // Rejected clips are sampled as well, so SampleClip can't rely on ValidateClip having
        // passed.
        SampleClip(clip, 0.75f, *cache, *buffer);
    }
}

}  // namespace kinetra_clip_sampling_tests
