#pragma once
// [SECTION] GfxDevice: the graphics device interface (first cut).
// Every drawing subsystem talks to the GPU through one GfxDevice. This first cut holds only
// what code below the device needs today: the head of the virtual operations in their slot
// order, and the two ways to reach the device. It is header-only on purpose: the object
// model and the project-wide managers call it without linking the graphics device library,
// which sits above them. The device library completes the class here, in place.
//
//   if (IsGraphicsDeviceCreated())
//   {
//       GfxDevice& device = GetRealGraphicsDevice();
//       device.BeforeNativePluginCall();
//       ... foreign code renders ...
//       device.AfterNativePluginCall();
//   }
//
// The device pointers are main-thread state, set by device creation and shut-down.

class GfxDevice
{
public:
    // Slots 0 and 1: the complete and the deleting destructor.
    virtual ~GfxDevice() {}
    // Slot 2: forget cached render state.
    virtual void InvalidateState() {}
    // Slots 3 and 4: around code outside the engine that renders with the device.
    virtual void BeforeNativePluginCall() { InvalidateState(); }
    virtual void AfterNativePluginCall() { InvalidateState(); }

protected:
    GfxDevice() = default;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;
};

namespace gfxdevice_detail
{
    // The device to draw with, and the platform device behind a recording client (null when
    // the current device is itself the platform device).
    inline constinit GfxDevice* g_CurrentDevice = nullptr;
    inline constinit GfxDevice* g_RealDevice = nullptr;
}

inline bool IsGraphicsDeviceCreated()
{
    return gfxdevice_detail::g_CurrentDevice != nullptr;
}

// Callers have checked IsGraphicsDeviceCreated.
inline GfxDevice& GetGraphicsDevice()
{
    return *gfxdevice_detail::g_CurrentDevice;
}

// The platform device that executes the commands: the one the render thread drives when
// rendering is threaded, else the current device.
inline GfxDevice& GetRealGraphicsDevice()
{
    GfxDevice* real = gfxdevice_detail::g_RealDevice;
    return real != nullptr ? *real : *gfxdevice_detail::g_CurrentDevice;
}

// Device creation and shut-down (null clears).
inline void SetGfxDevice(GfxDevice* device)
{
    gfxdevice_detail::g_CurrentDevice = device;
}
inline void SetRealGfxDevice(GfxDevice* device)
{
    gfxdevice_detail::g_RealDevice = device;
}
