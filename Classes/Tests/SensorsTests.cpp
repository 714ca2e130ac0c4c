// Sensors and game controllers: orientation remaps, the motion manager's start, poll and
// stop, accelerometer samples from the motion queue's thread, controller buttons with
// their aggregates, the pause button and controller names.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Classes/Tests/Support/PlayerRecording.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/Host/HostAssertion.h"
#include "Classes/Morva/SystemServices.h"
#include "Platform/Host/HostInput.h"
#include "Platform/Host/HostSensors.h"
#include "Platform/Host/HostShell.h"

namespace sensors_tests
{

namespace
{
    // Drives the sensor, controller and location code with simulated host devices and compares
    // what comes out with the expected values. A typical test sets up the host, injects samples or
    // presses buttons, calls a start or poll function and then reads the recorded player calls,
    // key states or axes. The recording, the controllers and the motion manager are shared by the
    // whole process, so the fixture resets them around its tests. The SensorRemaps tests pass
    // their input directly and do without the fixture.
    class Sensors : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerRecordingReset();
            // The button assertion test expects exactly one failure at index 0, so failures left
            // by earlier tests must be gone.
            HostClearAssertionFailures();
            GyroscopeEnabled = false;  // as the process entry leaves it
            // A default value brings back what a test may have switched off. The test without an
            // accelerometer relies on this and restores nothing itself, and the same goes for the
            // framework switch on the next line.
            host::SetMotionAvailability(host::MotionAvailability());
            host::SetGameControllerFrameworkPresent(true);
            host::DisconnectAllGameControllers();
            ResetControllers();
        }
        void TearDown() override
        {
            // Runs for tests that never started motion too, so stopping without a manager has to
            // be allowed.
            SensorsStopMotion();
            host::DisconnectAllGameControllers();
            ResetControllers();
            GyroscopeEnabled = false;
            PlayerRecordingReset();
        }
    };

    // Keeps the calls whose names begin with "Set", in recorded order. It covers the whole
    // recording, so a test that wants only the latest poll clears the recording first.
    std::vector<std::string> MotionCalls()
    {
        std::vector<std::string> out;
        for (const std::string& call : PlayerRecordingCalls())
            if (call.rfind("Set", 0) == 0)
                out.push_back(call);
        return out;
    }
}

TEST(SensorRemaps, VectorsFollowTheContentOrientation)
{
    struct Case
    {
        int32_t orientation;
        float x, y;
    };
    // (1, 0) and (0, 1) in each orientation.
    const Case unitX[] = {{1, 1, 0}, {2, -1, 0}, {3, 0, 1}, {4, 0, -1}, {0, 1, 0}};
    // Orientation 1 and the value 0 leave the vector alone, 2 negates it, and 3 and 4 are opposite
    // quarter turns.
    for (const Case& c : unitX)
    {
        float x = 1, y = 0;
        RemapSensorVector(c.orientation, x, y);
        EXPECT_EQ(x, c.x) << c.orientation;
        EXPECT_EQ(y, c.y) << c.orientation;
    }
    // The second vector tells a rotation from a plain swap: (1, 0) to (0, 1) fits both, but only a
    // rotation takes (0, 1) to (-1, 0).
    float x = 0, y = 1;
    RemapSensorVector(3, x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 0);

    // The switch is global and no fixture resets it, so it is set back at the end. The check in
    // between must be an EXPECT, because a failed ASSERT would leave the test with the switch
    // still off.
    RemapSensorsToOrientation = false;
    x = 1, y = 0;
    RemapSensorVector(3, x, y);
    EXPECT_EQ(x, 1);
    RemapSensorsToOrientation = true;
}

TEST(SensorRemaps, HeadingsAndAttitudes)
{
    // The orientations 4, 3, 2 and 1 add 270, 90, 180 and 0 degrees. Starting from 10, no sum
    // reaches 360, so wrapping is not exercised here.
    EXPECT_DOUBLE_EQ(RemapHeading(4, 10), 280);
    EXPECT_DOUBLE_EQ(RemapHeading(3, 10), 100);
    EXPECT_DOUBLE_EQ(RemapHeading(2, 10), 190);
    EXPECT_DOUBLE_EQ(RemapHeading(1, 10), 10);

    // The identity turns into the orientation's own quaternion; any q is q x r.
    for (int32_t orientation = 2; orientation <= 4; ++orientation)
    {
        // The real part comes last, so this is the identity rotation.
        double q[4] = {0, 0, 0, 1};
        RemapSensorAttitude(orientation, q);
        // The rows belong to orientations 2 to 4, hence the index minus 2. 0.70710677 is the root
        // of one half rounded to single precision; the full double value differs by more than
        // EXPECT_DOUBLE_EQ allows.
        const double expected[3][4] = {{0, 0, 1, 0}, {0, 0, 0.70710677, -0.70710677}, {0, 0, -0.70710677, -0.70710677}};
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(q[i], expected[orientation - 2][i]) << orientation << " " << i;
    }
    // (1, 0, 0, 0) x (0, 0, 1, 0): i * k = -j.
    double q[4] = {1, 0, 0, 0};
    RemapSensorAttitude(2, q);
    EXPECT_DOUBLE_EQ(q[0], 0);
    // The sign fixes the order of the factors: k * i would give +j and therefore +1 here.
    EXPECT_DOUBLE_EQ(q[1], -1);
    EXPECT_DOUBLE_EQ(q[2], 0);
    EXPECT_DOUBLE_EQ(q[3], 0);
    // The squares add up to 0.95, so this is not a unit quaternion. If orientation 1 normalised
    // its input, 0.3 would change.
    double unchanged[4] = {0.1, 0.2, 0.3, 0.9};
    RemapSensorAttitude(1, unchanged);
    EXPECT_DOUBLE_EQ(unchanged[2], 0.3);
}

TEST(SensorRemaps, AccelerometerIntervalIsTheInverseFrequencyInSinglePrecision)
{
    // The division is done in single precision on both sides, so exact equality can be asked for.
    EXPECT_EQ(AccelerometerUpdateInterval(60), 1.0f / 60.0f);
    EXPECT_EQ(AccelerometerUpdateInterval(1), 1.0f);
    // Zero and negative frequencies give an interval of 0 instead of a division by zero or a
    // negative time.
    EXPECT_EQ(AccelerometerUpdateInterval(0), 0.0f);
    EXPECT_EQ(AccelerometerUpdateInterval(-5), 0.0f);
}

TEST_F(Sensors, WithoutAMotionManagerThePollGivesZerosAndTheIdentity)
{
    SensorsPollGyro();
    // The whole list is compared, so the order of the five calls counts as well. The attitude
    // falls back to the identity and not to four zeros, which would be no rotation at all.
    EXPECT_EQ(MotionCalls(), (std::vector<std::string>{"SetGyroRotationRate(0, 0, 0)",
                                                       "SetDeviceMotionRotationRate(0, 0, 0)",
                                                       "SetUserAcceleration(0, 0, 0)", "SetGravity(0, 0, 0)",
                                                       "SetAttitude(0, 0, 0, 1)"}));
    EXPECT_FALSE(SensorsIsGyroAvailable());
}

TEST_F(Sensors, TheGyroscopeStaysOffUnlessEnabled)
{
    SensorsStartMotion();
    host::MotionManager* manager = host::MotionManager::Current();
    ASSERT_NE(manager, nullptr);
    // Available and active are separate questions: the device has a gyroscope although nothing has
    // started it.
    EXPECT_TRUE(SensorsIsGyroAvailable());
    EXPECT_FALSE(manager->IsGyroActive());
    EXPECT_FALSE(manager->IsAccelerometerActive()) << "frequency 0: no accelerometer updates";
    // A sample is present while the gyroscope is off, so the zeros below show that the poll does
    // not pass it on.
    manager->InjectGyroData({1, 2, 3});
    SensorsPollGyro();
    EXPECT_EQ(MotionCalls().front(), "SetGyroRotationRate(0, 0, 0)");
    SensorsStopMotion();
    EXPECT_EQ(host::MotionManager::Current(), nullptr);

    GyroscopeEnabled = true;
    SensorsStartMotion();
    // The manager has to be fetched again, because Current() became null after the stop and the
    // old pointer must not be used.
    manager = host::MotionManager::Current();
    EXPECT_TRUE(manager->IsGyroActive());
    EXPECT_TRUE(manager->IsDeviceMotionActive());
    manager->InjectGyroData({1, 2, 3});
    // The groups are attitude, rotation rate, user acceleration and gravity, as the expected calls
    // below show. The poll reports them in a different order.
    manager->InjectDeviceMotion({{0, 0, 0, 1}, {4, 5, 6}, {0.5, 0, 0}, {0, -1, 0}});
    // Drops the calls of the first poll, since the comparison below takes in the full list.
    PlayerRecordingCalls().clear();
    SensorsPollGyro();
    EXPECT_EQ(MotionCalls(), (std::vector<std::string>{"SetGyroRotationRate(1, 2, 3)",
                                                       "SetDeviceMotionRotationRate(4, 5, 6)",
                                                       "SetUserAcceleration(0.5, 0, 0)", "SetGravity(0, -1, 0)",
                                                       "SetAttitude(0, 0, 0, 1)"}));
}

TEST_F(Sensors, AccelerometerSamplesArriveFromTheQueueThreadRemapped)
{
    // The answer has to be set before the start, which decides there whether accelerometer updates
    // run and at what interval.
    PlayerRecordingAnswers().accelerometerFrequency = 50;
    SensorsStartMotion();
    host::MotionManager* manager = host::MotionManager::Current();
    ASSERT_TRUE(manager->IsAccelerometerActive());
    // The interval is the single-precision quotient widened to double. Comparing with 1.0 / 50.0
    // would fail, as the two differ in the lower digits.
    EXPECT_EQ(manager->accelerometerUpdateInterval, (double)(1.0f / 50.0f));
    PublishSensorOrientation(3);
    manager->InjectAccelerometerSample({1, 0, 0.5, 10.0});
    PublishSensorOrientation(2);
    manager->InjectAccelerometerSample({1, 0, 0.5, 10.02});
    // Samples are handled on the queue's thread, so reading the recording without this wait could
    // find fewer than two.
    manager->WaitForSamples();
    const std::vector<RecordedAcceleration> samples = PlayerRecordingAccelerations();
    ASSERT_EQ(samples.size(), 2u);
    // Each sample is remapped by the orientation published when the queue handles it, so
    // only the last one's is certain; the order is.
    EXPECT_EQ(samples[0].timestamp, 10.0);
    // Orientation 2 turns (1, 0) into (-1, 0). The z value stays 0.5, because the remap works in
    // the plane of the screen.
    EXPECT_EQ(samples[1].x, -1.0f);
    EXPECT_EQ(samples[1].y, 0.0f);
    EXPECT_EQ(samples[1].z, 0.5f);
    EXPECT_EQ(samples[1].timestamp, 10.02);

    SensorsStopMotion();
    PlayerRecordingAnswers().accelerometerFrequency = 50;
    SensorsStartMotion();
    PublishSensorOrientation(3);
    host::MotionManager::Current()->InjectAccelerometerSample({1, 0, 0, 11.0});
    host::MotionManager::Current()->WaitForSamples();
    const std::vector<RecordedAcceleration> more = PlayerRecordingAccelerations();
    // The recording goes on across the stop and the new start, so the new sample is the third, at
    // index 2. Orientation 3 turns its (1, 0) into (0, 1).
    ASSERT_EQ(more.size(), 3u);
    EXPECT_EQ(more[2].x, 0.0f);
    EXPECT_EQ(more[2].y, 1.0f);
}

TEST_F(Sensors, NoAccelerometerMeansNoUpdates)
{
    host::MotionAvailability none;
    none.accelerometer = false;
    host::SetMotionAvailability(none);
    // A frequency is requested, so the missing hardware is the only thing left to keep the updates
    // off.
    PlayerRecordingAnswers().accelerometerFrequency = 60;
    SensorsStartMotion();
    EXPECT_FALSE(host::MotionManager::Current()->IsAccelerometerActive());
}

TEST_F(Sensors, ButtonsSetPerJoystickKeysAndTheirAggregates)
{
    // This reference is still used after the second controller is connected, so connecting must
    // not move existing controllers in memory.
    host::GameController& first = host::ConnectGameController();
    first.extended = true;
    host::GameController& second = host::ConnectGameController();
    host::GameController::Press(first.buttonA, true);
    host::GameController::Press(second.buttonB, true);
    first.leftThumbstick = {0.25f, 0.5f};
    ControllersPoll();

    EXPECT_TRUE(PlayerRecordingKeyState("joystick 1 button 14"));
    EXPECT_TRUE(PlayerRecordingKeyState("joystick 2 button 13"));
    EXPECT_FALSE(PlayerRecordingKeyState("joystick 1 button 13"));
    // The name without a joystick number is the aggregate: it reads pressed when at least one
    // controller holds the button. Here 14 comes from the first controller and 13 from the second.
    EXPECT_TRUE(PlayerRecordingKeyState("joystick button 14"));
    EXPECT_TRUE(PlayerRecordingKeyState("joystick button 13"));
    EXPECT_FALSE(PlayerRecordingKeyState("joystick button 12"));
    EXPECT_EQ(PlayerRecordingJoystickAxis(1, 14), 1.0f) << "a button is also an axis";
    EXPECT_EQ(PlayerRecordingJoystickAxis(1, 0), 0.25f);
    // The vertical axis is reported with its sign reversed, so 0.5 on the stick becomes -0.5.
    EXPECT_EQ(PlayerRecordingJoystickAxis(1, 1), -0.5f);

    host::GameController::Press(first.buttonA, false);
    ControllersPoll();
    EXPECT_FALSE(PlayerRecordingKeyState("joystick 1 button 14"));
    // No other controller holds button 14, so its aggregate falls with it, while 13 stays down
    // because the second controller still presses it.
    EXPECT_FALSE(PlayerRecordingKeyState("joystick button 14"));
    EXPECT_TRUE(PlayerRecordingKeyState("joystick button 13"));
}

TEST_F(Sensors, ControllerMotionTakesTheHighAxes)
{
    host::GameController& pad = host::ConnectGameController();
    pad.extended = true;
    pad.hasMotion = true;
    pad.gravity = {0.1, 0.2, 0.3};
    pad.attitude = {0, 0, 0.5, 0.5};
    // A pressed button is also written as an axis, so without motion this one would put 1 on axis
    // 15. The press makes the clash visible: gravity takes the axis, and the key state is still
    // reported.
    host::GameController::Press(pad.buttonX, true);
    ControllersPoll();
    EXPECT_EQ(PlayerRecordingJoystickAxis(1, 15), 0.1f) << "gravity x, not button X";
    EXPECT_EQ(PlayerRecordingJoystickAxis(1, 17), 0.3f);
    EXPECT_EQ(PlayerRecordingJoystickAxis(1, 26), 0.5f);
    EXPECT_TRUE(PlayerRecordingKeyState("joystick 1 button 15"));
}

TEST_F(Sensors, APauseReadsPressedForOnePollAndTheFifthControllerHasNone)
{
    for (int i = 0; i < 5; ++i)
        host::ConnectGameController();
    ControllersPoll();  // installs the pause handlers
    const std::vector<host::GameController*>& pads = host::GetGameControllers();
    // The presses fall between two polls, so the handlers have to remember them until the next
    // one. Index 1 is joystick 2 and index 4 is joystick 5.
    pads[1]->PressPause();
    pads[4]->PressPause();
    ControllersPoll();
    EXPECT_TRUE(PlayerRecordingKeyState("joystick 2 button 0"));
    EXPECT_TRUE(PlayerRecordingKeyState("joystick button 0"));
    EXPECT_FALSE(PlayerRecordingKeyState("joystick 5 button 0"));
    // No release is simulated. The second poll alone must clear both the joystick's key and the
    // aggregate.
    ControllersPoll();
    EXPECT_FALSE(PlayerRecordingKeyState("joystick 2 button 0"));
    EXPECT_FALSE(PlayerRecordingKeyState("joystick button 0"));
}

TEST_F(Sensors, ControllerNames)
{
    host::GameController& wired = host::ConnectGameController();
    wired.extended = true;
    wired.attachedToDevice = true;
    wired.vendorName = "Acme";
    host::GameController& wireless = host::ConnectGameController();
    wireless.vendorName = "Pads";
    host::GameController& forwarded = host::ConnectGameController();
    forwarded.vendorName = "Forwarded Pad";
    // The pad is marked as attached, yet the expected text says "unknown" and not "wired", so this
    // flag alone does not decide the connection word.
    forwarded.attachedToDevice = true;

    struct Case
    {
        int32_t index;
        const char* name;
    };
    // Indexes count from zero and the names from one. The entries 3 and -1 lie just outside the
    // three connected controllers.
    const Case cases[] = {
        {0, "[extended,wired] joystick 1 by Acme"},
        {1, "[basic,wireless] joystick 2 by Pads"},
        {2, "[basic,unknown] joystick 3 by Forwarded Pad"},
        {3, "unknown"},
        {-1, "unknown"},
    };
    char buffer[64];
    for (const Case& c : cases)
    {
        ControllerName(c.index, buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, c.name);
    }
    // The size includes the terminator, so 10 leaves nine characters, which is exactly
    // "[extended".
    ControllerName(0, buffer, 10);
    EXPECT_STREQ(buffer, "[extended") << "cut to the buffer";
    EXPECT_EQ(ControllersCount(), 3);

    // The three controllers remain connected in the host, so the count of 0 comes from the
    // framework switch alone.
    host::SetGameControllerFrameworkPresent(false);
    EXPECT_EQ(ControllersCount(), 0);
    ControllerName(0, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "unknown");
}

TEST_F(Sensors, TheEnginesJoystickListNamesTheConnectedControllers)
{
    HostShellHandlers handlers = {};
    // GetJoystickNames reaches the controllers through the installed shell handlers, so these must
    // be in place first. The table is local to this test, which is why it is uninstalled at the
    // end.
    InstallSensorHandlers(handlers);
    HostInstallShellHandlers(&handlers);
    host::GameController& pad = host::ConnectGameController();
    pad.vendorName = "Acme";
    host::ConnectGameController().vendorName = "Pads";

    std::vector<core::string> names;
    // An old entry shows that the list is replaced and not extended: appending would give three
    // names.
    names.emplace_back("stale");
    GetJoystickNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0].c_str(), "[basic,wireless] joystick 1 by Acme");
    EXPECT_STREQ(names[1].c_str(), "[basic,wireless] joystick 2 by Pads");

    host::SetGameControllerFrameworkPresent(false);
    GetJoystickNames(names);
    EXPECT_TRUE(names.empty()) << "no framework, no controllers";
    HostInstallShellHandlers(nullptr);
}

TEST_F(Sensors, WithoutTheFrameworkNoControllerIsPolled)
{
    host::SetGameControllerFrameworkPresent(false);
    host::GameController& pad = host::ConnectGameController();
    host::GameController::Press(pad.buttonA, true);
    ControllersPoll();
    EXPECT_FALSE(PlayerRecordingKeyState("joystick 1 button 14"));
    // A poll normally installs the pause handler, so a null one shows that the poll did not touch
    // this controller.
    EXPECT_EQ(pad.pauseHandler, nullptr);
}

TEST_F(Sensors, AButtonPastTheCountIsAnAssertionFailure)
{
    // Valid button numbers end at BTN_COUNT - 1, so this is the first one out of range.
    ReportAggregatedJoystickButton(1, BTN_COUNT, true);
    ASSERT_EQ(HostGetAssertionFailureCount(), 1u);
    HostAssertionFailure failure;
    ASSERT_TRUE(HostGetAssertionFailure(0, failure));
    EXPECT_STREQ(failure.message, "buttonNum < BTN_COUNT");
    // The recorded line is compared literally, so a change to the line the assertion reports has
    // to be matched here.
    EXPECT_EQ(failure.line, 418);
}

// [SECTION] Location service
TEST_F(Sensors, TheLocationDelegateStoresTheLastFixAndTheHeading)
{
    host::ResetLocationServices();
    LocationServiceRecord& record = GetLocationServiceRecord();
    EXPECT_EQ(record.locationStatus, kLocationServiceStopped);
    EXPECT_EQ(record.distanceFilter, 500.0f);
    // The test fills in the shared record by hand. Manager and delegate are raw pointers, and
    // ReleaseLocationService below must set both back to null.
    record.manager = new host::LocationManager();
    record.delegate = new LocationServiceDelegate();
    record.manager->SetDelegate(record.delegate);
    record.manager->StartUpdatingLocation();
    record.manager->StartUpdatingHeading();

    // Two fixes arrive in one delivery, and only the last may be kept. Its coordinates are exact
    // in single precision, so they can be compared for equality; the timestamp is not, as floats
    // of that size lie 128 apart.
    host::GeoLocation fixes[2] = {{1, 2}, {31.25, 121.5}};
    fixes[1].altitude = 12.5;
    fixes[1].horizontalAccuracy = 5;
    fixes[1].verticalAccuracy = 8;
    fixes[1].timestamp = 1700000000.25;
    host::DeliverLocations(fixes, 2);
    EXPECT_EQ(record.locationStatus, kLocationServiceRunning);
    // Starting heading updates is not enough: the status changes only when the first heading is
    // delivered.
    EXPECT_EQ(record.headingStatus, kLocationServiceStopped) << "no reading yet";
    const LocationRecord& location = GetLocationRecord();
    EXPECT_EQ(location.latitude, 31.25f);
    EXPECT_EQ(location.longitude, 121.5f);
    EXPECT_EQ(location.altitude, 12.5f);
    EXPECT_EQ(location.horizontalAccuracy, 5.0f);
    EXPECT_EQ(location.verticalAccuracy, 8.0f);
    EXPECT_EQ(location.timestamp, 1700000000.25) << "kept in double precision";

    host::DeliverHeading({90, 92, 1, 2, 3, 1700000001.5});
    EXPECT_EQ(record.headingStatus, kLocationServiceRunning);
    const HeadingRecord& heading = GetHeadingRecord();
    EXPECT_EQ(heading.magneticHeading, 90.0f);
    EXPECT_EQ(heading.trueHeading, 92.0f);
    EXPECT_EQ(heading.rawX, 1.0f);
    EXPECT_EQ(heading.rawY, 2.0f);
    EXPECT_EQ(heading.rawZ, 3.0f);
    EXPECT_EQ(heading.timestamp, 1700000001.5);
    EXPECT_FALSE(record.delegate->LocationManagerShouldDisplayHeadingCalibration());

    host::DeliverLocationFailure("denied");
    // One failure marks both services as failed, although the heading had been running.
    EXPECT_EQ(record.locationStatus, kLocationServiceFailed);
    EXPECT_EQ(record.headingStatus, kLocationServiceFailed);

    ReleaseLocationService();
    EXPECT_EQ(record.manager, nullptr);
    EXPECT_EQ(record.delegate, nullptr);
    EXPECT_EQ(record.locationStatus, kLocationServiceStopped);
    host::DeliverLocations(fixes, 1);  // no manager listens any more
    // The delivery after the release carries the first fix, whose latitude is 1. The old value
    // shows that it was not taken, and also that the release keeps the last stored fix.
    EXPECT_EQ(GetLocationRecord().latitude, 31.25f);
    ReleaseLocationService();  // twice is harmless
}

TEST_F(Sensors, TheCompassIsAvailableWhenThePlatformHasHeadings)
{
    host::ResetLocationServices();
    EXPECT_TRUE(SensorsIsCompassAvailable());
    // The fixture does not reset the location services, so the test does so itself before and
    // after, and this setting does not reach later tests.
    host::SetHeadingAvailable(false);
    EXPECT_FALSE(SensorsIsCompassAvailable());
    host::ResetLocationServices();
}

}  // namespace sensors_tests
