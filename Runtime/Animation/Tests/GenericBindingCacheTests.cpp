// The generic curve binding cache: hashing curve descriptions, the game object's active
// flag, native float and bool fields by dotted path, custom bindings by class and base, the
// slot limit, and writes through bound records.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Components/Animation.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Kinetra/MuscleCurveNames.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace generic_binding_cache_tests
{

// Fields of each kind the cache looks at, one nested.
class BindingTarget : public Morva::Component
{
    MORVA_OBJECT_CLASS(BindingTarget, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    // Used in the class row below and compared with the classID of a created binding.
    enum { kClassID = 900743 };
    BindingTarget(MemLabelIdentifier label, CreationMode mode) : Morva::Component(label, mode) {}

    // Contributes the second part of a dotted path: its "c" inside the owner's "b" is addressed as
    // "b.c", and "c" alone must not bind.
    struct Nested
    {
        float c = 0.0f;
        static const char* GetTypeString() { return "Nested"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(c, "c");
        }
    };

    // The members start at zero or false, which the write checks rely on: the first write of 0.25
    // to a must count as a change and the first false written to flag must not.
    float a = 0.0f;
    Nested b;
    bool flag = false;
    uint8_t flagByte = 0;
    int32_t count = 0;
    float locked = 0.0f;

protected:
    ~BindingTarget() override {}
};

// A subclass of BindingTarget a custom binding serves.
class DerivedBindingTarget : public BindingTarget
{
    MORVA_OBJECT_CLASS(DerivedBindingTarget, BindingTarget)
public:
    // Derived from BindingTarget in the class rows too, which lets a binding registered for the
    // base be found for this class.
    enum { kClassID = 900744 };
    DerivedBindingTarget(MemLabelIdentifier label, CreationMode mode) : BindingTarget(label, mode) {}

protected:
    ~DerivedBindingTarget() override {}
};

// The names given here are the attribute paths a curve uses, and the flags beside them decide
// whether a field can be driven. Renaming a string changes its hash and breaks the curves that
// name it.
template<class TransferFunction>
void BindingTarget::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(a, "a");
    transfer.Transfer(b, "b");
    transfer.Transfer(flag, "flag");
    // The flag makes this byte bind as a bool; the plain integer count below, which lacks it, is
    // refused.
    transfer.Transfer(flagByte, "flagByte", kTreatIntegerValueAsBoolean);
    // Brings the stream back to an aligned position after the one-byte values, before the
    // four-byte count.
    transfer.Align();
    transfer.Transfer(count, "count");
    // A float would bind by its type, so this field shows that the flag alone is enough to refuse
    // it.
    transfer.Transfer(locked, "locked", kDontAnimate);
}

MORVA_IMPLEMENT_TRANSFERS(BindingTarget)
MORVA_ADD_CLASS_ROW(BindingTarget, "", BindingTarget::kClassID, 2, false);
// The fourth argument is the base's class ID, here BindingTarget's, and has to match the C++
// inheritance.
MORVA_ADD_CLASS_ROW(DerivedBindingTarget, "", DerivedBindingTarget::kClassID, BindingTarget::kClassID, false);

namespace BindingTest
{
    using namespace quorax;

    // The script-side counterpart of Nested, giving the path "b.c" inside a managed instance.
    struct Inner
    {
        QUORAX_STRUCT(Inner, "BindingTest", "Inner")
        float c;
    };

    // Script fields a curve may or may not drive.
    class Mover : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Mover, "BindingTest", "Mover", MorvaEngine::ManagedBehaviour)
    public:
        // a, b.c and on are expected to bind as value curves, count is not. Of the two references,
        // sprite binds and anything does not, because its declared class is the general Object.
        float a;
        Inner b;
        bool on;
        int32_t count;
        Ref<MorvaEngine::Sprite> sprite;
        Ref<MorvaEngine::Object> anything;
    };

    // Adds no fields, so whatever binds on an instance of it was found through the base class.
    class FastMover : public Mover
    {
        QUORAX_CLASS(FastMover, "BindingTest", "FastMover", Mover)
    };
}
}  // namespace generic_binding_cache_tests

// Registration sits at global scope with qualified names. The assembly name must equal the one the
// script asset is given later, or the class would not be found by name.
QUORAX_REGISTER(generic_binding_cache_tests::BindingTest::Inner, "Game.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(c);
}
// The fields are registered under the names the curves use; a member left out here would have no
// name to bind by.
QUORAX_REGISTER(generic_binding_cache_tests::BindingTest::Mover, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(a);
    QUORAX_FIELD(b);
    QUORAX_FIELD(on);
    QUORAX_FIELD(count);
    QUORAX_FIELD(sprite);
    QUORAX_FIELD(anything);
}
QUORAX_REGISTER(generic_binding_cache_tests::BindingTest::FastMover, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
}

namespace generic_binding_cache_tests
{
namespace
{
    // Hashes the text's bytes without the terminator, starting from 0. It is computed
    // independently of the cache, so the expected path and attribute hashes do not come from the
    // code being checked.
    uint32_t Crc(const std::string& text) { return (uint32_t)crc32(0, (const Bytef*)text.data(), (uInt)text.size()); }

    // Accepts "glow" and keeps a value of its own.
    class GlowBinding : public IAnimationBinding
    {
    public:
        // Reads back the stored member whatever record is passed, so a value written through a
        // bound record proves that the call was routed here.
        float GetFloatValue(const BoundCurve&) const override { return value; }
        void SetFloatValue(const BoundCurve&, float v) const override { value = v; }
        void SetPPtrValue(const BoundCurve&, int32_t) const override {}
        int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
        bool GenerateBinding(const core::string& attribute, bool, GenericBinding&) const override
        {
            // This answer decides whether the cache gives a description this binding's slot; for
            // other attributes the description keeps custom type 0.
            return attribute == core::string("glow");
        }
        const TypeRecord* BindValue(Object* target, const GenericBinding&, BoundCurve& bound) const override
        {
            // An arbitrary marker that the caller looks for in the record, to show that what is
            // written here survives binding.
            bound.bindingData = 42;
            boundTo = target;
            // The returned type becomes the result of BindFloatCurve.
            return ::TypeOf<float>();
        }
        // Mutable because the interface's methods are const, yet the writes and the bind call must
        // leave a trace.
        mutable float value = 0.0f;
        mutable Object* boundTo = nullptr;
    };

    // Brings together a cache and the hierarchy builder whose Make creates the transforms. The
    // cache is a member, so registered slots and field lists start afresh for each test.
    class GenericBindingCacheTest : public ::testing::Test, public animationtest::HierarchyBuilder
    {
    protected:
        // Shorthand for descriptions that involve no script: the script ID is fixed at 0. Script
        // fields need the real ID and call the cache directly.
        GenericBinding Binding(const char* path, const TypeRecord* type, const char* attribute, bool pptr = false)
        {
            return cache.CreateGenericBinding(path, type, 0, attribute, pptr);
        }

        GenericBindingCache cache;
    };
}

TEST_F(GenericBindingCacheTest, DescriptionsHashPathAndAttributeAndBuiltinAnimatorCurvesTakeTheirIndex)
{
    // The path and the dotted attribute are hashed whole, not part by part, so "b.c" is one hash
    // and not a pair.
    const GenericBinding binding = Binding("Body/Arm", ::TypeOf<BindingTarget>(), "b.c");
    EXPECT_EQ(Crc("Body/Arm"), binding.path);
    EXPECT_EQ(Crc("b.c"), binding.attribute);
    EXPECT_EQ(BindingTarget::kClassID, binding.classID);
    EXPECT_EQ(0, binding.customType);
    EXPECT_FALSE(IsAnimatorCurveBinding(binding));

    // For a built-in muscle name the attribute holds the curve's index, here 50, instead of a
    // hash, and the custom type marks it. Readers have to check the custom type before they
    // interpret the attribute.
    const GenericBinding muscle = Binding("", ::TypeOf<Animator>(), kinetra::GetMuscleCurveName(50));
    EXPECT_EQ(50u, muscle.attribute);
    EXPECT_EQ(kGenericBindingBuiltinAnimatorCurve, muscle.customType);
    EXPECT_TRUE(IsAnimatorCurveBinding(muscle));
    // "Speed" is not a built-in name, so the description stays an ordinary one with custom type 0.
    const GenericBinding parameter = Binding("", ::TypeOf<Animator>(), "Speed");
    EXPECT_EQ(0, parameter.customType);
    Transform* root = Make("Root", nullptr);
    BoundCurve bound;
    // A type is returned although the record stays kBoundNone, so a non-null result alone does not
    // mean there is something to write through.
    EXPECT_EQ(::TypeOf<float>(), cache.BindFloatCurve(parameter, *root, bound));  // the Animator's own
    EXPECT_EQ(kBoundNone, bound.kind);
}

TEST_F(GenericBindingCacheTest, TheRootsActiveFlagStaysUnboundAndAChildsBinds)
{
    Transform* root = Make("Root", nullptr);
    Transform* child = Make("Child", root);
    BoundCurve rootBound;
    // The root is both the object bound and the one the search starts from; its active flag is
    // refused with a null type and an untouched kind.
    EXPECT_EQ(nullptr, cache.BindFloatCurve(Binding("", ::TypeOf<GameObject>(), "m_IsActive"), *root, rootBound));
    EXPECT_EQ(kBoundNone, rootBound.kind);

    BoundCurve childBound;
    EXPECT_EQ(::TypeOf<bool>(), cache.BindFloatCurve(Binding("Child", ::TypeOf<GameObject>(), "m_IsActive"), *child, childBound));
    EXPECT_EQ(kBoundGameObjectActive, childBound.kind);
    // The record points at the game object itself, not at the transform it was bound through.
    EXPECT_EQ(&child->GetGameObject(), childBound.target);
    EXPECT_EQ(1.0f, GetBoundFloatValue(childBound));
    // 0.0005 is close enough to zero to count as false, so the object goes from active to
    // inactive. The call still returns false, unlike the bool fields further down, which report a
    // change.
    EXPECT_FALSE(SetBoundFloatValue(childBound, 0.0005f));
    EXPECT_FALSE(child->GetGameObject().IsSelfActive());
    EXPECT_EQ(0.0f, GetBoundFloatValue(childBound));
}

TEST_F(GenericBindingCacheTest, NativeFieldsBindByDottedPathAndOnlyAnimatableKinds)
{
    Transform* root = Make("Root", nullptr, "BindingTarget");
    BindingTarget* target = root->GetGameObject().QueryComponent<BindingTarget>();
    ASSERT_NE(nullptr, target);
    struct Case
    {
        // A null address marks a row that must not bind, and the address and target checks are
        // skipped for it.
        const char* attribute;
        const TypeRecord* type;
        int32_t kind;
        void* address;
    };
    // The expected addresses are those of the live component's members, so a match shows that the
    // record writes straight into the object. For "b.c" this is the address of the inner member,
    // with the nested offset added.
    const Case cases[] = {
        {"a", ::TypeOf<float>(), kBoundFloat, &target->a},
        {"b.c", ::TypeOf<float>(), kBoundFloat, &target->b.c},
        {"flag", ::TypeOf<bool>(), kBoundBool, &target->flag},
        {"flagByte", ::TypeOf<bool>(), kBoundBool, &target->flagByte},
        {"count", nullptr, kBoundNone, nullptr},   // an int is no curve target
        {"locked", nullptr, kBoundNone, nullptr},  // marked not to animate
        {"c", nullptr, kBoundNone, nullptr},       // only by its full path
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        BoundCurve bound;
        EXPECT_EQ(c.type, cache.BindFloatCurve(Binding("", ::TypeOf<BindingTarget>(), c.attribute), *root, bound));
        EXPECT_EQ(c.kind, bound.kind);
        if (c.address != nullptr)
        {
            EXPECT_EQ(c.address, bound.valueAddress);
            EXPECT_EQ(target, bound.target);
        }
    }
    // One list for the class, kept.
    const FieldBindingList* list = cache.GetNativeFieldList(*target);
    // The pointer is compared with a second request below: an equal address means that the list
    // was kept and not built again.
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(list, cache.GetNativeFieldList(*target));
    // Entries are in ascending hash order, with equal neighbours allowed. Starting at 1 gives each
    // entry a predecessor to compare with.
    for (uint32_t i = 1; i < list->count; ++i)
        EXPECT_LE(list->entries[i - 1].hash, list->entries[i].hash);

    BoundCurve pptr;
    // A reference curve does not fall back to a float field of the same name: the kind of curve
    // has to match the kind of field.
    EXPECT_EQ(nullptr, cache.BindPPtrCurve(Binding("", ::TypeOf<BindingTarget>(), "a", true), *root, pptr));
    BoundCurve missing;
    // The root has no Animation component, so the search finds no target and the result is null,
    // even though "a" exists on another component there.
    EXPECT_EQ(nullptr, cache.BindFloatCurve(Binding("", ::TypeOf<Animation>(), "a"), *root, missing));
}

TEST_F(GenericBindingCacheTest, BoolWritesUseTheThresholdAndReportChanges)
{
    Transform* root = Make("Root", nullptr, "BindingTarget");
    BindingTarget* target = root->GetGameObject().QueryComponent<BindingTarget>();
    BoundCurve flag;
    ASSERT_NE(nullptr, cache.BindFloatCurve(Binding("", ::TypeOf<BindingTarget>(), "flag"), *root, flag));
    struct Write
    {
        float value;
        bool stored;
        bool changed;
    };
    // The rows build on each other. 0.0005 is false and the field already was, so no change; 0.002
    // turns it on; -0.002 is also true, since the magnitude counts, and changes nothing; -0.0005
    // falls back to false and is a change.
    const Write writes[] = {{0.0005f, false, false}, {0.002f, true, true}, {-0.002f, true, false}, {-0.0005f, false, true}};
    for (const Write& write : writes)
    {
        SCOPED_TRACE(write.value);
        EXPECT_EQ(write.changed, SetBoundFloatValue(flag, write.value));
        EXPECT_EQ(write.stored, target->flag);
        // The read gives exactly 1 or 0 and not the number that was written: after 0.002 it is 1.
        EXPECT_EQ(write.stored ? 1.0f : 0.0f, GetBoundFloatValue(flag));
    }
    BoundCurve a;
    ASSERT_NE(nullptr, cache.BindFloatCurve(Binding("", ::TypeOf<BindingTarget>(), "a"), *root, a));
    EXPECT_TRUE(SetBoundFloatValue(a, 0.25f));
    // Writing the same value again reports no change, which lets a caller skip follow-up work.
    EXPECT_FALSE(SetBoundFloatValue(a, 0.25f));
    EXPECT_EQ(0.25f, target->a);
}

TEST_F(GenericBindingCacheTest, ACustomBindingServesItsClassAndDerivedOnesAndSlot31IsRefused)
{
    GlowBinding glow;
    // Slots count from 0, so the slot count itself is the first number out of range. Registration
    // answers false and the lookup for that slot gives null.
    EXPECT_FALSE(cache.RegisterBinding(*::TypeOf<BindingTarget>(), kCustomBindingSlotCount, &glow));
    EXPECT_EQ(nullptr, cache.GetBinding(kCustomBindingSlotCount));
    // Registered for the base class, while the object created next is of the derived one.
    ASSERT_TRUE(cache.RegisterBinding(*::TypeOf<BindingTarget>(), 22, &glow));

    Transform* root = Make("Root", nullptr, "DerivedBindingTarget");
    // The description's class is the derived one, yet it gets slot 22: the lookup also accepts a
    // binding registered for a base class.
    const GenericBinding binding = Binding("", ::TypeOf<DerivedBindingTarget>(), "glow");
    EXPECT_EQ(22, binding.customType);
    EXPECT_EQ(0, Binding("", ::TypeOf<DerivedBindingTarget>(), "a").customType);  // not accepted: the cache's own
    EXPECT_EQ(0, Binding("", ::TypeOf<GameObject>(), "glow").customType);         // not a served class
    // A null type is accepted and yields a description without a custom type.
    EXPECT_EQ(0, Binding("", nullptr, "glow").customType);

    BoundCurve bound;
    EXPECT_EQ(::TypeOf<float>(), cache.BindFloatCurve(binding, *root, bound));
    // For a custom binding the record's kind is the slot number, here 22, so kinds and slots share
    // one range of values.
    EXPECT_EQ(22, bound.kind);
    EXPECT_EQ(&glow, bound.customBinding);
    EXPECT_EQ(42u, bound.bindingData);
    // BindValue received the component found on the game object, not the transform that was passed
    // in.
    EXPECT_EQ(root->GetGameObject().QueryComponent<DerivedBindingTarget>(), glow.boundTo);
    // The value is stored, as the next read shows, but a write through a custom binding reports no
    // change.
    EXPECT_FALSE(SetBoundFloatValue(bound, 3.0f));
    EXPECT_EQ(3.0f, GetBoundFloatValue(bound));
}

class ScriptFieldBinding : public GenericBindingCacheTest
{
protected:
    // The managed side has to run before a behaviour is added, because the test needs its instance
    // and its classes.
    void SetUp() override { m_Manager.Start(); }
    scripting_test::ManagedManagerScope m_Manager;
};

TEST_F(ScriptFieldBinding, FieldsOfAScriptShareOneListAnIntStaysUnboundAndASpriteReferenceBinds)
{
    Transform* root = Make("Root", nullptr);
    // The component's native type is ManagedBehaviour for any script; the managed class passed as
    // the third argument decides which instance is made.
    ManagedBehaviour* behaviour = static_cast<ManagedBehaviour*>(AddComponent(
        root->GetGameObject(), ::TypeOf<ManagedBehaviour>(), scripting_test::ManagedClassOf<BindingTest::FastMover>()));
    ASSERT_NE(nullptr, behaviour);
    ASSERT_NE(nullptr, behaviour->GetInstance());
    // The instance is a FastMover seen through its base, so the addresses of Mover's members can
    // be compared with those in the records.
    BindingTest::Mover* mover = reinterpret_cast<BindingTest::Mover*>(behaviour->GetInstance());
    // The curve names the base script; the derived instance serves it.
    animationtest::Owned<ManagedScript> script;
    // The three names together identify the class. They must be set before AwakeAfterLoad, after
    // which GetScriptClass is expected to give Mover.
    script->SetAssemblyName("Game.dll");
    script->SetNamespace("BindingTest");
    script->SetClassName("Mover");
    script->AwakeAfterLoad(0);
    ASSERT_EQ(scripting_test::ManagedClassOf<BindingTest::Mover>(), script->GetScriptClass());
    const int32_t scriptID = script->GetInstanceID();
    // Binds a value curve by the base script's ID. The captured root is both the place to search
    // and the object found, since the path is empty.
    auto bind = [&](const char* attribute, BoundCurve& bound) {
        return cache.BindFloatCurve(cache.CreateGenericBinding("", ::TypeOf<ManagedBehaviour>(), scriptID, attribute, false),
                                    *root, bound);
    };
    BoundCurve a, c, on, count;
    EXPECT_EQ(::TypeOf<float>(), bind("a", a));
    EXPECT_EQ(&mover->a, a.valueAddress);
    // The target is the native behaviour although the value lies in the managed instance, so a
    // write can be attributed to the component.
    EXPECT_EQ(behaviour, a.target);
    EXPECT_EQ(::TypeOf<float>(), bind("b.c", c));
    EXPECT_EQ(&mover->b.c, c.valueAddress);
    EXPECT_EQ(::TypeOf<bool>(), bind("on", on));
    EXPECT_EQ(nullptr, bind("count", count));
    EXPECT_EQ(kBoundNone, count.kind);
    EXPECT_EQ(cache.GetScriptFieldList(*behaviour), cache.GetScriptFieldList(*behaviour));

    // Script bools follow the same threshold as native ones: 0.0005 counts as false and -0.002 as
    // true.
    SetBoundFloatValue(on, 0.0005f);
    EXPECT_FALSE(mover->on);
    SetBoundFloatValue(on, -0.002f);
    EXPECT_TRUE(mover->on);
    SetBoundFloatValue(c, 2.5f);
    EXPECT_EQ(2.5f, mover->b.c);

    // Reference curves: a Sprite field binds kind 9, a field of the general class does not,
    // and a float curve does not take a reference field.
    auto bindPPtr = [&](const char* attribute, BoundCurve& bound) {
        return cache.BindPPtrCurve(cache.CreateGenericBinding("", ::TypeOf<ManagedBehaviour>(), scriptID, attribute, true),
                                   *root, bound);
    };
    BoundCurve sprite, anything, spriteAsFloat, aAsPPtr;
    // The returned type is the native Sprite class, although the field is declared with the
    // managed one.
    EXPECT_EQ(::TypeOf<Sprite>(), bindPPtr("sprite", sprite));
    EXPECT_EQ(kBoundScriptReference, sprite.kind);
    EXPECT_EQ(nullptr, bindPPtr("anything", anything));
    EXPECT_EQ(nullptr, bind("sprite", spriteAsFloat));
    EXPECT_EQ(nullptr, bindPPtr("a", aAsPPtr));
    EXPECT_EQ(kBoundNone, aAsPPtr.kind);
    // References are read and written as instance IDs, and an unassigned field reads as 0.
    EXPECT_EQ(0, GetBoundPPtrValue(sprite));
    // Owned here so that the object exists while its ID is written and read back through the
    // field.
    animationtest::Owned<Sprite> target;
    EXPECT_TRUE(SetBoundPPtrValue(sprite, target->GetInstanceID()));
    // The same ID a second time is no change, as with equal floats.
    EXPECT_FALSE(SetBoundPPtrValue(sprite, target->GetInstanceID()));
    EXPECT_EQ(target->GetInstanceID(), GetBoundPPtrValue(sprite));
    EXPECT_TRUE(mover->sprite != nullptr);
    // Writing 0 clears the reference, and counts as a change because the field held the sprite.
    EXPECT_TRUE(SetBoundPPtrValue(sprite, 0));
    EXPECT_EQ(0, GetBoundPPtrValue(sprite));

    // Drops the kept lists. The next request has to build one again, and a new bind through it
    // must still find the nested field.
    cache.FlushScriptFieldLists();
    ASSERT_NE(nullptr, cache.GetScriptFieldList(*behaviour));  // rebuilt on demand
    BoundCurve again;
    EXPECT_EQ(::TypeOf<float>(), bind("b.c", again));

    BoundCurve unknown;
    // With script ID 0 the description names no script, so nothing binds, even though the
    // behaviour on the root does have a field "a".
    EXPECT_EQ(nullptr, cache.BindFloatCurve(cache.CreateGenericBinding("", ::TypeOf<ManagedBehaviour>(), 0, "a", false), *root,
                                            unknown));
}

TEST(GenericBindingCacheProcess, TheEngineStepsCreateTheProcessCacheAndInstallTheFlush)
{
    // No fixture builds this one: the process-wide cache must already exist when the test starts.
    ASSERT_NE(nullptr, GetGenericBindingCache());
    // Counted relative to the current number, since other code may have registered callbacks on
    // the same event.
    const unsigned before = GetGlobalCallbacks().loadModules.GetNumRegistered();
    UnregisterScriptFieldListFlush();
    EXPECT_EQ(before - 1u, GetGlobalCallbacks().loadModules.GetNumRegistered());
    // Puts the flush back, so the process is left registered as it was found, and gives the call
    // below something of this cache's to run.
    RegisterScriptFieldListFlush();
    // Runs the registered callbacks once. There is no expectation on the outcome; it is enough
    // that the call returns.
    GetGlobalCallbacks().loadModules.Invoke();
}
}  // namespace generic_binding_cache_tests
