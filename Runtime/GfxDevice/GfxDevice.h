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

    // [SECTION] Frames (player loop)
    // False after the device was lost; RecoverFromInvalidState tries to get it back.
    virtual bool IsValidState() { return true; }
    virtual bool RecoverFromInvalidState() { return IsValidState(); }
    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual void EndFrame() { m_InsideFrame = false; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    // eye -1: both / the whole frame.
    virtual void PresentFrame(int eye) { (void)eye; }
    // Whether the device presents within the frame it rendered (both back ends do).
    virtual bool PresentsInSameFrame() const { return true; }
    virtual void ResetFrameStats() {}
    virtual bool GetSRGBWrite() { return false; }
    virtual void SetSRGBWrite(bool enable) { (void)enable; }
    virtual void SetInvertProjectionMatrix(bool enable) { (void)enable; }
    // Waits until queued rendering has finished.
    virtual void FinishRendering() {}
    virtual void SetBackBufferSurfaces(void* colorSurface, void* depthSurface) { (void)colorSurface; (void)depthSurface; }
    virtual void SetActiveDisplay(int displayIndex) { (void)displayIndex; }
    virtual void SetStereoEye(int eye) { (void)eye; }
    // Asynchronous texture uploads: time slice (ms), ring buffer size (MB), keep the buffer.
    virtual void SetAsyncUploadSettings(int timeSliceMs, int bufferSizeMB, bool persistentBuffer)
    {
        (void)timeSliceMs; (void)bufferSizeMB; (void)persistentBuffer;
    }
    // End of the frame's rendering: ends its jobs, completes pending work where the device
    // asks for it and ends the dynamic geometry buffers' frame.
    virtual void EndOfRenderingBookkeeping() {}
    // Ends the dynamic geometry buffers' frame outside rendering (devices that do so).
    virtual void EndDynamicGeometryFrame() {}
    virtual void BeginFrameTiming() {}
    virtual void BeginSurfaceChange() {}
    virtual void EndSurfaceChange() {}
    // 16: Metal; 8: OpenGL ES 2; 11: OpenGL ES 3; 4: the null device.
    virtual int GetRendererCode() const { return 4; }

protected:
    bool m_InsideFrame = false;

public:
    // [SECTION] Frame statistics
    // The seven 64-bit words of the frame's counters are copied to words (the player's
    // record of the last frame) at every present; null stops the copy.
    enum { kFrameStatWordCount = 7 };
    virtual void SetFrameStatsDestination(unsigned long long* words) { (void)words; }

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
