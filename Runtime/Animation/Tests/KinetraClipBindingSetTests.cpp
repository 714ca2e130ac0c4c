// The clip binding set of a clip list (union, order, constancy, per-clip indices, the value
// constant, refusal of indices clip data cannot back) and the clip value transfer over it.
#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <new>
#include <vector>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Kinetra/BuiltinValues.h"
#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/ClipValues.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace kinetra_clip_binding_set_tests
{
using namespace kinetra;

namespace
{
    // The numeric order matters: float bindings sort by class, so renderer (23) comes before
    // animator (95) and light (108), whatever order they were bound in.
    enum : int32_t
    {
        kTransform = 4,
        kAnimator = 95,
        kRenderer = 23,
        kLight = 108,
    };
    // A rotation takes four curves and the other three take three each. Rotation and Euler are two
    // ways to fill the same slot of a path.
    enum : uint32_t
    {
        kPosition = 1,
        kRotation = 2,
        kScale = 3,
        kEuler = 4,
    };

    // A clip with a muscle clip of `animated` dense curves followed by the given constants.
    ClipMuscleConstant& GiveMuscleClip(AnimationClip& clip, uint32_t animated, const std::vector<float>& constants = {})
    {
        // Everything hangs off the clip's own allocator, so the caller has nothing to free.
        memory::ChainedAllocator& a = clip.m_ClipAllocator;
        ClipMuscleConstant* muscle = new (a.Allocate(sizeof(ClipMuscleConstant), alignof(ClipMuscleConstant))) ClipMuscleConstant();
        Clip* curves = new (a.Allocate(sizeof(Clip), alignof(Clip))) Clip();
        // Sets just the count, without any sample data, since building a set needs to know how
        // many curves there are and not what they contain.
        curves->m_DenseClip.m_CurveCount = animated;
        if (!constants.empty())
        {
            float* data = static_cast<float*>(a.Allocate(constants.size() * sizeof(float), alignof(float)));
            for (size_t i = 0; i < constants.size(); ++i)
                data[i] = constants[i];
            curves->m_ConstantClip.data.Set(data);
            // Constants are numbered on from the dense curves: with 3 animated curves the first
            // constant is curve 3.
            curves->m_ConstantClip.dataSize = (uint32_t)constants.size();
        }
        muscle->m_Clip.Set(curves);
        clip.SetMuscleClip(muscle, sizeof(ClipMuscleConstant));
        // Tests go on changing the muscle clip through this reference, but have to finish before
        // the set is built from it.
        return *muscle;
    }

    // Bindings name no curve index. Each takes the next free curves in the order of the calls, so
    // a position bound first has curves 0-2 and a rotation after it 3-6. Changing the order of the
    // calls shifts the indices the tests expect.
    void Bind(AnimationClip& clip, uint32_t path, uint32_t attribute, int32_t classID = kTransform, uint8_t customType = 0,
              uint8_t pptr = 0, int32_t script = 0)
    {
        GenericBinding b;
        b.path = path;
        b.attribute = attribute;
        b.classID = classID;
        b.customType = customType;
        b.isPPtrCurve = pptr;
        b.script = script;
        clip.m_ClipBindingConstant.genericBindings.push_back(b);
    }

    uint32_t Crc(const char* text) { return CRC32End(CRC32Update(CRC32Begin(), text, strlen(text))); }

    // Owns one set per test. Tests either call Build or assign `set` themselves, and both leave
    // the freeing to the destructor.
    class ClipBindingSetTest : public ::testing::Test
    {
    protected:
        ClipBindingSetTest() : allocator(memory::ChainedAllocator::kDefaultBlockSize, kMemTest) {}
        // The body runs before the members are destroyed, so the allocator still exists when the
        // set is handed back to it.
        ~ClipBindingSetTest() override { DestroyClipBindingSet(set, allocator); }

        // Call it once per test: a second call replaces `set`, and the destructor then knows only
        // the later one.
        const ClipBindingSet& Build(std::vector<AnimationClip*> clips)
        {
            set = BuildClipBindingSet(clips.data(), (uint32_t)clips.size(), allocator);
            EXPECT_NE(nullptr, set);
            return *set;
        }
        // Entries follow the clip list, so i is the clip's position in the call to build and not a
        // slot.
        const ClipBindings& Entry(uint32_t i) const { return set->m_ClipBindings->m_Clips[i]; }

        memory::ChainedAllocator allocator;
        ClipBindingSet* set = nullptr;
    };
}

TEST(ClipBindingSetRules, CurveCountsAndBuiltinNames)
{
    EXPECT_EQ(4, GetTransformCurveCount(kRotation));
    EXPECT_EQ(3, GetTransformCurveCount(kPosition));
    EXPECT_EQ(3, GetTransformCurveCount(kScale));
    EXPECT_EQ(3, GetTransformCurveCount(kEuler));
    // Any attribute that is not a transform one, such as 7, takes a single curve.
    EXPECT_EQ(1, GetTransformCurveCount(7));

    EXPECT_STREQ("GravityWeight", GetBuiltinValueName(kBuiltinGravityWeight));
    // The ID is the CRC32 of the name, which is how a clip's binding attribute can be matched to a
    // built-in value.
    EXPECT_EQ(Crc("GravityWeight"), GetBuiltinValueID(kBuiltinGravityWeight));
    EXPECT_STREQ("T", GetBuiltinValueName(0));
    EXPECT_STREQ("DynamicCurve", GetBuiltinValueName(kBuiltinValueCount - 1));
    EXPECT_EQ(Crc("DynamicCurve"), GetBuiltinValueID(kBuiltinValueCount - 1));
    // The count is the first index past the end. Out of range there is a null name and an ID of 0
    // instead of a read beyond the table.
    EXPECT_EQ(nullptr, GetBuiltinValueName(kBuiltinValueCount));
    EXPECT_EQ(0u, GetBuiltinValueID(-1));
}

TEST_F(ClipBindingSetTest, SharedConstantTransformCountsAfterAnimatedOnesOnce)
{
    // A: position 10 animated (curves 0-2), position 20 constant (1, 2, 3). B: position 20
    // with the same constant, and scale 30 constant.
    AnimationClip a, b;
    GiveMuscleClip(a, 3, {1.0f, 2.0f, 3.0f});
    Bind(a, 10, kPosition);
    Bind(a, 20, kPosition);
    GiveMuscleClip(b, 0, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    Bind(b, 20, kPosition);
    Bind(b, 30, kScale);

    const ClipBindingSet& s = Build({&a, &b});
    ASSERT_EQ(3, s.m_TransformBindingCount);
    // Animated slots come first, so index 1 splits the list: slot 0 is animated, slots 1 and 2 are
    // constant.
    EXPECT_EQ(1, s.m_FirstConstantTransform);
    EXPECT_EQ(10u, s.m_TransformBindings[0].m_Path);
    EXPECT_EQ(20u, s.m_TransformBindings[1].m_Path);
    EXPECT_EQ(30u, s.m_TransformBindings[2].m_Path);
    // Three values for position 20, stored once although both clips have it, and three for scale
    // 30. A second copy would make nine.
    ASSERT_EQ(6, s.m_ConstantValueCount);
    const float expected[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], s.m_ConstantValues[i]) << i;

    // Per clip: where each position starts in its curves, -1 where it has none.
    EXPECT_EQ(0, Entry(0).m_PositionIndex[0]);
    // Curve indices count constants too: position 20 follows the three animated curves of position
    // 10.
    EXPECT_EQ(3, Entry(0).m_PositionIndex[1]);
    EXPECT_EQ(-1, Entry(0).m_ScaleIndex[0]);
    EXPECT_EQ(-1, Entry(1).m_PositionIndex[0]);
    EXPECT_EQ(0, Entry(1).m_PositionIndex[1]);
    // Scales have slots of their own, so scale 30 is scale slot 0 while being the third transform
    // binding.
    EXPECT_EQ(3, Entry(1).m_ScaleIndex[0]);
    EXPECT_EQ(3, Entry(0).m_CurveCount);  // the constant curves need no sampling
    EXPECT_EQ(0, Entry(1).m_CurveCount);
}

TEST_F(ClipBindingSetTest, ConstancyIsLostByAnimationOrADifferentValue)
{
    AnimationClip a, b, c;
    // Holds (1, 2, 3) for position 20 and (7, 7, 7) for position 40. Taken alone, both would be
    // constant.
    GiveMuscleClip(a, 0, {1.0f, 2.0f, 3.0f, 7.0f, 7.0f, 7.0f});
    Bind(a, 20, kPosition);
    Bind(a, 40, kPosition);
    GiveMuscleClip(b, 3);  // position 20 animated
    Bind(b, 20, kPosition);
    // One differing component, 8 instead of 7, is enough to make the slot lose its constancy.
    GiveMuscleClip(c, 0, {7.0f, 7.0f, 8.0f});  // position 40 with another constant
    Bind(c, 40, kPosition);

    const ClipBindingSet& s = Build({&a, &b, &c});
    EXPECT_EQ(2, s.m_TransformBindingCount);
    // Equal to the binding count, which means that no slot is constant.
    EXPECT_EQ(2, s.m_FirstConstantTransform);
    EXPECT_EQ(0, s.m_ConstantValueCount);
    EXPECT_EQ(3, Entry(1).m_CurveCount);
}

TEST_F(ClipBindingSetTest, EulerBindingsShareTheRotationSlotWithTheirOrder)
{
    AnimationClip a, b;
    GiveMuscleClip(a, 3);
    // Custom type 14 carries the Euler order, expected as order 4 below.
    Bind(a, 50, kEuler, kTransform, 14);
    GiveMuscleClip(b, 7);
    Bind(b, 60, kRotation);
    // Starts at curve 4, because the rotation bound before it takes curves 0-3.
    Bind(b, 50, kEuler, kTransform, 14);

    const ClipBindingSet& s = Build({&a, &b});
    // Path 50 occurs in both clips and counts once. It sorts before 60 although the second clip
    // binds 60 first.
    ASSERT_EQ(2, s.m_TransformBindingCount);
    EXPECT_EQ(50u, s.m_TransformBindings[0].m_Path);
    EXPECT_EQ(kEuler, s.m_TransformBindings[0].m_Attribute);
    for (uint32_t clip = 0; clip < 2; ++clip)
    {
        // The order is kept per clip next to the index, so the reader knows which three curves to
        // turn into a quaternion and how.
        EXPECT_EQ(4, Entry(clip).m_EulerOrder[0]);
        EXPECT_EQ(-1, Entry(clip).m_QuaternionIndex[0]);
    }
    EXPECT_EQ(0, Entry(0).m_EulerIndex[0]);
    EXPECT_EQ(4, Entry(1).m_EulerIndex[0]);
    EXPECT_EQ(0, Entry(1).m_QuaternionIndex[1]);
    // The first clip does not animate path 60 and has no index for it, though the slot exists in
    // the shared list.
    EXPECT_EQ(-1, Entry(0).m_QuaternionIndex[1]);
}

TEST_F(ClipBindingSetTest, OtherClassesSortAndFillTheValueConstant)
{
    AnimationClip a;
    // The bindings below use up curves 0 to 8 in order, which leaves curves 9 to 11 bound to
    // nothing.
    ClipMuscleConstant& muscle = GiveMuscleClip(a, 12);
    muscle.m_IndexArray[20] = 11;  // a muscle read from the clip's last curve
    Bind(a, 1, 900, kLight);
    Bind(a, 1, 901, kRenderer, 0, 1);                  // reference curve
    Bind(a, 0, 3, kAnimator, 8);                        // muscle curve: read through the muscle clip
    Bind(a, 2, Crc("GravityWeight"), kAnimator);
    Bind(a, 1, 902, kRenderer);
    Bind(a, 5, kPosition);
    Bind(a, 6, 9);                                      // a transform attribute nothing reads

    const ClipBindingSet& s = Build({&a});
    // The muscle curve joins no list, yet it still uses up curve 2, which is why the gravity
    // weight is read from curve 3.
    ASSERT_EQ(3, s.m_FloatBindingCount);
    EXPECT_EQ(902u, s.m_FloatBindings[0].attribute);  // class 23 first
    EXPECT_EQ(Crc("GravityWeight"), s.m_FloatBindings[1].attribute);
    EXPECT_EQ(900u, s.m_FloatBindings[2].attribute);
    ASSERT_EQ(1, s.m_PPtrBindingCount);
    EXPECT_EQ(901u, s.m_PPtrBindings[0].attribute);
    EXPECT_EQ(1, s.m_TransformBindingCount);

    const ClipSetBindings& entries = *s.m_ClipBindings;
    EXPECT_EQ(kClipSetBindingsBuilt, entries.m_State);
    // A position in the sorted float list, not a curve index.
    EXPECT_EQ(1, entries.m_GravityWeightIndex);
    EXPECT_FALSE(entries.m_HasRootMotion);
    // Three floats, one reference and one position. The unread transform attribute adds no value.
    ASSERT_EQ(5u, entries.m_Values->m_Count);
    const ValueConstant* v = entries.m_Values->m_ValueArray.Get();
    const uint32_t types[] = {kValueTypeFloat, kValueTypeFloat, kValueTypeFloat, kValueTypeInt, kValueTypePosition};
    // Indices count within a type, so they start again at 0 for the reference, stored as an int,
    // and for the position.
    const uint32_t indices[] = {0, 1, 2, 0, 0};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(types[i], v[i].m_Type) << i;
        EXPECT_EQ(indices[i], v[i].m_Index) << i;
    }
    // A transform value is identified by its path.
    EXPECT_EQ(5u, v[4].m_ID);

    const ClipBindings& e = Entry(0);
    // Sorted slots lead back to the order of binding: slot 0 is attribute 902, bound fifth, and so
    // reads curve 4.
    EXPECT_EQ(4, e.m_FloatIndex[0]);
    EXPECT_EQ(3, e.m_FloatIndex[1]);
    EXPECT_EQ(0, e.m_FloatIndex[2]);
    EXPECT_EQ(1, e.m_PPtrIndex[0]);
    EXPECT_EQ(5, e.m_PositionIndex[0]);
    EXPECT_EQ(12, e.m_CurveCount);  // the muscle's curve 11, past the last bound one (8)
}

TEST_F(ClipBindingSetTest, ClipsWithoutMuscleClipsKeepOnlyTheirEntry)
{
    AnimationClip a;
    Bind(a, 10, kPosition);
    // One clip has a binding but no muscle clip, the other list entry is null. Both keep their
    // place, so the entries still line up with the list that was passed in.
    const ClipBindingSet& s = Build({&a, nullptr});
    EXPECT_EQ(0, s.m_FloatBindingCount);
    EXPECT_EQ(0, s.m_TransformBindingCount);
    EXPECT_EQ(nullptr, s.m_TransformBindings);
    // The value constant exists even when it is empty, so its count can be read without a null
    // check.
    EXPECT_EQ(0u, s.m_ClipBindings->m_Values->m_Count);
    EXPECT_EQ(-1, s.m_ClipBindings->m_GravityWeightIndex);
    ASSERT_EQ(2u, s.m_ClipBindings->m_ClipCount);
    EXPECT_EQ(&a, Entry(0).m_Clip);
    // The index arrays are null here, not filled with -1, so a reader has to test for that before
    // using a slot.
    EXPECT_EQ(nullptr, Entry(0).m_PositionIndex);
    EXPECT_EQ(nullptr, Entry(1).m_Clip);
}

TEST_F(ClipBindingSetTest, ClipsResolveByInstanceIDAndRootCurvesRaiseTheFlag)
{
    AnimationClip* clip = CreateTestObject<AnimationClip>();
    ClipMuscleConstant& muscle = GiveMuscleClip(*clip, 7);
    muscle.m_IndexArray[0] = 0;  // a root or motion curve
    // The second ID belongs to no object and resolves to a null clip.
    const InstanceID ids[] = {clip->GetInstanceID(), 123456789};
    set = BuildClipBindingSet(ids, 2, allocator);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(clip, Entry(0).m_Clip);
    EXPECT_EQ(nullptr, Entry(1).m_Clip);
    EXPECT_TRUE(set->m_ClipBindings->m_HasRootMotion);
    // Nothing is bound, so the count follows from the one curve the muscle clip reads, index 0,
    // and not from the seven curves there are.
    EXPECT_EQ(1, Entry(0).m_CurveCount);
    DeleteObjectInternal(clip);
}

TEST_F(ClipBindingSetTest, LongClipListsBuildAsShortOnes)
{
    std::vector<std::unique_ptr<AnimationClip>> owned;
    std::vector<AnimationClip*> clips;
    // `owned` keeps the clips alive and `clips` holds the plain pointers the build takes. Just the
    // last one gets curves, so an entry lost or shifted in a long list shows at index 299.
    for (int i = 0; i < 300; ++i)
    {
        owned.push_back(std::make_unique<AnimationClip>());
        clips.push_back(owned.back().get());
    }
    GiveMuscleClip(*clips[299], 3);
    Bind(*clips[299], 10, kPosition);
    const ClipBindingSet& s = Build(clips);
    ASSERT_EQ(300u, s.m_ClipBindings->m_ClipCount);
    EXPECT_EQ(1, s.m_TransformBindingCount);
    EXPECT_EQ(0, Entry(299).m_PositionIndex[0]);
    EXPECT_EQ(3, Entry(299).m_CurveCount);
    EXPECT_EQ(clips[0], Entry(0).m_Clip);
    EXPECT_EQ(nullptr, Entry(0).m_PositionIndex);
}

// Indices that the clip's curves cannot back are refused when the set is built.
TEST_F(ClipBindingSetTest, IndicesClipDataCannotBackStayUnbound)
{
    AnimationClip a;
    // Ten curves against bindings that ask for fourteen, so the later ones run past the end.
    ClipMuscleConstant& muscle = GiveMuscleClip(a, 10);
    muscle.m_IndexArray[30] = 5000;  // past the 10 curves
    muscle.m_IndexArray[31] = 2;
    Bind(a, 1, kPosition);                    // curves 0-2
    Bind(a, 2, kEuler, kTransform, 3);        // 3-5: custom type 3 names no Euler order
    Bind(a, 3, kRotation);                    // 6-9
    Bind(a, 4, kPosition);                    // 10-12: past the total
    Bind(a, 5, 1000, kLight);                 // 13

    const ClipBindingSet& s = Build({&a});
    const ClipBindings& e = Entry(0);
    // The remaining bindings keep their indices, as a refused one still uses up its curves: the
    // rotation stays at 6 behind the refused Euler curves 3-5.
    EXPECT_EQ(0, e.m_PositionIndex[0]);
    // Curves 6-9 of the rotation are the last ones in use, which gives 10.
    EXPECT_EQ(10, e.m_CurveCount);  // neither 5001 nor past the last bound curve
    // Refused bindings join no list.
    EXPECT_EQ(2, s.m_TransformBindingCount);
    EXPECT_EQ(0, s.m_FloatBindingCount);
    // Slot 0 although path 3 is the second transform binding, since each kind of transform value
    // numbers its own slots.
    EXPECT_EQ(6, e.m_QuaternionIndex[0]);

    // A first curve past the int16 range.
    AnimationClip wide;
    // More than 32768 curves, so the last binding is refused for its index and not because the
    // clip lacks the curve.
    GiveMuscleClip(wide, 32770);
    for (int i = 0; i < 32769; ++i)
        Bind(wide, 7, 2000 + i, kLight);
    ClipBindingSet* wideSet = nullptr;
    AnimationClip* clips[] = {&wide};
    wideSet = BuildClipBindingSet(clips, 1, allocator);
    ASSERT_NE(nullptr, wideSet);
    // The bindings start at curves 0 to 32768. An int16 ends at 32767, so exactly one of the 32769
    // is dropped.
    ASSERT_EQ(32768, wideSet->m_FloatBindingCount);
    // Freed by hand, as the fixture's destructor takes care of `set` alone.
    DestroyClipBindingSet(wideSet, allocator);
}

// [SECTION] Value transfer
namespace
{
    // A set over one clip and the value arrays its constant describes, filled by hand.
    class ClipValuesTest : public ClipBindingSetTest
    {
    protected:
        // Runs before the base destructor, so the arrays and the mask go first, then the set whose
        // constant describes them, then the allocator.
        ~ClipValuesTest() override
        {
            for (ValueArray* v : arrays)
                DestroyValueArray(v, allocator);
            DestroyValueArrayMask(mask, allocator);
        }
        // Bind everything before calling this: the arrays get their sizes from the set built here
        // and do not follow later changes to the clip.
        void Prepare(AnimationClip& clip)
        {
            Build({&clip});
            const ValueArrayConstant& constant = *set->m_ClipBindings->m_Values;
            for (ValueArray*& v : arrays)
                v = CreateValueArray(constant, allocator);
            mask = CreateValueArrayMask(constant, allocator);
        }
        ValueArray& defaults() { return *arrays[0]; }
        ValueArray& output() { return *arrays[1]; }

        ValueArray* arrays[5] = {};  // defaults, output, start, stop, reference
        ValueArrayMask* mask = nullptr;
    };

    // Compares component by component, so q and -q differ here even though they are the same
    // rotation. Expected values need the right sign.
    void ExpectQuaternionNear(float4 expected, float4 actual, float tolerance)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance);
        EXPECT_NEAR(expected.y, actual.y, tolerance);
        EXPECT_NEAR(expected.z, actual.z, tolerance);
        EXPECT_NEAR(expected.w, actual.w, tolerance);
    }

    // The Hamilton product. Applied to a vector, Mul(a, b) rotates by b first and then by a.
    float4 Mul(float4 a, float4 b)
    {
        return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    }
    float4 Axis(int axis, float degrees)
    {
        // Half the angle in radians, as a quaternion needs it: degrees × π / 180 / 2.
        const float h = degrees * 3.14159265358979f / 360.0f;
        // The vector part starts at zero and one component is then set by index, 0 to 2 for x, y
        // and z.
        float4 q(0.0f, 0.0f, 0.0f, cosf(h));
        (&q.x)[axis] = sinf(h);
        return q;
    }
}

TEST(ClipValueRules, EulerOrdersMultiplyTheAxesRightmostFirst)
{
    // Three different angles, so two orders cannot give the same result by coincidence.
    const float x = 20.0f, y = 35.0f, z = 50.0f;
    const float4 X = Axis(0, x), Y = Axis(1, y), Z = Axis(2, z);
    // Indexed by the order number. Entry 0 is Z·Y·X, which turns about x first; entry 4 is Y·X·Z,
    // which turns about z first.
    const float4 expected[kEulerOrderCount] = {Mul(Mul(Z, Y), X), Mul(Mul(Y, Z), X), Mul(Mul(X, Z), Y),
                                               Mul(Mul(Z, X), Y), Mul(Mul(Y, X), Z), Mul(Mul(X, Y), Z)};
    for (int32_t order = 0; order < kEulerOrderCount; ++order)
    {
        float4 q;
        math::Store(q, EulerToQuaternion(x, y, z, order));
        SCOPED_TRACE(order);
        ExpectQuaternionNear(expected[order], q, 1e-4f);
    }
}

TEST_F(ClipValuesTest, SampledCurvesFillTheSlotsTheClipAnimates)
{
    AnimationClip clip;
    GiveMuscleClip(clip, 17);
    Bind(clip, 1, kPosition);                  // 0-2
    Bind(clip, 2, kRotation);                  // 3-6: a zero quaternion
    Bind(clip, 3, kEuler, kTransform, 14);     // 7-9
    Bind(clip, 4, 900, kLight);                // 10
    Bind(clip, 5, 901, kRenderer, 0, 1);       // 11: reference curve
    Bind(clip, 6, 902, kRenderer, 0, 1);       // 12: NaN
    Bind(clip, 7, 903, kRenderer, 0, 1);       // 13: past the mapping
    Bind(clip, 8, kScale);                     // 14-16
    // Three entries, so valid reference samples are 0 to 2.
    const InstanceID mapping[] = {11, 22, 33};
    for (InstanceID id : mapping)
        clip.m_ClipBindingConstant.pptrCurveMapping.push_back(PPtr<Object>::FromInstanceID(id));
    Prepare(clip);

    // One sample per curve, in the order of the bindings above. Reference curves carry an index
    // into the mapping as a float.
    float samples[17] = {1, 2, 3, 0, 0, 0, 0, 20, 35, 50, 0.5f, 2.9f, NAN, 3.0f, 4, 5, 6};
    ClipSampleBuffer buffer{17, samples};
    // The marker -7 is neither a mapped ID nor 0, so a default that was used can be told from a
    // value that was written or left untouched.
    defaults().m_IntValues[0] = defaults().m_IntValues[1] = defaults().m_IntValues[2] = -7;
    // The last argument is the mask value for slots the clip does not supply; the ones it does
    // supply get 1.
    WriteClipValues(defaults(), buffer, Entry(0), sizeof(InstanceID), output(), *mask, 0);

    ValueArray& out = output();
    EXPECT_EQ(2.0f, out.m_PositionValues[0].y);
    EXPECT_EQ(1, mask->m_PositionValues[0]);
    EXPECT_EQ(6.0f, out.m_ScaleValues[0].z);
    ASSERT_EQ(2u, out.m_QuaternionCount);
    // Rotation slots sort by path: 2 (quaternion), then 3 (Euler).
    ExpectQuaternionNear(float4(0, 0, 0, 1), out.m_QuaternionValues[0], 0.0f);
    // The slot counts as supplied even though its zero quaternion was replaced by the identity.
    EXPECT_EQ(1, mask->m_QuaternionValues[0]);
    // Order 4 from custom type 14: about z by 50 first, then x by 20, then y by 35.
    ExpectQuaternionNear(Mul(Mul(Axis(1, 35), Axis(0, 20)), Axis(2, 50)), out.m_QuaternionValues[1], 1e-4f);
    EXPECT_EQ(0.5f, out.m_FloatValues[0]);
    EXPECT_EQ(33, out.m_IntValues[0]);  // 2.9 truncates to entry 2
    EXPECT_EQ(-7, out.m_IntValues[1]);  // NaN
    EXPECT_EQ(-7, out.m_IntValues[2]);  // entry 3 of 3
    // The mask tells that the clip has a curve for the slot, not that its sample was usable.
    EXPECT_EQ(1, mask->m_IntValues[2]);
}

TEST_F(ClipValuesTest, UnsuppliedSlotsTakeDefaultsAndReferenceFallsBackToStart)
{
    AnimationClip clip, other;
    ClipMuscleConstant& muscle = GiveMuscleClip(clip, 4);
    Bind(clip, 1, kPosition);  // 0-2
    Bind(clip, 4, 900, kLight);  // 3
    GiveMuscleClip(other, 3);
    Bind(other, 2, kPosition);

    // One entry per curve, in curve order: curve i starts at i and stops at 10 + i.
    ValueDelta* delta = static_cast<ValueDelta*>(clip.m_ClipAllocator.Allocate(4 * sizeof(ValueDelta), alignof(ValueDelta)));
    for (int i = 0; i < 4; ++i)
        delta[i].m_Start = (float)i, delta[i].m_Stop = 10.0f + i;
    muscle.m_ValueArrayDelta.Set(delta);
    muscle.m_ValueArrayDeltaCount = 4;

    // The second clip is there to add position slot 1, which the first one does not animate.
    // Prepare takes a single clip, so the set and the arrays are made by hand.
    AnimationClip* clips[] = {&clip, &other};
    set = BuildClipBindingSet(clips, 2, allocator);
    ASSERT_NE(nullptr, set);
    const ValueArrayConstant& constant = *set->m_ClipBindings->m_Values;
    for (ValueArray*& v : arrays)
        v = CreateValueArray(constant, allocator);
    mask = CreateValueArrayMask(constant, allocator);

    defaults().m_PositionValues[1] = float4(9, 9, 9, 0);
    float samples[4] = {1, 2, 3, 4};
    ClipSampleBuffer buffer{4, samples};
    WriteClipValues(defaults(), buffer, Entry(0), sizeof(InstanceID), output(), *mask, 7);
    EXPECT_EQ(9.0f, output().m_PositionValues[1].x);
    // The value passed in as last argument, here 7 so that it cannot be mistaken for a cleared
    // mask or for the 1 of a supplied slot.
    EXPECT_EQ(7, mask->m_PositionValues[1]);
    EXPECT_EQ(1, mask->m_PositionValues[0]);

    ValueArray &start = *arrays[2], &stop = *arrays[3], &reference = *arrays[4];
    // A value no delta produces, to see whether the slot is written.
    stop.m_PositionValues[1] = float4(5, 5, 5, 0);
    mask->m_PositionValues[1] = 1;  // masked, but the clip does not animate it
    BuildClipStartStopReference(muscle, Entry(0), *mask, start, stop, reference);
    EXPECT_EQ(1.0f, start.m_PositionValues[0].y);
    // The z component is curve 2, which stops at 10 + 2.
    EXPECT_EQ(12.0f, stop.m_PositionValues[0].z);
    EXPECT_EQ(2.0f, reference.m_PositionValues[0].z);  // no reference pose: the start
    EXPECT_EQ(3.0f, start.m_FloatValues[0]);
    EXPECT_EQ(13.0f, stop.m_FloatValues[0]);
    // Untouched in spite of its mask: without a curve index in the clip's entry there is no delta
    // to take.
    EXPECT_EQ(5.0f, stop.m_PositionValues[1].x);

    // With a reference pose.
    float* pose = static_cast<float*>(clip.m_ClipAllocator.Allocate(4 * sizeof(float), alignof(float)));
    // Offset by 100, so a reference value cannot be confused with a start (0 to 3) or a stop (10
    // to 13).
    for (int i = 0; i < 4; ++i)
        pose[i] = 100.0f + i;
    muscle.m_ValueArrayReferencePose.Set(pose);
    muscle.m_ValueArrayReferencePoseCount = 4;
    BuildClipStartStopReference(muscle, Entry(0), *mask, start, stop, reference);
    EXPECT_EQ(101.0f, reference.m_PositionValues[0].y);
    EXPECT_EQ(103.0f, reference.m_FloatValues[0]);

    // Deltas or a reference pose shorter than the curves: nothing is written.
    struct Case
    {
        uint32_t deltas, references;
    };
    // Four curves are needed. Three deltas are too few even without a pose; in the second case the
    // deltas suffice but a pose of two does not. A pose count of 0 means there is none.
    for (const Case& c : {Case{3, 0}, Case{4, 2}})
    {
        // Changes the counts alone; the arrays behind them still hold four entries.
        muscle.m_ValueArrayDeltaCount = c.deltas;
        muscle.m_ValueArrayReferencePoseCount = c.references;
        // Reset on each pass, as a successful call would store 3 here.
        start.m_FloatValues[0] = -1.0f;
        BuildClipStartStopReference(muscle, Entry(0), *mask, start, stop, reference);
        EXPECT_EQ(-1.0f, start.m_FloatValues[0]) << c.deltas << " " << c.references;
    }
}

}  // namespace kinetra_clip_binding_set_tests
