// The kit's package and block formats, its linker's renumbering and shuffled outputs, and
// its engine's computation through the callbacks, with the test controls.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <thread>
#include <vector>

#include "Platform/Substance/SubstanceKit.h"
#include "Platform/Substance/SubstanceKitTest.h"
#include "Platform/Substance/SubstancePackage.h"

namespace substance_kit_tests
{

namespace
{
    // Checks the whole path from a package to pixels. Packages built here are written to bytes,
    // pushed through a Linker, linked into a block and opened by an Engine, whose callbacks record
    // into its Calls what the kit asked for. The fixture resets the kit's test state around each
    // test, because failures and counters are shared by all handles. Most expectations rest on
    // this package: inputs 11, 12, 13 and 31 sit at indices 0 to 3, outputs are 21, 22 and 41, and
    // the default "$outputsize" of 3, 2 means 8 x 4 pixels.
    SubstancePackage TwoPrototypes()
    {
        SubstancePackage package;
        package.prototypes.push_back(SubstancePackagePrototype{
            "Bricks",
            {{11, kSubstanceInputFloat, "$time", {0, 0, 0, 0}},
             {12, kSubstanceInputInteger2, "$outputsize", {3, 2, 0, 0}},
             {13, kSubstanceInputFloat3, "tint", {0.5f, 0.25f, 1, 0}}},
            {{21, 1}, {22, 2}}});
        package.prototypes.push_back(SubstancePackagePrototype{
            "Tiles", {{31, kSubstanceInputImage, "mask", {4, 2, kSubstanceImageRGBA8, 0}}}, {{41, 1}}});
        return package;
    }

    struct Renumbering
    {
        uint32_t kind, oldUID, newUID;
    };

    // Registered through a void pointer, so nothing checks its signature against the callback
    // type; user is the Linker's renumbered vector.
    void OnRenumber(void* user, uint32_t kind, uint32_t oldUID, uint32_t newUID)
    {
        static_cast<std::vector<Renumbering>*>(user)->push_back({kind, oldUID, newUID});
    }

    // A linker handle over a context, released with the fixture.
    class Linker
    {
    public:
        // The context keeps the address of renumbered, so a Linker must stay where it was built.
        // EXPECT is used because googletest's ASSERT macros return from the function and do not
        // compile in a constructor.
        Linker()
        {
            EXPECT_EQ(substanceLinkerContextInit(&context, kSubstanceLinkerApiVersion, kSubstanceLinkerPlatform), 0u);
            EXPECT_EQ(substanceLinkerContextSetCallback(context, kSubstanceLinkerCallbackUIDRenumbered,
                                                         reinterpret_cast<void*>(&OnRenumber), &renumbered),
                      0u);
            EXPECT_EQ(substanceLinkerHandleInit(&handle, context), 0u);
        }
        ~Linker()
        {
            // The handle goes first, since it points at the context.
            substanceLinkerHandleRelease(handle);
            substanceLinkerContextRelease(context);
        }
        uint32_t Push(const std::vector<uint8_t>& bytes)
        {
            return substanceLinkerHandlePushAssemblyMemory(handle, bytes.data(), bytes.size());
        }
        uint32_t Shuffle(uint32_t source, uint32_t format, uint32_t mipmaps, bool invert = false)
        {
            // All four channels read the same channel of one source. Inverting swaps the level
            // pair from 0, 1 to 1, 0, which counts only with levelsUsed set.
            SubstanceShuffleDescriptor d = {};
            for (uint32_t c = 0; c < 4; ++c)
                d.channels[c] = {source, c, invert ? 1.0f : 0.0f, invert ? 0.0f : 1.0f};
            d.levelsUsed = invert ? 1 : 0;
            uint32_t uid = 0;
            EXPECT_EQ(substanceLinkerHandleCreateShuffledOutput(handle, &uid, format, mipmaps, kSubstanceShuffleMode, &d), 0u);
            return uid;
        }
        std::vector<uint8_t> Link()
        {
            const void* block = nullptr;
            size_t size = 0;
            EXPECT_EQ(substanceLinkerHandleLink(handle, &block, &size), 0u);
            const uint8_t* bytes = static_cast<const uint8_t*>(block);
            // Copies the block, because the linker's buffer lasts only until the next link or the
            // handle's release.
            return std::vector<uint8_t>(bytes, bytes + size);
        }

        SubstanceLinkerContext* context = nullptr;
        SubstanceLinkerHandle* handle = nullptr;
        std::vector<Renumbering> renumbered;
    };

    // What the engine's callbacks saw; allocations through malloc.
    struct Calls
    {
        // The thread the callbacks are expected on; a test that computes elsewhere must set it
        // there first.
        std::thread::id thread;
        bool otherThread = false;
        int allocations = 0, frees = 0, pressures = 0, locks = 0, unlocks = 0;
        std::vector<uint32_t> completed;
        std::vector<uint8_t> image;
        // When null, the lock fills the image but leaves the pushed record alone.
        SubstanceTextureRecord* record = nullptr;  // pointed at the image by the lock
        // The budget OnPressure sets; all bits set means it leaves the budget as it is, and the
        // default 0 lifts the limit.
        uint64_t raisedBudget = 0;

        // Only notes the mismatch, so the test can check it on its own thread once the computation
        // is over.
        void Note()
        {
            if (std::this_thread::get_id() != thread)
                otherThread = true;
        }
    };

    void* OnMalloc(void* user, size_t size, size_t alignment)
    {
        Calls& calls = *static_cast<Calls*>(user);
        calls.Note();
        ++calls.allocations;
        void* p = nullptr;
        // posix_memalign wants a power of two that is a multiple of the pointer size, so a request
        // for 4 is raised to 8 on a 64-bit system. On failure p is not to be relied on, hence the
        // explicit null. Its memory may be given to free, which OnFree and the tests do.
        return posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) == 0 ? p : nullptr;
    }
    void OnFree(void* user, void* p)
    {
        Calls& calls = *static_cast<Calls*>(user);
        calls.Note();
        ++calls.frees;
        free(p);
    }
    void OnCompleted(void* user, SubstanceHandle*, uint32_t index)
    {
        static_cast<Calls*>(user)->Note();
        static_cast<Calls*>(user)->completed.push_back(index);
    }
    void OnPressure(void* user, SubstanceHandle* handle)
    {
        Calls& calls = *static_cast<Calls*>(user);
        ++calls.pressures;
        // Calls back into the engine from inside its own callback, so the new budget is in place
        // when the computation goes on.
        if (calls.raisedBudget != ~0ull)
        {
            SubstanceHardwareResources record = {};
            record.memoryBudget = calls.raisedBudget;
            substanceHandleSetHardwareResources(handle, &record);
        }
    }
    // Makes an image of the asked size of bytes 0, 1, 2, ... and points the record at it.
    void OnLock(void* user, SubstanceHandle*, uint32_t, SubstanceImageDescription* d)
    {
        Calls& calls = *static_cast<Calls*>(user);
        ++calls.locks;
        // The resize comes before data() is taken below, as it may move the buffer. A 4 x 2 image
        // gets 32 bytes, 0 to 31; beyond 256 bytes the values repeat.
        calls.image.resize((size_t)d->width * d->height * 4);
        for (size_t i = 0; i < calls.image.size(); ++i)
            calls.image[i] = (uint8_t)i;
        if (calls.record != nullptr)
            *calls.record = SubstanceTextureRecord{calls.image.data(), (uint16_t)d->width, (uint16_t)d->height, d->format,
                                                   0, d->mipCount, 0};
    }
    void OnUnlock(void* user, SubstanceHandle*, uint32_t, SubstanceImageDescription*)
    {
        ++static_cast<Calls*>(user)->unlocks;
    }

    // An engine context with all six callbacks tied to its own Calls. The context holds the
    // address of calls, so an Engine must not be moved.
    class Engine
    {
    public:
        Engine()
        {
            // Set before the context exists, so that a callback during its setup is already
            // compared with the right thread.
            calls.thread = std::this_thread::get_id();
            EXPECT_EQ(substanceContextInit(&context, &calls, kSubstanceEngineApiVersion, 0), 0u);
            const std::pair<uint32_t, void*> callbacks[] = {
                {kSubstanceCallbackMalloc, reinterpret_cast<void*>(&OnMalloc)},
                {kSubstanceCallbackFree, reinterpret_cast<void*>(&OnFree)},
                {kSubstanceCallbackOutputCompleted, reinterpret_cast<void*>(&OnCompleted)},
                {kSubstanceCallbackMemoryPressure, reinterpret_cast<void*>(&OnPressure)},
                {kSubstanceCallbackInputImageLock, reinterpret_cast<void*>(&OnLock)},
                {kSubstanceCallbackInputImageUnlock, reinterpret_cast<void*>(&OnUnlock)},
            };
            for (const auto& callback : callbacks)
                EXPECT_EQ(substanceContextSetCallback(context, callback.first, callback.second), 0u);
        }
        ~Engine() { substanceContextRelease(context); }

        SubstanceHandle* Open(const std::vector<uint8_t>& block)
        {
            SubstanceHandle* handle = nullptr;
            // Tests pass the temporary that Link() returns, so the handle must not need these
            // bytes once the calling statement ends.
            EXPECT_EQ(substanceHandleInit(&handle, context, block.data(), block.size()), 0u);
            return handle;
        }
        // Computes one output; its pixels are freed by the caller.
        SubstanceOutputRecord Compute(SubstanceHandle* handle, uint32_t uid)
        {
            // Push, start and retrieve have to run in this order. The record starts zeroed, so if
            // retrieval leaves it untouched the caller frees a null pointer, which does nothing.
            SubstanceOutputRecord record = {};
            EXPECT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, &uid, 1, nullptr), 0u);
            EXPECT_EQ(substanceHandleStart(handle, 0), 0u);
            EXPECT_EQ(substanceHandleGetOutputs(handle, kSubstanceRetrieveByUID, uid, 1, &record), 0u);
            return record;
        }

        SubstanceContext* context = nullptr;
        Calls calls;
    };

    // The state is reset on both sides, so a planned failure or scratch request reaches neither
    // the next test nor this one from outside. Linkers and engines local to a test are destroyed
    // before TearDown, so their release calls still see the test's state.
    class SubstanceKitTest : public ::testing::Test
    {
    protected:
        void SetUp() override { SubstanceKitResetTestState(); }
        void TearDown() override { SubstanceKitResetTestState(); }
    };
}

// [SECTION] Packages
TEST_F(SubstanceKitTest, PackagesReadBackAsWritten)
{
    const SubstancePackage written = TwoPrototypes();
    const std::vector<uint8_t> bytes = WriteSubstancePackage(written);
    SubstancePackage read;
    ASSERT_TRUE(ReadSubstancePackage(bytes.data(), bytes.size(), read));
    // Sizes are asserted, not just expected, because the lines after them index into the vectors.
    ASSERT_EQ(read.prototypes.size(), 2u);
    EXPECT_EQ(read.prototypes[0].name, "Bricks");
    ASSERT_EQ(read.prototypes[0].inputs.size(), 3u);
    EXPECT_EQ(read.prototypes[0].inputs[2].identifier, "tint");
    EXPECT_EQ(read.prototypes[0].inputs[2].type, (uint32_t)kSubstanceInputFloat3);
    EXPECT_FLOAT_EQ(read.prototypes[0].inputs[2].defaultValue[1], 0.25f);
    ASSERT_EQ(read.prototypes[1].outputs.size(), 1u);
    EXPECT_EQ(read.prototypes[1].outputs[0].uid, 41u);
    EXPECT_EQ(memcmp(bytes.data(), "MSBP", 4), 0);
}

TEST_F(SubstanceKitTest, DamagedPackagesAreRefused)
{
    std::vector<uint8_t> good = WriteSubstancePackage(TwoPrototypes());
    SubstancePackage out;
    // One byte missing and one byte too many must both fail: the reader has to use up the buffer
    // exactly.
    std::vector<uint8_t> shortened(good.begin(), good.end() - 1);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';

    SubstancePackage duplicate = TwoPrototypes();
    // The output 41 of the second prototype becomes 11, an input of the first, so uniqueness is
    // tested across prototypes and across inputs and outputs.
    duplicate.prototypes[1].outputs[0].uid = 11;
    SubstancePackage zero = TwoPrototypes();
    zero.prototypes[0].outputs[0].uid = 0;
    SubstancePackage type = TwoPrototypes();
    // A value outside the known input types. This and the two cases before it need a writer that
    // puts down what it is given without checking.
    type.prototypes[0].inputs[0].type = 6;
    const std::vector<std::vector<uint8_t>> cases = {shortened, longer, magic, WriteSubstancePackage(duplicate),
                                                     WriteSubstancePackage(zero), WriteSubstancePackage(type)};
    // The streamed index tells which case failed: 0 is the short buffer, 5 the unknown type.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(ReadSubstancePackage(cases[i].data(), cases[i].size(), out)) << i;

    Linker linker;
    // The same refusal seen through the linker, which turns the reader's false into an error code.
    EXPECT_EQ(linker.Push(shortened), (uint32_t)kSubstanceErrorBadData);
}

// [SECTION] Linking
TEST_F(SubstanceKitTest, ASecondPushOfAPackageRenumbersEveryUIDThroughTheCallback)
{
    Linker linker;
    const std::vector<uint8_t> bytes = WriteSubstancePackage(TwoPrototypes());
    ASSERT_EQ(linker.Push(bytes), 0u);
    // The handle was empty and the package has no duplicates, so the first push keeps all seven
    // UIDs.
    EXPECT_TRUE(linker.renumbered.empty());
    ASSERT_EQ(linker.Push(bytes), 0u);
    ASSERT_EQ(linker.renumbered.size(), 7u);  // four inputs, three outputs
    // Reports come prototype by prototype, inputs first: entries 0 to 2 are 11, 12 and 13, entries
    // 3 and 4 are 21 and 22, then 31 and 41. The fresh UIDs here run from 1 to 7.
    EXPECT_EQ(linker.renumbered[0].kind, (uint32_t)kSubstanceRenumberInput);
    EXPECT_EQ(linker.renumbered[0].oldUID, 11u);
    EXPECT_EQ(linker.renumbered[3].kind, (uint32_t)kSubstanceRenumberOutput);
    EXPECT_EQ(linker.renumbered[3].oldUID, 21u);
    for (const Renumbering& r : linker.renumbered)
        EXPECT_NE(r.newUID, r.oldUID);

    // The block lists both instances' inputs; the engine tells each UID at byte 16.
    Engine engine;
    SubstanceHandle* handle = engine.Open(linker.Link());
    SubstanceInputDesc desc;
    // The first push fills input indices 0 to 3, so index 4 is the second package's "$time".
    ASSERT_EQ(substanceHandleGetInputDesc(handle, 4, &desc), 0u);
    uint32_t atSixteen;
    // Copied as bytes, so that the check depends on the UID's place in the struct and not on the
    // name of a field.
    memcpy(&atSixteen, reinterpret_cast<const uint8_t*>(&desc) + 16, 4);
    EXPECT_EQ(atSixteen, linker.renumbered[0].newUID);
    EXPECT_STREQ(desc.identifier, "$time");
    // Two pushes of four inputs end at index 7, so 8 is the first one past the end.
    EXPECT_EQ(substanceHandleGetInputDesc(handle, 8, &desc), (uint32_t)kSubstanceErrorNotFound);
    SubstanceOutputDesc output;
    // Nothing was selected, so the block holds no outputs even though six were pushed.
    EXPECT_EQ(substanceHandleGetOutputDesc(handle, 0, &output), (uint32_t)kSubstanceErrorNotFound);
}

TEST_F(SubstanceKitTest, SelectionAndShufflingCheckTheirUIDsAndConstantsLeaveTheInputs)
{
    Linker linker;
    ASSERT_EQ(linker.Push(WriteSubstancePackage(TwoPrototypes())), 0u);
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectOutput, 999), (uint32_t)kSubstanceErrorNotFound);
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(linker.handle, 3, 21), (uint32_t)kSubstanceErrorInvalidArgument);
    SubstanceShuffleDescriptor bad = {};
    // The search stops at this channel, so the zero UIDs in the other three are not reached.
    bad.channels[0].sourceUID = 999;
    uint32_t uid = 0;
    EXPECT_EQ(substanceLinkerHandleCreateShuffledOutput(linker.handle, &uid, 0, 0, 2, &bad), (uint32_t)kSubstanceErrorNotFound);
    // The descriptor is still bad, yet the answer changes: the format is checked before the
    // channels are looked up.
    EXPECT_EQ(substanceLinkerHandleCreateShuffledOutput(linker.handle, &uid, 5, 0, 2, &bad),
              (uint32_t)kSubstanceErrorInvalidArgument);

    const uint32_t shuffled = linker.Shuffle(21, kSubstanceFormatRGBA8, 1);
    EXPECT_NE(shuffled, 21u);
    const int32_t size[4] = {2, 1, 0, 0};
    // Input 12 is "$outputsize", whose values are exponents; 2, 1 replaces the default 3, 2, so 8
    // x 4 becomes 4 x 2.
    ASSERT_EQ(substanceLinkerHandleSetConstantInput(linker.handle, 12, size), 0u);
    // Input 31 exists but is an image, so it is refused as an argument, not as missing.
    EXPECT_EQ(substanceLinkerHandleSetConstantInput(linker.handle, 31, size), (uint32_t)kSubstanceErrorInvalidArgument);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectOutput, shuffled), 0u);

    Engine engine;
    SubstanceHandle* handle = engine.Open(linker.Link());
    SubstanceInputDesc input;
    // Index 1 was "$outputsize" before the link; with that input gone, "tint" moves down from
    // index 2.
    ASSERT_EQ(substanceHandleGetInputDesc(handle, 1, &input), 0u);
    EXPECT_STREQ(input.identifier, "tint");  // "$outputsize" became a constant
    SubstanceOutputRecord record = engine.Compute(handle, shuffled);
    EXPECT_EQ(record.description.width, 4);   // 2^2 x 2^1 from the constant
    EXPECT_EQ(record.description.height, 2);
    free(record.pixels);
}

TEST_F(SubstanceKitTest, SelectingAPushedOutputLinksTheShuffledOutputsReadingItElseItself)
{
    Linker linker;
    ASSERT_EQ(linker.Push(WriteSubstancePackage(TwoPrototypes())), 0u);
    // Reads 21 in its alpha channel only.
    SubstanceShuffleDescriptor alphaOf21 = {};
    // With 21 in the last channel alone, the link finds the reader only if it searches all four
    // channels.
    for (uint32_t c = 0; c < 4; ++c)
        alphaOf21.channels[c] = {c == 3 ? 21u : 22u, c, 0.0f, 1.0f};
    uint32_t shuffled = 0;
    ASSERT_EQ(substanceLinkerHandleCreateShuffledOutput(linker.handle, &shuffled, kSubstanceFormatRGBA8, 0,
                                                        kSubstanceShuffleMode, &alphaOf21),
              0u);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectOutput, 21), 0u);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectOutput, 41), 0u);

    Engine engine;
    SubstanceHandle* handle = engine.Open(linker.Link());
    std::vector<uint32_t> linked;
    SubstanceOutputDesc output;
    // The first nonzero code ends the list, which avoids needing a count of outputs.
    for (uint32_t i = 0; substanceHandleGetOutputDesc(handle, i, &output) == 0; ++i)
        linked.push_back(output.uid);
    // The order is that of the selection. UID 21 itself must not appear, since a shuffled output
    // reads it.
    EXPECT_EQ(linked, (std::vector<uint32_t>{shuffled, 41u})) << "21 through the output reading it, 41 as it is";
}

// [SECTION] The engine
TEST_F(SubstanceKitTest, OutputsFollowTheirDescriptorAndLevels)
{
    Linker linker;
    ASSERT_EQ(linker.Push(WriteSubstancePackage(TwoPrototypes())), 0u);
    const uint32_t plain = linker.Shuffle(21, kSubstanceFormatRGBA8, 0);
    const uint32_t inverted = linker.Shuffle(21, kSubstanceFormatRGBA8, 0, true);
    // Selecting the shuffled UIDs themselves links exactly these two, although both read 21.
    for (uint32_t uid : {plain, inverted})
        ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectOutput, uid), 0u);
    Engine engine;
    SubstanceHandle* handle = engine.Open(linker.Link());
    SubstanceOutputRecord a = engine.Compute(handle, plain);
    SubstanceOutputRecord b = engine.Compute(handle, inverted);
    // 8 x 4 with the full chain (8x4, 4x2, 2x1, 1x1), reported as count 0.
    EXPECT_EQ(a.description.width, 8);
    EXPECT_EQ(a.description.height, 4);
    EXPECT_EQ(a.description.mipmapCount, 0);
    EXPECT_EQ(a.description.format, 0);
    const uint8_t* pa = static_cast<const uint8_t*>(a.pixels);
    const uint8_t* pb = static_cast<const uint8_t*>(b.pixels);
    // Covers level 0 only, 8 x 4 pixels of 4 bytes, or 128 bytes. One step of difference is
    // allowed for rounding.
    for (int i = 0; i < 8 * 4 * 4; ++i)
        ASSERT_NEAR(pb[i], 255 - pa[i], 1) << i;
    // Level 1's first pixel averages level 0's top-left 2 x 2.
    const int sum = pa[0] + pa[4] + pa[32] + pa[36];
    // A row is 8 pixels of 4 bytes, so offsets 0, 4, 32 and 36 are the first channel of the
    // top-left 2 x 2, and level 1 starts at 8 * 4 * 4 = 128. Adding 2 before dividing by 4 rounds
    // to nearest: a sum of 10 gives 3, not 2.
    EXPECT_EQ(pa[128], (sum + 2) / 4);

    // The same inputs give the same bytes; another tint gives others.
    SubstanceOutputRecord again = engine.Compute(handle, plain);
    EXPECT_EQ(memcmp(again.pixels, a.pixels, 8 * 4 * 4), 0);
    const float tint[3] = {0.1f, 0.2f, 0.3f};
    // Input index 2 is "tint", because this block has no constants to shift it. The handle stays
    // the same, so only the input can change the bytes.
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 2, kSubstanceInputFloat3, tint), 0u);
    SubstanceOutputRecord tinted = engine.Compute(handle, plain);
    EXPECT_NE(memcmp(tinted.pixels, a.pixels, 8 * 4 * 4), 0);
    // Retrieved pixels belong to the caller, so each of the four results is freed here.
    for (void* p : {a.pixels, b.pixels, again.pixels, tinted.pixels})
        free(p);
    EXPECT_FALSE(engine.calls.otherThread);
}

struct BlockSizeCase
{
    uint32_t format;
    // The number of levels, with 0 asking for the full chain down to 1 x 1.
    uint32_t mipmaps;
    size_t bytes;  // of a 16 x 8 output
};
class SubstanceKitBlockSizes : public SubstanceKitTest, public ::testing::WithParamInterface<BlockSizeCase> {};

TEST_P(SubstanceKitBlockSizes, CompressedOutputsHaveTheirFormatsSize)
{
    const BlockSizeCase c = GetParam();
    SubstancePackage package = TwoPrototypes();
    package.prototypes[0].inputs[1].defaultValue[0] = 4;  // 16 x 8
    package.prototypes[0].inputs[1].defaultValue[1] = 3;
    Linker linker;
    ASSERT_EQ(linker.Push(WriteSubstancePackage(package)), 0u);
    // Reads output 22, which belongs to the prototype whose "$outputsize" was just changed to 4,
    // 3.
    const uint32_t uid = linker.Shuffle(22, c.format, c.mipmaps);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectOutput, uid), 0u);
    // The allocation callback is asked for exactly the chain's bytes.
    size_t asked = 0;
    // A local struct's static function cannot capture the test's variables, so the size travels
    // through the context's user pointer. Each request overwrites the last one.
    struct Capture
    {
        static void* Malloc(void* user, size_t size, size_t)
        {
            *static_cast<size_t*>(user) = size;
            return malloc(size);
        }
    };
    SubstanceContext* context = nullptr;
    // The user pointer is the size itself and not a Calls, which is why the test sets up its own
    // context and does not use Engine.
    ASSERT_EQ(substanceContextInit(&context, &asked, kSubstanceEngineApiVersion, 0), 0u);
    substanceContextSetCallback(context, kSubstanceCallbackMalloc, reinterpret_cast<void*>(&Capture::Malloc));
    substanceContextSetCallback(context, kSubstanceCallbackFree, reinterpret_cast<void*>(&OnFree));
    const std::vector<uint8_t> block = linker.Link();
    SubstanceHandle* own = nullptr;
    ASSERT_EQ(substanceHandleInit(&own, context, block.data(), block.size()), 0u);
    ASSERT_EQ(substanceHandlePushOutputs(own, kSubstancePushOutputs, &uid, 1, nullptr), 0u);
    ASSERT_EQ(substanceHandleStart(own, 0), 0u);
    // Checked right after the start, while the last request the callback saw is still the
    // computation's.
    EXPECT_EQ(asked, c.bytes);
    SubstanceOutputRecord record = {};
    ASSERT_EQ(substanceHandleGetOutputs(own, kSubstanceRetrieveByUID, uid, 1, &record), 0u);
    EXPECT_EQ(record.description.format, c.format);
    free(record.pixels);
    substanceContextRelease(context);
}

// Compressed formats are counted in 4 x 4 blocks, so 16 x 8 is 4 * 2 blocks, and a level smaller
// than a block still takes a whole one. In the full BC3 chain 4x2, 2x1 and 1x1 cost 16 bytes each,
// making 13 blocks or 208 bytes. The two RGBA8 levels are 128 and 32 pixels, or 640 bytes.
INSTANTIATE_TEST_SUITE_P(Formats, SubstanceKitBlockSizes,
                         ::testing::Values(BlockSizeCase{kSubstanceFormatBC1, 1, 4 * 2 * 8},
                                           BlockSizeCase{kSubstanceFormatBC3, 1, 4 * 2 * 16},
                                           BlockSizeCase{kSubstanceFormatETC1, 1, 4 * 2 * 8},
                                           BlockSizeCase{kSubstanceFormatPVRTC4, 1, 16 * 8 / 2},
                                           // 16x8, 8x4, 4x2, 2x1, 1x1: 8 blocks, then 2, 1, 1, 1
                                           BlockSizeCase{kSubstanceFormatBC3, 0, (8 + 2 + 1 + 1 + 1) * 16},
                                           BlockSizeCase{kSubstanceFormatRGBA8, 2, (16 * 8 + 8 * 4) * 4}));

TEST_F(SubstanceKitTest, AComputationLocksImagesAsksForMemoryAndReportsOnTheCallingThread)
{
    Linker linker;
    ASSERT_EQ(linker.Push(WriteSubstancePackage(TwoPrototypes())), 0u);
    // Output 41 belongs to the prototype with the image input, so computing it has to lock "mask".
    const uint32_t uid = linker.Shuffle(41, kSubstanceFormatRGBA8, 1);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectOutput, uid), 0u);
    Engine engine;
    SubstanceHandle* handle = engine.Open(linker.Link());

    // The lock fills the image; the record pushed before is read after it.
    SubstanceTextureRecord record = {};
    engine.calls.record = &record;
    // The record is still all zero here and is handed over by address, so it has to stay alive
    // until the computation is over. Index 3 is "mask".
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 3, kSubstanceInputImage, &record), 0u);

    // A budget the outputs exceed: the pressure callback raises it once to no limit.
    SubstanceHardwareResources hardware = {};
    hardware.memoryBudget = 16;
    ASSERT_EQ(substanceHandleSetHardwareResources(handle, &hardware), 0u);
    engine.calls.raisedBudget = 0;

    // The expected thread is set on the worker before anything is computed, so a callback from the
    // main thread or a helper thread would be noticed. The join makes the results visible to the
    // checks that follow.
    std::thread worker([&] {
        engine.calls.thread = std::this_thread::get_id();
        SubstanceOutputRecord out = engine.Compute(handle, uid);
        free(out.pixels);
    });
    worker.join();
    EXPECT_FALSE(engine.calls.otherThread);
    EXPECT_EQ(engine.calls.locks, 1);
    EXPECT_EQ(engine.calls.unlocks, 1);
    // The raised budget must be taken up at once; if the old limit still held, the callback would
    // be asked again.
    EXPECT_EQ(engine.calls.pressures, 1);
    EXPECT_EQ(SubstanceKitGetMemoryPressureCount(), 1);
    EXPECT_EQ(engine.calls.completed, std::vector<uint32_t>{0});
    EXPECT_GE(engine.calls.allocations, 1);
    const std::vector<SubstanceKitImageRead> reads = SubstanceKitGetImageReads();
    ASSERT_EQ(reads.size(), 1u);
    // 4 x 2 is the default value of "mask", which for an image gives the size the engine asks for.
    EXPECT_EQ(reads[0].width, 4u);
    EXPECT_EQ(reads[0].height, 2u);
    // The engine read the 32 bytes written during the lock, which shows that the record was not
    // read when it was pushed.
    EXPECT_EQ(reads[0].bytes, engine.calls.image);
    // The first record is the test's own budget of 16, the second the one OnPressure set from
    // inside the computation.
    ASSERT_EQ(SubstanceKitGetHardwareRecords().size(), 2u);
    EXPECT_EQ(SubstanceKitGetHardwareRecords()[1].memoryBudget, 0u);

    // Outputs not retrieved go back through the free callback at the flush.
    const int frees = engine.calls.frees;
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, &uid, 1, nullptr), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    ASSERT_EQ(substanceHandleFlush(handle), 0u);
    EXPECT_EQ(engine.calls.frees, frees + 1);
    SubstanceOutputRecord gone;
    EXPECT_EQ(substanceHandleGetOutputs(handle, kSubstanceRetrieveByUID, uid, 1, &gone), (uint32_t)kSubstanceErrorNotFound);
}

TEST_F(SubstanceKitTest, TestsMakeCallsFailAndCountThem)
{
    Linker linker;
    const std::vector<uint8_t> bytes = WriteSubstancePackage(TwoPrototypes());
    // The last argument lets one call through first, so the second push is the one that returns
    // 77.
    SubstanceKitFailCall(kSubstanceCallLinkerPushAssembly, 77, 1);
    EXPECT_EQ(linker.Push(bytes), 0u);
    EXPECT_EQ(linker.Push(bytes), 77u);
    EXPECT_EQ(linker.Push(bytes), 0u);  // once only
    // The failed push is counted as well, so the count covers calls made, not calls that
    // succeeded.
    EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallLinkerPushAssembly), 3);

    // Two pushes succeeded, but 21 still names the first package's output; the second one got a
    // fresh UID.
    const uint32_t uid = linker.Shuffle(21, kSubstanceFormatRGBA8, 1);
    substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectOutput, uid);
    Engine engine;
    SubstanceHandle* handle = engine.Open(linker.Link());
    const int before = SubstanceKitGetHandleCallCount();
    // Without a number of calls to let through, the very next start fails.
    SubstanceKitFailCall(kSubstanceCallStart, 9);
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, &uid, 1, nullptr), 0u);
    EXPECT_EQ(substanceHandleStart(handle, 0), 9u);
    // The failure comes in place of the computation, so no output may be reported as completed.
    EXPECT_TRUE(engine.calls.completed.empty());
    // The push of outputs and the failed start make two calls on the handle.
    EXPECT_EQ(SubstanceKitGetHandleCallCount(), before + 2);

    // A scratch request the allocator refuses ends the computation out of memory.
    struct Refuse
    {
        static void* Malloc(void*, size_t, size_t) { return nullptr; }
    };
    substanceContextSetCallback(engine.context, kSubstanceCallbackMalloc, reinterpret_cast<void*>(&Refuse::Malloc));
    // Makes the computation ask for scratch memory, so the refusing allocator is sure to be
    // called.
    SubstanceKitSetScratchRequest(64);
    EXPECT_EQ(substanceHandleStart(handle, 0), (uint32_t)kSubstanceErrorOutOfMemory);

    // A truncated block is refused; so is a wrong version of either context.
    std::vector<uint8_t> block = linker.Link();
    block.pop_back();
    SubstanceHandle* refused = nullptr;
    EXPECT_EQ(substanceHandleInit(&refused, engine.context, block.data(), block.size()), (uint32_t)kSubstanceErrorBadData);
    SubstanceContext* context = nullptr;
    EXPECT_EQ(substanceContextInit(&context, nullptr, 0x10003, 0), (uint32_t)kSubstanceErrorInvalidArgument);
    SubstanceLinkerContext* linkerContext = nullptr;
    EXPECT_EQ(substanceLinkerContextInit(&linkerContext, 0x10001, 26), (uint32_t)kSubstanceErrorInvalidArgument);
}

}  // namespace substance_kit_tests
