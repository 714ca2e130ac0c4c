// Controller bindings: constant-curve trimming, root indices, human-bone exclusion, the
// skeleton map, defaults and writes, the change notices of float writes, the destroyed-target
// watch, the scale-driven flags of the variant without hierarchy, and refused allocations.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Avatar/AvatarBindings.h"
#include "Runtime/Animation/Binding/ControllerBinding.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace controller_binding_tests
{

using namespace kinetra;

namespace
{
    // Clip curves and skeleton nodes both get their path ID here, so they match when the texts are
    // equal. The root has the empty path, whose ID is 0.
    uint32_t Crc(const std::string& text)
    {
        return text.empty() ? 0u : (uint32_t)crc32(0, (const Bytef*)text.data(), (uInt)text.size());
    }

    struct Curve
    {
        // Relative to the root of the binding; empty means the root itself.
        std::string path;
        // A transform curve kind, which also decides the array its value is kept in.
        uint32_t kind;
        std::vector<float> constant;  // empty for an animated curve
    };

    class ControllerBindingTest : public kinetratest::ConstantFixture, public animationtest::HierarchyBuilder
    {
    protected:
        // A clip set of the transform curves (animated ones first) and active-flag curves on
        // the float paths; its value constant holds floats, then the transforms by kind.
        ClipBindingSet* MakeSet(const std::vector<Curve>& curves, const std::vector<std::string>& activePaths = {})
        {
            ClipBindingSet* set = NewConstant<ClipBindingSet>(allocator);
            set->m_TransformBindingCount = (int64_t)curves.size();
            set->m_TransformBindings = NewConstantArray<TransformBinding>(allocator, (uint32_t)curves.size());
            std::vector<float> constants;
            // Starts at the curve count, which means no constant curves, and is lowered once when
            // the first constant one is met.
            set->m_FirstConstantTransform = (int64_t)curves.size();
            for (size_t i = 0; i < curves.size(); ++i)
            {
                set->m_TransformBindings[i].m_Path = Crc(curves[i].path);
                set->m_TransformBindings[i].m_Attribute = curves[i].kind;
                // The second test is true until the first constant curve is found, so later ones
                // do not move the index. Curves from this index on count as constant, hence
                // animated curves must be listed first. With one animated curve and three constant
                // ones it becomes 1.
                if (!curves[i].constant.empty() && set->m_FirstConstantTransform == (int64_t)curves.size())
                    set->m_FirstConstantTransform = (int64_t)i;
                // Values are packed without gaps in curve order: three for position, scale and
                // Euler curves, four for rotations. A constant position, scale and rotation
                // therefore make 3 + 3 + 4 = 10 floats.
                constants.insert(constants.end(), curves[i].constant.begin(), curves[i].constant.end());
            }
            set->m_ConstantValueCount = (int64_t)constants.size();
            set->m_ConstantValues = NewConstantArray<float>(allocator, (uint32_t)constants.size());
            for (size_t i = 0; i < constants.size(); ++i)
                set->m_ConstantValues[i] = constants[i];

            set->m_FloatBindingCount = (int64_t)activePaths.size();
            set->m_FloatBindings = NewConstantArray<GenericBinding>(allocator, (uint32_t)activePaths.size());
            // The binding cache builds these records, so it must exist before a set with
            // active-flag paths is made.
            for (size_t i = 0; i < activePaths.size(); ++i)
                set->m_FloatBindings[i] =
                    GetGenericBindingCache()->CreateGenericBinding(activePaths[i].c_str(), ::TypeOf<GameObject>(), 0, "m_IsActive", false);

            ValueArrayConstant* values = NewConstant<ValueArrayConstant>(allocator);
            // One value for each binding, floats and transforms together.
            values->m_Count = (uint32_t)(activePaths.size() + curves.size());
            ValueConstant* entries = NewConstantArray<ValueConstant>(allocator, values->m_Count);
            // Holds the next free index of each value type and is indexed by the type itself, so
            // the types used here must be below 11.
            uint32_t next[11] = {};
            uint32_t at = 0;
            // Floats take the first entries, so transform curve i is described by entry
            // activePaths.size() + i.
            for (size_t i = 0; i < activePaths.size(); ++i, ++at)
                entries[at] = Entry(kValueTypeFloat, next);
            for (const Curve& curve : curves)
            {
                // Euler curves fall through to the quaternion type, so they share one run of
                // indices with the rotation curves.
                const uint32_t type = curve.kind == kTransformCurvePosition ? kValueTypePosition
                                      : curve.kind == kTransformCurveScale  ? kValueTypeScale
                                                                            : kValueTypeQuaternion;
                entries[at++] = Entry(type, next);
            }
            values->m_ValueArray.Set(entries);
            set->m_ClipBindings = NewConstant<ClipSetBindings>(allocator);
            set->m_ClipBindings->m_Values = values;
            return set;
        }

        // The index counts within one type, not over the whole list. Two positions, a scale and a
        // rotation get 0, 1, 0 and 0. The call raises the counter in next, so entries must be made
        // in list order.
        static ValueConstant Entry(uint32_t type, uint32_t* next)
        {
            ValueConstant entry;
            entry.m_Type = type;
            entry.m_Index = next[type]++;
            return entry;
        }

        // A skeleton whose node i has parent parents[i] and the path ID of paths[i]; human
        // bones get a human skeleton index.
        AvatarConstant* MakeAvatar(const std::vector<int32_t>& parents, const std::vector<std::string>& paths,
                                   const std::vector<int32_t>& humanBones = {})
        {
            AvatarConstant* avatar = NewConstant<AvatarConstant>(allocator);
            Skeleton* skeleton = kinetratest::MakeSkeleton(parents, allocator);
            // There must not be more paths than parents, because each path names the node of the
            // same index.
            for (size_t i = 0; i < paths.size(); ++i)
                skeleton->m_ID[(uint32_t)i] = Crc(paths[i]);
            avatar->m_AvatarSkeleton.Set(skeleton);
            // Without human bones the human link stays unset, which makes this a generic avatar.
            if (!humanBones.empty())
            {
                Human* human = NewConstant<Human>(allocator);
                // The human skeleton has one parentless node for each human bone; the tests rely
                // on its indices, not on its shape.
                human->m_Skeleton.Set(kinetratest::MakeSkeleton(std::vector<int32_t>(humanBones.size(), -1), allocator));
                avatar->m_Human.Set(human);
                int32_t* reverse = NewConstantArray<int32_t>(allocator, (uint32_t)parents.size());
                // Nodes that are not human bones keep -1, so each entry must be filled before the
                // bones are entered.
                for (size_t i = 0; i < parents.size(); ++i)
                    reverse[i] = -1;
                // Maps avatar node to human node: bones {1, 2} in a skeleton of four give {-1, 0,
                // 1, -1}.
                for (size_t i = 0; i < humanBones.size(); ++i)
                    reverse[humanBones[i]] = (int32_t)i;
                avatar->m_HumanSkeletonReverseIndexArray.Set(reverse);
                avatar->m_HumanSkeletonReverseIndexCount = (uint32_t)parents.size();
            }
            return avatar;
        }

        AvatarConstant* EmptyAvatar() { return NewConstant<AvatarConstant>(allocator); }

        // Bindings come from their own allocator, apart from the constants, and each test must
        // give them back to this one.
        memory::KinetraAllocator bindingAllocator{kMemTest};
    };

    std::vector<std::string> s_Awoken;

    // A float target that records each change notice it gets.
    class AwakeRecorder : public EditorExtension
    {
        MORVA_OBJECT_CLASS(AwakeRecorder, EditorExtension)
    public:
        AwakeRecorder(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}
        void AwakeAfterLoad(int mode) override
        {
            // A notice with another mode is recorded with a question mark, so it fails the
            // comparison of names instead of passing as a value change.
            s_Awoken.push_back(name + (mode == kAwakeModeAnimatedValueChanged ? "" : "?"));
        }

        std::string name;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;

    protected:
        ~AwakeRecorder() override {}
    };

    // Fills a record by hand without looking up a path. The field must belong to the target,
    // because the value goes to the address and the notice to the target.
    BoundCurve FloatRecord(AwakeRecorder& target, float& field)
    {
        BoundCurve record;
        record.kind = kBoundFloat;
        record.valueAddress = &field;
        record.target = &target;
        return record;
    }

    // The position that the trimming test gives to A, so the constant holds unless a case moves
    // it.
    const std::vector<float> kOrigin = {1.0f, 2.0f, 3.0f};
    const std::vector<float> kUnitScale = {1.0f, 1.0f, 1.0f};
    const std::vector<float> kIdentity = {0.0f, 0.0f, 0.0f, 1.0f};

    struct TrimCase
    {
        const char* name;
        bool allowTrimming;
        // Applied before the binding is made, since creation is when constants are compared with
        // the current values.
        void (*change)(Transform& a, Transform& b);
        // Counted from the front of the curve list; what follows is dropped.
        uint32_t keptCurves;
        bool dropped;
    };
}

// Trimming walks back from the last curve and stops at the first constant that differs, so the
// kept curves are a leading run and their indices do not move. A constant that holds stays if a
// later one does not.
TEST_F(ControllerBindingTest, ConstantCurvesHoldingTheirValueAreTrimmedFromTheEnd)
{
    // Curve 0 is animated and curves 1 to 3 are constant. If B's scale changed, curve 3 goes and
    // curve 2 stops the walk, which leaves 3, although curve 1 holds. If the rotation changed, the
    // walk stops at once and leaves 4.
    const TrimCase cases[] = {
        {"all hold", true, [](Transform&, Transform&) {}, 1, true},
        {"first constant changed", true, [](Transform& a, Transform&) { a.SetLocalPosition(Vector3f(1, 2, 4)); }, 2, false},
        {"middle constant changed", true, [](Transform&, Transform& b) { b.SetLocalScale(Vector3f(2, 1, 1)); }, 3, false},
        {"within the tolerance", true, [](Transform&, Transform& b) { b.SetLocalScale(Vector3f(1.000005f, 1, 1)); }, 1, true},
        {"last constant changed", true,
         [](Transform&, Transform& b) { b.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f)); }, 4, false},
        {"trimming not allowed", false, [](Transform&, Transform&) {}, 4, false},
    };
    for (const TrimCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the change made by one case would still be there in
        // the next.
        Transform* root = Make("Root", nullptr);
        Transform* a = Make("A", root);
        Transform* b = Make("B", root);
        a->SetLocalPosition(Vector3f(1, 2, 3));
        c.change(*a, *b);
        ClipBindingSet* set = MakeSet({{"A", kTransformCurvePosition, {}},
                                       {"A", kTransformCurvePosition, kOrigin},
                                       {"B", kTransformCurveScale, kUnitScale},
                                       {"B", kTransformCurveRotation, kIdentity}});

        ControllerBinding* binding = CreateControllerBinding(*set, *root, *EmptyAvatar(), c.allowTrimming, bindingAllocator);
        ASSERT_NE(nullptr, binding);
        EXPECT_EQ(c.keptCurves, binding->transformBindingCount);
        EXPECT_EQ(c.dropped, binding->constantCurvesDropped);
        const ValueArray& values = *binding->valueSet->values;
        // Values are laid out for the kept curves alone; a dropped curve takes no slot in any of
        // the three arrays.
        EXPECT_EQ(c.keptCurves, values.m_PositionCount + values.m_ScaleCount + values.m_QuaternionCount);
        EXPECT_EQ(c.keptCurves, binding->valueSet->valueConstant->m_Count);
        // The binding is released before the hierarchy that its records point into.
        DestroyControllerBinding(binding, bindingAllocator);
        DestroyObjectImmediate(root->GetGameObjectPtr());
    }
}

TEST_F(ControllerBindingTest, EulerCurvesCompareInDegrees)
{
    Transform* root = Make("Root", nullptr);
    Transform* a = Make("A", root);
    a->SetLocalEulerAngles(Vector3f(0, 90, 0), kRotationOrderZXY);
    // With 90 the constant holds and no curve is left; with 45 it differs and the curve stays.
    // Comparing angles with quaternion parts would fail the first, as a turn of 90 degrees has
    // parts of about 0.707.
    for (float y : {90.0f, 45.0f})
    {
        SCOPED_TRACE(y);
        ClipBindingSet* set = MakeSet({{"A", kTransformCurveEuler, {0.0f, y, 0.0f}}});
        ControllerBinding* binding = CreateControllerBinding(*set, *root, *EmptyAvatar(), true, bindingAllocator);
        ASSERT_NE(nullptr, binding);
        EXPECT_EQ(y == 90.0f ? 0u : 1u, binding->transformBindingCount);
        DestroyControllerBinding(binding, bindingAllocator);
    }
}

TEST_F(ControllerBindingTest, RootIndicesCountEulerAmongRotations)
{
    Transform* root = Make("Root", nullptr);
    Make("Child", root);
    // The two root curves are put at the ends of the list, so a position in the list cannot be
    // mistaken for an index within a kind.
    ClipBindingSet* set = MakeSet({{"", kTransformCurvePosition, {}},
                                   {"Child", kTransformCurvePosition, {}},
                                   {"Child", kTransformCurveRotation, {}},
                                   {"", kTransformCurveEuler, {}}});
    ControllerBinding* binding = CreateControllerBinding(*set, *root, *EmptyAvatar(), false, bindingAllocator);
    ASSERT_NE(nullptr, binding);
    EXPECT_EQ(0, binding->rootPositionIndex);
    // The Euler curve is binding 3, but among the rotations it comes second, after the child's, so
    // its value index is 1.
    EXPECT_EQ(1, binding->rootRotationIndex);
    EXPECT_EQ(-1, binding->rootScaleIndex);
    // No curve drives a scale here, so the scale bit must stay clear.
    EXPECT_EQ(kControllerBindingTransformsBound, binding->transformChangeMask);
    EXPECT_TRUE(HasRootTransformCurves(*binding, false));
    EXPECT_FALSE(HasRootTransformCurves(*binding, true));
    DestroyControllerBinding(binding, bindingAllocator);

    set = MakeSet({{"Child", kTransformCurveScale, {}}, {"Missing", kTransformCurvePosition, {}}});
    binding = CreateControllerBinding(*set, *root, *EmptyAvatar(), false, bindingAllocator);
    ASSERT_NE(nullptr, binding);
    // One scale curve is enough to set the bit, on whatever transform it lies.
    EXPECT_EQ(kControllerBindingTransformsBound | kControllerBindingScaleBound, binding->transformChangeMask);
    // A path that is not in the hierarchy does not fail the binding. Its record stays with a null
    // target, so the records keep their numbering.
    EXPECT_EQ(nullptr, binding->transformBindings[1].target);
    EXPECT_FALSE(HasRootTransformCurves(*binding, false));
    DestroyControllerBinding(binding, bindingAllocator);
}

TEST_F(ControllerBindingTest, HumanBonesStayUnboundAndMappedNodesFillTheSkeletonMap)
{
    Transform* root = Make("Root", nullptr);
    Transform* hips = Make("Hips", root);
    Make("LeftUpperArm", hips);
    Transform* prop = Make("Prop", root);
    const std::vector<int32_t> parents = {-1, 0, 1, 0};
    const std::vector<std::string> paths = {"", "Hips", "Hips/LeftUpperArm", "Prop"};
    ClipBindingSet* set = MakeSet({{"Hips/LeftUpperArm", kTransformCurveRotation, {}}, {"Prop", kTransformCurveRotation, {}}});

    // Nodes 1 and 2 are human bones, so the curve on the arm must not drive its transform, while
    // Prop is bound as usual.
    ControllerBinding* binding = CreateControllerBinding(*set, *root, *MakeAvatar(parents, paths, {1, 2}), false, bindingAllocator);
    ASSERT_NE(nullptr, binding);
    EXPECT_EQ(nullptr, binding->transformBindings[0].target);
    // The kind is kept even without a target, because the value index of a later rotation is found
    // by counting records of that kind.
    EXPECT_EQ(kTransformCurveRotation, binding->transformBindings[0].kind);
    EXPECT_EQ(prop, binding->transformBindings[1].target);
    // Three entries for each node: position at +0, rotation at +1 and scale at +2, with -1 where
    // no value drives it.
    const int32_t* map = binding->valueSet->nodeValueIndices;
    EXPECT_EQ(-1, map[2 * 3 + 1]);
    // Prop's rotation has index 1, not 0: the unbound arm curve still takes the first quaternion
    // slot.
    EXPECT_EQ(1, map[3 * 3 + 1]);
    EXPECT_EQ(-1, map[3 * 3 + 0]);
    DestroyControllerBinding(binding, bindingAllocator);

    // The same curve on a generic avatar binds the bone's transform.
    binding = CreateControllerBinding(*set, *root, *MakeAvatar(parents, paths), false, bindingAllocator);
    ASSERT_NE(nullptr, binding);
    EXPECT_NE(nullptr, binding->transformBindings[0].target);
    // Now that the arm is no human bone, its node points at quaternion 0, the slot it took unused
    // before.
    EXPECT_EQ(0, binding->valueSet->nodeValueIndices[2 * 3 + 1]);
    DestroyControllerBinding(binding, bindingAllocator);
}

TEST_F(ControllerBindingTest, DefaultsAreTheCurrentValuesAndWritesSkipTheGivenTransform)
{
    Transform* root = Make("Root", nullptr);
    Transform* child = Make("Child", root);
    root->SetLocalPosition(Vector3f(5, 0, 0));
    child->SetLocalPosition(Vector3f(1, 2, 3));
    child->SetLocalScale(Vector3f(2, 2, 2));
    ClipBindingSet* set = MakeSet({{"", kTransformCurvePosition, {}},
                                   {"Child", kTransformCurvePosition, {}},
                                   {"Child", kTransformCurveScale, {}}});
    ControllerBinding* binding = CreateControllerBinding(*set, *root, *EmptyAvatar(), false, bindingAllocator);
    ASSERT_NE(nullptr, binding);
    // A reference to the binding's own values, not a copy, so the changes below overwrite the
    // defaults.
    ValueArray& values = *binding->valueSet->values;
    ASSERT_EQ(2u, values.m_PositionCount);
    // Values follow the order of the curves: position 0 is the root's and position 1 the child's,
    // each read from its transform when the binding was made.
    EXPECT_EQ(5.0f, values.m_PositionValues[0].x);
    EXPECT_EQ(3.0f, values.m_PositionValues[1].z);
    EXPECT_EQ(2.0f, values.m_ScaleValues[0].y);

    values.m_PositionValues[0] = float4(7, 0, 0, 0);
    values.m_PositionValues[1] = float4(0, 9, 0, 0);
    values.m_ScaleValues[0] = float4(3, 3, 3, 0);
    // The root is passed as the transform to skip, so it keeps 5 while the child takes both its
    // new values.
    WriteTransformValues(*binding, values, root);
    EXPECT_EQ(5.0f, root->GetLocalPosition().x);
    EXPECT_EQ(9.0f, child->GetLocalPosition().y);
    EXPECT_EQ(3.0f, child->GetLocalScale().x);

    // With these flags the root's position stays at 5; with the pair swapped the waiting 7 is
    // written. The order matters, since after the second call the old value is gone.
    WriteRootTransformValues(*binding, values, *root, true, false);
    EXPECT_EQ(5.0f, root->GetLocalPosition().x);
    WriteRootTransformValues(*binding, values, *root, false, true);
    EXPECT_EQ(7.0f, root->GetLocalPosition().x);
    DestroyControllerBinding(binding, bindingAllocator);
}

TEST_F(ControllerBindingTest, DestroyingABoundChildClearsItsRecords)
{
    ASSERT_NE(nullptr, GetGenericBindingCache());
    Transform* root = Make("Root", nullptr);
    Transform* child = Make("Child", root);
    Transform* other = Make("Other", root);
    // Child is bound twice, by a position and by its active flag, so destroying it has to clear a
    // record in each list.
    ClipBindingSet* set = MakeSet({{"Child", kTransformCurvePosition, {}}, {"Other", kTransformCurvePosition, {}}}, {"Child"});
    ControllerBinding* binding = CreateControllerBinding(*set, *root, *EmptyAvatar(), false, bindingAllocator);
    ASSERT_NE(nullptr, binding);
    // The active flag has its own record kind, and its default is 1 because the child is active
    // when the binding is made.
    ASSERT_EQ(kBoundGameObjectActive, binding->floatBindings[0].kind);
    ASSERT_EQ(1.0f, binding->valueSet->values->m_FloatValues[0]);

    DestroyObjectImmediate(child->GetGameObjectPtr());
    EXPECT_EQ(nullptr, binding->transformBindings[0].target);
    // The kind stays so that the other position record still reads its own value.
    EXPECT_EQ(kTransformCurvePosition, binding->transformBindings[0].kind);
    // A float record may lose its kind, because the value of float record i is simply float i and
    // nothing is counted by kind.
    EXPECT_EQ(kBoundNone, binding->floatBindings[0].kind);
    EXPECT_EQ(other, binding->transformBindings[1].target);

    ValueArray& values = *binding->valueSet->values;
    // Other's value is still at index 1. Had the destroyed child's record stopped counting as a
    // position, Other would read index 0.
    values.m_PositionValues[1] = float4(4, 0, 0, 0);
    // Null skips no transform. Both writes have to pass over the cleared records without touching
    // the destroyed child.
    WriteTransformValues(*binding, values, nullptr);
    WriteFloatValues(*binding, values);
    EXPECT_EQ(4.0f, other->GetLocalPosition().x);

    // Released before the other child is destroyed, so that destruction meets no watch of this
    // binding.
    DestroyControllerBinding(binding, bindingAllocator);
    // A destroyed binding is no longer called back.
    DestroyObjectImmediate(other->GetGameObjectPtr());
}

TEST_F(ControllerBindingTest, WritingAnActiveFlagDeactivatesTheChild)
{
    Transform* root = Make("Root", nullptr);
    Transform* child = Make("Child", root);
    // The same path twice gives two records for one object, so the second write meets a child that
    // is already inactive.
    ClipBindingSet* set = MakeSet({}, {"Child", "Child"});
    ControllerBinding* binding = CreateControllerBinding(*set, *root, *EmptyAvatar(), false, bindingAllocator);
    ASSERT_NE(nullptr, binding);
    ValueArray& values = *binding->valueSet->values;
    values.m_FloatValues[0] = 0.0f;
    values.m_FloatValues[1] = 0.0f;
    WriteFloatValues(*binding, values);
    EXPECT_FALSE(child->GetGameObject().IsSelfActive());
    DestroyControllerBinding(binding, bindingAllocator);
}

MORVA_ADD_CLASS_ROW(AwakeRecorder, "", 900746, 18, false);

// Records on A.x, A.y, nothing, B.x, A.z: a target hears once per run of changed records,
// unchanged and unbound records between them not ending the run.
TEST_F(ControllerBindingTest, FloatWritesTellEachChangedTargetOncePerRun)
{
    animationtest::Owned<AwakeRecorder> a;
    animationtest::Owned<AwakeRecorder> b;
    a->name = "A";
    b->name = "B";
    // Written by hand in the order the cases need. The default record in the middle has no target
    // and stands for an unbound curve.
    BoundCurve records[5] = {FloatRecord(*a, a->x), FloatRecord(*a, a->y), BoundCurve(), FloatRecord(*b, b->x),
                             FloatRecord(*a, a->z)};
    // Zeroed apart from the float records. They live on the stack, so this binding must not be
    // given to DestroyControllerBinding.
    ControllerBinding binding = {};
    binding.floatBindingCount = 5;
    binding.floatBindings = records;
    ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeFloat, 5, allocator);
    ValueArray* values = CreateValueArray(*constant, allocator);
    struct Case
    {
        // Value i goes to record i, so the third number belongs to the unbound record.
        std::vector<float> written;
        std::vector<std::string> told;
    };
    // In the first case x and y of A form one run, then B is told, then A again for z. In the
    // second B's value stays 0, so it does not end A's run and A is told once. In the last just
    // the unbound record gets a new number and nobody is told.
    const Case cases[] = {
        {{1, 1, 1, 1, 1}, {"A", "B", "A"}},
        {{1, 1, 1, 0, 1}, {"A"}},
        {{1, 0, 0, 0, 0}, {"A"}},
        {{0, 0, 0, 2, 0}, {"B"}},
        {{0, 0, 5, 0, 0}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.written));
        // A change is measured against the field's present value, so the fields go back to zero
        // before each case.
        a->x = a->y = a->z = b->x = 0.0f;
        s_Awoken.clear();
        for (uint32_t i = 0; i < 5; ++i)
            values->m_FloatValues[i] = c.written[i];
        WriteFloatValues(binding, *values);
        EXPECT_EQ(c.told, s_Awoken);
        // The fields must hold the written numbers whether or not their target was told.
        EXPECT_EQ(c.written[4], a->z);
        EXPECT_EQ(c.written[3], b->x);
    }
}

TEST_F(ControllerBindingTest, ScaleCurvesMarkDescendantsUpToTheNextHumanBone)
{
    // No children are made, because this variant takes the nodes from the avatar and not from the
    // hierarchy.
    Transform* root = Make("Root", nullptr);
    // Hips and Prop lie under the root. Nodes 2, 3, 4 and 5 form one line, Prop, Sub, Bone, Tip,
    // and human bone 4 cuts it in the middle.
    const std::vector<int32_t> parents = {-1, 0, 0, 2, 3, 4};
    const std::vector<std::string> paths = {"", "Hips", "Prop", "Prop/Sub", "Prop/Sub/Bone", "Prop/Sub/Bone/Tip"};
    AvatarConstant* avatar = MakeAvatar(parents, paths, {1, 4});
    ClipBindingSet* set = MakeSet({{"Prop", kTransformCurveScale, {}}, {"Prop/Sub", kTransformCurvePosition, {}}});

    ExposedTransformEntry exposed[6] = {};
    // Put in another order than the skeleton, with -1 for an entry without a node, because the
    // flags go by exposed entry and not by node.
    const int32_t nodes[6] = {2, 3, 4, 5, 1, -1};
    for (int i = 0; i < 6; ++i)
        exposed[i].skeletonIndex = nodes[i];
    AvatarTransformBinding avatarBindings = {};
    avatarBindings.exposedCount = 6;
    avatarBindings.exposedTransforms = exposed;

    ControllerBinding* binding = CreateControllerBindingNoHierarchy(*set, *root, *avatar, avatarBindings, false, bindingAllocator);
    ASSERT_NE(nullptr, binding);
    ASSERT_EQ(6u, binding->scaleDrivenCount);
    // The scale on node 2 marks nodes 2 and 3. Human bone 4 stops it, so node 5 below stays clear
    // as well; node 1 is not under Prop, and the last entry has no node.
    const std::vector<uint8_t> expected = {1, 1, 0, 0, 0, 0};
    EXPECT_EQ(expected, std::vector<uint8_t>(binding->scaleDriven, binding->scaleDriven + 6));
    // There are no transform records to write through; the values are reached by way of the node
    // map below.
    EXPECT_EQ(0u, binding->transformBindingCount);
    EXPECT_EQ(-1, binding->rootPositionIndex);
    const int32_t* map = binding->valueSet->nodeValueIndices;
    // The scale of Prop and the position of Sub are each the first of their kind, so both have
    // index 0.
    EXPECT_EQ(0, map[2 * 3 + 2]);
    EXPECT_EQ(0, map[3 * 3 + 0]);
    DestroyControllerBinding(binding, bindingAllocator);
}

TEST_F(ControllerBindingTest, NoHierarchyDefaultsAndTrimmingComeFromTheAvatarPose)
{
    Transform* root = Make("Root", nullptr);
    AvatarConstant* avatar = MakeAvatar({-1, 0}, {"", "Hips"});
    SkeletonPose* pose = CreateSkeletonPose(*avatar->m_AvatarSkeleton, allocator);
    // Node 1 gets position (1, 2, 3), no turn and unit scale. The scale equals the constant curve,
    // so that curve can be trimmed.
    pose->m_X[1] = kinetratest::MakeXform(1, 2, 3, 0, 0, 0, 1, 1, 1, 1);
    // The pose has to be linked before the binding is made, as defaults and trimming are both
    // worked out from it at creation.
    avatar->m_AvatarSkeletonPose.Set(pose);
    ClipBindingSet* set = MakeSet({{"Hips", kTransformCurvePosition, {}}, {"Hips", kTransformCurveScale, kUnitScale}});
    AvatarTransformBinding avatarBindings = {};

    ControllerBinding* binding = CreateControllerBindingNoHierarchy(*set, *root, *avatar, avatarBindings, true, bindingAllocator);
    ASSERT_NE(nullptr, binding);
    EXPECT_TRUE(binding->constantCurvesDropped);
    const ValueArray& values = *binding->valueSet->values;
    // The animated position stays and takes its default from the pose. The hierarchy has no Hips
    // at all, so the 2 below cannot come from a transform.
    ASSERT_EQ(1u, values.m_PositionCount);
    EXPECT_EQ(0u, values.m_ScaleCount);
    EXPECT_EQ(2.0f, values.m_PositionValues[0].y);
    DestroyControllerBinding(binding, bindingAllocator);
}

TEST_F(ControllerBindingTest, ARefusedAllocationLeavesNothingAllocated)
{
    Transform* root = Make("Root", nullptr);
    Make("Child", root);
    ClipBindingSet* set = MakeSet({{"Child", kTransformCurvePosition, {}}, {"", kTransformCurveRotation, {}}});
    AvatarConstant* avatar = MakeAvatar({-1, 0}, {"", "Child"});
    // Each round refuses a later allocation than the round before, until creation gets through and
    // the loop breaks. So each step of creation is made to fail once, with a growing number of
    // earlier blocks to give back.
    for (int refuse = 0;; ++refuse)
    {
        SCOPED_TRACE(refuse);
        // A fresh count for each round, so blocks left over in one round cannot be hidden by
        // another.
        kinetratest::CountingAllocator counting;
        counting.refuseAt = refuse;
        ControllerBinding* binding = CreateControllerBinding(*set, *root, *avatar, false, counting);
        if (binding != nullptr)
        {
            // At least rounds 0, 1 and 2 must have failed, which shows that the refusals really
            // reached the creation.
            EXPECT_GT(refuse, 2);
            DestroyControllerBinding(binding, counting);
            // After a full creation, destroying must return each block to the same allocator.
            EXPECT_EQ(0, counting.live);
            break;
        }
        // A refused creation answers null and leaves the caller nothing to release, so it must
        // already have given back what it took.
        EXPECT_EQ(0, counting.live);
    }
}

}  // namespace controller_binding_tests
