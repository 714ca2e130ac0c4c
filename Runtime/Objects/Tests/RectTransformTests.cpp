// Rect transforms: the rectangle from anchors, pivot and size delta, the setters' tolerance,
// the update order with its messages, the "OnTransformChanged" handler, removal messages,
// the serialized form, and the transform repairs and re-parenting that keep rect values.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/GameObjectTestSupport.h"
#include "Runtime/Objects/Transform/RectTransform.h"

namespace rect_transform_tests
{

using UI::RectTransform;

// [SECTION] A component that records the rect messages and the transform changes.
class RectListener : public Morva::Component
{
    MORVA_OBJECT_CLASS(RectListener, Morva::Component)
public:
    // The class row below repeats this number, so a change here needs the same change there.
    enum { kClassID = 901540 };
    RectListener(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}

    struct Entry
    {
        enum Kind
        {
            kDimensionsChanged,
            kRemoved,
            kTransformChanged,
        };
        Kind kind;
        // A copy of the name, so an entry stays readable after its object has been destroyed.
        std::string gameObject;
        // Carries data only for kTransformChanged; the other two kinds record 0.
        int flags;
    };
    // One log for all listeners, in order of arrival. This is what lets a test check the order of
    // messages between different objects.
    static std::vector<Entry>& Log()
    {
        static std::vector<Entry> log;
        return log;
    }
    static std::vector<std::string> Of(Entry::Kind kind)
    {
        std::vector<std::string> names;
        for (const Entry& e : Log())
            if (e.kind == kind)
                names.push_back(e.gameObject);
        return names;
    }
    // The flags of the transform changes that one object received, oldest first; the other kinds
    // are skipped.
    static std::vector<int> FlagsOf(const std::string& gameObject)
    {
        std::vector<int> flags;
        for (const Entry& e : Log())
            if (e.kind == Entry::kTransformChanged && e.gameObject == gameObject)
                flags.push_back(e.flags);
        return flags;
    }

    static void InitializeClass()
    {
        MessageHandler& handler = GetMessageHandler();
        const TypeRecord& type = *::TypeOf<RectListener>();
        handler.RegisterMessageCallback(type, EngineMessages::OnRectTransformDimensionsChange, &OnDimensions, nullptr);
        handler.RegisterMessageCallback(type, EngineMessages::OnRectTransformRemoved, &OnRemoved, nullptr);
        // This message carries an int, so its callback is registered with that type and may read
        // it with GetData. The two rect messages are registered with no parameter type.
        handler.RegisterMessageCallback(type, EngineMessages::OnTransformChanged, &OnChanged, ::TypeOf<int>());
    }

protected:
    ~RectListener() override {}

private:
    static void Record(Object* receiver, Entry::Kind kind, int flags)
    {
        // The cast holds because the callbacks are registered for this type alone.
        Log().push_back(Entry{kind, static_cast<RectListener*>(receiver)->GetName(), flags});
    }
    static void OnDimensions(Object* receiver, int, MessageData&) { Record(receiver, Entry::kDimensionsChanged, 0); }
    static void OnRemoved(Object* receiver, int, MessageData&) { Record(receiver, Entry::kRemoved, 0); }
    static void OnChanged(Object* receiver, int, MessageData& data) { Record(receiver, Entry::kTransformChanged, data.GetData<int>()); }
};

// Hands InitializeClass to the class row as a hook; the message callbacks are registered there and
// nowhere else.
MORVA_ADD_CLASS_ROW_WITH_HOOKS(RectListener, "", 901540, 2, false, &RectListener::InitializeClass, nullptr, nullptr);

namespace
{
    typedef RectListener::Entry Entry;

    float UlpsAway(float value, int units)
    {
        // Steps through neighbouring floats by adding to the bit pattern, copied with memcpy
        // because reading a float through an int pointer is undefined. For a negative value,
        // adding moves away from zero. The result must not cross zero: 0.0f with -10 would give
        // the bits of a NaN.
        int32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        bits += units;
        float out;
        memcpy(&out, &bits, sizeof(out));
        return out;
    }

    ::testing::AssertionResult RectIs(const Rectf& expected, const Rectf& actual)
    {
        // Exact comparison without tolerance, so it suits values that the layout arithmetic
        // produces without rounding.
        if (expected == actual)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.width << ", "
                                             << actual.height << ") instead of (" << expected.x << ", " << expected.y
                                             << ", " << expected.width << ", " << expected.height << ")";
    }

    ::testing::AssertionResult Near(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
    {
        // The tolerance applies to each component on its own, not to the distance between the
        // points.
        for (int i = 0; i < 3; ++i)
            if (fabsf(expected[i] - actual[i]) > tolerance)
                return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                                     << ") instead of (" << expected.x << ", " << expected.y << ", "
                                                     << expected.z << ")";
        return ::testing::AssertionSuccess();
    }

    class RectTransforms : public GameObjectFixture
    {
    protected:
        void SetUp() override
        {
            GameObjectFixture::SetUp();
            // Cleared after the base set-up, so a test starts with an empty log whatever that
            // set-up recorded.
            RectListener::Log().clear();
        }
        void TearDown() override
        {
            GameObjectFixture::TearDown();
            // Tearing down the objects may record messages, so the shared log is emptied after it
            // and not before.
            RectListener::Log().clear();
        }

        // An active game object with a rect transform first and a listener, under parent
        // (keeping its local values) when given.
        RectTransform* MakeRect(const char* name, Transform* parent = nullptr)
        {
            GameObject* go = CreateTestObject<GameObject>();
            go->Reset();
            go->SetName(name);
            RectTransform* rect = CreateTestObject<RectTransform>();
            rect->Reset();
            // Done while the game object is still inactive, so the rect is computed at once. The
            // listener is added afterwards and so does not hear of this first computation.
            go->InsertTransformFirst(*rect);
            AddComponent<RectListener>(*go);
            m_Live.insert(go);
            if (parent != nullptr)
                rect->SetParent(parent, false);
            // Activation comes last, when name, transform, listener and parent are all in place.
            go->Activate();
            return rect;
        }
        // A rect whose rect is (-50, -50, 100, 100): the defaults.
        RectTransform* MakeHundredSquare(const char* name, Transform* parent = nullptr)
        {
            RectTransform* rect = MakeRect(name, parent);
            // Size 100 and pivot 0.5 put the lower-left corner at -100 * 0.5 = -50 from the pivot,
            // which is the origin of the rect's own space.
            EXPECT_TRUE(RectIs(Rectf(-50, -50, 100, 100), rect->GetRect()));
            return rect;
        }
        static Vector2f XY(const Vector3f& v) { return Vector2f(v.x, v.y); }
    };
}

// [SECTION] The rectangle
TEST_F(RectTransforms, UnderAPlainTransformTheRectFollowsSizeDeltaAndPivotAlone)
{
    struct Case
    {
        Vector2f sizeDelta;
        Vector2f pivot;
        Vector2f anchored;
        Vector2f anchorMin;
        Vector2f anchorMax;
    };
    const Case cases[] = {
        {{100, 100}, {0.5f, 0.5f}, {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {{40, 10}, {0, 1}, {7, -3}, {0, 0}, {1, 1}},        // anchors span nothing without a rect father
        {{12.5f, 30}, {0.25f, 0.75f}, {-2, 9}, {0.2f, 0.1f}, {0.9f, 0.3f}},
        {{-8, 6}, {2, -1}, {1, 1}, {0, 0}, {0, 0}},          // negative sizes and pivots outside the rect
    };
    GameObject* plain = Make("plain");
    for (const Case& c : cases)
    {
        // The parent has no rect, so there is nothing for the anchors to be a fraction of, and the
        // differing anchors in the table must not change the result.
        RectTransform* rect = MakeRect("rect", &T(plain));
        rect->SetAnchorMin(c.anchorMin);
        rect->SetAnchorMax(c.anchorMax);
        rect->SetSizeDelta(c.sizeDelta);
        rect->SetPivot(c.pivot);
        rect->SetAnchoredPosition(c.anchored);
        // For size (40, 10) and pivot (0, 1) this gives (0, -10, 40, 10). For size (-8, 6) and
        // pivot (2, -1) it gives (16, 6, -8, 6): a negative width is kept as it is.
        EXPECT_TRUE(RectIs(Rectf(-c.sizeDelta.x * c.pivot.x, -c.sizeDelta.y * c.pivot.y, c.sizeDelta.x, c.sizeDelta.y),
                           rect->GetRect()));
        // Without a parent rect the anchored position is the local x and y unchanged.
        const Vector3f local = rect->GetLocalPosition();
        EXPECT_FLOAT_EQ(c.anchored.x, local.x);
        EXPECT_FLOAT_EQ(c.anchored.y, local.y);
        EXPECT_EQ(0.0f, local.z);
        DestroyHierarchy(rect->GetGameObject());
    }
}

TEST_F(RectTransforms, StretchedAnchorsFillTheParentsRect)
{
    RectTransform* parent = MakeHundredSquare("parent");
    RectTransform* child = MakeRect("child", parent);
    child->SetLocalPosition(Vector3f(0, 0, 7));  // z stays the node's own
    child->SetAnchorMin(Vector2f(0, 0));
    child->SetAnchorMax(Vector2f(1, 1));
    child->SetSizeDelta(Vector2f(0, 0));
    // The size is the anchor span times the parent's size plus the size delta: 1 * 100 + 0 = 100
    // on both axes.
    EXPECT_TRUE(RectIs(Rectf(-50, -50, 100, 100), child->GetRect()));
    EXPECT_TRUE(Near(Vector3f(0, 0, 7), child->GetLocalPosition()));

    // The rect is measured from the pivot, so moving the pivot changes the local position and
    // leaves the rect as it was.
    child->SetAnchoredPosition(Vector2f(3, -4));
    EXPECT_TRUE(RectIs(Rectf(-50, -50, 100, 100), child->GetRect()));
    EXPECT_TRUE(Near(Vector3f(3, -4, 7), child->GetLocalPosition()));

    // A rect a quarter of the parent's, in its lower-left corner.
    child->SetAnchoredPosition(Vector2f(0, 0));
    child->SetAnchorMax(Vector2f(0.5f, 0.5f));
    // The anchors now span half the parent, 0.5 * 100 = 50. Their middle lies a quarter of the way
    // from the parent's corner, at -50 + 25 = -25, and that is where the centred pivot goes.
    EXPECT_TRUE(RectIs(Rectf(-25, -25, 50, 50), child->GetRect()));
    EXPECT_TRUE(Near(Vector3f(-25, -25, 7), child->GetLocalPosition()));
}

TEST_F(RectTransforms, AFreshRectIsDirtyUntilItsRectIsNeeded)
{
    // Attached to an inactive game object (mode 0): computed at once.
    RectTransform* rect = MakeRect("rect");
    EXPECT_FALSE(rect->IsRectDirty());
    rect->SetLocalPosition(Vector3f(5, 6, 0));
    EXPECT_EQ(Vector2f(5, 6), rect->GetAnchoredPosition());
    EXPECT_TRUE(RectIs(Rectf(-50, -50, 100, 100), rect->GetRect()));
    // The move changed the place and not the size, so no dimensions message was sent.
    EXPECT_TRUE(RectListener::Of(Entry::kDimensionsChanged).empty());

    // Attached to an active one (mode 8): left for its first use, here a script's move.
    GameObject* active = Make("active");
    RectTransform* late = CreateTestObject<RectTransform>();
    late->Reset();
    active->ReplaceTransform(*late);
    EXPECT_TRUE(late->IsRectDirty());
    late->SetLocalPosition(Vector3f(1, 2, 0));
    EXPECT_EQ(Vector2f(1, 2), late->GetAnchoredPosition());
    // Handling the move brought the rect up to date; nobody had to ask for it.
    EXPECT_FALSE(late->IsRectDirty());

    // Straight from the factory, before any reset: the constructor's values.
    RectTransform* other = CreateTestObject<RectTransform>();
    EXPECT_EQ(Vector2f(0.5f, 0.5f), other->GetAnchorMin());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), other->GetAnchorMax());
    EXPECT_EQ(Vector2f(0, 0), other->GetAnchoredPosition());
    EXPECT_EQ(Vector2f(100, 100), other->GetSizeDelta());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), other->GetPivot());
    EXPECT_TRUE(other->IsRectDirty());
    // The transform belongs to no game object yet and has no place in a hierarchy.
    EXPECT_EQ(-1, other->GetHierarchyIndex());
    other->Reset();
    EXPECT_TRUE(other->IsRectDirty());
    // GetRect computes a dirty rect before answering, so the flag is clear afterwards. Reset alone
    // leaves it set.
    EXPECT_TRUE(RectIs(Rectf(-50, -50, 100, 100), other->GetRect()));
    EXPECT_FALSE(other->IsRectDirty());
    // Never attached to a game object, so nothing else would delete it.
    DeleteObjectInternal(other);
}

// [SECTION] Tolerance of the setters
TEST(RectTransformCompare, TenUnitsInTheLastPlaceAndSignedZeros)
{
    // The limit is inclusive: ten units apart is equal, eleven is not. Around 100 one unit is
    // about 0.0000076, so 100 and 100.001 are some 130 units apart and differ. Values of different
    // sign are unequal however small they are, except for the two zeros.
    struct Case
    {
        float a;
        float b;
        bool equal;
    };
    const Case cases[] = {
        {1.0f, 1.0f, true},
        {1.0f, UlpsAway(1.0f, 10), true},
        {1.0f, UlpsAway(1.0f, -10), true},
        {1.0f, UlpsAway(1.0f, 11), false},
        {-3.5f, UlpsAway(-3.5f, 10), true},
        {0.0f, -0.0f, true},
        {1e-45f, -1e-45f, false},  // neighbours across zero: different signs, not equal
        {1.0f, -1.0f, false},
        {100.0f, 100.001f, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.equal, CompareApproximatelyVector2(Vector2f(c.a, 0), Vector2f(c.b, 0))) << c.a << " " << c.b;
        // The same pair in the other component, so that a comparison looking at x alone would fail
        // here.
        EXPECT_EQ(c.equal, CompareApproximatelyVector2(Vector2f(2, c.a), Vector2f(2, c.b))) << c.a << " " << c.b;
    }
    EXPECT_FALSE(CompareApproximatelyVector2(Vector2f(1, 1), Vector2f(1, 2)));
}

TEST_F(RectTransforms, ValuesApproximatelyEqualChangeNothingAndSendNothing)
{
    RectTransform* parent = MakeHundredSquare("parent");
    RectTransform* rect = MakeRect("rect", parent);
    // Zero y values are chosen on purpose: they bring the signed zero into the cases below.
    rect->SetAnchoredPosition(Vector2f(1, 0));
    rect->SetSizeDelta(Vector2f(20, 0));
    ASSERT_FALSE(rect->IsRectDirty());
    RectListener::Log().clear();

    typedef void (RectTransform::*Setter)(const Vector2f&);
    typedef const Vector2f& (RectTransform::*Getter)() const;
    struct Case
    {
        const char* what;
        Setter set;
        Getter get;
    };
    const Case cases[] = {
        {"anchor min", &RectTransform::SetAnchorMin, &RectTransform::GetAnchorMin},
        {"anchor max", &RectTransform::SetAnchorMax, &RectTransform::GetAnchorMax},
        {"anchored position", &RectTransform::SetAnchoredPosition, &RectTransform::GetAnchoredPosition},
        {"size delta", &RectTransform::SetSizeDelta, &RectTransform::GetSizeDelta},
        {"pivot", &RectTransform::SetPivot, &RectTransform::GetPivot},
    };
    for (const Case& c : cases)
    {
        // The getter returns a reference to the live field, so a copy is taken; otherwise the
        // later checks would compare the field with itself. A zero is not stepped downwards below,
        // because UlpsAway would turn it into a NaN.
        const Vector2f stored = (rect->*c.get)();
        (rect->*c.set)(stored);
        (rect->*c.set)(Vector2f(UlpsAway(stored.x, 10), UlpsAway(stored.y, 10)));
        (rect->*c.set)(Vector2f(stored.x == 0 ? 0 : UlpsAway(stored.x, -10), stored.y));
        (rect->*c.set)(Vector2f(stored.x == 0 ? -0.0f : stored.x, stored.y == 0 ? -0.0f : stored.y));
        // None of the four calls was taken over, so the small differences cannot add up from one
        // call to the next.
        EXPECT_EQ(stored, (rect->*c.get)()) << c.what;
        EXPECT_TRUE(RectListener::Log().empty()) << c.what;

        // One unit further is a change.
        const Vector2f moved(UlpsAway(stored.x == 0 ? 1.0f : stored.x, 11), stored.y);
        (rect->*c.set)(moved);
        // The new value is stored exactly, and not rounded to the old one.
        EXPECT_EQ(moved, (rect->*c.get)()) << c.what;
        EXPECT_FALSE(RectListener::Log().empty()) << c.what;
        (rect->*c.set)(stored);
        // Putting the stored value back is itself a change with messages, so the log is cleared
        // before the next case.
        RectListener::Log().clear();
    }
}

// [SECTION] Updates and their messages
TEST_F(RectTransforms, AScriptsMoveShiftsTheAnchoredPositionAndTheFollowUpIsIgnored)
{
    RectTransform* parent = MakeHundredSquare("parent");
    RectTransform* rect = MakeRect("rect", parent);
    rect->SetAnchorMin(Vector2f(0.2f, 0.1f));
    rect->SetAnchorMax(Vector2f(0.6f, 0.9f));
    rect->SetAnchoredPosition(Vector2f(4, -2));
    // The anchors' middle lies at -50 + 0.4 * 100 = -10 in x and at 0 in y, so the anchored
    // position (4, -2) places the rect at (-6, -2).
    const Vector3f before = rect->GetLocalPosition();
    rect->SetLocalPosition(before + Vector3f(10, -5, 3));
    // The offset is added to the anchored position as well: 4 + 10 = 14 here, and -2 - 5 = -7
    // below. The anchor point itself has not moved.
    EXPECT_NEAR(14.0f, rect->GetAnchoredPosition().x, 1e-4f);
    EXPECT_NEAR(-7.0f, rect->GetAnchoredPosition().y, 1e-4f);
    EXPECT_TRUE(Near(before + Vector3f(10, -5, 3), rect->GetLocalPosition()));

    // (0.1 - 33.3) + 33.3 is not 0.1 in floats: the rect's own update writes the rounded
    // local position, with 0x101, and the handler leaves the anchored position as it was.
    RectTransform* square = MakeRect("square");
    square->SetSizeDelta(Vector2f(66.6f, 66.6f));
    RectListener::Log().clear();
    square->SetLocalPosition(Vector3f(0.1f, 0.3f, 0));
    EXPECT_EQ(Vector2f(0.1f, 0.3f), square->GetAnchoredPosition());
    const std::vector<int> flags = RectListener::FlagsOf("square");
    // Two messages for one move: the script's own and the one from the rect update it sets off. If
    // the handler reacted to the second, it would replace the anchored position with the rounded
    // value.
    ASSERT_EQ(2u, flags.size());
    // The mask keeps the low ten bits, so flags above them do not matter to the comparison.
    EXPECT_EQ(kAwakeOrRectUpdate | kPositionChanged, flags[0] & 0x3FF);  // the follow-up, nested in the first
    EXPECT_EQ(kPositionChanged, flags[1] & 0x3FF);
    const Vector3f local = square->GetLocalPosition();
    EXPECT_NE(0.1f, local.x);
    EXPECT_NEAR(0.1f, local.x, 1e-5f);
}

TEST_F(RectTransforms, TheHandlerTakesOnlyPlainPositionChanges)
{
    struct Case
    {
        int flags;
        bool moves;
        // Distinguishes the two ways of taking over a move: one runs the rect update, the other
        // stores the anchored position and leaves the rect dirty.
        bool updates;  // through the setter, whose rect update clears the dirty state
    };
    const Case cases[] = {
        {kPositionChanged, true, true},
        {kPositionChanged | kChangedThroughAncestor, true, true},
        {kPositionChanged | kRectAnchoredPositionPassThrough, true, false},
        {kPositionChanged | kAwakeOrRectUpdate, false, false},
        {kPositionChanged | kSiblingOrderChanged, false, false},
        {kRotationChanged, false, false},
    };
    for (const Case& c : cases)
    {
        RectTransform* rect = MakeRect("rect");
        rect->GetRect();
        // The local position is now (8, 9) while the anchored position is still (0, 0), since no
        // message has told the handler. The direct call below is then the only thing that can
        // bring the two together.
        rect->SetLocalPositionDeferred(Vector3f(8, 9, 0));  // nothing sent
        rect->ResetRectDefaults();                           // the same values, dirty again
        rect->OnTransformChanged(c.flags);
        EXPECT_EQ(c.moves ? Vector2f(8, 9) : Vector2f(0, 0), rect->GetAnchoredPosition()) << c.flags;
        // A rect that is still dirty shows that the update did not run.
        EXPECT_EQ(c.updates, !rect->IsRectDirty()) << c.flags;
        // Whatever the flags, the handler adapts the anchored position to the place and never the
        // other way round.
        EXPECT_EQ(Vector3f(8, 9, 0), rect->GetLocalPosition()) << c.flags;
        DestroyHierarchy(rect->GetGameObject());
    }

    // A parent change updates the rect with notification.
    RectTransform* parent = MakeHundredSquare("parent");
    RectTransform* rect = MakeRect("rect");
    rect->SetAnchorMin(Vector2f(0, 0));
    rect->SetAnchorMax(Vector2f(1, 1));
    // Clears the messages of the anchor changes, so that only those of the new parent are counted.
    RectListener::Log().clear();
    rect->SetParent(parent, false);
    // Anchors across the whole parent add its 100 to the size delta of 100, which makes 200.
    // Without a parent rect the same fields gave 100.
    EXPECT_TRUE(RectIs(Rectf(-100, -100, 200, 200), rect->GetRect()));
    // Only the child's size changed, so the parent is not in the list.
    EXPECT_EQ(std::vector<std::string>{"rect"}, RectListener::Of(Entry::kDimensionsChanged));
}

TEST_F(RectTransforms, AParentsSizeChangeReachesChangedChildrenBeforeTheParent)
{
    RectTransform* parent = MakeHundredSquare("parent");
    RectTransform* stretched = MakeRect("stretched", parent);
    stretched->SetAnchorMin(Vector2f(0, 0));
    stretched->SetAnchorMax(Vector2f(1, 1));
    RectTransform* fixed = MakeRect("fixed", parent);  // centred anchors: its rect ignores the parent's size
    RectTransform* nested = MakeRect("nested", stretched);
    nested->SetAnchorMin(Vector2f(0, 0));
    // Takes the left half of its parent, so its size follows through two levels.
    nested->SetAnchorMax(Vector2f(0.5f, 1));
    nested->SetSizeDelta(Vector2f(0, 0));
    // A child without a rect sits among the others; the update has to pass over it.
    GameObject* plain = Make("plain", parent);
    (void)plain;
    const Rectf fixedBefore = fixed->GetRect();
    RectListener::Log().clear();

    parent->SetSizeDelta(Vector2f(300, 100));
    // The deepest rect reports first and the one that was changed last, so when a listener hears
    // of its own change, the rects below it are already up to date. "fixed" keeps its size and is
    // missing.
    EXPECT_EQ((std::vector<std::string>{"nested", "stretched", "parent"}), RectListener::Of(Entry::kDimensionsChanged));
    // The width is 300 + 100 = 400 and the height is 100 + 100 = 200. For "nested", half of 400 is
    // 200 wide and the full height is 200.
    EXPECT_TRUE(RectIs(Rectf(-200, -100, 400, 200), stretched->GetRect()));
    EXPECT_TRUE(RectIs(Rectf(-100, -100, 200, 200), nested->GetRect()));
    EXPECT_TRUE(RectIs(fixedBefore, fixed->GetRect()));
    // Its anchors' middle lies at a quarter of the width: -200 + 0.25 * 400 = -100.
    EXPECT_TRUE(Near(Vector3f(-100, 0, 0), nested->GetLocalPosition()));

    // A pivot change moves the parent's rect: the children move with it, their own rects
    // stay, so only the parent's dimensions changed.
    RectListener::Log().clear();
    // The parent's rect goes from (-150, -50, 300, 100) to (0, 0, 300, 100), so its centre, which
    // both children are anchored around, is now at (150, 50).
    parent->SetPivot(Vector2f(0, 0));
    EXPECT_EQ(std::vector<std::string>{"parent"}, RectListener::Of(Entry::kDimensionsChanged));
    for (const char* moved : {"stretched", "fixed"})
    {
        const std::vector<int> flags = RectListener::FlagsOf(moved);
        // One message each: a child is placed once, even though the parent's change passes through
        // the whole subtree.
        ASSERT_EQ(1u, flags.size()) << moved;
        EXPECT_EQ(kAwakeOrRectUpdate | kPositionChanged, flags[0] & 0x3FF) << moved;
    }
    EXPECT_TRUE(Near(Vector3f(150, 50, 0), stretched->GetLocalPosition()));
    EXPECT_TRUE(Near(Vector3f(150, 50, 0), fixed->GetLocalPosition()));
}

TEST_F(RectTransforms, UpdatesWithoutNotificationSendNothing)
{
    RectTransform* parent = MakeHundredSquare("parent");
    RectTransform* child = MakeRect("child", parent);
    child->SetAnchorMin(Vector2f(0, 0));
    child->SetAnchorMax(Vector2f(1, 1));
    child->SetSizeDelta(Vector2f(0, 0));
    parent->SetSizeDelta(Vector2f(10, 10));
    // The child has a size delta of 0 and fills the parent, so its rect shows directly whether a
    // change of the parent has reached it.
    ASSERT_TRUE(RectIs(Rectf(-5, -5, 10, 10), child->GetRect()));
    RectListener::Log().clear();
    // Back to 100 x 100 and a moved child, without notification.
    parent->ResetRectDefaults();
    child->SetAnchoredPositionWithoutUpdate(Vector2f(9, 9));
    // The argument turns the messages off but not the work: the child's rect and place are updated
    // as well.
    parent->UpdateRect(false);
    EXPECT_TRUE(RectIs(Rectf(-50, -50, 100, 100), child->GetRect()));
    EXPECT_TRUE(Near(Vector3f(9, 9, 0), child->GetLocalPosition()));
    EXPECT_TRUE(RectListener::Log().empty());
    parent->SetSizeDelta(Vector2f(10, 10));

    // Awake modes: loaded, created from code and activation leave the rect; others update.
    struct Case
    {
        int mode;
        bool updates;
        size_t transformMessages;  // mode 0 also has the transform's own (0x10B)
    };
    for (const Case c : {Case{3, false, 0}, Case{4, false, 0}, Case{8, false, 0}, Case{0, true, 2}, Case{16, true, 1}})
    {
        RectTransform* rect = MakeRect("woken", parent);
        // Stored without an update, so the local x is still 0. It becomes 2 only if the awake call
        // updates the rect.
        rect->SetAnchoredPositionWithoutUpdate(Vector2f(2, 2));
        RectListener::Log().clear();
        rect->AwakeAfterLoad(c.mode);
        EXPECT_EQ(c.updates, rect->GetLocalPosition().x == 2.0f) << c.mode;
        // The count separates a silent awake from one that updates: mode 16 has the rect's own
        // message, and mode 0 has one more.
        EXPECT_EQ(c.transformMessages, RectListener::FlagsOf("woken").size()) << c.mode;
        DestroyHierarchy(rect->GetGameObject());
    }
}

TEST_F(RectTransforms, DestroyingTheComponentTellsItsSubtree)
{
    RectTransform* rect = MakeRect("rect");
    RectTransform* child = MakeRect("child", rect);
    GameObject* grandchild = Make("grandchild", child);
    // This one has no rect transform, and MakeRect did not build it, so its listener is added by
    // hand.
    AddComponent<RectListener>(*grandchild);
    RectListener::Log().clear();

    // Deactivating or destroying the game object says nothing.
    rect->GetGameObject().Deactivate(kDeactivateNormal);
    rect->GetGameObject().Activate();
    rect->GetGameObject().Deactivate(kDeactivateWillDestroyGameObject);
    EXPECT_TRUE(RectListener::Of(Entry::kRemoved).empty());
    rect->GetGameObject().Activate();

    // The destruction of the component alone deactivates it with operation 1 first.
    rect->Deactivate(kDeactivateWillDestroyComponent);
    // The messages go from the top down, unlike the dimensions messages, and they reach a child
    // whose own transform has no rect.
    EXPECT_EQ((std::vector<std::string>{"rect", "child", "grandchild"}), RectListener::Of(Entry::kRemoved));
}

TEST_F(RectTransforms, ResetsAndRectDefaults)
{
    RectTransform* rect = MakeRect("rect");
    rect->SetAnchorMin(Vector2f(0.1f, 0.2f));
    rect->SetAnchorMax(Vector2f(0.3f, 0.4f));
    rect->SetAnchoredPosition(Vector2f(5, 6));
    rect->SetSizeDelta(Vector2f(7, 8));
    rect->SetPivot(Vector2f(0, 1));
    ASSERT_FALSE(rect->IsRectDirty());

    // Restores anchors, size and pivot but leaves the anchored position at (5, 6). The full Reset
    // further down clears that too, which is the difference between the two calls.
    rect->ResetRectDefaults();
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect->GetAnchorMin());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect->GetAnchorMax());
    EXPECT_EQ(Vector2f(100, 100), rect->GetSizeDelta());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect->GetPivot());
    EXPECT_EQ(Vector2f(5, 6), rect->GetAnchoredPosition());
    EXPECT_TRUE(rect->IsRectDirty());

    rect->SetAnchoredPosition(Vector2f(1, 1));
    rect->Reset();
    EXPECT_EQ(Vector2f(0, 0), rect->GetAnchoredPosition());
    EXPECT_EQ(Vector2f(100, 100), rect->GetSizeDelta());
    EXPECT_TRUE(rect->IsRectDirty());
    // Nothing drives a rect transform.
    rect->SetDrivenByObject(&rect->GetGameObject());
    EXPECT_EQ(nullptr, rect->GetDrivenByObject());
}

// [SECTION] Serialized form
namespace
{
    // What older data stored: the transform's fields, then m_Position for the anchored
    // position.
    struct OldRectTransform
    {
        PPtr<GameObject> gameObject;
        Quaternionf rotation{0, 0, 0, 1};
        // Differs from the anchored position (12, -13), so a reader that took the wrong field
        // would be noticed.
        Vector3f position{1, 2, 3};
        Vector3f scale{1, 1, 1};
        std::vector<PPtr<Transform>> children;
        PPtr<Transform> father;
        Vector2f anchorMin{0, 0};
        Vector2f anchorMax{1, 1};
        Vector2f anchored{12, -13};
        Vector2f sizeDelta{4, 5};
        Vector2f pivot{0, 0};

        // Gives the tree the same type name as the live class, although this is another struct.
        static const char* GetTypeString() { return "RectTransform"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(rotation, "m_LocalRotation");
            transfer.Transfer(position, "m_LocalPosition");
            transfer.Transfer(scale, "m_LocalScale");
            transfer.Transfer(children, "m_Children");
            transfer.Transfer(father, "m_Father");
            transfer.Transfer(anchorMin, "m_AnchorMin");
            transfer.Transfer(anchorMax, "m_AnchorMax");
            // The one name here that differs from the tree checked below, where this field is
            // m_AnchoredPosition.
            transfer.Transfer(anchored, "m_Position");
            transfer.Transfer(sizeDelta, "m_SizeDelta");
            transfer.Transfer(pivot, "m_Pivot");
        }
    };
}

TEST_F(RectTransforms, TheGeneratedTreeIsTheSerializedForm)
{
    RectTransform* rect = MakeRect("rect");
    TypeTree tree;
    GenerateTypeTree(*rect, tree);
    // Indentation shows nesting. A size of -1 marks a length that is not fixed: the child list has
    // it, and therefore so has the whole object. A PPtr takes 12 bytes, 4 for the file and 8 for
    // the path. The rect's five fields come after the transform's own, in this order, and a change
    // here changes the stored format.
    EXPECT_EQ("RectTransform Base size=-1 flags=0x0\n"
              "  PPtr<GameObject> m_GameObject size=12 flags=0x41\n"
              "    int m_FileID size=4 flags=0x41\n"
              "    SInt64 m_PathID size=8 flags=0x41\n"
              "  Quaternionf m_LocalRotation size=16 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "    float z size=4 flags=0x0\n"
              "    float w size=4 flags=0x0\n"
              "  Vector3f m_LocalPosition size=12 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "    float z size=4 flags=0x0\n"
              "  Vector3f m_LocalScale size=12 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "    float z size=4 flags=0x0\n"
              "  vector m_Children size=-1 flags=0x41\n"
              "    Array Array size=-1 array flags=0x41\n"
              "      int size size=4 flags=0x41\n"
              "      PPtr<Transform> data size=12 flags=0x41\n"
              "        int m_FileID size=4 flags=0x41\n"
              "        SInt64 m_PathID size=8 flags=0x41\n"
              "  PPtr<Transform> m_Father size=12 flags=0x1\n"
              "    int m_FileID size=4 flags=0x1\n"
              "    SInt64 m_PathID size=8 flags=0x1\n"
              "  Vector2f m_AnchorMin size=8 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "  Vector2f m_AnchorMax size=8 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "  Vector2f m_AnchoredPosition size=8 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "  Vector2f m_SizeDelta size=8 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "  Vector2f m_Pivot size=8 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n",
              std::string(DumpTypeTree(tree).c_str()));
}

TEST_F(RectTransforms, ABinaryRoundTripKeepsTheLayoutAndTheLivePosition)
{
    RectTransform* rect = MakeRect("rect");
    rect->SetAnchorMin(Vector2f(0.1f, 0.2f));
    rect->SetAnchorMax(Vector2f(0.3f, 0.4f));
    rect->SetSizeDelta(Vector2f(7, 8));
    rect->SetPivot(Vector2f(0, 1));
    rect->SetLocalPosition(Vector3f(5, 6, 9));  // the hierarchy's value, moved into the fields on write
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*rect, bytes, kSkipGameObjectReference);
    // The rotation takes 16 bytes, position and scale 12 each, and the five two-float fields 8
    // each: 80 in all. With this flag the game object, the children and the father are left out.
    EXPECT_EQ(16u + 12u + 12u + 5u * 8u, bytes.size());

    RectTransform* copy = CreateTestObject<RectTransform>();
    // Read with the same flag as it was written: the data has no field names, so both sides must
    // agree on which fields are there.
    ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes, kSkipGameObjectReference));
    EXPECT_EQ(rect->GetAnchorMin(), copy->GetAnchorMin());
    EXPECT_EQ(rect->GetAnchorMax(), copy->GetAnchorMax());
    // The copy has never been laid out; the anchored position comes from the stored bytes and
    // already includes the move made through SetLocalPosition.
    EXPECT_EQ(Vector2f(5, 6), copy->GetAnchoredPosition());
    EXPECT_EQ(rect->GetSizeDelta(), copy->GetSizeDelta());
    EXPECT_EQ(rect->GetPivot(), copy->GetPivot());
    EXPECT_EQ(Vector3f(5, 6, 9), copy->GetLocalPosition());
    DeleteObjectInternal(copy);
}

TEST_F(RectTransforms, StoredPositionReadsAsTheAnchoredPosition)
{
    OldRectTransform old;
    TypeTree tree;
    // The tree describes the bytes written below, so it must come from the same struct. The reader
    // uses it to find fields by name.
    GenerateTypeTree(old, "Base", tree);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(old, bytes);

    RectTransform* rect = CreateTestObject<RectTransform>();
    MemoryCacheReader cacher(bytes);
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, rect->GetMemoryLabel());
    rect->TransferConvertingRead(transfer);
    transfer.End();
    // Asked only after End, when the transfer has finished with the data.
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    // The value stored as m_Position, and not m_LocalPosition, whose x and y are 1 and 2.
    EXPECT_EQ(Vector2f(12, -13), rect->GetAnchoredPosition());
    EXPECT_EQ(Vector2f(4, 5), rect->GetSizeDelta());
    EXPECT_EQ(Vector2f(1, 1), rect->GetAnchorMax());
    DeleteObjectInternal(rect);
}

// [SECTION] The transform operations' rect branches
TEST_F(RectTransforms, ATransformAndARectTransformRepairToTheRectWithTheTransformsValues)
{
    GameObject* parent = Make("parent");
    GameObject* go = Make("go", &T(parent));
    GameObject* child = Make("child", &T(go));
    Transform* plain = &T(go);
    // Position, rotation and scale all differ from the defaults, so the checks below can tell
    // values taken over from values reset. The quaternion has unit length: 0.36 + 0.64 = 1.
    plain->SetLocalPositionRotationAndScale(Vector3f(3, 4, 5), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(2, 2, 2));
    // The ID is kept because the plain transform will be destroyed, after which the pointer must
    // not be used.
    const InstanceID plainID = plain->GetInstanceID();

    RectTransform* rect = CreateTestObject<RectTransform>();
    rect->Reset();
    go->AppendComponentNoAwake(*rect);  // as stored data with both would list them
    {
        // Catches the expected message, and its count shows that the repair ran once and reported
        // it.
        serializetest::LogCapture log;
        go->CheckConsistency();
        EXPECT_EQ(1, log.Count("GameObject has multiple Transform components! Merged into single one."));
    }
    // The rect was appended behind the plain transform and must now stand in first place.
    ASSERT_EQ(rect, go->GetComponentPtrAtIndex(0));
    EXPECT_EQ(rect, go->QueryTransform());
    EXPECT_EQ(nullptr, Object::IDToPointer(plainID));
    EXPECT_EQ(&T(parent), rect->GetParent());
    // The links are taken over in both directions: the rect has the old parent and the old child.
    ASSERT_EQ(1, rect->GetChildrenCount());
    EXPECT_EQ(&T(child), &rect->GetChild(0));
    EXPECT_EQ(Vector3f(3, 4, 5), rect->GetLocalPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), rect->GetLocalScale());
    // The x and y of the taken-over place become the anchored position; otherwise the next layout
    // would pull the object back to the origin.
    EXPECT_EQ(Vector2f(3, 4), rect->GetAnchoredPosition());
    EXPECT_TRUE(HierarchyMatchesTree(T(parent)));
}

TEST_F(RectTransforms, ReplacingATransformTakesTheAnchoredPositionFromTheLocalPosition)
{
    GameObject* parent = Make("parent");
    GameObject* go = Make("go", &T(parent));
    GameObject* child = Make("child", &T(go));
    T(go).SetLocalPosition(Vector3f(-6, 7, 8));
    RectTransform* rect = CreateTestObject<RectTransform>();
    rect->Reset();
    go->ReplaceTransform(*rect);

    ASSERT_EQ(rect, go->GetComponentPtrAtIndex(0));
    EXPECT_EQ(&T(parent), rect->GetParent());
    ASSERT_EQ(1, rect->GetChildrenCount());
    EXPECT_EQ(&T(child), &rect->GetChild(0));
    // Taken from the replaced transform's place, although the new rect had just been reset to (0,
    // 0). The depth of 8 has no anchored counterpart and stays in the local position.
    EXPECT_EQ(Vector2f(-6, 7), rect->GetAnchoredPosition());
    EXPECT_EQ(Vector3f(-6, 7, 8), rect->GetLocalPosition());
    // Under a plain transform the layout implies the same place.
    EXPECT_TRUE(RectIs(Rectf(-50, -50, 100, 100), rect->GetRect()));
    // Asking for the rect may run the layout, so the place is checked again after it.
    EXPECT_EQ(Vector3f(-6, 7, 8), rect->GetLocalPosition());
    EXPECT_TRUE(HierarchyMatchesTree(T(parent)));
}

TEST_F(RectTransforms, ReparentingWithKeepWorldKeepsWorldPositionAndRectSize)
{
    RectTransform* from = MakeHundredSquare("from");
    from->SetLocalPosition(Vector3f(10, 20, 0));
    RectTransform* to = MakeRect("to");
    to->SetSizeDelta(Vector2f(300, 50));
    // A different place, size and scale for the new parent, so that copying the old local values
    // over could not pass the checks.
    to->SetLocalPositionRotationAndScale(Vector3f(-40, 5, 2), Quaternionf::identity, Vector3f(2, 0.5f, 1));
    RectTransform* rect = MakeRect("rect", from);
    rect->SetAnchorMin(Vector2f(0, 0));
    rect->SetAnchorMax(Vector2f(1, 0.5f));
    rect->SetSizeDelta(Vector2f(-20, 6));
    rect->SetAnchoredPosition(Vector2f(3, 1));
    Vector3f worldBefore;
    Vector2f sizeBefore;
    // Under "from" the rect is 1 * 100 - 20 = 80 wide and 0.5 * 100 + 6 = 56 high.
    rect->GetWorldPositionAndSize(worldBefore, sizeBefore);

    ASSERT_TRUE(rect->SetParent(to, true));
    Vector3f worldAfter;
    Vector2f sizeAfter;
    rect->GetWorldPositionAndSize(worldAfter, sizeAfter);
    EXPECT_TRUE(Near(worldBefore, worldAfter));
    EXPECT_NEAR(sizeBefore.x, sizeAfter.x, 1e-3f);
    EXPECT_NEAR(sizeBefore.y, sizeAfter.y, 1e-3f);
    // The new parent is 300 x 50: the size delta makes up for it.
    EXPECT_NEAR(-220.0f, rect->GetSizeDelta().x, 1e-3f);
    EXPECT_NEAR(31.0f, rect->GetSizeDelta().y, 1e-3f);
    // The rect is already up to date when SetParent returns.
    EXPECT_FALSE(rect->IsRectDirty());

    // Without keepWorld the layout values stay and the place follows the new parent.
    const Vector2f sizeDelta = rect->GetSizeDelta();
    const Vector2f anchored = rect->GetAnchoredPosition();
    ASSERT_TRUE(rect->SetParent(from, false));
    // Compared exactly: without keepWorld the fields are left alone and not computed anew.
    EXPECT_EQ(sizeDelta, rect->GetSizeDelta());
    EXPECT_EQ(anchored, rect->GetAnchoredPosition());
}

}  // namespace rect_transform_tests
