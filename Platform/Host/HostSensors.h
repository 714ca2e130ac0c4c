#pragma once
// [SECTION] Motion sensors and game controllers in place of the phone's frameworks: a motion
// manager whose availability tests choose, with accelerometer samples delivered on its
// queue's own thread and the latest gyroscope and device-motion samples; game controllers
// (extended or basic gamepads, vendor, attachment, motion, a pause handler) and the switch
// that makes their framework absent. Tests inject samples, connect controllers and press
// their buttons. Main thread, except the accelerometer handler (the queue's thread).
//
// Index: [SECTION] Motion manager, Game controllers.

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"

namespace host
{
    // [SECTION] Motion manager
    struct MotionVector
    {
        double x, y, z;
    };
    struct MotionQuaternion
    {
        double x, y, z, w;
    };
    struct DeviceMotionSample
    {
        MotionQuaternion attitude;
        MotionVector rotationRate;
        MotionVector userAcceleration;
        MotionVector gravity;
    };
    struct AccelerometerSample
    {
        double x, y, z;
        double timestamp;  // CLOCK_MONOTONIC seconds
    };
    typedef void (*AccelerometerHandler)(const AccelerometerSample& sample, void* context);

    struct MotionAvailability
    {
        bool accelerometer = true;
        bool gyro = true;
        bool deviceMotion = true;
    };
    // What managers made from now on report (tests).
    void SetMotionAvailability(const MotionAvailability& availability);

    class MotionManager
    {
    public:
        MotionManager();
        // Stops every update and the queue's thread (samples not yet delivered are dropped).
        ~MotionManager();
        MotionManager(const MotionManager&) = delete;
        MotionManager& operator=(const MotionManager&) = delete;

        // The newest manager alive (tests inject through it); null when none.
        static MotionManager* Current();

        bool IsAccelerometerAvailable() const { return m_Availability.accelerometer; }
        bool IsGyroAvailable() const { return m_Availability.gyro; }
        bool IsDeviceMotionAvailable() const { return m_Availability.deviceMotion; }

        void StartGyroUpdates() { m_GyroActive = m_Availability.gyro; }
        void StartDeviceMotionUpdates() { m_DeviceMotionActive = m_Availability.deviceMotion; }
        // The handler runs on the queue's thread for each injected sample, in order.
        void StartAccelerometerUpdates(AccelerometerHandler handler, void* context);
        void StopGyroUpdates() { m_GyroActive = false; }
        void StopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
        void StopAccelerometerUpdates();
        bool IsGyroActive() const { return m_GyroActive; }
        bool IsDeviceMotionActive() const { return m_DeviceMotionActive; }
        bool IsAccelerometerActive() const;

        double gyroUpdateInterval = 0.0;
        double deviceMotionUpdateInterval = 0.0;
        double accelerometerUpdateInterval = 0.0;

        // The latest samples of active updates; false when there is none.
        bool GetGyroData(MotionVector& rotationRate) const;
        bool GetDeviceMotion(DeviceMotionSample& sample) const;

        // Tests. Accelerometer samples are queued for the queue's thread; WaitForSamples
        // returns once every queued sample was handled.
        void InjectAccelerometerSample(const AccelerometerSample& sample);
        void WaitForSamples();
        void InjectGyroData(const MotionVector& rotationRate);
        void InjectDeviceMotion(const DeviceMotionSample& sample);

    private:
        struct Queue;
        MotionAvailability m_Availability;
        bool m_GyroActive = false;
        bool m_DeviceMotionActive = false;
        bool m_HasGyro = false;
        bool m_HasDeviceMotion = false;
        MotionVector m_Gyro = {};
        DeviceMotionSample m_DeviceMotion = {};
        Queue* m_Queue = nullptr;
    };

    // [SECTION] Game controllers
    struct ControllerButton
    {
        float value = 0.0f;  // analog, 0..1
        bool pressed = false;
    };
    struct ControllerAxes
    {
        float x = 0.0f, y = 0.0f;
    };
    struct DirectionPad
    {
        ControllerAxes axes;
        ControllerButton up, down, left, right;
    };

    class GameController;
    typedef void (*ControllerPauseHandler)(GameController& controller, void* context);

    class GameController
    {
    public:
        bool extended = false;  // an extended gamepad; else a basic one
        core::string vendorName;
        bool attachedToDevice = false;
        bool hasMotion = false;

        DirectionPad dpad;
        ControllerAxes leftThumbstick, rightThumbstick;  // extended only
        ControllerButton buttonA, buttonB, buttonX, buttonY;
        ControllerButton leftShoulder, rightShoulder;
        ControllerButton leftTrigger, rightTrigger;  // extended only

        MotionVector gravity = {};
        MotionVector userAcceleration = {};
        MotionVector rotationRate = {};
        MotionQuaternion attitude = {0, 0, 0, 1};

        ControllerPauseHandler pauseHandler = nullptr;
        void* pauseContext = nullptr;

        // The pause button: runs the handler (nothing without one).
        void PressPause();
        // Sets a button's analog value and pressed state together.
        static void Press(ControllerButton& button, bool pressed);
    };

    // The framework's presence (tests switch it off); present by default.
    void SetGameControllerFrameworkPresent(bool present);
    bool IsGameControllerFrameworkPresent();
    // Connected controllers in connection order; the host owns them.
    GameController& ConnectGameController();
    void DisconnectGameController(GameController& controller);
    void DisconnectAllGameControllers();
    const std::vector<GameController*>& GetGameControllers();
}
