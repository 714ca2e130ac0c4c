// The touch slots and their publication, the touches the host delivers to views, and the
// acceleration store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Host/HostDeviceProfile.h"
#include "Platform/Host/HostInput.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostTouch.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"

namespace host_touch_input_tests
{

namespace
{
    // The main view of a 320 x 568 point screen rendered at 640 x 1136 pixels.
    class HostTouchInput : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            host::ResetDeviceProfile();
            ResetTouchCapabilities();
            ResetTouchInput();
            SetTouchScreenSize(640, 1136);
            SetTouchMainView(&m_Main);
        }
        void TearDown() override
        {
            for (const host::View* view : {&m_Main, &m_Child})
                SetViewTouchProcessing(view, 2);
            SetTouchMainView(nullptr);
            ShutdownInput();
            host::ResetDeviceProfile();
            ResetTouchCapabilities();
            host::ResetInjectedTouches();
            host::RunLoop::Main().Reset();
        }

        host::Touch Finger(uint64_t id, int32_t phase, double x = 0, double y = 0, double time = 0)
        {
            host::Touch t;
            t.identity = id;
            t.phase = phase;
            t.view = &m_Main;
            t.location = t.previousLocation = host::Point{x, y};
            t.timestamp = time;
            return t;
        }

        // One callback whose allTouches is its own touches plus others.
        static void Callback(std::vector<host::Touch> touches, std::vector<host::Touch> others = {})
        {
            std::vector<const host::Touch*> own, all;
            for (const host::Touch& t : touches)
                own.push_back(&t);
            all = own;
            for (const host::Touch& t : others)
                all.push_back(&t);
            UpdateTouches(host::TouchSet{own.data(), (int)own.size()}, host::TouchSet{all.data(), (int)all.size()});
        }

        static TouchRecord Published(int index)
        {
            TouchRecord record = {};
            EXPECT_TRUE(GetTouchRecord(index, record)) << index;
            return record;
        }

        static std::vector<int> PublishedPhases()
        {
            std::vector<int> phases;
            for (int i = 0; i < GetTouchCount(); ++i)
                phases.push_back(Published(i).phase);
            return phases;
        }

        host::View m_Main{host::MakeRect(0, 0, 320, 568)};
        host::View m_Child{host::MakeRect(10, 20, 100, 100)};
    };
}

TEST_F(HostTouchInput, ABeginAndEndBeforeOnePublicationArePublishedInTurn)
{
    Callback({Finger(7, host::kTouchPhaseBegan, 10, 10, 1.0)});
    Callback({Finger(7, host::kTouchPhaseEnded, 30, 10, 1.1)});
    PublishTouches();
    EXPECT_EQ(PublishedPhases(), std::vector<int>{TouchRecord::kBegan});

    PublishTouches();
    ASSERT_EQ(PublishedPhases(), std::vector<int>{TouchRecord::kEnded});
    EXPECT_EQ(Published(0).deltaPosition[0], 0.0f);
    EXPECT_EQ(Published(0).deltaPosition[1], 0.0f);

    PublishTouches();
    EXPECT_EQ(GetTouchCount(), 0) << "the slot is free";
}

TEST_F(HostTouchInput, AFingerWithoutEventsIsStationary)
{
    Callback({Finger(1, host::kTouchPhaseBegan, 10, 10)});
    PublishTouches();
    host::Touch moved = Finger(1, host::kTouchPhaseMoved, 20, 10);
    moved.previousLocation = host::Point{10, 10};
    Callback({moved});
    PublishTouches();
    EXPECT_EQ(Published(0).phase, TouchRecord::kMoved);
    EXPECT_EQ(Published(0).deltaPosition[0], 20.0f);

    PublishTouches();
    EXPECT_EQ(Published(0).phase, TouchRecord::kStationary);
    EXPECT_EQ(Published(0).deltaPosition[0], 0.0f);
    EXPECT_EQ(Published(0).position[0], 40.0f) << "stays where it was";
}

TEST_F(HostTouchInput, ATouchMissingFromAnotherCallbacksEventIsCancelled)
{
    Callback({Finger(1, host::kTouchPhaseBegan), Finger(2, host::kTouchPhaseBegan)});
    PublishTouches();
    Callback({Finger(2, host::kTouchPhaseMoved)});  // finger 1 is gone from allTouches
    PublishTouches();
    EXPECT_EQ(PublishedPhases(), (std::vector<int>{TouchRecord::kCancelled, TouchRecord::kMoved}));
    EXPECT_EQ(CountActiveNonIndirectTouches(), 1);
}

TEST_F(HostTouchInput, AllTouchesInAnotherOrderCancelOnlyTheMissingOne)
{
    Callback({Finger(1, host::kTouchPhaseBegan), Finger(2, host::kTouchPhaseBegan), Finger(3, host::kTouchPhaseBegan),
              Finger(4, host::kTouchPhaseBegan)});
    PublishTouches();
    // The system lists them backwards and has forgotten finger 2.
    Callback({Finger(4, host::kTouchPhaseMoved)}, {Finger(3, host::kTouchPhaseStationary), Finger(1, host::kTouchPhaseStationary)});
    PublishTouches();
    EXPECT_EQ(PublishedPhases(), (std::vector<int>{TouchRecord::kStationary, TouchRecord::kCancelled,
                                                   TouchRecord::kStationary, TouchRecord::kMoved}));
}

// Callbacks that bring the same full list again check only the touches they update; the
// answer must stay that of a full check.
TEST_F(HostTouchInput, ARepeatedListStillCancelsWhatItLacks)
{
    host::Touch a = Finger(1, host::kTouchPhaseBegan), b = Finger(2, host::kTouchPhaseBegan);
    const host::Touch* list[2] = {&a, &b};
    const host::TouchSet all{list, 2};
    UpdateTouches(host::TouchSet{&list[0], 1}, all);
    UpdateTouches(host::TouchSet{&list[1], 1}, all);
    // A touch the unchanged list lacks, twice in its callback: one slot, cancelled.
    host::Touch stray = Finger(9, host::kTouchPhaseBegan);
    const host::Touch* strayList[2] = {&stray, &stray};
    UpdateTouches(host::TouchSet{strayList, 2}, all);
    PublishTouches();
    EXPECT_EQ(PublishedPhases(), (std::vector<int>{TouchRecord::kBegan, TouchRecord::kBegan, TouchRecord::kCancelled}));

    // The same list object now holds another touch in place of finger 2.
    a.phase = host::kTouchPhaseMoved;
    b.identity = 3;
    UpdateTouches(host::TouchSet{&list[0], 1}, all);
    PublishTouches();
    EXPECT_EQ(PublishedPhases(), (std::vector<int>{TouchRecord::kMoved, TouchRecord::kCancelled}));
}

TEST_F(HostTouchInput, MovedThenStationaryInOneFrameStaysMoved)
{
    Callback({Finger(1, host::kTouchPhaseBegan)});
    PublishTouches();
    Callback({Finger(1, host::kTouchPhaseMoved)});
    Callback({Finger(1, host::kTouchPhaseStationary)});
    PublishTouches();
    EXPECT_EQ(PublishedPhases(), std::vector<int>{TouchRecord::kMoved});

    // And a stationary then moved frame turns moved.
    Callback({Finger(1, host::kTouchPhaseStationary)});
    Callback({Finger(1, host::kTouchPhaseMoved)});
    PublishTouches();
    EXPECT_EQ(PublishedPhases(), std::vector<int>{TouchRecord::kMoved});
}

TEST_F(HostTouchInput, MovesInOneFrameAddUpTheirDeltas)
{
    Callback({Finger(1, host::kTouchPhaseBegan, 0, 284, 2.0)});
    PublishTouches();
    host::Touch a = Finger(1, host::kTouchPhaseMoved, 10, 284, 2.25);
    a.previousLocation = host::Point{0, 284};
    host::Touch b = Finger(1, host::kTouchPhaseMoved, 30, 284, 2.5);
    b.previousLocation = host::Point{10, 284};
    Callback({a});
    Callback({b});
    PublishTouches();
    const TouchRecord r = Published(0);
    EXPECT_EQ(r.deltaPosition[0], 60.0f);
    EXPECT_EQ(r.deltaPosition[1], 0.0f);
    EXPECT_FLOAT_EQ(r.deltaTime, 0.5f);
}

TEST_F(HostTouchInput, TimeGoingBackwardsAddsNoTime)
{
    Callback({Finger(1, host::kTouchPhaseBegan, 0, 0, 5.0)});
    PublishTouches();
    Callback({Finger(1, host::kTouchPhaseMoved, 0, 0, 4.0)});
    PublishTouches();
    EXPECT_EQ(Published(0).deltaTime, 0.0f);
}

TEST_F(HostTouchInput, PointsAreConvertedToEnginePixelsFromTheBottomLeft)
{
    Callback({Finger(1, host::kTouchPhaseBegan, 160, 0)});
    PublishTouches();
    const TouchRecord r = Published(0);
    EXPECT_EQ(r.position[0], 320.0f);
    EXPECT_EQ(r.position[1], 1136.0f);
    EXPECT_EQ(r.rawPosition[0], 160.0f);
    EXPECT_EQ(r.rawPosition[1], 0.0f);
    EXPECT_EQ(r.fingerId, 0);
}

// Both points of a touch are converted at once; each axis keeps the single-precision
// steps of one point at a time, and an empty side gives 0 on that axis only.
TEST_F(HostTouchInput, ConversionKeepsEachAxisApart)
{
    const struct
    {
        double width, height, x, y, previousX, previousY;
    } cases[] = {
        {320, 568, 100.3, 17.7, 99.1, 20.9},
        {0, 568, 100.3, 17.7, 99.1, 20.9},
        {320, 0, 100.3, 17.7, 99.1, 20.9},
        {0, 0, 5, 5, 1, 1},
    };
    for (const auto& c : cases)
    {
        host::View view{host::MakeRect(0, 0, c.width, c.height)};
        host::Touch t = Finger(1, host::kTouchPhaseBegan, c.x, c.y);
        t.view = &view;
        t.previousLocation = host::Point{c.previousX, c.previousY};
        Callback({t});
        PublishTouches();
        const float w = (float)c.width, h = (float)c.height;
        const float x = w != 0.0f ? 640.0f * ((float)c.x / w) : 0.0f;
        const float y = h != 0.0f ? 1136.0f * (1.0f - (float)c.y / h) : 0.0f;
        const float px = w != 0.0f ? 640.0f * ((float)c.previousX / w) : 0.0f;
        const float py = h != 0.0f ? 1136.0f * (1.0f - (float)c.previousY / h) : 0.0f;
        const TouchRecord r = Published(0);
        EXPECT_EQ(r.position[0], x) << c.width << " x " << c.height;
        EXPECT_EQ(r.position[1], y) << c.width << " x " << c.height;
        EXPECT_EQ(r.deltaPosition[0], x - px) << c.width << " x " << c.height;
        EXPECT_EQ(r.deltaPosition[1], y - py) << c.width << " x " << c.height;
        EXPECT_EQ(r.rawPosition[0], (float)c.x);
        ResetTouchInput();
    }
}

TEST_F(HostTouchInput, ViewModesDropOrRelocateTouches)
{
    m_Main.AddSubview(&m_Child);
    host::Touch inChild = Finger(1, host::kTouchPhaseBegan, 5, 5);
    inChild.view = &m_Child;

    SetViewTouchProcessing(&m_Child, 0);
    Callback({inChild});
    PublishTouches();
    EXPECT_EQ(GetTouchCount(), 0) << "mode 0 never reaches a slot";

    SetViewTouchProcessing(&m_Child, 1);
    Callback({inChild});
    PublishTouches();
    ASSERT_EQ(GetTouchCount(), 1);
    EXPECT_EQ(Published(0).rawPosition[0], 15.0f) << "located in the main view";
    EXPECT_EQ(Published(0).rawPosition[1], 25.0f);
    EXPECT_EQ(Published(0).position[0], 30.0f);
    m_Child.RemoveFromSuperview();
}

TEST_F(HostTouchInput, The129thTouchIsRefused)
{
    std::vector<host::Touch> fingers;
    for (uint64_t id = 1; id <= 129; ++id)
        fingers.push_back(Finger(id, host::kTouchPhaseBegan));
    threads_test::LogCapture log;
    Callback(fingers);
    PublishTouches();
    EXPECT_EQ(GetTouchCount(), 128);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Out of free touches!"), std::string::npos);
    EXPECT_EQ(Published(127).fingerId, 127);
}

TEST_F(HostTouchInput, PressureIsReadOnlyWhereTheDeviceSensesIt)
{
    struct Case
    {
        bool forceTouch;
        int32_t type;
        float pressure, maximum;
    };
    const Case cases[] = {
        {false, host::kTouchTypeDirect, 1.0f, 1.0f},
        {true, host::kTouchTypeDirect, 0.5f, 6.0f},
        {false, host::kTouchTypeStylus, 0.5f, 6.0f},
    };
    for (const Case& c : cases)
    {
        host::DeviceProfile profile;
        profile.forceTouch = c.forceTouch;
        host::SetDeviceProfile(profile);
        ResetTouchCapabilities();
        ResetTouchInput();
        host::Touch t = Finger(1, host::kTouchPhaseBegan);
        t.type = c.type;
        t.force = 0.5;
        t.maximumPossibleForce = 6.0;
        t.altitudeAngle = 1.0;
        t.azimuthAngle = 2.0;
        Callback({t});
        PublishTouches();
        const TouchRecord r = Published(0);
        EXPECT_EQ(r.pressure, c.pressure) << c.forceTouch << " " << c.type;
        EXPECT_EQ(r.maximumPossiblePressure, c.maximum) << c.forceTouch << " " << c.type;
        EXPECT_EQ(r.altitudeAngle, 0.0f);
        EXPECT_EQ(r.azimuthAngle, 0.0f);
        EXPECT_EQ(IsTouchPressureSupported(), c.forceTouch);
    }
}

TEST_F(HostTouchInput, OlderSystemsReadNeitherTypeNorRadius)
{
    host::DeviceProfile profile;
    profile.systemVersion = "7.1";
    host::SetDeviceProfile(profile);
    ResetTouchCapabilities();
    host::Touch t = Finger(1, host::kTouchPhaseBegan);
    t.type = host::kTouchTypeIndirect;
    t.majorRadius = 8.0;
    Callback({t});
    PublishTouches();
    EXPECT_EQ(Published(0).type, TouchRecord::kDirect);
    EXPECT_EQ(Published(0).radius, 0.0f);
}

TEST_F(HostTouchInput, FingersDownSkipIndirectEndedAndCancelledTouches)
{
    host::Touch indirect = Finger(2, host::kTouchPhaseBegan);
    indirect.type = host::kTouchTypeIndirect;
    indirect.majorRadius = 8.0;
    Callback({Finger(1, host::kTouchPhaseBegan), indirect, Finger(3, host::kTouchPhaseBegan),
              Finger(4, host::kTouchPhaseBegan)});
    PublishTouches();
    EXPECT_EQ(CountActiveNonIndirectTouches(), 3);
    EXPECT_EQ(Published(1).radius, 8.0f);
    Callback({Finger(3, host::kTouchPhaseEnded), Finger(4, host::kTouchPhaseCancelled)},
             {Finger(1, host::kTouchPhaseStationary), indirect});
    PublishTouches();
    EXPECT_EQ(PublishedPhases(), (std::vector<int>{TouchRecord::kStationary, TouchRecord::kStationary,
                                                   TouchRecord::kEnded, TouchRecord::kCancelled}));
    EXPECT_EQ(CountActiveNonIndirectTouches(), 1);
}

// The slot search tries the slot after the last one it found first; callbacks in any
// order, and a touch that begins again after ending in the same frame, must still find
// the slots a search from the start finds.
TEST_F(HostTouchInput, EachFingerKeepsItsSlotWhateverTheOrderOfCallbacks)
{
    Callback({Finger(1, host::kTouchPhaseBegan), Finger(2, host::kTouchPhaseBegan), Finger(3, host::kTouchPhaseBegan),
              Finger(4, host::kTouchPhaseBegan)});
    PublishTouches();
    const std::vector<host::Touch> all = {Finger(1, host::kTouchPhaseStationary), Finger(2, host::kTouchPhaseStationary),
                                          Finger(3, host::kTouchPhaseStationary), Finger(4, host::kTouchPhaseStationary)};
    for (uint64_t id : {3, 1, 4, 2, 2, 3})
    {
        std::vector<host::Touch> others;
        for (const host::Touch& t : all)
            if (t.identity != id)
                others.push_back(t);
        Callback({Finger(id, host::kTouchPhaseMoved, 10.0 * (double)id, 284)}, others);
    }
    PublishTouches();
    ASSERT_EQ(GetTouchCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Published(i).fingerId, i);
        EXPECT_EQ(Published(i).phase, TouchRecord::kMoved) << i;
        EXPECT_EQ(Published(i).position[0], 20.0f * (float)(i + 1)) << i;
    }
}

TEST_F(HostTouchInput, ATouchBeginningAgainAfterItsEndInOneFrameTakesANewSlot)
{
    Callback({Finger(1, host::kTouchPhaseBegan), Finger(2, host::kTouchPhaseBegan)});
    PublishTouches();
    Callback({Finger(2, host::kTouchPhaseMoved)}, {Finger(1, host::kTouchPhaseStationary)});
    Callback({Finger(1, host::kTouchPhaseMoved)}, {Finger(2, host::kTouchPhaseStationary)});
    Callback({Finger(2, host::kTouchPhaseEnded)}, {Finger(1, host::kTouchPhaseStationary)});
    Callback({Finger(1, host::kTouchPhaseMoved)}, {Finger(2, host::kTouchPhaseEnded)});
    // The slot after the last one found is finger 2's ended one.
    Callback({Finger(2, host::kTouchPhaseBegan, 100, 284)}, {Finger(1, host::kTouchPhaseStationary)});
    PublishTouches();
    EXPECT_EQ(PublishedPhases(), (std::vector<int>{TouchRecord::kMoved, TouchRecord::kEnded, TouchRecord::kBegan}));
    EXPECT_EQ(Published(2).fingerId, 2);
    EXPECT_EQ(Published(2).position[0], 200.0f);
    PublishTouches();
    EXPECT_EQ(PublishedPhases(), (std::vector<int>{TouchRecord::kStationary, TouchRecord::kStationary}));
    EXPECT_EQ(Published(1).fingerId, 2);
}

TEST_F(HostTouchInput, AFreedSlotIsTakenByTheNextFinger)
{
    Callback({Finger(1, host::kTouchPhaseBegan), Finger(2, host::kTouchPhaseBegan)});
    PublishTouches();
    Callback({Finger(1, host::kTouchPhaseEnded)}, {Finger(2, host::kTouchPhaseStationary)});
    PublishTouches();
    PublishTouches();
    Callback({Finger(3, host::kTouchPhaseBegan)}, {Finger(2, host::kTouchPhaseStationary)});
    PublishTouches();
    ASSERT_EQ(GetTouchCount(), 2);
    EXPECT_EQ(Published(0).fingerId, 0) << "finger 3 in slot 0";
    EXPECT_EQ(Published(0).phase, TouchRecord::kBegan);
    EXPECT_EQ(Published(1).fingerId, 1);
}

TEST_F(HostTouchInput, InjectedTouchesReachTheViewAtTheNextRunLoopTurnThroughItsSuperview)
{
    struct Receiver : host::View
    {
        using host::View::View;
        void TouchesBegan(const host::TouchSet& touches, const host::Event& event) override
        {
            UpdateTouches(touches, event.allTouches);
        }
        void TouchesMoved(const host::TouchSet& touches, const host::Event& event) override
        {
            UpdateTouches(touches, event.allTouches);
        }
    };
    Receiver main(host::MakeRect(0, 0, 320, 568));
    host::View child(host::MakeRect(0, 0, 50, 50));
    main.AddSubview(&child);
    SetTouchMainView(&main);

    host::Touch a = Finger(1, host::kTouchPhaseBegan, 160, 0);
    a.view = &main;
    host::Touch b = Finger(2, host::kTouchPhaseBegan, 1, 1);
    b.view = &child;
    host::InjectTouches(host::kTouchesBegan, &a, 1);
    host::InjectTouches(host::kTouchesBegan, &b, 1);
    PublishTouches();
    EXPECT_EQ(GetTouchCount(), 0) << "nothing before the run loop takes the input";

    EXPECT_EQ(host::RunLoop::Main().AcceptInput(), 2);
    PublishTouches();
    ASSERT_EQ(GetTouchCount(), 2);
    EXPECT_EQ(Published(0).position[1], 1136.0f);

    // The host's event still holds the first finger while the second moves.
    b.phase = host::kTouchPhaseMoved;
    host::InjectTouches(host::kTouchesMoved, &b, 1);
    host::RunLoop::Main().AcceptInput();
    PublishTouches();
    EXPECT_EQ(PublishedPhases(), (std::vector<int>{TouchRecord::kStationary, TouchRecord::kMoved}));
    main.RemoveFromSuperview();
    child.RemoveFromSuperview();
    SetTouchMainView(&m_Main);
}

// [SECTION] Acceleration events
TEST_F(HostTouchInput, AccelerationSamplesCarryTheirTimeSinceTheLastOne)
{
    AddAccelerationEvent(1, 2, 3, 0.5);
    AddAccelerationEvent(4, 5, 6, 0.75);
    AccelerationEvent out[4] = {};
    ASSERT_EQ(CopyAccelerationEvents(out, 4), 2);
    EXPECT_EQ(out[0].x, 1.0f);
    EXPECT_EQ(out[0].deltaTime, 0.0f) << "the first sample";
    EXPECT_EQ(out[1].z, 6.0f);
    EXPECT_EQ(out[1].deltaTime, 0.25f);
    float last[3];
    GetLastAcceleration(last);
    EXPECT_EQ(last[1], 5.0f);
    EXPECT_EQ(CopyAccelerationEvents(nullptr, 4), 0);
}

TEST_F(HostTouchInput, AFrameKeepsAtMost120SamplesAndTheNextStartsAfresh)
{
    for (int i = 0; i < 130; ++i)
        AddAccelerationEvent((float)i, 0, 0, 1.0 + i);
    AccelerationEvent out[130];
    ASSERT_EQ(CopyAccelerationEvents(out, 130), 120);
    EXPECT_EQ(out[119].x, 119.0f) << "later samples are not kept";
    float last[3];
    GetLastAcceleration(last);
    EXPECT_EQ(last[0], 129.0f) << "but the last acceleration is";

    PublishTouches();
    AddAccelerationEvent(7, 0, 0, 200.5);
    ASSERT_EQ(CopyAccelerationEvents(out, 130), 1);
    EXPECT_EQ(out[0].x, 7.0f);
    EXPECT_EQ(out[0].deltaTime, 70.5f);
}

TEST(HostHitTest, ATouchLandsOnTheFrontmostShownViewThatHoldsIt)
{
    host::View root(host::MakeRect(0, 0, 100, 100));
    host::View back(host::MakeRect(10, 10, 50, 50));
    host::View front(host::MakeRect(30, 30, 50, 50));
    host::View inner(host::MakeRect(5, 5, 10, 10));  // in front's coordinates: 35..45 in root's
    host::View hidden(host::MakeRect(0, 0, 100, 100));
    root.AddSubview(&back);
    root.AddSubview(&front);
    front.AddSubview(&inner);
    root.AddSubview(&hidden);
    hidden.SetHidden(true);
    struct Case
    {
        double x, y;
        const host::View* expected;
    };
    const Case cases[] = {
        {5, 5, &root},      // in no subview
        {15, 15, &back},    // back only
        {40, 40, &inner},   // front's subview, found through front
        {50, 50, &front},   // both: the later one is in front
        {99.5, 99.5, &root},
        {100, 50, nullptr}, // outside the root's bounds
        {-1, 50, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::HitTestView(&root, host::Point{c.x, c.y}), c.expected) << c.x << ", " << c.y;
    // A subview's own bounds origin shifts what its frame holds.
    front.SetBounds(host::MakeRect(100, 100, 50, 50));
    EXPECT_EQ(host::HitTestView(&root, host::Point{40, 40}), &front) << "inner now sits at 105..115 in front's bounds";
    EXPECT_EQ(host::HitTestView(nullptr, host::Point{1, 1}), nullptr);
    root.SetHidden(true);
    EXPECT_EQ(host::HitTestView(&root, host::Point{5, 5}), nullptr);
}

}  // namespace host_touch_input_tests
