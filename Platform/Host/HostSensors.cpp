/*
 * Stands in for the device's motion sensors and game controllers, with values injected by the
 * caller. Accelerometer samples pass through a queue to a handler on a separate thread, while gyro
 * and device motion values are simply stored and read back by polling. StartAccelerometerUpdates
 * creates the queue and its thread, StopAccelerometerUpdates joins and deletes them, and a
 * non-null m_Queue is what marks updates as running. Controllers live in one list that owns them
 * from connection to disconnection.
 */
#include "Platform/Host/HostSensors.h"

#include <atomic>
#include <deque>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

namespace host
{
    namespace
    {
        // Copied into each manager as it is constructed, so a change affects only managers made
        // later.
        MotionAvailability s_Availability;
        MotionManager* s_CurrentManager = nullptr;
        bool s_ControllerFrameworkPresent = true;

        // Holds pointers rather than objects, so a reference given out by ConnectGameController
        // stays good when the list grows.
        std::vector<GameController*>& Controllers()
        {
            static std::vector<GameController*> controllers;
            return controllers;
        }
    }

    // The accelerometer's operation queue: one thread handing samples to the handler.
    struct MotionManager::Queue
    {
        Thread thread;
        Mutex lock;
        Semaphore wake;
        std::deque<AccelerometerSample> samples;  // under lock
        AccelerometerHandler handler = nullptr;   // under lock
        void* context = nullptr;
        std::atomic<uint64_t> queued{0};
        std::atomic<uint64_t> handled{0};

        static void* Run(void* data)
        {
            Queue& queue = *static_cast<Queue*>(data);
            for (;;)
            {
                // One signal is sent per sample, so each wake takes at most one. The stop signal
                // uses the same semaphore, hence the quit check straight after it.
                queue.wake.Wait();
                if (queue.thread.IsQuitSignaled())
                    return nullptr;
                AccelerometerSample sample;
                AccelerometerHandler handler;
                void* context;
                {
                    // Sample, handler and context are copied under the lock and the handler is
                    // called outside it, so a slow handler does not hold up new samples or a
                    // change of handler.
                    Mutex::AutoLock guard(queue.lock);
                    if (queue.samples.empty())
                        continue;
                    sample = queue.samples.front();
                    queue.samples.pop_front();
                    handler = queue.handler;
                    context = queue.context;
                }
                if (handler != nullptr)
                    handler(sample, context);
                // Counted after the handler returns, and also when there is none, so
                // WaitForSamples knows the sample is finished with.
                queue.handled.fetch_add(1);
            }
        }
    };

    void SetMotionAvailability(const MotionAvailability& availability)
    {
        s_Availability = availability;
    }

    MotionManager::MotionManager() : m_Availability(s_Availability)
    {
        s_CurrentManager = this;
    }

    MotionManager::~MotionManager()
    {
        StopAccelerometerUpdates();
        // Only the current manager clears the pointer. If A and then B are made, destroying A
        // leaves B current, and destroying B leaves none, not A.
        if (s_CurrentManager == this)
            s_CurrentManager = nullptr;
    }

    MotionManager* MotionManager::Current()
    {
        return s_CurrentManager;
    }

    void MotionManager::StartAccelerometerUpdates(AccelerometerHandler handler, void* context)
    {
        if (!m_Availability.accelerometer || handler == nullptr)
            return;
        // When updates already run, the thread is kept and only handler and context change;
        // samples still queued go to the new handler.
        if (m_Queue == nullptr)
        {
            m_Queue = new Queue();
            m_Queue->thread.SetName("MotionQueue");
            if (!m_Queue->thread.Run(&Queue::Run, m_Queue))
            {
                delete m_Queue;
                m_Queue = nullptr;
                return;
            }
        }
        Mutex::AutoLock guard(m_Queue->lock);
        m_Queue->handler = handler;
        m_Queue->context = context;
    }

    void MotionManager::StopAccelerometerUpdates()
    {
        if (m_Queue == nullptr)
            return;
        // The quit flag must be set before the wake, or the thread could wake, miss it and wait
        // again. The join must come before the delete, since the thread uses the queue. Samples
        // not yet handled are dropped.
        m_Queue->thread.SignalQuit();
        m_Queue->wake.Signal();
        m_Queue->thread.WaitForExit(false);
        delete m_Queue;
        m_Queue = nullptr;
    }

    bool MotionManager::IsAccelerometerActive() const
    {
        return m_Queue != nullptr;
    }

    bool MotionManager::GetGyroData(MotionVector& rotationRate) const
    {
        // Needs both running updates and an injected value; otherwise rotationRate is left as it
        // was.
        if (!m_GyroActive || !m_HasGyro)
            return false;
        rotationRate = m_Gyro;
        return true;
    }

    bool MotionManager::GetDeviceMotion(DeviceMotionSample& sample) const
    {
        if (!m_DeviceMotionActive || !m_HasDeviceMotion)
            return false;
        sample = m_DeviceMotion;
        return true;
    }

    void MotionManager::InjectAccelerometerSample(const AccelerometerSample& sample)
    {
        if (m_Queue == nullptr)
            return;  // no updates running: the sample is not delivered
        {
            Mutex::AutoLock guard(m_Queue->lock);
            m_Queue->samples.push_back(sample);
        }
        // Sample first, then count, then wake: the woken thread finds the sample, and handled
        // cannot overtake queued.
        m_Queue->queued.fetch_add(1);
        m_Queue->wake.Signal();
    }

    void MotionManager::WaitForSamples()
    {
        // Polls every half millisecond: with 3 queued and 2 handled it sleeps again, at 3 and 3 it
        // returns. Without a queue it returns at once.
        while (m_Queue != nullptr && m_Queue->handled.load() < m_Queue->queued.load())
            Thread::Sleep(0.0005);
    }

    void MotionManager::InjectGyroData(const MotionVector& rotationRate)
    {
        m_Gyro = rotationRate;
        m_HasGyro = true;
    }

    void MotionManager::InjectDeviceMotion(const DeviceMotionSample& sample)
    {
        m_DeviceMotion = sample;
        m_HasDeviceMotion = true;
    }

    void GameController::PressPause()
    {
        if (pauseHandler != nullptr)
            pauseHandler(*this, pauseContext);
    }

    void GameController::Press(ControllerButton& button, bool pressed)
    {
        // Keeps the pressed state and the analog value in step: 1.0 when down, 0.0 when up.
        button.pressed = pressed;
        button.value = pressed ? 1.0f : 0.0f;
    }

    void SetGameControllerFrameworkPresent(bool present)
    {
        s_ControllerFrameworkPresent = present;
    }

    bool IsGameControllerFrameworkPresent()
    {
        return s_ControllerFrameworkPresent;
    }

    GameController& ConnectGameController()
    {
        // The list owns the new controller; the returned reference holds until it is disconnected.
        Controllers().push_back(new GameController());
        return *Controllers().back();
    }

    void DisconnectGameController(GameController& controller)
    {
        std::vector<GameController*>& all = Controllers();
        // Matches by address and ignores a controller that is not in the list. The others keep
        // their order, and the caller's reference is dead afterwards.
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == &controller)
            {
                delete all[i];
                all.erase(all.begin() + (long)i);
                return;
            }
    }

    void DisconnectAllGameControllers()
    {
        for (GameController* controller : Controllers())
            delete controller;
        Controllers().clear();
    }

    const std::vector<GameController*>& GetGameControllers()
    {
        // This is the live list, not a copy: connecting or disconnecting while walking it changes
        // it underneath the caller.
        return Controllers();
    }
}
