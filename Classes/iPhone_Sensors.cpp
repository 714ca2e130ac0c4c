#include "Classes/iPhone_Sensors.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <atomic>

#include "Classes/Morva/DeviceFacts.h"
#include "Classes/Morva/SystemServices.h"
#include "Classes/ShellApi.h"
#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostSensors.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"

bool GyroscopeEnabled = true;  // built in on; the process entry turns both off
bool PreciseStylusEnabled = true;
bool RemapSensorsToOrientation = true;
double GyroUpdateInterval = 0.0;

namespace
{
    int s_StopMotionCount = 0;
    host::MotionManager* s_MotionManager = nullptr;
    std::atomic<int32_t> s_SensorOrientation{1};

    // x, y, z, w by content orientation 0..4.
    const double kOrientationQuaternions[5][4] = {
        {0, 0, 0, 1},
        {0, 0, 0, 1},
        {0, 0, 1, 0},
        {0, 0, 0.70710677, -0.70710677},
        {0, 0, -0.70710677, -0.70710677},
    };
    const double kHeadingOffsets[5] = {0, 0, -180, -270, -90};

    struct AggregateButton
    {
        int32_t keyCode;
        bool pressed;
    };
    AggregateButton s_Aggregate[BTN_COUNT];
    bool s_AggregateReady = false;
    bool s_ControllersLoaded = false;
    bool s_ControllersPresent = false;
    bool s_PauseFlags[4];

    void OnAccelerometer(const host::AccelerometerSample& sample, void*)
    {
        float x = (float)sample.x, y = (float)sample.y;
        RemapSensorVector(s_SensorOrientation.load(std::memory_order_acquire), x, y);
        SetAcceleration(x, y, (float)sample.z, sample.timestamp);
    }

    void OnPause(host::GameController& controller, void*)
    {
        const std::vector<host::GameController*>& all = host::GetGameControllers();
        for (size_t i = 0; i < all.size() && i < 4; ++i)
            if (all[i] == &controller)
                s_PauseFlags[i] = !s_PauseFlags[i];
    }

    void ReportButton(int32_t joystick, int32_t number, const host::ControllerButton& button)
    {
        ReportAggregatedJoystickButton(joystick, number, button.pressed);
        SetJoystickAxis((uint32_t)joystick, number, button.value != 0.0f ? 1.0f : 0.0f);
    }

    void ReportDirectionPad(int32_t joystick, const host::DirectionPad& dpad)
    {
        ReportButton(joystick, 4, dpad.up);
        ReportButton(joystick, 5, dpad.right);
        ReportButton(joystick, 6, dpad.down);
        ReportButton(joystick, 7, dpad.left);
    }

    void SetAxes(int32_t joystick, int32_t first, const host::MotionVector& v)
    {
        SetJoystickAxis((uint32_t)joystick, first, (float)v.x);
        SetJoystickAxis((uint32_t)joystick, first + 1, (float)v.y);
        SetJoystickAxis((uint32_t)joystick, first + 2, (float)v.z);
    }

    void PollController(size_t index, host::GameController& controller)
    {
        const int32_t joystick = (int32_t)index + 1;
        if (controller.pauseHandler == nullptr)
            controller.pauseHandler = &OnPause;
        if (controller.extended)
        {
            SetJoystickAxis((uint32_t)joystick, 0, controller.leftThumbstick.x);
            SetJoystickAxis((uint32_t)joystick, 1, -controller.leftThumbstick.y);
            SetJoystickAxis((uint32_t)joystick, 2, controller.rightThumbstick.x);
            SetJoystickAxis((uint32_t)joystick, 3, -controller.rightThumbstick.y);
        }
        else
        {
            SetJoystickAxis((uint32_t)joystick, 0, controller.dpad.axes.x);
            SetJoystickAxis((uint32_t)joystick, 1, -controller.dpad.axes.y);
        }
        ReportDirectionPad(joystick, controller.dpad);
        ReportButton(joystick, 14, controller.buttonA);
        ReportButton(joystick, 13, controller.buttonB);
        ReportButton(joystick, 12, controller.buttonY);
        ReportButton(joystick, 15, controller.buttonX);
        ReportButton(joystick, 8, controller.leftShoulder);
        ReportButton(joystick, 9, controller.rightShoulder);
        if (controller.extended)
        {
            ReportButton(joystick, 10, controller.leftTrigger);
            ReportButton(joystick, 11, controller.rightTrigger);
        }
        if (controller.hasMotion)
        {
            // Axis 15 carries gravity x here, not button X.
            SetAxes(joystick, 15, controller.gravity);
            SetAxes(joystick, 18, controller.userAcceleration);
            SetAxes(joystick, 21, controller.rotationRate);
            SetJoystickAxis((uint32_t)joystick, 24, (float)controller.attitude.x);
            SetJoystickAxis((uint32_t)joystick, 25, (float)controller.attitude.y);
            SetJoystickAxis((uint32_t)joystick, 26, (float)controller.attitude.z);
            SetJoystickAxis((uint32_t)joystick, 27, (float)controller.attitude.w);
        }
        // Controllers past the fourth have no pause flag.
        const bool paused = index < 4 && s_PauseFlags[index];
        ReportAggregatedJoystickButton(joystick, 0, paused);
        if (index < 4)
            s_PauseFlags[index] = false;
    }

    int32_t ContentOrientation()
    {
        return HostGetContentOrientation();
    }

    constexpr float kLocationAccuracyKilometer = 1000.0f;
    constexpr float kLocationDistanceFilter = 500.0f;
    LocationServiceRecord s_LocationService = {nullptr, nullptr, kLocationServiceStopped, kLocationServiceStopped,
                                               kLocationAccuracyKilometer, kLocationDistanceFilter};
}

void InitShellInputFlags()
{
    GyroscopeEnabled = false;
    PreciseStylusEnabled = false;
    SetPreciseStylusEnabled(false);
    SetTouchStylusQuery(DeviceSupportsStylus);
}

// [SECTION] Orientation remaps
void RemapSensorVector(int32_t orientation, float& x, float& y)
{
    if (!RemapSensorsToOrientation)
        return;
    const float ox = x, oy = y;
    switch (orientation)
    {
        case 2: x = -ox; y = -oy; break;
        case 3: x = -oy; y = ox; break;
        case 4: x = oy; y = -ox; break;
        default: break;
    }
}

void RemapSensorAttitude(int32_t orientation, double q[4])
{
    if (!RemapSensorsToOrientation || orientation < 2 || orientation > 4)
        return;
    const double* r = kOrientationQuaternions[orientation];
    const double qx = q[0], qy = q[1], qz = q[2], qw = q[3];
    const double rx = r[0], ry = r[1], rz = r[2], rw = r[3];
    q[0] = qw * rx + qx * rw + qy * rz - qz * ry;
    q[1] = qw * ry + qy * rw + qz * rx - qx * rz;
    q[2] = qw * rz + qz * rw + qx * ry - qy * rx;
    q[3] = qw * rw - qx * rx - qy * ry - qz * rz;
}

double RemapHeading(int32_t orientation, double heading)
{
    if (!RemapSensorsToOrientation || orientation < 2 || orientation > 4)
        return heading;
    return fmod(heading + 360.0 + kHeadingOffsets[orientation], 360.0);
}

// [SECTION] Motion
float AccelerometerUpdateInterval(int32_t frequency)
{
    return frequency >= 1 ? 1.0f / (float)frequency : 0.0f;
}

void PublishSensorOrientation(int32_t orientation)
{
    s_SensorOrientation.store(orientation, std::memory_order_release);
}

void SensorsStartMotion()
{
    const bool created = s_MotionManager == nullptr;
    if (created)
        s_MotionManager = new host::MotionManager();
    PublishSensorOrientation(ContentOrientation());
    if (GyroscopeEnabled)
    {
        if (s_MotionManager->IsGyroAvailable())
        {
            s_MotionManager->StartGyroUpdates();
            s_MotionManager->gyroUpdateInterval = GyroUpdateInterval;
        }
        if (s_MotionManager->IsDeviceMotionAvailable())
        {
            s_MotionManager->StartDeviceMotionUpdates();
            s_MotionManager->deviceMotionUpdateInterval = GyroUpdateInterval;
        }
    }
    const int32_t frequency = PlayerSettingAccelerometerFrequency();
    if (created && s_MotionManager->IsAccelerometerAvailable() && frequency >= 1)
    {
        s_MotionManager->StartAccelerometerUpdates(&OnAccelerometer, nullptr);
        s_MotionManager->accelerometerUpdateInterval = AccelerometerUpdateInterval(frequency);
    }
}

void SensorsStopMotion()
{
    ++s_StopMotionCount;
    if (s_MotionManager == nullptr)
        return;
    s_MotionManager->StopGyroUpdates();
    s_MotionManager->StopDeviceMotionUpdates();
    s_MotionManager->StopAccelerometerUpdates();
    delete s_MotionManager;
    s_MotionManager = nullptr;
}

int GetSensorsStopMotionCount()
{
    return s_StopMotionCount;
}

void SensorsPollGyro()
{
    const int32_t orientation = ContentOrientation();
    PublishSensorOrientation(orientation);
    host::MotionVector raw = {};
    host::DeviceMotionSample motion = {{0, 0, 0, 1}, {}, {}, {}};
    if (s_MotionManager != nullptr)
    {
        if (!s_MotionManager->GetGyroData(raw))
            raw = {};
        if (!s_MotionManager->GetDeviceMotion(motion))
            motion = {{0, 0, 0, 1}, {}, {}, {}};
    }
    auto hand = [orientation](const host::MotionVector& v, void (*set)(float, float, float)) {
        float x = (float)v.x, y = (float)v.y;
        RemapSensorVector(orientation, x, y);
        set(x, y, (float)v.z);
    };
    hand(raw, &SetGyroRotationRate);
    hand(motion.rotationRate, &SetDeviceMotionRotationRate);
    hand(motion.userAcceleration, &SetUserAcceleration);
    hand(motion.gravity, &SetGravity);
    double q[4] = {motion.attitude.x, motion.attitude.y, motion.attitude.z, motion.attitude.w};
    RemapSensorAttitude(orientation, q);
    SetAttitude((float)q[0], (float)q[1], (float)q[2], (float)q[3]);
}

bool SensorsIsGyroAvailable()
{
    return s_MotionManager != nullptr && s_MotionManager->IsGyroAvailable();
}

// [SECTION] Controllers
void ControllersPoll()
{
    if (!s_ControllersLoaded)
    {
        s_ControllersLoaded = true;
        s_ControllersPresent = host::IsGameControllerFrameworkPresent();
    }
    if (!s_AggregateReady)
    {
        s_AggregateReady = true;
        for (int32_t button = 0; button < BTN_COUNT; ++button)
        {
            char name[32];
            snprintf(name, sizeof(name), "joystick button %d", button);
            s_Aggregate[button] = {KeyCodeForName(name), false};
        }
    }
    for (AggregateButton& entry : s_Aggregate)
        entry.pressed = false;
    if (s_ControllersPresent)
    {
        const std::vector<host::GameController*>& all = host::GetGameControllers();
        for (size_t i = 0; i < all.size(); ++i)
            PollController(i, *all[i]);
    }
    for (const AggregateButton& entry : s_Aggregate)
        SetJoystickButton((uint32_t)entry.keyCode, entry.pressed ? 1 : 0);
}

int32_t ControllersCount()
{
    return host::IsGameControllerFrameworkPresent() ? (int32_t)host::GetGameControllers().size() : 0;
}

void ControllerName(int32_t index, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    const std::vector<host::GameController*>& all = host::GetGameControllers();
    if (!host::IsGameControllerFrameworkPresent() || index < 0 || (size_t)index >= all.size())
    {
        snprintf(buffer, size, "unknown");
        return;
    }
    const host::GameController& controller = *all[(size_t)index];
    const char* connection = strstr(controller.vendorName.c_str(), "Forwarded") != nullptr ? "unknown"
                             : controller.attachedToDevice                                ? "wired"
                                                                                          : "wireless";
    snprintf(buffer, size, "[%s,%s] joystick %d by %s", controller.extended ? "extended" : "basic", connection,
             index + 1, controller.vendorName.c_str());
}

void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed)
{
    if (button < 0 || button >= BTN_COUNT)
    {
        HostHandleAssertionFailure("ReportAggregatedJoystickButton", "Classes/iPhone_Sensors", 418, "buttonNum < BTN_COUNT");
        return;
    }
    char name[48];
    snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    SetJoystickButton((uint32_t)KeyCodeForName(name), pressed ? 1 : 0);
    s_Aggregate[button].pressed |= pressed;
}

void ResetControllers()
{
    s_ControllersLoaded = false;
    s_AggregateReady = false;
    for (bool& flag : s_PauseFlags)
        flag = false;
}

void InstallSensorHandlers(HostShellHandlers& handlers)
{
    handlers.startMotionSensors = &SensorsStartMotion;
    handlers.updateMotionSensors = &SensorsPollGyro;
    handlers.isGyroAvailable = &SensorsIsGyroAvailable;
    handlers.pollControllers = &ControllersPoll;
    handlers.controllersCount = &ControllersCount;
    handlers.controllerName = &ControllerName;
}

// [SECTION] Location service
LocationServiceRecord& GetLocationServiceRecord()
{
    return s_LocationService;
}

void ReleaseLocationService()
{
    if (s_LocationService.manager != nullptr)
    {
        s_LocationService.manager->StopUpdatingLocation();
        s_LocationService.manager->StopUpdatingHeading();
        s_LocationService.manager->SetDelegate(nullptr);
    }
    delete s_LocationService.manager;
    delete s_LocationService.delegate;
    s_LocationService.manager = nullptr;
    s_LocationService.delegate = nullptr;
    s_LocationService.locationStatus = kLocationServiceStopped;
    s_LocationService.headingStatus = kLocationServiceStopped;
}

bool SensorsIsCompassAvailable()
{
    return host::LocationManager::HeadingAvailable();
}

void LocationServiceDelegate::LocationManagerDidUpdateLocations(const host::GeoLocation* locations, int count)
{
    s_LocationService.locationStatus = kLocationServiceRunning;
    if (locations == nullptr || count <= 0)
        return;
    const host::GeoLocation& last = locations[count - 1];
    StoreLocation(last.timestamp, (float)last.latitude, (float)last.longitude, (float)last.altitude,
                  (float)last.horizontalAccuracy, (float)last.verticalAccuracy);
}

void LocationServiceDelegate::LocationManagerDidUpdateHeading(const host::GeoHeading& heading)
{
    s_LocationService.headingStatus = kLocationServiceRunning;
    const int32_t orientation = ContentOrientation();
    float x = (float)heading.x, y = (float)heading.y;
    RemapSensorVector(orientation, x, y);
    StoreHeading((float)RemapHeading(orientation, heading.magneticHeading), (float)RemapHeading(orientation, heading.trueHeading),
                 x, y, (float)heading.z, heading.timestamp);
}

void LocationServiceDelegate::LocationManagerDidFail(const char*)
{
    s_LocationService.locationStatus = kLocationServiceFailed;
    s_LocationService.headingStatus = kLocationServiceFailed;
}
