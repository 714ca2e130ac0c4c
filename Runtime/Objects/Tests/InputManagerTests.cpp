// The input manager: axis updates of every type, key and mouse state over a frame, the
// default axes and look-ups by name, the joystick table, and the serialized form checked
// against a hand-computed image in both byte orders and through the converting read.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace input_manager_tests
{

namespace
{
    // The codes of the names "a", "d", "left" and "right" in the key table. The serialized image
    // further down stores such keys by name.
    const int kKeyA = 97;
    const int kKeyD = 100;
    const int kKeyLeft = 276;
    const int kKeyRight = 275;

    class InputManagerTest : public ::testing::Test
    {
    protected:
        // A fresh manager for each test, so no key, joystick or axis state carries over. It
        // already holds the default axes, which is why tests can ask for "Jump" or "Submit"
        // without building them.
        void SetUp() override
        {
            m_Input = CreateTestObject<InputManager>();
            ASSERT_NE(m_Input, nullptr);
        }
        void TearDown() override { DeleteObjectInternal(m_Input); }

        // A key axis on a and d (negative, positive).
        static InputAxis KeyAxis(float sensitivity, float gravity, bool snap = false)
        {
            // The fields not set here keep their constructor values; type 0 among them is what
            // makes this a key axis.
            InputAxis axis("Keys");
            axis.negativeButton = kKeyA;
            axis.positiveButton = kKeyD;
            axis.sensitivity = sensitivity;
            axis.gravity = gravity;
            axis.snap = snap;
            return axis;
        }
        // Holds the key for one frame of the axis (and ends the frame).
        void Step(InputAxis& axis, float dt, std::initializer_list<int> held)
        {
            // The keys go down before the update and up after it, so a code left out of the next
            // call is no longer held there.
            for (int code : held)
                m_Input->RecordKey(code, true);
            axis.Update(*m_Input, dt);
            for (int code : held)
                m_Input->RecordKey(code, false);
            // Needed between steps: a key pressed and released within one frame still counts as
            // pressed, so without this the key would drive the next step too.
            m_Input->ClearFrameInput();
        }

        InputManager* m_Input = nullptr;
    };
}

// [SECTION] Axes
TEST(InputAxis, TheNameHashIsFNV1a)
{
    // With no characters to mix in, FNV-1a returns its 32-bit offset basis.
    EXPECT_EQ(InputAxis("").GetNameHash(), 0x811c9dc5u);
    EXPECT_EQ(InputAxis().GetNameHash(), 0x811c9dc5u);
    // One round by hand: the basis xor 0x61, times the prime 0x01000193, cut to 32 bits.
    EXPECT_EQ(InputAxis("a").GetNameHash(), 0xe40c292cu);
    InputAxis axis("b");
    // The hash is stored beside the name, so SetName has to refresh it. Look-ups by name would
    // otherwise still find the axis under "b".
    axis.SetName("a");
    EXPECT_EQ(axis.GetNameHash(), 0xe40c292cu);
}

TEST(InputAxis, ANewAxisHasTheDefaults)
{
    const InputAxis axis;
    EXPECT_EQ(axis.GetName().size(), 0u);
    EXPECT_EQ(axis.positiveButton, 0);
    EXPECT_EQ(axis.altNegativeButton, 0);
    EXPECT_EQ(axis.type, 0);
    // Joystick 0 is the combined row, not the first physical joystick.
    EXPECT_EQ(axis.joyNum, 0);
    EXPECT_EQ(axis.dead, 0.001f);
    EXPECT_EQ(axis.sensitivity, 0.1f);
    // With no gravity, a new axis keeps its value after its button is released.
    EXPECT_EQ(axis.gravity, 0.0f);
    EXPECT_FALSE(axis.snap);
    EXPECT_FALSE(axis.invert);
    EXPECT_EQ(axis.GetValue(), 0.0f);
    EXPECT_EQ(axis.GetRawValue(), 0.0f);
}

TEST_F(InputManagerTest, AKeyAxisRisesWithItsButtonAndStopsAtOne)
{
    // Sensitivity 3 over 0.1 s adds 0.3 a step.
    InputAxis axis = KeyAxis(3, 3);
    Step(axis, 0.1f, {kKeyD});
    EXPECT_FLOAT_EQ(axis.GetValue(), 0.3f);
    EXPECT_EQ(axis.GetRawValue(), 1.0f);
    // Six steps would add up to 1.8, so the exact 1 comes from the clamp.
    for (int i = 0; i < 5; ++i)
        Step(axis, 0.1f, {kKeyD});
    EXPECT_EQ(axis.GetValue(), 1.0f);
    // The alternative button and a key pressed and released within the frame count too.
    InputAxis alt = KeyAxis(3, 3);
    alt.altPositiveButton = kKeyRight;
    Step(alt, 0.1f, {kKeyRight});
    EXPECT_FLOAT_EQ(alt.GetValue(), 0.3f);
    // The key is already up when Update runs, yet the press counts: 0.3 + 0.3 = 0.6. A tap shorter
    // than a frame is not lost.
    m_Input->RecordKey(kKeyD, true);
    m_Input->RecordKey(kKeyD, false);
    alt.Update(*m_Input, 0.1f);
    EXPECT_FLOAT_EQ(alt.GetValue(), 0.6f);
}

TEST_F(InputManagerTest, BothButtonsFreezeTheValueWithRawZero)
{
    InputAxis axis = KeyAxis(3, 3);
    Step(axis, 0.1f, {kKeyD});
    // With both directions pressed, neither sensitivity nor gravity acts. Treated as no button at
    // all, gravity would take 3 * 0.1 off and leave 0 instead of 0.3.
    Step(axis, 0.1f, {kKeyD, kKeyA});
    EXPECT_FLOAT_EQ(axis.GetValue(), 0.3f);
    EXPECT_EQ(axis.GetRawValue(), 0.0f);
}

TEST_F(InputManagerTest, SnapJumpsToExactlyZeroWhenTheOppositeButtonIsPressed)
{
    InputAxis axis = KeyAxis(3, 3, true);
    // Two steps of -0.3 give the -0.6 asserted below.
    Step(axis, 0.1f, {kKeyA});
    Step(axis, 0.1f, {kKeyA});
    ASSERT_FLOAT_EQ(axis.GetValue(), -0.6f);
    // The step that snaps does nothing else: the value becomes 0 instead of 0 + 0.3, while the raw
    // value already reports the new direction. The rise starts with the next step.
    Step(axis, 0.1f, {kKeyD});
    EXPECT_EQ(axis.GetValue(), 0.0f);
    EXPECT_EQ(axis.GetRawValue(), 1.0f);
    Step(axis, 0.1f, {kKeyD});
    EXPECT_FLOAT_EQ(axis.GetValue(), 0.3f);
    // The mirror image.
    Step(axis, 0.1f, {kKeyA});
    EXPECT_EQ(axis.GetValue(), 0.0f);
    EXPECT_EQ(axis.GetRawValue(), -1.0f);

    // Without snap the opposite button works against the value with gravity's help.
    InputAxis plain = KeyAxis(2, 3);
    Step(plain, 0.1f, {kKeyA});
    Step(plain, 0.1f, {kKeyA});
    Step(plain, 0.1f, {kKeyD});
    // Two steps down give -0.4. The turn then adds 0.2 from sensitivity and 0.3 from gravity,
    // ending at 0.1, so the value may cross zero in one step.
    EXPECT_FLOAT_EQ(plain.GetValue(), -0.4f + 0.2f + 0.3f);
}

TEST_F(InputManagerTest, GravityPullsBackToZeroAndStopsThere)
{
    // One step up gives 5 * 0.1 = 0.5, and each idle step takes off 3 * 0.1 = 0.3.
    InputAxis axis = KeyAxis(5, 3);
    Step(axis, 0.1f, {kKeyD});
    ASSERT_FLOAT_EQ(axis.GetValue(), 0.5f);
    Step(axis, 0.1f, {});
    EXPECT_FLOAT_EQ(axis.GetValue(), 0.2f);
    EXPECT_EQ(axis.GetRawValue(), 0.0f);
    // 0.2 - 0.3 would overshoot to -0.1. Gravity stops at exactly 0, or an idle axis would swing
    // around it.
    Step(axis, 0.1f, {});
    EXPECT_EQ(axis.GetValue(), 0.0f);
    // The same from below: -0.5, then -0.2, then 0.
    Step(axis, 0.1f, {kKeyA});
    Step(axis, 0.1f, {});
    EXPECT_FLOAT_EQ(axis.GetValue(), -0.2f);
    Step(axis, 0.1f, {});
    EXPECT_EQ(axis.GetValue(), 0.0f);

    InputAxis noGravity = KeyAxis(5, 0);
    Step(noGravity, 0.1f, {kKeyD});
    Step(noGravity, 0.1f, {});
    EXPECT_FLOAT_EQ(noGravity.GetValue(), 0.5f);
}

TEST_F(InputManagerTest, AJoystickAxisClampsThenAppliesItsDeadZone)
{
    struct Case
    {
        float stored;
        float value;
    };
    // Past the dead zone the rest is stretched back to the full range: (0.595 - 0.19) / (1 - 0.19)
    // = 0.405 / 0.81 = 0.5. The clamp comes first, so 3.0 becomes 1 and then (1 - 0.19) / 0.81 =
    // 1.
    const Case cases[] = {
        {0.1f, 0.0f}, {-0.1f, 0.0f}, {0.595f, 0.5f}, {-0.595f, -0.5f}, {3.0f, 1.0f}, {-3.0f, -1.0f}, {1.0f, 1.0f},
    };
    InputAxis axis("Stick");
    axis.type = InputAxis::kJoystickAxis;
    axis.joyNum = 3;
    // The last column of the joystick table, so the whole width is known to be readable.
    axis.axis = 27;
    axis.dead = 0.19f;
    axis.sensitivity = 1;
    for (const Case& c : cases)
    {
        m_Input->StoreJoystickValue(3, 27, c.stored);
        axis.Update(*m_Input, 0.1f);
        EXPECT_FLOAT_EQ(axis.GetValue(), c.value) << c.stored;
        // The raw value is the stored one from before the clamp and the dead zone, so it can be
        // 3.0 and thus lie outside -1 to 1.
        EXPECT_EQ(axis.GetRawValue(), c.stored);
    }
    // Saturation is exact, not 0.99999.
    m_Input->StoreJoystickValue(3, 27, 3.0f);
    axis.Update(*m_Input, 0.1f);
    EXPECT_EQ(axis.GetValue(), 1.0f);
}

TEST_F(InputManagerTest, InvertNegatesTheResultAndKeepsTheStateUninverted)
{
    InputAxis stick("Vertical");
    stick.type = InputAxis::kJoystickAxis;
    stick.axis = 1;
    stick.dead = 0.19f;
    stick.sensitivity = 1;
    stick.invert = true;
    // The axis keeps the default joystick 0, so the value goes into row 0.
    m_Input->StoreJoystickValue(0, 1, 0.595f);
    stick.Update(*m_Input, 0.1f);
    EXPECT_FLOAT_EQ(stick.GetValue(), -0.5f);
    EXPECT_EQ(stick.GetRawValue(), -0.595f);

    InputAxis keys = KeyAxis(1, 0);
    keys.invert = true;
    // Sensitivity 1 over 0.1 s moves the internal value to 0.1, which is reported as -0.1.
    Step(keys, 0.1f, {kKeyD});
    EXPECT_FLOAT_EQ(keys.GetValue(), -0.1f);
    EXPECT_EQ(keys.GetRawValue(), -1.0f);
    // This second step is the one that tells. If the inverted -0.1 were kept as the state, adding
    // 0.1 would bring it back to 0 instead of on to -0.2.
    Step(keys, 0.1f, {kKeyD});
    EXPECT_FLOAT_EQ(keys.GetValue(), -0.2f);
}

TEST_F(InputManagerTest, AMouseAxisReadsItsChannelScaled)
{
    m_Input->SetMouseDelta(Vector2f(4, -6));
    m_Input->SetMouseScrollDelta(Vector2f(10, 20));
    struct Case
    {
        int channel;
        float source;
    };
    // Channels 0 and 1 are the mouse's x and y and 3 is the horizontal scroll. Other numbers, 2
    // and out-of-range ones alike, read the vertical scroll.
    const Case cases[] = {{0, 4}, {1, -6}, {3, 10}, {2, 20}, {7, 20}, {-1, 20}};
    for (const Case& c : cases)
    {
        InputAxis axis("Mouse");
        axis.type = InputAxis::kMouseMovement;
        axis.axis = c.channel;
        axis.sensitivity = 0.5f;
        axis.Update(*m_Input, 0.1f);
        EXPECT_EQ(axis.GetRawValue(), c.source) << c.channel;
        // The delta is scaled by sensitivity alone: channel 0 gives 4 * 0.5 = 2 although the step
        // is 0.1 s. A mouse delta already covers one frame, so time does not enter.
        EXPECT_EQ(axis.GetValue(), c.source * 0.5f) << c.channel;
    }
}

TEST_F(InputManagerTest, AnAxisOfAnotherTypeKeepsItsValue)
{
    InputAxis axis = KeyAxis(3, 3);
    Step(axis, 0.1f, {kKeyD});
    // Not one of the types that Update handles.
    axis.type = 5;
    axis.invert = true;
    // This press shows that the buttons are not read for such a type: as a key axis the raw value
    // would be -1, inverted to 1, not the -1 expected below.
    m_Input->RecordKey(kKeyA, true);
    axis.Update(*m_Input, 0.1f);
    EXPECT_FLOAT_EQ(axis.GetValue(), 0.3f);
    EXPECT_EQ(axis.GetRawValue(), -1.0f);  // the last raw value, negated
}

// [SECTION] Keys and mouse buttons
TEST_F(InputManagerTest, AKeyDownAndUpWithinAFrameIsPressedAndReleasedButNotHeld)
{
    m_Input->RecordKey(kKeyA, true);
    m_Input->RecordKey(kKeyA, false);
    // Down and up are recorded as separate events, so the release does not erase the press made in
    // the same frame.
    EXPECT_TRUE(m_Input->GetKeyDown(kKeyA));
    EXPECT_TRUE(m_Input->GetKeyUp(kKeyA));
    m_Input->ClearFrameInput();
    EXPECT_FALSE(m_Input->GetKey(kKeyA));
    EXPECT_FALSE(m_Input->GetKeyDown(kKeyA));
    EXPECT_FALSE(m_Input->GetKeyUp(kKeyA));

    // Held across frames: pressed once, then only held; released once.
    m_Input->RecordKey(kKeyLeft, true);
    m_Input->ClearFrameInput();
    // A repeated down for a key that is already held, as key repeat sends it, is not a new press.
    m_Input->RecordKey(kKeyLeft, true);
    EXPECT_FALSE(m_Input->GetKeyDown(kKeyLeft));
    EXPECT_TRUE(m_Input->GetKey(kKeyLeft));
    // The down state is lost with the first release; the second one changes nothing.
    m_Input->RecordKey(kKeyLeft, false);
    m_Input->RecordKey(kKeyLeft, false);
    EXPECT_TRUE(m_Input->GetKeyUp(kKeyLeft));
    m_Input->ClearFrameInput();
    // Releasing a key that is not held makes no event, so a stray up after the frame ended is not
    // reported as a second release.
    m_Input->RecordKey(kKeyLeft, false);
    EXPECT_FALSE(m_Input->GetKeyUp(kKeyLeft));
}

TEST_F(InputManagerTest, CodesOutsideTheTableAndCodeZeroReadFalse)
{
    // 0 means no key, 570 is one past the table, and the others are far off or negative. The write
    // has to be refused as well as the read, or it would land outside the key state.
    for (int code : {0, 570, -1, 100000})
    {
        m_Input->RecordKey(code, true);
        EXPECT_FALSE(m_Input->GetKeyDown(code)) << code;
        EXPECT_FALSE(m_Input->GetKey(code)) << code;
    }
    // Mouse buttons share the key state from "mouse 0" on; 6 is the last one.
    m_Input->RecordKey(kKeyCodeMouse0 + 6, true);
    EXPECT_TRUE(m_Input->GetMouseButtonDown(6));
    EXPECT_TRUE(m_Input->GetMouseButton(6));
    EXPECT_FALSE(m_Input->GetMouseButtonUp(6));
    // Button 7 would fall on code 330, "joystick button 0", so the button number needs its own
    // range check and not just that of the key table.
    EXPECT_FALSE(m_Input->GetMouseButton(7));
    EXPECT_FALSE(m_Input->GetMouseButton(-1));
    m_Input->RecordKey(kKeyCodeMouse0 + 6, false);
    EXPECT_TRUE(m_Input->GetMouseButtonUp(6));
}

TEST_F(InputManagerTest, TheJoystickTableIgnoresWritesOutsideIt)
{
    // The last cell: rows 0 to 11 are the combined row and eleven joysticks, columns 0 to 27 the
    // axes.
    m_Input->StoreJoystickValue(11, 27, 0.5f);
    EXPECT_EQ(m_Input->ReadJoystickValue(11, 27), 0.5f);
    // Each pair is just outside on one side. The write is dropped and the read gives 0, so the 1.0
    // must not show up anywhere.
    for (auto [row, column] : {std::pair{12, 0}, std::pair{-1, 0}, std::pair{0, 28}, std::pair{0, -1}})
    {
        m_Input->StoreJoystickValue(row, column, 1.0f);
        EXPECT_EQ(m_Input->ReadJoystickValue(row, column), 0.0f);
    }
}

// [SECTION] Default axes and queries by name
TEST_F(InputManagerTest, ResetBuildsTheEighteenDefaultAxes)
{
    struct Row
    {
        const char* name;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        float gravity, dead, sensitivity;
        bool snap, invert;
        int type, axis;
    };
    // Order is part of the contract, since axes are also reached by index. Names repeat on
    // purpose: "Horizontal" is a key axis at index 0 and a joystick axis at index 9, and a query
    // by name considers both.
    const Row rows[] = {
        {"Horizontal", "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0, 0},
        {"Vertical", "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0, 0},
        {"Fire1", "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire2", "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire3", "left shift", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Jump", "space", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Mouse X", "", "", "", "", 0, 0, 0.1f, false, false, 1, 0},
        {"Mouse Y", "", "", "", "", 0, 0, 0.1f, false, false, 1, 1},
        {"Mouse ScrollWheel", "", "", "", "", 0, 0, 0.1f, false, false, 1, 2},
        {"Horizontal", "", "", "", "", 0, 0.19f, 1, false, false, 2, 0},
        {"Vertical", "", "", "", "", 0, 0.19f, 1, false, true, 2, 1},
        {"Fire1", "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire2", "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire3", "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Jump", "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Submit", "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Submit", "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Cancel", "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0, 0},
    };
    m_Input->GetAxes().clear();
    // A leftover axis, so that the count of 18 also proves that Reset replaces the list instead of
    // adding to it.
    m_Input->GetAxes().emplace_back("Extra");
    // Text still being composed is dropped by Reset too.
    m_Input->SetCompositionString("pending");
    m_Input->Reset();
    EXPECT_EQ(m_Input->GetCompositionString().size(), 0u);
    ASSERT_EQ(m_Input->GetAxes().size(), 18u);
    for (size_t i = 0; i < 18; ++i)
    {
        const Row& row = rows[i];
        const InputAxis& axis = m_Input->GetAxes()[i];
        EXPECT_STREQ(axis.GetName().c_str(), row.name) << i;
        EXPECT_STREQ(KeyCodeToName(axis.positiveButton), row.positive) << i;
        EXPECT_STREQ(KeyCodeToName(axis.negativeButton), row.negative) << i;
        EXPECT_STREQ(KeyCodeToName(axis.altPositiveButton), row.altPositive) << i;
        EXPECT_STREQ(KeyCodeToName(axis.altNegativeButton), row.altNegative) << i;
        EXPECT_EQ(axis.gravity, row.gravity) << i;
        EXPECT_EQ(axis.dead, row.dead) << i;
        EXPECT_EQ(axis.sensitivity, row.sensitivity) << i;
        EXPECT_EQ(axis.snap, row.snap) << i;
        EXPECT_EQ(axis.invert, row.invert) << i;
        EXPECT_EQ(axis.type, row.type) << i;
        EXPECT_EQ(axis.axis, row.axis) << i;
        EXPECT_EQ(axis.joyNum, 0) << i;
        // The two sizes are added, so the sum is 0 only if both descriptions are empty.
        EXPECT_EQ(axis.descriptiveName.size() + axis.descriptiveNegativeName.size(), 0u) << i;
    }
}

TEST_F(InputManagerTest, GetAxisRawTakesTheLargestMagnitudeFirstWinningATie)
{
    // Both "Submit" axes are considered: "enter" drives the second one.
    m_Input->RecordKey(KeyNameToCode("enter"), true);
    // The raw values read below are set by the axis updates in this call; recording the key alone
    // does not change them.
    m_Input->AdvanceInputFrame();
    EXPECT_EQ(m_Input->GetAxisRaw("Submit"), 1.0f);
    EXPECT_EQ(m_Input->GetAxisRaw("Cancel"), 0.0f);
    EXPECT_EQ(m_Input->GetAxisRaw("No such axis"), 0.0f);
    // Names are case-sensitive, and an unknown name reads as 0 rather than failing.
    EXPECT_EQ(m_Input->GetAxisRaw("submit"), 0.0f);

    // Three axes of one name that pull in different directions. Each reference is used up before
    // the next emplace_back, so it does not matter whether growing the list moves the elements.
    InputManager::Axes& axes = m_Input->GetAxes();
    axes.clear();
    InputAxis& down = axes.emplace_back("A");
    down.negativeButton = kKeyA;
    InputAxis& up = axes.emplace_back("A");
    up.positiveButton = kKeyD;
    InputAxis& stick = axes.emplace_back("A");
    stick.type = InputAxis::kJoystickAxis;
    stick.dead = 0.19f;
    stick.sensitivity = 1;
    // Stored for joystick 1 while the axis listens to joystick 0: AdvanceInputFrame carries it
    // over to the combined row. Past the dead zone it is worth (0.595 - 0.19) / 0.81 = 0.5.
    m_Input->StoreJoystickValue(1, 0, 0.595f);
    m_Input->RecordKey(kKeyA, true);
    m_Input->RecordKey(kKeyD, true);
    m_Input->AdvanceInputFrame();
    EXPECT_EQ(m_Input->GetAxisRaw("A"), -1.0f);  // a tie of -1 and 1: the first
    // The press events must go before the next advance, or both keys would still count as pressed
    // in it and the first axis would win again with -1.
    m_Input->ClearFrameInput();
    m_Input->RecordKey(kKeyA, false);
    m_Input->RecordKey(kKeyD, false);
    m_Input->AdvanceInputFrame();
    // A key axis reports its raw value (0 now), the joystick axis its value.
    EXPECT_FLOAT_EQ(m_Input->GetAxisRaw("A"), 0.5f);
}

TEST_F(InputManagerTest, GetButtonDownLooksAtTheFourButtonsOfEveryKeyAxisOfTheName)
{
    EXPECT_FALSE(m_Input->GetButtonDown("Jump"));
    // This button belongs to the second "Jump" axis, the first being on "space", so the search
    // cannot stop at the first axis of the name.
    m_Input->RecordKey(KeyNameToCode("joystick button 3"), true);
    EXPECT_TRUE(m_Input->GetButtonDown("Jump"));
    m_Input->ClearFrameInput();
    EXPECT_FALSE(m_Input->GetButtonDown("Jump"));  // held is not down
    // Here the key is the alternative positive button of "Fire2", one of the four that are looked
    // at.
    m_Input->RecordKey(KeyNameToCode("mouse 1"), true);
    EXPECT_TRUE(m_Input->GetButtonDown("Fire2"));
    EXPECT_FALSE(m_Input->GetButtonDown("Fire1"));
    EXPECT_FALSE(m_Input->GetButtonDown("Nothing"));
    EXPECT_FALSE(m_Input->GetButtonDown(nullptr));
}

TEST_F(InputManagerTest, AdvanceInputFrameCombinesTheJoysticksAndUpdatesTheAxes)
{
    m_Input->StoreJoystickValue(0, 5, 0.9f);  // replaced by the rebuild
    // In column 5 the larger magnitude wins and keeps its sign: -0.7 beats 0.6.
    m_Input->StoreJoystickValue(3, 5, -0.7f);
    m_Input->StoreJoystickValue(11, 5, 0.6f);
    m_Input->StoreJoystickValue(1, 0, 0.2f);
    // On a tie the lower joystick stays, so the result is 0.2.
    m_Input->StoreJoystickValue(2, 0, -0.2f);  // not strictly larger
    // The last column, so the combining loop has to run over the full width.
    m_Input->StoreJoystickValue(7, 27, 0.3f);

    // The axes step by the time manager's delta time.
    TimeManager* time = CreateTestObject<TimeManager>();
    ASSERT_NE(time, nullptr);
    // After the reset and one update, this manager's delta time is the fixed 0.02 used in the
    // check below, so the result does not depend on the real clock.
    time->Reset();
    time->ResetClocks(true);
    time->Update();
    // The slot is global. The earlier manager is put back before the temporary one is deleted, so
    // the slot does not keep a dangling pointer.
    GameManager* previous = GetGameManagerIfExists(kTimeManagerSlot);
    SetGameManager(kTimeManagerSlot, time);
    m_Input->RecordKey(kKeyRight, true);
    m_Input->AdvanceInputFrame();
    SetGameManager(kTimeManagerSlot, previous);
    DeleteObjectInternal(time);

    EXPECT_EQ(m_Input->ReadJoystickValue(0, 5), -0.7f);
    EXPECT_EQ(m_Input->ReadJoystickValue(0, 0), 0.2f);
    EXPECT_EQ(m_Input->ReadJoystickValue(0, 27), 0.3f);
    // No joystick wrote to this column, so its combined value is 0.
    EXPECT_EQ(m_Input->ReadJoystickValue(0, 1), 0.0f);
    // One step of the key axis: delta time 0.02 times sensitivity 3 gives 0.06.
    EXPECT_FLOAT_EQ(m_Input->GetAxes()[0].GetValue(), 0.02f * 3);
    // The joystick "Horizontal" reads the combined row: 0.2 is inside its dead zone.
    EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), 1.0f);
    // The raw value is the combined 0.2 as it stands. The axis value is only (0.2 - 0.19) / 0.81,
    // about 0.012, so the key axis wins the query above with its raw 1.
    EXPECT_EQ(m_Input->GetAxes()[9].GetRawValue(), 0.2f);
}

TEST_F(InputManagerTest, ClearingTheStateKeepsOnlyTheMousePosition)
{
    m_Input->RecordKey(kKeyA, true);
    m_Input->RecordKey(kKeyD, true);
    // Ending a frame here leaves d held without a fresh press and turns the release of a that
    // follows into an up event of the new frame.
    m_Input->ClearFrameInput();
    m_Input->RecordKey(kKeyA, false);
    m_Input->StoreJoystickValue(4, 4, 1.0f);
    m_Input->SetMousePosition(Vector2f(5, 6));
    m_Input->SetMouseDelta(Vector2f(1, 1));
    m_Input->SetMouseScrollDelta(Vector2f(2, 2));
    m_Input->AdvanceInputFrame();

    // The end of a frame forgets the frame's events only.
    m_Input->ClearFrameInput();
    // Held keys are a state, not an event, and outlive the frame. Without this a key held down
    // would have to be pressed again in each frame.
    EXPECT_TRUE(m_Input->GetKey(kKeyD));
    EXPECT_FALSE(m_Input->GetKeyUp(kKeyA));
    EXPECT_EQ(m_Input->GetMouseDelta().x, 0.0f);
    EXPECT_EQ(m_Input->GetMouseScrollDelta().y, 0.0f);
    // Joystick values also stay until they are stored again, unlike the mouse and scroll deltas,
    // which describe one frame.
    EXPECT_EQ(m_Input->ReadJoystickValue(4, 4), 1.0f);

    // A new press and a new delta, so that the full clear has frame events to remove as well as
    // held keys.
    m_Input->RecordKey(kKeyA, true);
    m_Input->SetMouseDelta(Vector2f(1, 1));
    m_Input->CheckConsistency();  // clears the whole state
    EXPECT_FALSE(m_Input->GetKey(kKeyD));
    EXPECT_FALSE(m_Input->GetKeyDown(kKeyA));
    EXPECT_EQ(m_Input->ReadJoystickValue(4, 4), 0.0f);
    // The combined row is wiped along with the joystick it was built from; otherwise a joystick 0
    // axis would still see the old value.
    EXPECT_EQ(m_Input->ReadJoystickValue(0, 4), 0.0f);
    EXPECT_EQ(m_Input->GetMouseDelta().x, 0.0f);
    EXPECT_EQ(m_Input->GetMousePosition().x, 5.0f);
    EXPECT_EQ(m_Input->GetMousePosition().y, 6.0f);
    // The advance above gave the first "Horizontal" a raw 1 from the held d, so the axes
    // themselves have to be cleared, not only their inputs.
    for (const InputAxis& axis : m_Input->GetAxes())
    {
        EXPECT_EQ(axis.GetValue(), 0.0f);
        EXPECT_EQ(axis.GetRawValue(), 0.0f);
    }
}

TEST_F(InputManagerTest, AQuitRequestSetsBothFlags)
{
    EXPECT_FALSE(m_Input->IsQuitRequested());
    EXPECT_FALSE(m_Input->IsStopPlayerRequested());
    // A single request raises both flags; both are checked as down first, since a flag that
    // started up would prove nothing.
    m_Input->RequestQuit();
    EXPECT_TRUE(m_Input->IsQuitRequested());
    EXPECT_TRUE(m_Input->IsStopPlayerRequested());
}

TEST_F(InputManagerTest, TheAccessorsAnswerOnlyForAnInputManagerInSlotOne)
{
    // The slot may hold a manager of the test environment, so it is remembered and restored at the
    // end.
    GameManager* previous = GetGameManagerIfExists(kInputManagerSlot);
    SetGameManager(kInputManagerSlot, m_Input);
    EXPECT_EQ(GetInputManagerIfExists(), m_Input);
    EXPECT_EQ(&GetInputManager(), m_Input);
    SetGameManager(kInputManagerSlot, nullptr);
    EXPECT_EQ(GetInputManagerIfExists(), nullptr);
    // A valid manager of the wrong class. The accessor has to check the type and return null
    // rather than cast whatever sits in the slot.
    TimeManager* time = CreateTestObject<TimeManager>();
    SetGameManager(kInputManagerSlot, time);
    EXPECT_EQ(GetInputManagerIfExists(), nullptr);
    // Restored before the time manager is deleted here and before TearDown deletes m_Input, so the
    // slot is not left pointing at either.
    SetGameManager(kInputManagerSlot, previous);
    DeleteObjectInternal(time);
}

// [SECTION] Serialized form
namespace
{
    // "01 0a ff ..." -> bytes; text in quotes stands for its characters.
    std::vector<uint8_t> Hex(const char* text)
    {
        std::vector<uint8_t> bytes;
        for (const char* p = text; *p != 0;)
        {
            // Quoted text is copied character by character, so 'Ab' gives 41 42. There is no
            // escape, which means the text cannot itself contain a quote.
            if (*p == '\'')
            {
                for (++p; *p != 0 && *p != '\''; ++p)
                    bytes.push_back((uint8_t)*p);
                // Steps over the closing quote, but only if there is one: at the end of the string
                // the pointer has to stay on the terminator for the outer loop to stop.
                if (*p != 0)
                    ++p;
                continue;
            }
            if (*p == ' ' || *p == '\n')
            {
                ++p;
                continue;
            }
            // Each byte must be written with two digits, because the pointer moves on by two: "0b"
            // gives 11, while a lone "b" would swallow the character behind it.
            char digits[3] = {p[0], p[1], 0};
            bytes.push_back((uint8_t)strtoul(digits, nullptr, 16));
            p += 2;
        }
        return bytes;
    }

    // One axis: "Ab", descriptions "" and "x", negative "left", positive "a", alternative
    // negative none, alternative positive "space", gravity 3, dead 0.25, sensitivity 2,
    // snap, not inverted, type 2, axis 5, joystick 11.
    const char kLittleEndianImage[] =
        "01 00 00 00"                       // m_Axes: 1 axis
        " 02 00 00 00 'Ab' 00 00"           // m_Name, padded to 4
        " 00 00 00 00"                      // descriptiveName
        " 01 00 00 00 'x' 00 00 00"         // descriptiveNegativeName
        " 04 00 00 00 'left'"               // negativeButton (before the positive one)
        " 01 00 00 00 'a' 00 00 00"         // positiveButton
        " 00 00 00 00"                      // altNegativeButton: none
        " 05 00 00 00 'space' 00 00 00"     // altPositiveButton
        " 00 00 40 40"                      // gravity 3.0
        " 00 00 80 3e"                      // dead 0.25
        " 00 00 00 40"                      // sensitivity 2.0
        " 01 00 00 00"                      // snap, invert, align
        " 02 00 00 00 05 00 00 00 0b 00 00 00";  // type, axis, joyNum
    // Only the four-byte numbers differ from the image above: 3.0 is 0x40400000 and so reads 40 40
    // 00 00 here. Characters, bools and padding are single bytes and stay where they are.
    const char kBigEndianImage[] =
        "00 00 00 01"
        " 00 00 00 02 'Ab' 00 00"
        " 00 00 00 00"
        " 00 00 00 01 'x' 00 00 00"
        " 00 00 00 04 'left'"
        " 00 00 00 01 'a' 00 00 00"
        " 00 00 00 00"
        " 00 00 00 05 'space' 00 00 00"
        " 40 40 00 00"
        " 3e 80 00 00"
        " 40 00 00 00"
        " 01 00 00 00"
        " 00 00 00 02 00 00 00 05 00 00 00 0b";

    // Builds in memory the axis that the two images describe. What is not set here, such as the
    // first description, the alternative negative button and invert, relies on the constructor's
    // values being the ones in the image.
    void FillImageAxis(InputManager& input)
    {
        // The manager starts with its default axes, which would otherwise be written in front of
        // this one.
        input.GetAxes().clear();
        InputAxis& axis = input.GetAxes().emplace_back("Ab");
        axis.descriptiveNegativeName.assign("x");
        axis.negativeButton = kKeyLeft;
        axis.positiveButton = kKeyA;
        // The code of "space", the name that the image stores.
        axis.altPositiveButton = 32;
        axis.gravity = 3;
        axis.dead = 0.25f;
        axis.sensitivity = 2;
        axis.snap = true;
        axis.type = 2;
        axis.axis = 5;
        axis.joyNum = 11;
    }

    void ExpectImageAxis(const InputManager& input)
    {
        // A failed ASSERT returns from this helper only, which is enough to keep the index below
        // from reaching into an empty list.
        ASSERT_EQ(input.GetAxes().size(), 1u);
        const InputAxis& axis = input.GetAxes()[0];
        EXPECT_STREQ(axis.GetName().c_str(), "Ab");
        // The hash is not part of the stored data, so it is right only if reading the name
        // computed it again.
        EXPECT_EQ(axis.GetNameHash(), InputAxis("Ab").GetNameHash());
        EXPECT_EQ(axis.descriptiveName.size(), 0u);
        EXPECT_STREQ(axis.descriptiveNegativeName.c_str(), "x");
        EXPECT_EQ(axis.negativeButton, kKeyLeft);
        EXPECT_EQ(axis.positiveButton, kKeyA);
        EXPECT_EQ(axis.altNegativeButton, 0);
        EXPECT_EQ(axis.altPositiveButton, 32);
        EXPECT_EQ(axis.gravity, 3.0f);
        EXPECT_EQ(axis.dead, 0.25f);
        EXPECT_EQ(axis.sensitivity, 2.0f);
        EXPECT_TRUE(axis.snap);
        EXPECT_FALSE(axis.invert);
        EXPECT_EQ(axis.type, 2);
        EXPECT_EQ(axis.axis, 5);
        EXPECT_EQ(axis.joyNum, 11);
    }

    std::vector<uint8_t> WriteManager(InputManager& input)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToMemory(input, bytes);
        return serializetest::ToVector(bytes);
    }

    // Set swapped when the bytes are in the opposite order to the one WriteManager produces. The
    // result reports whether the read succeeded.
    bool ReadManager(InputManager& input, const std::vector<uint8_t>& bytes, bool swapped = false)
    {
        return ReadObjectFromMemory(input, serializetest::ToDynamicArray(bytes), kNoTransferFlags, nullptr, swapped);
    }

    // A converting read of bytes laid out by tree.
    void ConvertingRead(InputManager& input, const TypeTree& tree, const std::vector<uint8_t>& bytes)
    {
        const dynamic_array<uint8_t> source = serializetest::ToDynamicArray(bytes);
        MemoryCacheReader cacher(source);
        // The transfer walks the layout given by the tree, which need not be the one the class has
        // now. That is how older data can be tested.
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, source.size(), kNoTransferFlags,
                                        input.GetMemoryLabel());
        input.TransferConvertingRead(transfer);
        // Ending exactly at the size shows that the tree accounts for all the bytes: none left
        // over, none read twice.
        EXPECT_EQ(transfer.End(), source.size());
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    }
}

TEST_F(InputManagerTest, TheSerializedFormMatchesTheHandComputedImageInBothByteOrders)
{
    // The image is written out by hand, so an error made the same way in writing and in reading
    // cannot cancel itself out, as it could in a round trip.
    FillImageAxis(*m_Input);
    EXPECT_EQ(WriteManager(*m_Input), Hex(kLittleEndianImage));

    InputManager* copy = CreateTestObject<InputManager>();
    ASSERT_TRUE(ReadManager(*copy, Hex(kLittleEndianImage)));
    ExpectImageAxis(*copy);
    // Writing the copy again also catches a field that was read into the wrong place without being
    // checked above.
    EXPECT_EQ(WriteManager(*copy), Hex(kLittleEndianImage));

    InputManager* swapped = CreateTestObject<InputManager>();
    ASSERT_TRUE(ReadManager(*swapped, Hex(kBigEndianImage), true));
    ExpectImageAxis(*swapped);
    // The swap concerns only the bytes that were read. The loaded object is an ordinary one and
    // writes the same image as the others.
    EXPECT_EQ(WriteManager(*swapped), Hex(kLittleEndianImage));

    DeleteObjectInternal(swapped);
    DeleteObjectInternal(copy);
}

TEST_F(InputManagerTest, TheDefaultAxesRoundTripByteForByte)
{
    const std::vector<uint8_t> bytes = WriteManager(*m_Input);
    InputManager* copy = CreateTestObject<InputManager>();
    // The copy gets a different list first. Both managers start with the same default axes, so
    // without this a read that did nothing would pass.
    FillImageAxis(*copy);
    ASSERT_TRUE(ReadManager(*copy, bytes));
    EXPECT_EQ(copy->GetAxes().size(), 18u);
    EXPECT_EQ(WriteManager(*copy), bytes);
    // Names read from data are hashed again, so look-ups by name work.
    copy->RecordKey(KeyNameToCode("escape"), true);
    // "escape" drives "Cancel", and the query finds the axis by the hash of its name.
    copy->AdvanceInputFrame();
    EXPECT_EQ(copy->GetAxisRaw("Cancel"), 1.0f);
    DeleteObjectInternal(copy);
}

TEST_F(InputManagerTest, AnUnknownKeyNameLoadsAsNoneAndSavesAsEmpty)
{
    std::string image(kLittleEndianImage);
    // The replacement has the same length, so the count of 4 in front of it stays right and the
    // later fields do not move.
    image.replace(image.find("'left'"), 6, "'lefx'");
    ASSERT_TRUE(ReadManager(*m_Input, Hex(image.c_str())));
    ASSERT_EQ(m_Input->GetAxes().size(), 1u);
    // An unknown name does not fail the read; the button is simply left without a key.
    EXPECT_EQ(m_Input->GetAxes()[0].negativeButton, 0);

    std::string saved(kLittleEndianImage);
    // The length prefix and the text, 18 characters of the image, give way to a bare zero length.
    // The unknown name is not remembered, so saving loses it.
    saved.replace(saved.find("04 00 00 00 'left'"), 18, "00 00 00 00");
    EXPECT_EQ(WriteManager(*m_Input), Hex(saved.c_str()));
}

TEST_F(InputManagerTest, ReadingFewerAxesLeavesOnlyThose)
{
    InputManager* source = CreateTestObject<InputManager>();
    // Keeps the first three default axes; the third is renamed so that it can be told from the
    // default "Fire1" which the reader has in the same place.
    source->GetAxes().resize(3);
    source->GetAxes()[2].SetName("Third");
    const std::vector<uint8_t> bytes = WriteManager(*source);
    DeleteObjectInternal(source);

    // The reader starts with more axes than the data has, so the read must shrink the list and not
    // just overwrite its front.
    m_Input->GetAxes().resize(5);
    ASSERT_TRUE(ReadManager(*m_Input, bytes));
    ASSERT_EQ(m_Input->GetAxes().size(), 3u);
    EXPECT_STREQ(m_Input->GetAxes()[0].GetName().c_str(), "Horizontal");
    EXPECT_STREQ(m_Input->GetAxes()[2].GetName().c_str(), "Third");
}

TEST_F(InputManagerTest, TheTreeDescribesVersionTwoWithAxesOfVersionThree)
{
    TypeTree tree;
    GenerateTypeTree(*m_Input, tree);
    const std::string dump = DumpTypeTree(tree).c_str();
    // The buttons appear as strings although the axis holds them as int codes: the stored form
    // uses key names. Converting reads match fields by these names, so a changed name, order or
    // version here is a change of the data format.
    const char* const kExpected =
        "InputManager Base size=-1 version=2 flags=0x8000\n"
        "  vector m_Axes size=-1 flags=0x8000\n"
        "    Array Array size=-1 array flags=0x8000\n"
        "      int size size=4 flags=0x0\n"
        "      InputAxis data size=-1 version=3 flags=0x8000\n"
        "        string m_Name size=-1 flags=0x4000\n"
        "          Array Array size=-1 array flags=0x1\n"
        "            int size size=4 flags=0x1\n"
        "            char data size=1 flags=0x1\n"
        "        string descriptiveName size=-1 flags=0x4000\n"
        "          Array Array size=-1 array flags=0x1\n"
        "            int size size=4 flags=0x1\n"
        "            char data size=1 flags=0x1\n"
        "        string descriptiveNegativeName size=-1 flags=0x4000\n"
        "          Array Array size=-1 array flags=0x1\n"
        "            int size size=4 flags=0x1\n"
        "            char data size=1 flags=0x1\n"
        "        string negativeButton size=-1 flags=0x4000\n"
        "          Array Array size=-1 array flags=0x1\n"
        "            int size size=4 flags=0x1\n"
        "            char data size=1 flags=0x1\n"
        "        string positiveButton size=-1 flags=0x4000\n"
        "          Array Array size=-1 array flags=0x1\n"
        "            int size size=4 flags=0x1\n"
        "            char data size=1 flags=0x1\n"
        "        string altNegativeButton size=-1 flags=0x4000\n"
        "          Array Array size=-1 array flags=0x1\n"
        "            int size size=4 flags=0x1\n"
        "            char data size=1 flags=0x1\n"
        "        string altPositiveButton size=-1 flags=0x4000\n"
        "          Array Array size=-1 array flags=0x1\n"
        "            int size size=4 flags=0x1\n"
        "            char data size=1 flags=0x1\n"
        "        float gravity size=4 flags=0x0\n"
        "        float dead size=4 flags=0x0\n"
        "        float sensitivity size=4 flags=0x0\n"
        "        bool snap size=1 flags=0x0\n"
        "        bool invert size=1 flags=0x4000\n"
        "        int type size=4 flags=0x0\n"
        "        int axis size=4 flags=0x0\n"
        "        int joyNum size=4 flags=0x0\n";
    EXPECT_EQ(dump, kExpected);
}

TEST_F(InputManagerTest, VersionOneDataGainsTheUIAxes)
{
    InputManager* source = CreateTestObject<InputManager>();
    // Two axes are enough, and neither is a "Submit" or "Cancel", so those can only come from the
    // upgrade.
    source->GetAxes().resize(2);
    TypeTree tree;
    GenerateTypeTree(*source, tree);
    const std::vector<uint8_t> bytes = WriteManager(*source);
    DeleteObjectInternal(source);

    // Current data reads back as stored.
    ConvertingRead(*m_Input, tree, bytes);
    ASSERT_EQ(m_Input->GetAxes().size(), 2u);

    // The same data stored by version 1 of the class.
    ASSERT_EQ(tree.Nodes()[0].version, 2);
    // Only the version in the tree changes while the bytes stay the same, so the extra axes are
    // decided by the version alone.
    tree.Nodes()[0].version = 1;
    ConvertingRead(*m_Input, tree, bytes);
    const char* const kNames[] = {"Horizontal", "Vertical", "Submit", "Submit", "Cancel"};
    // The two stored axes plus three added ones. The two that m_Input held from the first read are
    // replaced; otherwise there would be seven.
    ASSERT_EQ(m_Input->GetAxes().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_STREQ(m_Input->GetAxes()[i].GetName().c_str(), kNames[i]) << i;
    // The second "Submit", on "enter". The added axes match the last three of the default list,
    // including their order.
    EXPECT_EQ(m_Input->GetAxes()[3].positiveButton, KeyNameToCode("enter"));
    EXPECT_EQ(m_Input->GetAxes()[4].altPositiveButton, KeyNameToCode("joystick button 1"));
}

TEST_F(InputManagerTest, AConvertingReadConvertsAxisFieldsByName)
{
    FillImageAxis(*m_Input);
    TypeTree tree;
    // The tree comes from the same class as the reader, so all fields are found under their own
    // names. This checks the matching itself, string to key code included.
    GenerateTypeTree(*m_Input, tree);
    const std::vector<uint8_t> bytes = WriteManager(*m_Input);

    InputManager* copy = CreateTestObject<InputManager>();
    ConvertingRead(*copy, tree, bytes);
    // The copy began with the default axes, so a field that the read failed to match would not
    // hold the image's value by chance.
    ExpectImageAxis(*copy);
    DeleteObjectInternal(copy);
}

}  // namespace input_manager_tests
