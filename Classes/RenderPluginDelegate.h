#pragma once
// [SECTION] Render plug-in delegates and life-cycle listeners: what a native rendering
// plug-in implements to hear of the main display's surface (made, about to be and having
// been re-created, a frame resolved) and of the application's life-cycle events. The
// controller has one delegate slot; the array delegate serves several plug-ins through it.
// Methods a class does not implement are not called: respondsTo() names the implemented
// ones, as the platform asks before it calls an optional method. Main thread.

#include <stdint.h>

#include <vector>

struct MorvaDisplaySurfaceBase;
namespace host { struct Notification; }

// The request of a surface re-creation.
struct RenderingSurfaceParams
{
    int32_t sampleCount;
    int32_t renderWidth;
    int32_t renderHeight;
    int32_t srgb;
    int32_t disableDepthAndStencil;
    int32_t useCVTextureCache;
};

class LifeCycleListener
{
public:
    enum Method : uint32_t
    {
        kDidFinishLaunching = 1 << 0,
        kDidBecomeActive = 1 << 1,
        kWillResignActive = 1 << 2,
        kDidEnterBackground = 1 << 3,
        kWillEnterForeground = 1 << 4,
        kWillTerminate = 1 << 5,
        kOnBeforeMainDisplaySurfaceRecreate = 1 << 6,
        kOnAfterMainDisplaySurfaceRecreate = 1 << 7,
        kOnFrameResolved = 1 << 8,
    };

    virtual ~LifeCycleListener() {}
    // The optional methods this object implements (Method bits).
    virtual uint32_t respondsTo() const { return 0; }
    bool respondsTo(Method method) const { return (respondsTo() & method) != 0; }

    virtual void didFinishLaunching(const host::Notification&) {}
    virtual void didBecomeActive(const host::Notification&) {}
    virtual void willResignActive(const host::Notification&) {}
    virtual void didEnterBackground(const host::Notification&) {}
    virtual void willEnterForeground(const host::Notification&) {}
    virtual void willTerminate(const host::Notification&) {}
};

// Observes, in the default notification centre, the application notification of every
// life-cycle method the object implements (any sender). The observations stay for the
// object's life: destroying it removes them.
void RegisterLifeCycleListener(LifeCycleListener* listener);
void UnregisterLifeCycleListener(LifeCycleListener* listener);

class RenderPluginDelegate : public LifeCycleListener
{
public:
    ~RenderPluginDelegate() override;
    // Stores the surface, then registers itself as a life-cycle listener.
    virtual void mainDisplayInited(MorvaDisplaySurfaceBase* surface);
    virtual void onBeforeMainDisplaySurfaceRecreate(const RenderingSurfaceParams* params) { (void)params; }
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}

    MorvaDisplaySurfaceBase* mainDisplaySurface() const { return m_MainDisplaySurface; }

private:
    MorvaDisplaySurfaceBase* m_MainDisplaySurface = nullptr;
};

// Forwards every hook (but the launch notification) to each member that implements it,
// in array order. The array does not own its members.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    uint32_t respondsTo() const override;
    void mainDisplayInited(MorvaDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(const RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void didBecomeActive(const host::Notification& notification) override;
    void willResignActive(const host::Notification& notification) override;
    void didEnterBackground(const host::Notification& notification) override;
    void willEnterForeground(const host::Notification& notification) override;
    void willTerminate(const host::Notification& notification) override;

    const std::vector<RenderPluginDelegate*>& delegateArray() const { return m_Delegates; }
    void setDelegateArray(const std::vector<RenderPluginDelegate*>& delegates) { m_Delegates = delegates; }

private:
    std::vector<RenderPluginDelegate*> m_Delegates;
};
