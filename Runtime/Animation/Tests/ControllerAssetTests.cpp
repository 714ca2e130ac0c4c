// The controller assets at run time: the state machine controller's shared clip set, names
// and change relay; the override controller's clip resolution, caches, chains and stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Controller/AnimatorOverrideController.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstantBuilder.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace controller_asset_tests
{
using namespace kinetratest;

namespace
{
    // What a listener heard: its name, and whether the watched controller still had its
    // constant at that moment.
    struct Heard
    {
        std::string listener;
        bool constantAlive;
    };
    // All listeners append to this one list, so its order is the order of delivery across
    // listeners. It outlives a test, and the fixture empties it before the next one.
    std::vector<Heard> s_ControllerHeard;
    // While this is null, each notice is recorded with constantAlive false, so tests that check
    // names or counts need not set it.
    AnimatorController* s_Watched = nullptr;

    // An Animator stand-in: one link into a controller's dependents.
    class ControllerListener : public EditorExtension
    {
        MORVA_OBJECT_CLASS(ControllerListener, EditorExtension)
    public:
        ControllerListener(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode), link(this) {}
        static void InitializeClass()
        {
            // The callback is registered for the type and not for one object, which is why
            // OnModified is static and casts its receiver.
            GetMessageHandler().RegisterMessageCallback(*::TypeOf<ControllerListener>(),
                                                        EngineMessages::OnDidModifyAnimatorController, &OnModified,
                                                        nullptr);
        }
        static void OnModified(Object* receiver, int, MessageData&)
        {
            // The constant is looked at here, during the notice, because after the clean-up has
            // returned nobody could tell whether the notice or the release came first.
            s_ControllerHeard.push_back(
                {static_cast<ControllerListener*>(receiver)->label,
                 s_Watched != nullptr && s_Watched->GetStoredControllerConstant() != nullptr});
        }

        // Built with this object as its owner, so a message sent through a controller's dependents
        // reaches this listener.
        DependentLink link;
        std::string label;

    protected:
        ~ControllerListener() override {}
    };

    using animationtest::Owned;

    // A controller with a valid empty constant over the given clips, loaded.
    void LoadController(AnimatorController& controller, const std::vector<AnimationClip*>& clips)
    {
        // Emptied first so that a second call replaces the clips instead of adding to them.
        controller.GetAnimationClips().clear();
        for (AnimationClip* clip : clips)
            controller.GetAnimationClips().push_back(PPtr<AnimationClip>(clip));
        // The stored constant is asked for, not the usable one, so a constant that a test has set
        // itself stays in place even if it is invalid.
        if (controller.GetStoredControllerConstant() == nullptr)
            controller.SetControllerConstant(kinetra::NewConstant<kinetra::ControllerConstant>(controller.GetBlobAllocator()), 64);
        // Must come last: loading links the listed clips and builds the shared set, so both the
        // list and the constant have to be there.
        controller.AwakeAfterLoad(0);
    }

    // Comparing IDs instead of pointers lets a reference that resolves to nothing still be told
    // apart from an empty one.
    std::vector<InstanceID> IDs(const RuntimeAnimatorController::ClipList& clips)
    {
        std::vector<InstanceID> ids;
        for (const PPtr<AnimationClip>& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }

    // The label is set before linking, so a notice is recorded under the right name from the
    // start. Tests that add several listeners must expect the last one added to hear first.
    void Listen(ControllerListener& listener, RuntimeAnimatorController& controller, const char* name)
    {
        listener.label = name;
        controller.GetDependents().AddUser(listener.link);
    }
}

MORVA_ADD_CLASS_ROW_WITH_HOOKS(ControllerListener, "", 900731, 18, false, &ControllerListener::InitializeClass, nullptr,
                               nullptr);

// Members are destroyed in reverse order, so the controller goes before the clips it links to.
// Listeners and overrides are locals of the test bodies and are gone before either.
class ControllerAssets : public ::testing::Test
{
protected:
    ControllerAssets() { s_ControllerHeard.clear(); }
    // This body runs before the members are destroyed, so a notice sent while the controller goes
    // finds no watched pointer to read through.
    ~ControllerAssets() override { s_Watched = nullptr; }

    Owned<AnimationClip> clips[4];
    Owned<AnimatorController> controller;

    // The fixture keeps ownership; callers get a plain pointer that is good for the length of the
    // test.
    AnimationClip* Clip(int i) { return clips[i].object; }
};

// [SECTION] The state machine controller

TEST_F(ControllerAssets, ResolveHashOfAnUnknownHashIsEmptyNotNull)
{
    controller->GetStringTable()[7] = core::string("Run");
    EXPECT_STREQ("Run", controller->ResolveHash(7));
    // Callers may read the result as a C string without a null check, so a missing entry must not
    // be answered with null.
    ASSERT_NE(nullptr, controller->ResolveHash(8));
    EXPECT_STREQ("", controller->ResolveHash(8));
}

TEST_F(ControllerAssets, LoadLinksTheClipsAndBuildsOneSharedClipSet)
{
    LoadController(*controller, {Clip(0), Clip(1)});
    kinetra::ClipBindingSet* set = controller->GetSharedClipSet();
    ASSERT_NE(nullptr, set);
    // One entry for each listed clip: two clips, a count of two.
    EXPECT_EQ(2u, set->m_ClipBindings->m_ClipCount);
    EXPECT_EQ(set, controller->GetSharedClipSet());  // every user gets this one
    // A second load with a set already built must keep it, since users may hold the pointer they
    // were given earlier.
    controller->AwakeAfterLoad(0);
    EXPECT_EQ(set, controller->GetSharedClipSet());  // not rebuilt
    // Checked after the second load on purpose: two clips give two links on the controller, and
    // each clip has the controller once among its dependents, so loading again adds no duplicates.
    EXPECT_EQ(2, controller->GetClipLinks().Size());
    EXPECT_EQ(1, Clip(0)->GetDependents().Size());
}

TEST_F(ControllerAssets, AnInvalidConstantBuildsNoClipSet)
{
    // One clip is listed while the shape below asks for three, and this mismatch is what makes the
    // constant unusable.
    controller->GetAnimationClips().push_back(PPtr<AnimationClip>(Clip(0)));
    kinetra::ControllerShape shape;
    shape.clipCount = 3;  // plays clips the controller does not list
    kinetra::ControllerConstant* constant = kinetra::BuildControllerConstant(shape, controller->GetBlobAllocator());
    LogCapture log;
    controller->SetControllerConstant(constant, 64);
    controller->AwakeAfterLoad(0);
    // The two getters part ways here: this one answers just a constant that passed the check, the
    // stored one still answers what was set.
    EXPECT_EQ(nullptr, controller->GetControllerConstant());
    EXPECT_NE(nullptr, controller->GetStoredControllerConstant());  // kept for writing back
    EXPECT_EQ(nullptr, controller->GetSharedClipSet());
    // Without a usable constant the load makes no clip links either, so changes of the listed clip
    // are not relayed.
    EXPECT_EQ(0, controller->GetClipLinks().Size());
}

TEST_F(ControllerAssets, ClipChangesReachEveryDependentAsAControllerChange)
{
    LoadController(*controller, {Clip(0), Clip(1)});
    Owned<ControllerListener> first, second;
    Listen(*first, *controller, "first");
    Listen(*second, *controller, "second");
    // The listeners are registered for the controller message alone, so whatever they hear was
    // translated from a clip message. Two clip messages, one modified and one deleted, times two
    // listeners give four entries.
    Clip(1)->NotifyDependents(EngineMessages::OnDidModifyMotion);
    Clip(0)->NotifyDependents(EngineMessages::OnDidDeleteMotion);
    std::vector<std::string> names;
    for (const Heard& heard : s_ControllerHeard)
        names.push_back(heard.listener);
    EXPECT_EQ((std::vector<std::string>{"second", "first", "second", "first"}), names);  // last linked first
}

TEST_F(ControllerAssets, DestructionTellsTheUsersBeforeTheConstantGoes)
{
    LoadController(*controller, {Clip(0)});
    Owned<ControllerListener> listener;
    Listen(*listener, *controller, "animator");
    // Set just before the clean-up, so the recorded flag is about this controller at the moment
    // its users are told.
    s_Watched = controller.object;
    // Called directly and not through destruction, so the controller object is still there to be
    // examined afterwards.
    controller->CleanupBeforeDestroy();
    ASSERT_EQ(1u, s_ControllerHeard.size());  // once, not again from the base clean-up
    EXPECT_TRUE(s_ControllerHeard[0].constantAlive);
    EXPECT_EQ(nullptr, controller->GetStoredControllerConstant());
    EXPECT_EQ(nullptr, controller->GetSharedClipSet());
    // The clean-up unlinks in both directions: users no longer hang on the controller, and the
    // controller no longer hangs on its clips.
    EXPECT_FALSE(listener->link.IsInList());
    EXPECT_EQ(0, Clip(0)->GetDependents().Size());
}

// [SECTION] Override controllers: the clip table

struct OverrideCase
{
    const char* name;
    // An index may repeat. Positions count, since the effective list is matched to this one entry
    // by entry.
    std::vector<int> baseClips;                   // clip indices
    // Put in the override table in this order, which decides between two entries for the same
    // original.
    std::vector<std::pair<int, int>> overrides;   // original, override; -1 an ID that resolves to nothing
    // As long as baseClips, repeats included.
    std::vector<int> effective;                   // clip indices, -1 the unresolvable ID
    // The order is free here, because the test sorts the pairs by the instance ID of the base clip
    // before comparing.
    std::vector<std::pair<int, int>> copy;        // distinct base clip, its stored override (-2: 0)
    // Distinct override clips in effect: an override counts once however often its base clip
    // repeats, and not at all if it fails to load or matches no base clip.
    int linkCount;
};

// Found by the test library through the namespace of OverrideCase. Without it a failing case would
// be printed as raw bytes.
void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.name; }

class OverrideTable : public ControllerAssets, public ::testing::WithParamInterface<OverrideCase>
{
protected:
    static constexpr InstanceID kUnresolvable = 0x7ffffff0;
    PPtr<AnimationClip> ClipRef(int i)
    {
        // Must be tested before the general negative case, which would turn -2 into the
        // unresolvable ID instead of an empty reference.
        if (i == -2)
            return PPtr<AnimationClip>();
        return i < 0 ? PPtr<AnimationClip>::FromInstanceID(kUnresolvable) : PPtr<AnimationClip>(Clip(i));
    }
};

TEST_P(OverrideTable, ResolvesEffectiveClipsCopiesAndLinks)
{
    const OverrideCase& c = GetParam();
    std::vector<AnimationClip*> base;
    for (int i : c.baseClips)
        base.push_back(Clip(i));
    // The base is loaded first, because the override works out its clips from the base's list when
    // it is loaded itself.
    LoadController(*controller, base);
    Owned<AnimatorOverrideController> override;
    override->SetController(PPtr<RuntimeAnimatorController>(controller.object));
    for (const std::pair<int, int>& entry : c.overrides)
        override->GetClips().push_back(AnimationClipOverride{ClipRef(entry.first), ClipRef(entry.second)});
    // The entries above went straight into the table, so the caches and links are built by this
    // call, after the last entry.
    override->AwakeAfterLoad(0);

    std::vector<InstanceID> effective;
    for (int i : c.effective)
        effective.push_back(ClipRef(i).GetInstanceID());
    EXPECT_EQ(effective, IDs(override->GetAnimationClipList()));

    std::vector<std::pair<InstanceID, InstanceID>> expected;
    for (const std::pair<int, int>& entry : c.copy)
        expected.push_back({ClipRef(entry.first).GetInstanceID(), ClipRef(entry.second).GetInstanceID()});
    // Instance IDs need not rise with the clip index, so the expected order is found by sorting.
    // For {{0, 2}, {1, -2}} the result is clip 2's ID and the empty ID, in the order of the IDs of
    // clips 0 and 1.
    std::sort(expected.begin(), expected.end());  // ascending by base clip
    std::vector<InstanceID> copy;
    for (const std::pair<InstanceID, InstanceID>& entry : expected)
        copy.push_back(entry.second);
    EXPECT_EQ(copy, IDs(override->GetAnimationClipsCopy()));

    EXPECT_EQ(c.linkCount, override->GetClipLinks().Size());
    ASSERT_NE(nullptr, override->GetSharedClipSet());
    // Repeats keep their own slots: the base list {0, 1, 0} gives a count of 3, not 2, so clip
    // positions are the same in the base and the override.
    EXPECT_EQ(c.effective.size(), override->GetSharedClipSet()->m_ClipBindings->m_ClipCount);
    // An override has no constant of its own and hands out that of its base, as the same pointer.
    EXPECT_EQ(controller->GetControllerConstant(), override->GetControllerConstant());
}

// In the second case clip 0 is overridden by 2 and then by 3. The first entry wins, so the
// effective list is {2, 1} and clip 3 gets no link. In the last case the copy still holds the
// unresolvable ID, while the effective list falls back to clip 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideTable,
    ::testing::Values(
        OverrideCase{"NoOverrides", {0, 1, 0}, {}, {0, 1, 0}, {{0, -2}, {1, -2}}, 0},
        OverrideCase{"FirstOfADuplicateWins", {0, 1}, {{0, 2}, {0, 3}}, {2, 1}, {{0, 2}, {1, -2}}, 1},
        OverrideCase{"AnEntryOutsideTheBaseDoesNothing", {0, 1}, {{3, 2}}, {0, 1}, {{0, -2}, {1, -2}}, 0},
        OverrideCase{"ARepeatedBaseClipRepeatsItsOverrideButLinksOnce", {0, 1, 0}, {{0, 2}}, {2, 1, 2},
                     {{0, 2}, {1, -2}}, 1},
        OverrideCase{"AnOverrideThatDoesNotLoadFallsBackAndLinksNothing", {0}, {{0, -1}}, {0}, {{0, -1}}, 0}),
    [](const ::testing::TestParamInfo<OverrideCase>& info) { return std::string(info.param.name); });

// [SECTION] Override controllers: chains and bases

class OverrideChains : public ControllerAssets
{
protected:
    // overrides[0] over the controller, each further one over the one before.
    void Chain(std::vector<Owned<AnimatorOverrideController>>& overrides)
    {
        // Bases are set for the whole chain before anything is loaded.
        for (size_t i = 0; i < overrides.size(); ++i)
        {
            // The cast gives both arms of the conditional a common type; a controller pointer and
            // an override pointer do not convert to each other.
            RuntimeAnimatorController* base = i == 0 ? static_cast<RuntimeAnimatorController*>(controller.object)
                                                     : overrides[i - 1].object;
            overrides[i]->SetController(PPtr<RuntimeAnimatorController>(base));
        }
        // Loaded from the bottom up, so each override finds the one below it already built.
        for (Owned<AnimatorOverrideController>& override : overrides)
            override->AwakeAfterLoad(0);
    }
};

TEST_F(OverrideChains, ThreeDeepResolvesToTheBottomAndABottomClipChangeClearsEveryCache)
{
    controller->GetStringTable()[5] = core::string("Idle");
    LoadController(*controller, {Clip(0), Clip(1)});
    std::vector<Owned<AnimatorOverrideController>> overrides(3);
    // Just the lowest override replaces a clip. The two above have empty tables and must take over
    // its effective list {2, 1} instead of the controller's {0, 1}.
    overrides[0]->GetClips().push_back(AnimationClipOverride{Clip(0), Clip(2)});
    Chain(overrides);
    Owned<ControllerListener> animator;
    // Listening at the top means that a notice has to pass the controller and three overrides
    // before it is heard.
    Listen(*animator, *overrides[2], "top");

    // These answers are not stored in the overrides; each is passed down the chain to the
    // controller at the bottom.
    EXPECT_EQ(controller.object, ResolveBaseController(overrides[2].object));
    EXPECT_EQ(controller->GetControllerConstant(), overrides[2]->GetControllerConstant());
    EXPECT_STREQ("Idle", overrides[2]->ResolveHash(5));
    EXPECT_TRUE(overrides[2]->IsMultiThreaded());
    EXPECT_EQ(controller->GetStateMachineBehaviours(), overrides[2]->GetStateMachineBehaviours());
    for (Owned<AnimatorOverrideController>& override : overrides)
        EXPECT_EQ((std::vector<InstanceID>{Clip(2)->GetInstanceID(), Clip(1)->GetInstanceID()}),
                  IDs(override->GetAnimationClipList()));

    // The bottom now plays a third clip; only cleared caches show it.
    controller->GetAnimationClips().push_back(PPtr<AnimationClip>(Clip(3)));
    // Adding to the list tells nobody, so the cached lists still hold two clips. This notice
    // climbs from clip 1 through the controller and each override, and the next read gives three.
    Clip(1)->NotifyDependents(EngineMessages::OnDidModifyMotion);
    // Each level passes the notice on once, so three levels still make one notice for the
    // listener.
    ASSERT_EQ(1u, s_ControllerHeard.size());
    EXPECT_EQ("top", s_ControllerHeard[0].listener);
    for (Owned<AnimatorOverrideController>& override : overrides)
        EXPECT_EQ(3u, override->GetAnimationClipList().size());
}

TEST_F(OverrideChains, ABaseThatDisappearsLeavesTheListsEmpty)
{
    LoadController(*controller, {Clip(0)});
    Owned<AnimatorOverrideController> override;
    override->SetController(PPtr<RuntimeAnimatorController>(controller.object));
    override->GetClips().push_back(AnimationClipOverride{Clip(0), Clip(1)});
    // The base goes while the override still refers to it, so the build below meets a reference
    // that resolves to nothing.
    controller.Release();
    override->BuildSharedClipSet();
    // The override's own table is emptied as well, although an entry was added to it, because no
    // base clip is left for it to apply to.
    EXPECT_TRUE(override->GetClips().empty());
    EXPECT_TRUE(override->GetAnimationClipList().empty());
    EXPECT_TRUE(override->GetAnimationClipsCopy().empty());
    EXPECT_EQ(nullptr, override->GetSharedClipSet());
    EXPECT_EQ(nullptr, ResolveBaseController(override.object));
}

// Every answer of a chain without a usable base.
void ExpectNoBase(AnimatorOverrideController& override)
{
    EXPECT_EQ(nullptr, ResolveBaseController(&override));
    EXPECT_EQ(nullptr, override.GetControllerConstant());
    // Empty and not null, the same answer that a controller gives for an unknown hash.
    EXPECT_STREQ("", override.ResolveHash(5));
    EXPECT_FALSE(override.IsMultiThreaded());
    EXPECT_EQ(nullptr, override.GetStateMachineBehaviours());
    EXPECT_EQ(nullptr, override.GetStateMachineBehaviourDescription());
    EXPECT_TRUE(override.GetAnimationClipList().empty());
    EXPECT_TRUE(override.GetAnimationClipsCopy().empty());
}

TEST_F(OverrideChains, ALoopAnswersNoBaseAndItsRelayStops)
{
    Owned<AnimatorOverrideController> a, b;
    // Each is the other's base and no state machine controller lies beneath, so following bases
    // would go round for ever without a stop.
    a->SetController(PPtr<RuntimeAnimatorController>(b.object));
    b->SetController(PPtr<RuntimeAnimatorController>(a.object));
    a->GetClips().push_back(AnimationClipOverride{Clip(0), Clip(1)});
    Owned<ControllerListener> animator;
    Listen(*animator, *a, "a");
    a->AwakeAfterLoad(0);
    b->AwakeAfterLoad(0);
    // Loading tells users at least once. The exact number is not pinned, and the list is cleared
    // so that the later counts start from zero.
    EXPECT_GE(s_ControllerHeard.size(), 1u);
    s_ControllerHeard.clear();
    Clip(0)->NotifyDependents(EngineMessages::OnDidModifyMotion);  // linked to nothing
    EXPECT_TRUE(s_ControllerHeard.empty());
    // Straight to the listener, and through b back to a, which passes it on once; b, still
    // relaying, stops the echo.
    a->GetDependents().SendMessage(EngineMessages::OnDidModifyAnimatorController);
    // One notice comes straight from a and one by way of b, so an unguarded loop or a lost relay
    // would both change the count.
    EXPECT_EQ(2u, s_ControllerHeard.size());
    ExpectNoBase(*a);
    ExpectNoBase(*b);
}

TEST_F(OverrideChains, AChainDeeperThanTheLimitHasNoBase)
{
    LoadController(*controller, {Clip(0)});
    // Has to be larger than kMaxChainDepth, because the checks below index the element at that
    // position.
    std::vector<Owned<AnimatorOverrideController>> overrides(40);
    Chain(overrides);
    // Index kMaxChainDepth - 1 has exactly kMaxChainDepth overrides from itself down to the
    // controller and still resolves; the next index is one too many.
    EXPECT_EQ(controller.object, ResolveBaseController(overrides[AnimatorOverrideController::kMaxChainDepth - 1].object));
    EXPECT_EQ(1u, overrides[AnimatorOverrideController::kMaxChainDepth - 1]->GetAnimationClipList().size());
    ExpectNoBase(*overrides[AnimatorOverrideController::kMaxChainDepth].object);
    ExpectNoBase(*overrides.back().object);
    Clip(0)->NotifyDependents(EngineMessages::OnDidModifyMotion);  // a relay that stops at the limit
}

TEST_F(ControllerAssets, ClipInfoCopiesForgetClipsThatAreGone)
{
    AnimatorClipInfo live{Clip(0)->GetInstanceID(), 0.25f};
    AnimatorClipInfo copy = CopyClipInfo(live);
    EXPECT_EQ(live.clipInstanceID, copy.clipInstanceID);
    EXPECT_EQ(0.25f, copy.weight);
    // The ID belongs to no clip, so the copy gets the none ID instead of carrying a dead one
    // along.
    EXPECT_EQ(kInstanceIDNone, CopyClipInfo(AnimatorClipInfo{0x7ffffff1, 0.5f}).clipInstanceID);
    // Null is accepted and answered with null, and a state machine controller is its own base.
    EXPECT_EQ(nullptr, ResolveBaseController(nullptr));
    EXPECT_EQ(controller.object, ResolveBaseController(controller.object));
}

// [SECTION] Override controllers: the stored form

TEST_F(ControllerAssets, OverrideFormTreeAndRoundTripInEveryKind)
{
    Owned<AnimatorOverrideController> override;
    override->SetName("Override");
    override->SetController(PPtr<RuntimeAnimatorController>(controller.object));
    override->GetClips().push_back(AnimationClipOverride{Clip(0), Clip(1)});
    // An entry without an override must survive storing, with its original clip kept and its
    // override still empty.
    override->GetClips().push_back(AnimationClipOverride{Clip(2), PPtr<AnimationClip>()});
    const TypeTree tree = ObjectTree(*override);
    // The text pins names, order and sizes of the stored fields. An entry of m_Clips takes 24
    // bytes: two references of 12, each a 4-byte file ID and an 8-byte path ID. Renaming or moving
    // a field changes this dump and the stored form with it.
    EXPECT_EQ("AnimatorOverrideController Base size=-1 flags=0x8000\n"
              "  string m_Name size=-1 flags=0x4000\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n"
              "  PPtr<RuntimeAnimatorController> m_Controller size=12 flags=0x0\n"
              "    int m_FileID size=4 flags=0x0\n"
              "    SInt64 m_PathID size=8 flags=0x0\n"
              "  vector m_Clips size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      AnimationClipOverride data size=24 flags=0x0\n"
              "        PPtr<AnimationClip> m_OriginalClip size=12 flags=0x0\n"
              "          int m_FileID size=4 flags=0x0\n"
              "          SInt64 m_PathID size=8 flags=0x0\n"
              "        PPtr<AnimationClip> m_OverrideClip size=12 flags=0x0\n"
              "          int m_FileID size=4 flags=0x0\n"
              "          SInt64 m_PathID size=8 flags=0x0\n",
              Dump(tree));
    const dynamic_array<uint8_t> bytes = WriteObject(*override);
    for (int kind = 0; kind < kinetratest::kReadKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        Owned<AnimatorOverrideController> read;
        // Each kind reads the same bytes with the same tree into a fresh object. A failed read
        // leaves the test, since the checks below would have nothing to look at.
        ASSERT_TRUE(ReadObjectAs((kinetratest::ReadKind)kind, *read, tree, bytes));
        EXPECT_STREQ("Override", read->GetName());
        EXPECT_EQ(controller->GetInstanceID(), read->GetController().GetInstanceID());
        ASSERT_EQ(2u, read->GetClips().size());
        EXPECT_EQ(Clip(0)->GetInstanceID(), read->GetClips()[0].m_OriginalClip.GetInstanceID());
        EXPECT_EQ(Clip(1)->GetInstanceID(), read->GetClips()[0].m_OverrideClip.GetInstanceID());
        EXPECT_EQ(Clip(2)->GetInstanceID(), read->GetClips()[1].m_OriginalClip.GetInstanceID());
        EXPECT_EQ(kInstanceIDNone, read->GetClips()[1].m_OverrideClip.GetInstanceID());
        // Writing the object again must give as many bytes as were read, so nothing is added or
        // dropped on the way.
        EXPECT_EQ(bytes.size(), WriteObject(*read).size());
    }

    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        Owned<AnimatorOverrideController> copy;
        copy->SetController(PPtr<RuntimeAnimatorController>::FromInstanceID(3));
        // The IDs need not belong to objects, because remapping works on the IDs alone.
        copy->GetClips().push_back(AnimationClipOverride{PPtr<AnimationClip>::FromInstanceID(5),
                                                         PPtr<AnimationClip>::FromInstanceID(7)});
        // Notes each ID it is given and answers it raised by 100, so 3 becomes 103 and 7 becomes
        // 107.
        kinetratest::RecordingRemap remap(100);
        RemapPPtrTransfer transfer(kNoTransferFlags, writeBack, &remap);
        copy->TransferRemapPPtr(transfer);
        // The visit goes controller, original, override. Both rounds see the same IDs; writeBack
        // decides just whether the answers are stored in the object.
        const std::vector<std::pair<InstanceID, uint32_t>> expected = {{3, 0}, {5, 0}, {7, 0}};
        EXPECT_EQ(expected, remap.seen);
        EXPECT_EQ(writeBack ? 103 : 3, copy->GetController().GetInstanceID());
        EXPECT_EQ(writeBack ? 107 : 7, copy->GetClips()[0].m_OverrideClip.GetInstanceID());
    }
}
}  // namespace controller_asset_tests
