#pragma once
// [SECTION] Full-screen movies over the game while the engine is paused: one over the
// system's movie player, one over the player view controller with the video player. A
// transparent view can end the movie at a touch. Each playback registers itself as the
// current one of its kind while it plays; finishing resumes the engine when it is still
// paused. Main thread.
//
// Index: [SECTION] View-controller listeners, Cancel-on-touch view, Movie player playback,
// Player view controller playback.

#include <stdint.h>

#include <functional>
#include <mutex>
#include <string>

#include "Classes/Morva/VideoPlayer.h"
#include "Platform/Host/HostViews.h"

// [SECTION] View-controller listeners: the eight notifications the shell's view controllers post.
enum ViewControllerEvent
{
    kViewWillLayoutSubviews,
    kViewDidLayoutSubviews,
    kViewWillDisappear,
    kViewDidDisappear,
    kViewWillAppear,
    kViewDidAppear,
    kInterfaceWillChangeOrientation,
    kInterfaceDidChangeOrientation,
    kViewControllerEventCount,
};

class ViewControllerListener
{
public:
    virtual ~ViewControllerListener() {}
    // Whether the listener handles that notification; only those are observed.
    virtual bool RespondsToViewControllerEvent(ViewControllerEvent event) const = 0;
    virtual void OnViewControllerEvent(ViewControllerEvent event) = 0;
};
void RegisterViewControllerListener(ViewControllerListener* listener);
void UnregisterViewControllerListener(ViewControllerListener* listener);

// [SECTION] Cancel-on-touch view: covers the root view; a touch that ends runs its block.
class CancelOnTouchView : public host::View
{
public:
    explicit CancelOnTouchView(std::function<void()> onTouch);
    void TouchesBegan(const host::TouchSet&, const host::Event&) override {}
    void TouchesMoved(const host::TouchSet&, const host::Event&) override {}
    void TouchesCancelled(const host::TouchSet&, const host::Event&) override {}
    void TouchesEnded(const host::TouchSet& touches, const host::Event& event) override;
    // Its frame and every subview's follow the root view's bounds.
    void onMorvaUpdateViewLayout();

private:
    std::function<void()> m_OnTouch;
};

// [SECTION] Movie player playback
class MPVideoPlayback final : public ViewControllerListener
{
public:
    // Pauses the engine and starts the movie at the next run-loop turn.
    MPVideoPlayback(const char* url, uint32_t backgroundColor, int32_t controlMode, int32_t scalingMode, bool cancelOnTouch);
    ~MPVideoPlayback() override;  // finishes
    MPVideoPlayback(const MPVideoPlayback&) = delete;
    MPVideoPlayback& operator=(const MPVideoPlayback&) = delete;

    // The playback that is playing now (null when none).
    static MPVideoPlayback* Current();

    void actuallyStartTheMovie(const std::string& url);
    // Ends the movie; a second call finds nothing to release.
    void finish();
    media::MoviePlayer* moviePlayer() const { return m_MoviePlayer; }
    CancelOnTouchView* cancelOnTouchView() const { return m_CancelOnTouchView; }

    bool RespondsToViewControllerEvent(ViewControllerEvent event) const override { return event == kViewDidLayoutSubviews; }
    void OnViewControllerEvent(ViewControllerEvent event) override;

private:
    static void OnMovieNotification(void* playback, media::MovieNotification kind);
    static void OnAudioRouteChanged(void* playback);

    std::recursive_mutex m_Lock;
    media::MoviePlayer* m_MoviePlayer = nullptr;
    CancelOnTouchView* m_CancelOnTouchView = nullptr;
    uint32_t m_BackgroundColor;
    int32_t m_ControlMode;
    int32_t m_ScalingMode;
    bool m_CancelOnTouch;
    uintptr_t m_Serial;
};

// [SECTION] Player view controller playback
class AVKitVideoPlayback final : public VideoPlayerDelegate
{
public:
    // Pauses the engine and starts the movie at the next run-loop turn.
    AVKitVideoPlayback(const char* url, uint32_t backgroundColor, bool showControls, const char* videoGravity, bool cancelOnTouch);
    ~AVKitVideoPlayback() override;  // finishes
    AVKitVideoPlayback(const AVKitVideoPlayback&) = delete;
    AVKitVideoPlayback& operator=(const AVKitVideoPlayback&) = delete;

    // Whether the player view controller class exists (looked up once).
    static bool IsSupported();
    static AVKitVideoPlayback* Current();

    void actuallyStartTheMovie(const std::string& url);
    void finish();
    host::ViewController* videoViewController() const { return m_VideoViewController; }
    VideoPlayer* videoPlayer() const { return m_VideoPlayer; }
    CancelOnTouchView* cancelOnTouchView() const { return m_CancelOnTouchView; }

    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override { finish(); }
    void onPlayerError(const media::Error*) override { finish(); }
    // A tap gesture's state (3: ended).
    void handleTap(int32_t gestureState);
    // The transition's question when a controller is dismissed; answers no animator.
    void* animationControllerForDismissedController(host::ViewController* dismissed);

private:
    std::recursive_mutex m_Lock;
    host::ViewController* m_VideoViewController = nullptr;
    VideoPlayer* m_VideoPlayer = nullptr;
    CancelOnTouchView* m_CancelOnTouchView = nullptr;
    uint32_t m_BackgroundColor;
    std::string m_VideoGravity;
    bool m_ShowControls;
    bool m_CancelOnTouch;
    uintptr_t m_Serial;
};
