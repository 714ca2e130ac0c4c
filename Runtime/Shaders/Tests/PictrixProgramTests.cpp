// Variant selection: scores, ties, the selection cache, removals and device refusals, and
// the pass state's program slots, on a device double that refuses chosen programs (the
// first code byte names the variant).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/PictrixProgram.h"
#include "Runtime/Shaders/PictrixShaderState.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ShaderStaticState.h"

namespace pictrix_program_tests
{

namespace
{
    // Keyword indices used by most tests; raw numbers such as 130 or 200 appear where a test needs
    // further keywords. They stay clear of 5 and 6, which the shadow tests below treat as shadow
    // keywords.
    enum { kA = 20, kB = 21, kC = 22 };

    ShaderKeywordSet Set(std::initializer_list<int> keywords)
    {
        ShaderKeywordSet set;
        for (int k : keywords)
            set.Enable(k);
        return set;
    }

    // A refusal here is a program that comes back with m_NotSupported set, not a null return, so
    // the code under test has to look at the flag. The sets are read at creation, so changing them
    // later does not alter a program that already exists.
    class RefusingDevice : public GfxDeviceNull
    {
    public:
        // The renderer kind matters to the results: with kGfxRendererNone a refused program is
        // kept, as TheNullDeviceKeepsARefusedVariant checks.
        explicit RefusingDevice(int renderer) { m_Renderer = renderer; }
        GpuProgram* CreateGpuProgram(int, const void* source, size_t size, CreateGpuProgramOutput& output) override
        {
            // Refused programs count as well, so created tells how many times a program was asked
            // for, not how many are usable.
            ++created;
            // Empty code reads as tag 0 without touching the pointer, so a test that puts 0 in
            // refused also refuses empty code.
            const uint8_t tag = size != 0 ? *static_cast<const uint8_t*>(source) : 0;
            GpuProgram* program = MORVA_NEW(GpuProgram, kMemGfxDevice)();
            program->m_NotSupported = refused.count(tag) != 0;
            if (linked.count(tag) != 0)
                program->m_Stage = kShaderStageAllLinked;
            // An arbitrary mask that OnlyTheChosenVariantGetsAGpuProgram reads back from the
            // variant.
            output.channelMask = 0x9;
            return program;
        }
        std::set<uint8_t> refused;
        std::set<uint8_t> linked;  // tags made as GLSL programs
        int created = 0;
    };

    // Holds one program at a time and owns the reference it was created with. A test that builds a
    // second program must release the first, because MakeProgram just overwrites m_Program.
    class ProgramTest : public ::testing::Test
    {
    protected:
        void SetUp() override { SetGfxDevice(&m_Device); }
        void TearDown() override
        {
            // The release comes before the device is cleared, since GPU programs are given back to
            // the device that made them.
            if (m_Program != nullptr)
                m_Program->Release();
            SetGfxDevice(nullptr);
        }

        // One variant per entry, its code byte the entry's position.
        Pictrix::Program& MakeProgram(std::initializer_list<ShaderKeywordSet> variants)
        {
            // The first argument is how many variants will be added, which IsFilled later compares
            // against; the second is the program's slot.
            m_Program = MORVA_NEW(Pictrix::Program, kMemShader)((int)variants.size(), 1);
            uint8_t tag = 0;
            for (const ShaderKeywordSet& keywords : variants)
            {
                // The code is the single byte in tag, which changes at the next step and is gone
                // on return. The tests rely on each variant keeping the value it was given here.
                m_Program->AddSubProgram(MORVA_NEW(Pictrix::SubProgram, kMemShader)("Test", kGpuProgramGLFirst, &tag, 1, keywords));
                ++tag;
            }
            return *m_Program;
        }
        // Gives the position of the chosen variant, or -1 when nothing is chosen. The refused set
        // starts empty on each call and is thrown away, so a test that needs it calls
        // FindSubProgram itself.
        int Chosen(const ShaderKeywordSet& requested, int* status = nullptr)
        {
            ShaderKeywordSet refused;
            int s = 0;
            Pictrix::SubProgram* v = m_Program->FindSubProgram(requested, refused, s);
            if (status != nullptr)
                *status = s;
            return v == nullptr ? -1 : IndexOf(v);
        }
        // Positions shift when variants are removed, so the result holds only until the next
        // removal. The -2 marks a variant that is no longer in the program, apart from the -1 of
        // Chosen.
        int IndexOf(const Pictrix::SubProgram* v) const
        {
            for (int i = 0; i < m_Program->GetSubProgramCount(); ++i)
                if (m_Program->GetSubProgram(i) == v)
                    return i;
            return -2;
        }

        RefusingDevice m_Device{kGfxRendererOpenGLES3x};
        Pictrix::Program* m_Program = nullptr;
    };
}

// Each keyword of the first set that the second also has adds 1, and each one the second lacks
// costs 16. Keywords found only in the second set cost nothing.
TEST(PictrixScore, MatchedKeywordsCountOneAndUnrequestedOnesSixteen)
{
    EXPECT_EQ(Pictrix::ScoreVariant(Set({}), Set({kA})), 0);
    EXPECT_EQ(Pictrix::ScoreVariant(Set({kA}), Set({kA})), 1);
    EXPECT_EQ(Pictrix::ScoreVariant(Set({kA}), Set({})), -16);
    // Two matches, kA and 200, give 2; kB is only in the second set and leaves the score alone.
    // Indices above 128 make the count reach the upper part of the keyword set.
    EXPECT_EQ(Pictrix::ScoreVariant(Set({kA, 200}), Set({kA, kB, 200})), 2);
    // kA matches for 1 and 130 is missing for -16, so the total is -15: one missing keyword
    // outweighs up to fifteen matches.
    EXPECT_EQ(Pictrix::ScoreVariant(Set({kA, 130}), Set({kA})), 1 - 16);
}

TEST_F(ProgramTest, TheBestScoreWinsAndTiesKeepTheEarlierVariant)
{
    // The initializer lists stay valid for the whole loop, because aggregate initialization ties
    // their arrays to the lifetime of cases.
    struct Case { std::initializer_list<ShaderKeywordSet> variants; ShaderKeywordSet requested; int chosen; };
    // Cases 3 and 4 hold the same two sets in opposite order under an empty request. They tie, and
    // position 0 wins both times, so order decides and not the set. In case 5 two matches beat
    // one.
    const Case cases[] = {
        {{Set({}), Set({kA})}, Set({kA}), 1},
        {{Set({}), Set({kA})}, Set({}), 0},
        {{Set({}), Set({kA})}, Set({kB}), 0},
        {{Set({kA}), Set({kB})}, Set({}), 0},
        {{Set({kB}), Set({kA})}, Set({}), 0},
        {{Set({kA}), Set({kA, kB})}, Set({kA, kB, kC}), 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // Only the program of the previous case is released here; the last one is left to
        // TearDown.
        if (m_Program != nullptr)
            m_Program->Release();
        MakeProgram(cases[i].variants);
        EXPECT_EQ(Chosen(cases[i].requested), cases[i].chosen) << "case " << i;
    }
}

// The cache is keyed by the requested set, not by the chosen variant: the forty requests below all
// lead to variant 1, yet each takes an entry of its own.
TEST_F(ProgramTest, RepeatedRequestsHitTheCacheAndTheCacheGrows)
{
    MakeProgram({Set({}), Set({kA})});
    EXPECT_EQ(Chosen(Set({kA})), 1);
    // The first variant was scored but not chosen, so the device made a single program.
    EXPECT_EQ(m_Device.created, 1);
    EXPECT_EQ(m_Program->GetCachedCount(), 1);
    EXPECT_EQ(Chosen(Set({kA})), 1);
    EXPECT_EQ(m_Program->GetCachedCount(), 1);
    // Forty distinct requests: the 32 buckets double once more than half are used.
    for (int k = 0; k < 40; ++k)
        EXPECT_EQ(Chosen(Set({kA, 100 + k})), 1) << k;
    // The entry for {kA} plus forty new ones.
    EXPECT_EQ(m_Program->GetCachedCount(), 41);
    // The 17th entry passes half of 32 and gives 64 buckets, the 33rd passes half of 64 and gives
    // 128. With 41 entries, half of 128 is not reached.
    EXPECT_EQ(m_Program->GetCacheBucketCount(), 128);
    // Every entry must still be found after moving to the larger table; a lost one would be added
    // again and raise the count above 41.
    for (int k = 0; k < 40; ++k)
        EXPECT_EQ(Chosen(Set({kA, 100 + k})), 1) << "after growth " << k;
    EXPECT_EQ(m_Program->GetCachedCount(), 41);
}

// GPU programs are made lazily, when FindSubProgram settles on a variant, so scoring a variant
// costs no device work.
TEST_F(ProgramTest, OnlyTheChosenVariantGetsAGpuProgram)
{
    MakeProgram({Set({}), Set({kA}), Set({kB})});
    EXPECT_EQ(Chosen(Set({kB})), 2);
    EXPECT_EQ(m_Program->GetSubProgram(0)->GetGpuProgram(), nullptr);
    EXPECT_EQ(m_Program->GetSubProgram(1)->GetGpuProgram(), nullptr);
    Pictrix::SubProgram& made = *m_Program->GetSubProgram(2);
    ASSERT_NE(made.GetGpuProgram(), nullptr);
    EXPECT_TRUE(made.GetCode().empty()) << "the code goes once the program exists";
    // The mask is the one the device double wrote to its output, passed on to the variant.
    EXPECT_EQ(made.GetChannelMask(), 0x9);
}

// Removal does not keep the order of variants. As ties go to the earlier variant, a removal can
// also change which of two equal variants wins.
TEST_F(ProgramTest, ARemovalMovesTheLastVariantIntoTheGapAndEmptiesTheCache)
{
    MakeProgram({Set({}), Set({kA}), Set({kB}), Set({kC})});
    Pictrix::SubProgram* last = m_Program->GetSubProgram(3);
    // Fills the cache with an entry that leads to the variant about to go. Had it survived the
    // removal, the last request in this test would still find that variant.
    EXPECT_EQ(Chosen(Set({kA})), 1);
    dynamic_array<ShaderKeywordSet> list(kMemTempAlloc);
    // Variants are removed when their own keyword set equals one in the list.
    list.push_back(Set({kA}));
    m_Program->RemoveRefused(list);
    ASSERT_EQ(m_Program->GetSubProgramCount(), 3);
    EXPECT_EQ(m_Program->GetSubProgram(1), last);
    EXPECT_EQ(m_Program->GetKeywordSet(1), Set({kC}));
    EXPECT_EQ(m_Program->GetCachedCount(), 0);
    // The variants are now {}, {kC} and {kB}. None matches kA, so the plain one at position 0 is
    // taken.
    EXPECT_EQ(Chosen(Set({kA})), 0);
}

// A refusal takes two calls to resolve: the first returns the refused variant with a status, and
// the caller is expected to ask again.
TEST_F(ProgramTest, ARefusedVariantIsNeverChosenAgainAndTheRetryGetsTheNextBest)
{
    m_Device.refused = {1};
    MakeProgram({Set({}), Set({kA})});
    int status = 0;
    ShaderKeywordSet refused;
    Pictrix::SubProgram* v = m_Program->FindSubProgram(Set({kA}), refused, status);
    // The refused variant itself is returned, so a caller must check the status before drawing
    // with it.
    EXPECT_EQ(IndexOf(v), 1);
    EXPECT_EQ(status, Pictrix::kSubProgramRefused);
    // The out parameter receives the variant's own keywords, which the caller can use to drop the
    // matching variants in other slots.
    EXPECT_EQ(refused, Set({kA}));
    EXPECT_EQ(m_Program->GetCachedCount(), 0) << "a refusal is not cached";
    EXPECT_TRUE(m_Program->IsUnsupportedSet(Set({kA})));

    // The same request now skips variant 1, because its set is recorded as unsupported.
    EXPECT_EQ(Chosen(Set({kA}), &status), 0);
    EXPECT_EQ(status, 0);
    // A request that was never made before skips it too: {kA} would match one keyword, but the
    // record goes by the variant's set and not by the request.
    EXPECT_EQ(Chosen(Set({kA, kB}), &status), 0);
}

// With no real renderer a refusal says nothing about the shader, so the variant is chosen with
// status 0 and cached like any other.
TEST_F(ProgramTest, TheNullDeviceKeepsARefusedVariant)
{
    RefusingDevice null(kGfxRendererNone);
    null.refused = {0};
    SetGfxDevice(&null);
    MakeProgram({Set({})});
    int status = 0;
    EXPECT_EQ(Chosen(Set({}), &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m_Program->GetCachedCount(), 1);
    // The device is a local that ends with this test, so the program has to go first; the null
    // pointer keeps TearDown from releasing it a second time.
    m_Program->Release();  // its programs go to the device that made them
    m_Program = nullptr;
}

// The other way a refusal is met: here the GPU programs exist before the variants are added, so
// AddSubProgram already sees the flag and no choice is needed.
TEST_F(ProgramTest, AddingAnUnsupportedVariantRecordsItsSetAndDropsIt)
{
    m_Device.refused = {7};
    m_Program = MORVA_NEW(Pictrix::Program, kMemShader)(2, 2);
    const uint8_t good = 0, bad = 7;
    auto* first = MORVA_NEW(Pictrix::SubProgram, kMemShader)("Test", kGpuProgramGLFirst, &good, 1, Set({}));
    auto* second = MORVA_NEW(Pictrix::SubProgram, kMemShader)("Test", kGpuProgramGLFirst, &bad, 1, Set({kA, 5}));
    first->CreateGpuProgram();
    second->CreateGpuProgram();
    m_Program->AddSubProgram(first);
    m_Program->AddSubProgram(second);
    // Filled counts the variants added, not those kept: two were expected and two came, though one
    // was dropped.
    EXPECT_TRUE(m_Program->IsFilled());
    EXPECT_EQ(m_Program->GetSubProgramCount(), 1);
    EXPECT_TRUE(m_Program->IsUnsupportedSet(Set({kA, 5})));
    EXPECT_FALSE(m_Program->HasShadowVariants()) << "the dropped variant's shadow keyword does not count";
}

// Keyword 6 marks a shadow variant, while 4 and 8 do not.
TEST_F(ProgramTest, ShadowKeywordsMarkShadowVariants)
{
    MakeProgram({Set({}), Set({6})});
    EXPECT_TRUE(m_Program->HasShadowVariants());
    m_Program->Release();
    MakeProgram({Set({}), Set({4, 8})});
    EXPECT_FALSE(m_Program->HasShadowVariants());
}

TEST_F(ProgramTest, AnEmptyProgramWithoutIDChoosesNothing)
{
    MakeProgram({});
    // Chosen overwrites this 5 with its own status, which starts at 0, so the check shows that an
    // empty program reports no refusal.
    int status = 5;
    EXPECT_EQ(Chosen(Set({}), &status), -1);
    EXPECT_EQ(status, 0);
    // A program that expects no variants counts as unfilled, which SetStateProgram later treats as
    // unsupported.
    EXPECT_FALSE(m_Program->IsFilled());
}

namespace
{
    // Programs for the slots of one pass state; the state goes before the device does.
    class StateTest : public ::testing::Test
    {
    protected:
        void SetUp() override { SetGfxDevice(&m_Device); }
        void TearDown() override
        {
            // The state holds references to the programs, so it goes first; then the fixture gives
            // back its own references while the device is still set.
            m_State.reset();
            for (Pictrix::Program* program : m_Programs)
                program->Release();
            SetGfxDevice(nullptr);
        }

        // Variants tagged firstTag, firstTag + 1, ...; their GPU programs are made at load
        // unless lazy, so a refused tag is dropped there.
        Pictrix::Program* MakeProgram(int slot, std::initializer_list<ShaderKeywordSet> variants, uint8_t firstTag,
                                      bool lazy = false)
        {
            auto* program = MORVA_NEW(Pictrix::Program, kMemShader)((int)variants.size(), slot);
            uint8_t tag = firstTag;
            for (const ShaderKeywordSet& keywords : variants)
            {
                auto* variant = MORVA_NEW(Pictrix::SubProgram, kMemShader)("Test", kGpuProgramGLFirst, &tag, 1, keywords);
                // Making the GPU program before the add is what lets AddSubProgram drop a refused
                // variant. A lazy variant is added unchecked and can be refused only once it is
                // chosen.
                if (!lazy)
                    variant->CreateGpuProgram();
                program->AddSubProgram(variant);
                ++tag;
            }
            // The fixture keeps the reference from creation, so a program that is also stored in a
            // state has a count of 2.
            m_Programs.push_back(program);
            return program;
        }

        RefusingDevice m_Device{kGfxRendererOpenGLES3x};
        std::unique_ptr<Pictrix::ShaderState> m_State = std::make_unique<Pictrix::ShaderState>();
        std::vector<Pictrix::Program*> m_Programs;
    };
}

TEST_F(StateTest, AStoredProgramIsReferencedAndBringsItsRefusedSets)
{
    m_Device.refused = {1};
    // The tags are 0 and 1, so the {kA} variant is refused at load and only the plain one remains.
    Pictrix::Program* vertex = MakeProgram(1, {Set({}), Set({kA})}, 0);
    ASSERT_EQ(vertex->GetSubProgramCount(), 1);
    Pictrix::SetStateProgram(*m_State, 1, vertex);
    EXPECT_EQ(m_State->GetProgram(1), vertex);
    EXPECT_EQ(vertex->GetReferenceCount(), 2);
    EXPECT_FALSE(m_State->IsUnsupported());
    // The state takes over the sets its programs have recorded, which is how a refusal in one slot
    // becomes known to the others.
    EXPECT_TRUE(m_State->IsUnsupportedSet(Set({kA})));
    EXPECT_EQ(m_State->GetUnsupportedSetCount(), 1);

    // A second program refusing the same set does not list it twice.
    Pictrix::SetStateProgram(*m_State, 2, MakeProgram(2, {Set({kA}), Set({})}, 1));
    EXPECT_EQ(m_State->GetUnsupportedSetCount(), 1);

    Pictrix::Program* replacement = MakeProgram(1, {Set({})}, 0);
    Pictrix::SetStateProgram(*m_State, 1, replacement);
    EXPECT_EQ(vertex->GetReferenceCount(), 1) << "the replaced program's reference is given back";
    m_State.reset();
    EXPECT_EQ(replacement->GetReferenceCount(), 1);
}

// A null program leaves the state usable, but a program that is there and has no variants makes it
// unsupported and is not stored.
TEST_F(StateTest, ProgramsWithNothingToDrawMakeTheStateUnsupported)
{
    Pictrix::SetStateProgram(*m_State, 0, nullptr);
    EXPECT_FALSE(m_State->IsUnsupported()) << "a missing program is no fault";

    Pictrix::Program* unfilled = MakeProgram(1, {}, 0);
    Pictrix::SetStateProgram(*m_State, 1, unfilled);
    EXPECT_TRUE(m_State->IsUnsupported());
    EXPECT_EQ(m_State->GetProgram(1), nullptr);
    // The state took no reference, as it did not keep the program.
    EXPECT_EQ(unfilled->GetReferenceCount(), 1);

    // Every variant refused at load.
    m_State = std::make_unique<Pictrix::ShaderState>();
    m_Device.refused = {3, 4};
    Pictrix::Program* refused = MakeProgram(2, {Set({}), Set({kA})}, 3);
    // All expected variants arrived, so the program is filled even though none was kept; the state
    // has to look at the remaining count as well.
    EXPECT_TRUE(refused->IsFilled());
    Pictrix::SetStateProgram(*m_State, 2, refused);
    EXPECT_TRUE(m_State->IsUnsupported());
    EXPECT_EQ(m_State->GetProgram(2), nullptr);
}

// Slots must agree on a keyword set, so the {kA} variant leaves the vertex program although the
// device accepts it there.
TEST_F(StateTest, ASetRefusedInOneSlotIsRemovedFromEverySlot)
{
    m_Device.refused = {11};
    Pictrix::Program* vertex = MakeProgram(1, {Set({}), Set({kA}), Set({kB})}, 0);
    Pictrix::Program* fragment = MakeProgram(2, {Set({}), Set({kA})}, 10);
    ASSERT_EQ(fragment->GetSubProgramCount(), 1);
    Pictrix::SetStateProgram(*m_State, 1, vertex);
    Pictrix::SetStateProgram(*m_State, 2, fragment);
    ShaderKeywordSet none;
    int status = 0;
    // Puts a choice into the cache so that the removal can be seen to empty it.
    vertex->FindSubProgram(Set({kB}), none, status);
    ASSERT_EQ(vertex->GetCachedCount(), 1);

    Pictrix::RemoveUnsupportedSubPrograms(*m_State);
    ASSERT_EQ(vertex->GetSubProgramCount(), 2);
    EXPECT_EQ(vertex->GetKeywordSet(0), Set({}));
    EXPECT_EQ(vertex->GetKeywordSet(1), Set({kB})) << "the last variant took the removed one's place";
    EXPECT_EQ(vertex->GetCachedCount(), 0);
    // The fragment program lost its {kA} variant at load, so the removal finds nothing more to
    // take.
    EXPECT_EQ(fragment->GetSubProgramCount(), 1);
    EXPECT_FALSE(m_State->IsUnsupported());

    // Nothing left to remove: the programs and their caches stay as they are.
    vertex->FindSubProgram(Set({kB}), none, status);
    Pictrix::RemoveUnsupportedSubPrograms(*m_State);
    EXPECT_EQ(vertex->GetSubProgramCount(), 2);
    // A pass that removes nothing must not empty the cache, or each call would force every choice
    // to be made again.
    EXPECT_EQ(vertex->GetCachedCount(), 1);
}

TEST_F(StateTest, ARemovalThatEmptiesAProgramMakesTheStateUnsupported)
{
    m_Device.refused = {1};
    Pictrix::Program* vertex = MakeProgram(1, {Set({}), Set({kA})}, 0);
    // The only fragment variant uses the set that the vertex program refused, so removing that set
    // leaves the slot with nothing.
    Pictrix::Program* fragment = MakeProgram(2, {Set({kA})}, 10);
    Pictrix::SetStateProgram(*m_State, 1, vertex);
    Pictrix::SetStateProgram(*m_State, 2, fragment);
    EXPECT_FALSE(m_State->IsUnsupported());

    Pictrix::RemoveUnsupportedSubPrograms(*m_State);
    EXPECT_EQ(fragment->GetSubProgramCount(), 0);
    EXPECT_EQ(vertex->GetSubProgramCount(), 1);
    EXPECT_TRUE(m_State->IsUnsupported());
}

TEST_F(StateTest, MergingGathersTheSetsRefusedSinceLoad)
{
    Pictrix::Program* vertex = MakeProgram(1, {Set({}), Set({kA})}, 0);
    Pictrix::SetStateProgram(*m_State, 1, vertex);
    EXPECT_EQ(m_State->GetUnsupportedSetCount(), 0);
    // Recorded straight on the program after it was stored, as a refusal at draw time would do;
    // the state learns of it only at the merge.
    vertex->AddUnsupportedSet(Set({kA}));
    vertex->AddUnsupportedSet(Set({kA, kB}));
    m_State->MergeProgramUnsupportedSets();
    // The second merge adds nothing, so merging can be repeated without listing a set twice.
    m_State->MergeProgramUnsupportedSets();
    EXPECT_EQ(m_State->GetUnsupportedSetCount(), 2);
    EXPECT_TRUE(m_State->IsUnsupportedSet(Set({kA, kB})));
}

namespace
{
    // Runs the whole choice for a pass. The shader lists it checks are global, so they are emptied
    // both before and after each test to keep entries from leaking between tests.
    class ChooseTest : public StateTest
    {
    protected:
        void SetUp() override
        {
            StateTest::SetUp();
            GetShaderResetList().clear();
            GetShaderRecheckList().clear();
            // Tags 200 and 201 are never refused by these tests. The programs are lazy, so the
            // error pass gets its GPU programs only when a test falls back to it.
            Pictrix::SetStateProgram(*m_ErrorPass, 1, MakeProgram(1, {Set({})}, 200, true));
            Pictrix::SetStateProgram(*m_ErrorPass, 2, MakeProgram(2, {Set({})}, 201, true));
        }
        void TearDown() override
        {
            GetShaderResetList().clear();
            GetShaderRecheckList().clear();
            // The error pass gives back its references before the base class releases the programs
            // and clears the device.
            m_ErrorPass.reset();
            StateTest::TearDown();
        }
        void Choose(std::initializer_list<int> keywords, bool jobified = false)
        {
            m_Context.keywords = Set(keywords);
            m_Context.jobifiedRendering = jobified;
            Pictrix::ChooseSubPrograms(*m_State, kShader, m_Out, m_Context, m_ErrorPass.get());
        }
        ShaderKeywordSet KeywordsOf(int slot) const
        {
            // An empty slot gives a set that no variant here has, so a comparison fails cleanly
            // instead of reading through null.
            return m_Out[slot] != nullptr ? m_Out[slot]->GetKeywords() : Set({kC, 255});
        }

        static constexpr InstanceID kShader = 4242;
        std::unique_ptr<Pictrix::ShaderState> m_ErrorPass = std::make_unique<Pictrix::ShaderState>();
        ShaderPassContext m_Context;
        Pictrix::SubProgram* m_Out[Pictrix::kProgramSlotCount] = {};
    };
}

TEST_F(ChooseTest, EverySlotTakesItsBestVariant)
{
    Pictrix::SetStateProgram(*m_State, 1, MakeProgram(1, {Set({}), Set({kA})}, 0, true));
    Pictrix::SetStateProgram(*m_State, 2, MakeProgram(2, {Set({}), Set({kA})}, 10, true));
    Choose({kA});
    EXPECT_EQ(KeywordsOf(1), Set({kA}));
    EXPECT_EQ(KeywordsOf(2), Set({kA}));
    // Slots without a program are written as null.
    for (int slot : {0, 3, 4, 5})
        EXPECT_EQ(m_Out[slot], nullptr) << slot;
    EXPECT_TRUE(GetShaderResetList().empty());
    EXPECT_TRUE(GetShaderRecheckList().empty());
}

// The first attempt picks {kA} in both slots and fragment tag 11 is refused. The set is removed
// from both programs and the choice starts again, ending with {} in each.
TEST_F(ChooseTest, ARefusalInOneSlotMovesEverySlotToTheNextBestAndRemovesTheVariants)
{
    m_Device.refused = {11};
    Pictrix::Program* vertex = MakeProgram(1, {Set({}), Set({kA})}, 0, true);
    Pictrix::Program* fragment = MakeProgram(2, {Set({}), Set({kA})}, 10, true);
    Pictrix::SetStateProgram(*m_State, 1, vertex);
    Pictrix::SetStateProgram(*m_State, 2, fragment);
    Choose({kA});
    EXPECT_EQ(KeywordsOf(1), Set({})) << "the vertex slot follows the fragment slot's refusal";
    EXPECT_EQ(KeywordsOf(2), Set({}));
    EXPECT_EQ(vertex->GetSubProgramCount(), 1);
    EXPECT_EQ(fragment->GetSubProgramCount(), 1);
    EXPECT_FALSE(m_State->IsUnsupported());
    EXPECT_TRUE(GetShaderResetList().empty());
    EXPECT_TRUE(GetShaderRecheckList().empty());
}

// Variants cannot be removed while jobs may be reading them, so the set is only recorded. The
// slots then end on different sets: {kA} for vertex, {} for fragment.
TEST_F(ChooseTest, WithJobsRunningRefusedVariantsStayAndAWarningIsLogged)
{
    m_Device.refused = {11};
    Pictrix::Program* vertex = MakeProgram(1, {Set({}), Set({kA})}, 0, true);
    Pictrix::SetStateProgram(*m_State, 1, vertex);
    Pictrix::SetStateProgram(*m_State, 2, MakeProgram(2, {Set({}), Set({kA})}, 10, true));
    threads_test::LogCapture log;
    Choose({kA}, true);
    EXPECT_TRUE(log.Contains("ShaderProgram is unsupported, but because jobified rendering is enabled the ShaderProgram can not be removed."));
    EXPECT_EQ(vertex->GetSubProgramCount(), 2);
    EXPECT_TRUE(m_State->IsUnsupportedSet(Set({kA})));
    EXPECT_EQ(KeywordsOf(1), Set({kA})) << "the vertex slot's cached choice stands until removals may run";
    EXPECT_EQ(KeywordsOf(2), Set({}));
    EXPECT_TRUE(GetShaderRecheckList().empty());
}

TEST_F(ChooseTest, TenRefusalsDrawWithTheErrorShaderAndQueueTheShaderForPruning)
{
    // Refuses all twelve fragment variants, tags 10 to 21. Each has a set of its own, so one
    // refusal rules out just one variant.
    for (uint8_t tag = 10; tag < 22; ++tag)
        m_Device.refused.insert(tag);
    Pictrix::SetStateProgram(*m_State, 1, MakeProgram(1, {Set({})}, 0, true));
    Pictrix::SetStateProgram(*m_State, 2, MakeProgram(2, {Set({30}), Set({31}), Set({32}), Set({33}), Set({34}), Set({35}),
                                                           Set({36}), Set({37}), Set({38}), Set({39}), Set({40}), Set({41})},
                                                       10, true));
    Choose({});
    // The vertex variant was fine, but the error shader replaces all slots together so that its
    // two stages match.
    EXPECT_EQ(m_Out[1], m_ErrorPass->GetProgram(1)->GetSubProgram(0));
    EXPECT_EQ(m_Out[2], m_ErrorPass->GetProgram(2)->GetSubProgram(0));
    EXPECT_NE(m_Out[2]->GetGpuProgram(), nullptr);
    ASSERT_EQ(GetShaderRecheckList().size(), 1u);
    EXPECT_EQ(GetShaderRecheckList()[0], kShader);
    EXPECT_TRUE(GetShaderResetList().empty());
    // Twelve variants minus the ten tried before giving up; the other two are left for the queued
    // recheck.
    EXPECT_EQ(m_State->GetProgram(2)->GetSubProgramCount(), 2) << "ten refused variants were removed";
}

// A GLSL program links all stages at once, so a fragment variant marked that way cannot draw
// without its vertex side.
TEST_F(ChooseTest, AGlslFragmentVariantWithoutVertexVariantFallsBackAndQueuesAReset)
{
    m_Device.linked = {10};
    Pictrix::SetStateProgram(*m_State, 2, MakeProgram(2, {Set({})}, 10, true));
    Choose({});
    EXPECT_EQ(m_Out[2], m_ErrorPass->GetProgram(2)->GetSubProgram(0));
    // This case asks for a reset and not for a recheck: no variant was refused, so pruning would
    // not help.
    ASSERT_EQ(GetShaderResetList().size(), 1u);
    EXPECT_EQ(GetShaderResetList()[0], kShader);

    // Not a linked program: the fragment variant stands alone.
    m_State = std::make_unique<Pictrix::ShaderState>();
    GetShaderResetList().clear();
    Pictrix::Program* fragment = MakeProgram(2, {Set({})}, 12, true);
    Pictrix::SetStateProgram(*m_State, 2, fragment);
    Choose({});
    EXPECT_EQ(m_Out[2], fragment->GetSubProgram(0));
    EXPECT_TRUE(GetShaderResetList().empty());

    // Without an error pass the slots draw nothing.
    m_State = std::make_unique<Pictrix::ShaderState>();
    GetShaderResetList().clear();
    Pictrix::SetStateProgram(*m_State, 2, MakeProgram(2, {Set({})}, 10, true));
    m_Context.keywords = Set({});
    // Called directly because Choose always passes the error pass. The slot still holds the
    // fragment variant from before, so the null below shows that it was written.
    Pictrix::ChooseSubPrograms(*m_State, kShader, m_Out, m_Context, nullptr);
    EXPECT_EQ(m_Out[2], nullptr);
    EXPECT_EQ(GetShaderResetList().size(), 1u);
}

// The only fragment variant is refused, and its removal leaves the state unsupported. That ends
// the attempts after one refusal, well before the limit of ten.
TEST_F(ChooseTest, ARemovalThatEmptiesASlotDrawsWithTheErrorShader)
{
    m_Device.refused = {10};
    Pictrix::SetStateProgram(*m_State, 1, MakeProgram(1, {Set({})}, 0, true));
    Pictrix::SetStateProgram(*m_State, 2, MakeProgram(2, {Set({})}, 10, true));
    Choose({});
    EXPECT_TRUE(m_State->IsUnsupported());
    EXPECT_EQ(m_Out[1], m_ErrorPass->GetProgram(1)->GetSubProgram(0));
    EXPECT_EQ(m_Out[2], m_ErrorPass->GetProgram(2)->GetSubProgram(0));
    ASSERT_EQ(GetShaderRecheckList().size(), 1u);
    EXPECT_TRUE(GetShaderResetList().empty());
}

}  // namespace pictrix_program_tests
