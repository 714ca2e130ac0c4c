#pragma once
// [SECTION] Sensors and game controllers: the motion sensors feed the engine's acceleration
// store and motion values, game controllers its joystick axes and keys. Vectors, attitudes
// and headings follow the content orientation of the game view, not the device. Main
// thread, except the accelerometer handler (the motion queue's thread).
//
// Index: [SECTION] Switches, Orientation remaps, Motion, Controllers, Location service.

#include <stddef.h>
#include <stdint.h>

#include "Platform/Host/HostLocationServices.h"

struct HostShellHandlers;

// [SECTION] Switches
extern bool GyroscopeEnabled;          // cleared at process entry and never set again
extern bool PreciseStylusEnabled;      // the precise-stylus switch of touch input
extern bool RemapSensorsToOrientation; // true
extern double GyroUpdateInterval;      // 0

// Clears the two optional-input switches (process entry).
void InitShellInputFlags();

// [SECTION] Orientation remaps (content orientation: 1 portrait, 2 upside down, 3 landscape
// right, 4 landscape left)
void RemapSensorVector(int32_t orientation, float& x, float& y);
// q x r with the orientation's quaternion; unchanged for 1 and unknown orientations.
void RemapSensorAttitude(int32_t orientation, double q[4]);
// Degrees in [0, 360).
double RemapHeading(int32_t orientation, double heading);

// [SECTION] Motion
void SensorsStartMotion();
void SensorsStopMotion();
void SensorsPollGyro();
bool SensorsIsGyroAvailable();
// The accelerometer's update interval for a frequency (single precision); 0 for none.
float AccelerometerUpdateInterval(int32_t frequency);
// The content orientation the motion queue's thread reads; the main thread publishes it
// at each poll.
void PublishSensorOrientation(int32_t orientation);
int GetSensorsStopMotionCount();  // tests

// [SECTION] Controllers
enum { BTN_COUNT = 17 };
void ControllersPoll();
int32_t ControllersCount();
// "[extended,wired] joystick 1 by <vendor>"; "unknown" for no controller at that index.
void ControllerName(int32_t index, char* buffer, size_t size);
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed);
// The pause flags and the key codes looked up at the first poll (tests).
void ResetControllers();

// [SECTION] Location service
enum LocationServiceStatus : int32_t
{
    kLocationServiceStopped = 0,
    kLocationServiceRunning = 2,
    kLocationServiceFailed = 3,
};

// Writes fixes and compass readings into the engine-side location and heading records;
// main thread.
class LocationServiceDelegate final : public host::LocationManagerDelegate
{
public:
    void LocationManagerDidUpdateLocations(const host::GeoLocation* locations, int count) override;
    void LocationManagerDidUpdateHeading(const host::GeoHeading& heading) override;
    // The calibration screen is never shown.
    bool LocationManagerShouldDisplayHeadingCalibration() override { return false; }
    void LocationManagerDidFail(const char* description) override;
};

struct LocationServiceRecord
{
    host::LocationManager* manager;     // empty at start
    LocationServiceDelegate* delegate;
    int32_t locationStatus;             // LocationServiceStatus
    int32_t headingStatus;
    float desiredAccuracy;              // metres: the kilometre accuracy
    float distanceFilter;               // metres
};
LocationServiceRecord& GetLocationServiceRecord();
// Process exit: the manager and delegate go, both statuses read stopped.
void ReleaseLocationService();
bool SensorsIsCompassAvailable();

// Fills the motion entries of the shell's handler table.
void InstallSensorHandlers(HostShellHandlers& handlers);
