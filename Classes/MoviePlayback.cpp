/*
 * Plays movies over the game in two ways, through a movie player's own view or through a presented
 * player view controller, while the engine stays paused. Both constructors pause the engine, enter
 * the playback under a serial and queue the start, so the player itself is built one run-loop turn
 * later in actuallyStartTheMovie. Player reports, touches, a dismissal and the destructor lead to
 * finish(), which takes the playback down and resumes the engine. Each kind keeps one current
 * playback, which the touch callbacks look up instead of holding a pointer. View-controller
 * notifications are also turned into listener events here.
 */
#include "Classes/MoviePlayback.h"

#include <string.h>

#include <map>

#include "Classes/MorvaAppController.h"
#include "Classes/UI/MorvaViewControllerBaseiOS.h"
#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Media/Media.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"

namespace
{
    // The position in this table is cast straight to ViewControllerEvent, so the names must stand
    // in the order of the enum's values.
    const char* const kEventNames[kViewControllerEventCount] = {
        kMorvaViewWillLayoutSubviews, kMorvaViewDidLayoutSubviews, kMorvaViewWillDisappear, kMorvaViewDidDisappear,
        kMorvaViewWillAppear, kMorvaViewDidAppear, kMorvaInterfaceWillChangeOrientation, kMorvaInterfaceDidChangeOrientation,
    };

    // The observer pointer is cast back to exactly the type RegisterViewControllerListener passed
    // in; registering a pointer of a derived type could give a different address. A name that is
    // not in the table reaches nobody.
    void OnViewControllerNotification(void* observer, const host::Notification& notification)
    {
        for (int i = 0; i < kViewControllerEventCount; ++i)
            if (strcmp(notification.name, kEventNames[i]) == 0)
                static_cast<ViewControllerListener*>(observer)->OnViewControllerEvent((ViewControllerEvent)i);
    }

    host::View* RootView()
    {
        MorvaAppController* controller = MorvaAppController::Current();
        return controller != nullptr ? controller->rootView() : nullptr;
    }

    // Without a controller or a root view the result is an empty rectangle, so callers need no
    // check of their own.
    host::Rect RootBounds()
    {
        host::View* root = RootView();
        return root != nullptr ? root->GetBounds() : host::Rect{};
    }

    host::ViewController* TopMostController()
    {
        MorvaAppController* controller = MorvaAppController::Current();
        return controller != nullptr ? controller->topMostController() : nullptr;
    }

    host::ViewController* RootViewController()
    {
        MorvaAppController* controller = MorvaAppController::Current();
        return controller != nullptr ? controller->rootViewController() : nullptr;
    }

    // Asks first, because finish() can run more than once for a playback, for example on a touch
    // and again from the destructor; the later run then finds the engine running and leaves it
    // alone.
    void ResumeEngineIfPaused()
    {
        if (PlayerIsPaused())
            PlayerPause(0);
    }

    // Playbacks alive by serial: a start queued for the next turn finds its playback or
    // nothing.
    template<class Playback>
    struct Registry
    {
        // The map is allocated once and never freed, so a playback that goes during process exit
        // can still erase its entry.
        static std::map<uintptr_t, Playback*>& Live()
        {
            static std::map<uintptr_t, Playback*>* s_Live = new std::map<uintptr_t, Playback*>();
            return *s_Live;
        }
        // Counter and current pointer exist once per playback type, so the first playback of
        // either kind has serial 1. A serial is not handed out again, unlike an address, so a late
        // start cannot hit a newer playback.
        static inline uintptr_t nextSerial = 1;
        static inline Playback* current = nullptr;
    };

    // Holds its own copy of the URL, since the caller's text need not live until the next turn.
    template<class Playback>
    struct QueuedStart
    {
        uintptr_t serial;
        std::string url;
    };

    template<class Playback>
    void StartOnNextTurn(uintptr_t serial, const char* url)
    {
        // The lambda captures nothing and gets its data through the pointer, which it owns and
        // frees whether or not the playback is found.
        host::DispatchAsyncMain(
            [](void* data) {
                QueuedStart<Playback>* start = static_cast<QueuedStart<Playback>*>(data);
                auto found = Registry<Playback>::Live().find(start->serial);
                // If playback 3 is deleted before its turn comes, its destructor has erased entry
                // 3, the lookup yields the end and no movie starts.
                if (found != Registry<Playback>::Live().end())
                    found->second->actuallyStartTheMovie(start->url);
                delete start;
            },
            new QueuedStart<Playback>{serial, url != nullptr ? url : ""});
    }

    const char kResizeAspect[] = "AVLayerVideoGravityResizeAspect";
    const char kResizeAspectFill[] = "AVLayerVideoGravityResizeAspectFill";
}

// [SECTION] View-controller listeners
void RegisterViewControllerListener(ViewControllerListener* listener)
{
    if (listener == nullptr)
        return;
    // Subscribes only to the events the listener says it responds to; one that answers false
    // throughout is never called.
    for (int i = 0; i < kViewControllerEventCount; ++i)
        if (listener->RespondsToViewControllerEvent((ViewControllerEvent)i))
            host::NotificationCenter::Default().AddObserver(listener, &OnViewControllerNotification, kEventNames[i]);
}

void UnregisterViewControllerListener(ViewControllerListener* listener)
{
    if (listener != nullptr)
        host::NotificationCenter::Default().RemoveObserver(listener);
}

// [SECTION] Cancel-on-touch view
CancelOnTouchView::CancelOnTouchView(std::function<void()> onTouch) : host::View(RootBounds()), m_OnTouch(std::move(onTouch))
{
}

void CancelOnTouchView::TouchesEnded(const host::TouchSet&, const host::Event&)
{
    if (m_OnTouch)
        m_OnTouch();
}

// The subviews get the same rectangle as the view itself, so after a turn from 1024x768 to
// 768x1024 both the touch area and the movie inside it are 768x1024.
void CancelOnTouchView::onMorvaUpdateViewLayout()
{
    const host::Rect bounds = RootBounds();
    SetFrame(bounds);
    for (host::View* subview : GetSubviews())
        subview->SetFrame(bounds);
}

// [SECTION] Movie player playback
MPVideoPlayback::MPVideoPlayback(const char* url, uint32_t backgroundColor, int32_t controlMode, int32_t scalingMode,
                                 bool cancelOnTouch)
    : m_BackgroundColor(backgroundColor)
    , m_ControlMode(controlMode)
    , m_ScalingMode(scalingMode)
    , m_CancelOnTouch(cancelOnTouch)
    , m_Serial(Registry<MPVideoPlayback>::nextSerial++)
{
    // The engine is paused at once, although the movie appears only at the next turn.
    PlayerPause(1);
    Registry<MPVideoPlayback>::Live()[m_Serial] = this;
    Registry<MPVideoPlayback>::current = this;
    RegisterViewControllerListener(this);
    StartOnNextTurn<MPVideoPlayback>(m_Serial, url);
}

// finish() comes first because it resumes the engine and detaches the observers that still point
// at this object; erasing the serial then disarms a start that is still queued.
MPVideoPlayback::~MPVideoPlayback()
{
    finish();
    Registry<MPVideoPlayback>::Live().erase(m_Serial);
}

MPVideoPlayback* MPVideoPlayback::Current()
{
    return Registry<MPVideoPlayback>::current;
}

void MPVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    m_MoviePlayer = media::MoviePlayer::Create(url.c_str());
    if (m_MoviePlayer == nullptr)
        return;
    m_MoviePlayer->SetBackgroundColor(m_BackgroundColor);
    m_MoviePlayer->PrepareToPlay();
    m_MoviePlayer->SetControlStyle(m_ControlMode);
    m_MoviePlayer->SetScalingMode(m_ScalingMode);
    m_MoviePlayer->AddObserver(this, &OnMovieNotification);
    // Matched by the removal in finish(); both observers hold a raw pointer to this playback.
    media::AddAudioRouteChangeObserver(this, &OnAudioRouteChanged);

    host::View* view = m_MoviePlayer->GetView();
    view->SetFrame(RootBounds());
    // Exactly one view goes under the root: the movie's own, or the touch view with the movie's
    // view inside it.
    host::View* shown = view;
    if (m_CancelOnTouch)
    {
        // Looks the playback up at the time of the touch; after finish() has cleared the current
        // pointer, a touch does nothing.
        m_CancelOnTouchView = new CancelOnTouchView([] {
            if (MPVideoPlayback* current = MPVideoPlayback::Current())
                current->finish();
        });
        m_CancelOnTouchView->AddSubview(view);
        shown = m_CancelOnTouchView;
    }
    if (host::View* root = RootView())
        root->AddSubview(shown);
}

void MPVideoPlayback::OnMovieNotification(void* context, media::MovieNotification kind)
{
    MPVideoPlayback* self = static_cast<MPVideoPlayback*>(context);
    // Null once finish() has run, hence the checks in the cases below.
    media::MoviePlayer* movie = self->m_MoviePlayer;
    switch (kind)
    {
        case media::kMoviePlaybackDidFinish:
        case media::kMovieDidExitFullscreen:
            self->finish();
            break;
        case media::kMovieSourceTypeAvailable:
            // A source type of 0 ends the playback, so the engine does not stay paused behind it;
            // the media types below are treated the same way.
            if (movie != nullptr && movie->GetMovieSourceType() == 0)
                self->finish();
            break;
        case media::kMovieMediaTypesAvailable:
            if (movie != nullptr && movie->GetMovieMediaTypes() == 0)
                self->finish();
            break;
        case media::kMovieNaturalSizeAvailable:
        {
            // The movie's size is known only from this report on, so the choice of scaling is made
            // here and not at the start. Only mode 1 is changed, to 2; a caller's other mode
            // stays, and the stored 2 keeps a repeated report from changing it again.
            const host::Rect root = RootBounds();
            if (movie != nullptr &&
                VideoPlayer::CheckScalingModeAspectFill(movie->GetNaturalWidth(), movie->GetNaturalHeight(), (float)root.size.width,
                                                        (float)root.size.height) &&
                self->m_ScalingMode == 1)
            {
                self->m_ScalingMode = 2;
                movie->SetScalingMode(2);
            }
            break;
        }
    }
}

// A change of audio route, such as unplugging headphones, can pause playback, so the movie is told
// to play again.
void MPVideoPlayback::OnAudioRouteChanged(void* context)
{
    MPVideoPlayback* self = static_cast<MPVideoPlayback*>(context);
    if (self->m_MoviePlayer != nullptr)
        self->m_MoviePlayer->Play();
}

// The listener is registered a turn before the player exists, so a layout event can arrive while
// m_MoviePlayer is still null.
void MPVideoPlayback::OnViewControllerEvent(ViewControllerEvent event)
{
    if (event == kViewDidLayoutSubviews && m_MoviePlayer != nullptr)
        m_MoviePlayer->GetView()->SetFrame(RootBounds());
}

// Can be called repeatedly and before the movie has started: each step checks for its object, and
// the pointers are cleared after deletion. The recursive lock lets the same thread enter again
// from a callback.
void MPVideoPlayback::finish()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_MoviePlayer != nullptr)
    {
        // Observers go before the player is paused and stopped, so that reports caused by the
        // teardown do not come back here.
        m_MoviePlayer->RemoveObserver(this);
        media::RemoveAudioRouteChangeObserver(this);
    }
    if (m_MoviePlayer != nullptr)
        m_MoviePlayer->GetView()->RemoveFromSuperview();
    if (m_CancelOnTouchView != nullptr)
    {
        m_CancelOnTouchView->RemoveFromSuperview();
        delete m_CancelOnTouchView;
        m_CancelOnTouchView = nullptr;
    }
    if (m_MoviePlayer != nullptr)
    {
        m_MoviePlayer->Pause();
        m_MoviePlayer->Stop();
        delete m_MoviePlayer;
        m_MoviePlayer = nullptr;
    }
    // Outside the null checks, because the constructor registers the listener even when no player
    // is ever made.
    UnregisterViewControllerListener(this);
    // With playback A followed by B, B is current; A's finish() must then leave the pointer to B
    // in place.
    if (Registry<MPVideoPlayback>::current == this)
        Registry<MPVideoPlayback>::current = nullptr;
    ResumeEngineIfPaused();
}

// [SECTION] Player view controller playback
namespace
{
    bool s_AVKitClassLooked = false;

    // Lets the movie turn just as the game's root controller does; without a root controller every
    // orientation is allowed.
    uint32_t RootSupportedOrientations()
    {
        host::ViewController* root = RootViewController();
        return root != nullptr ? root->SupportedInterfaceOrientations() : (uint32_t)host::kOrientationMaskAll;
    }

    // While a movie's state is available, the status bar is hidden exactly when the playback
    // controls are: showControls false gives true here. Otherwise the root controller decides, and
    // without one the bar stays visible.
    bool MoviePrefersStatusBarHidden()
    {
        if (AVKitVideoPlayback* current = AVKitVideoPlayback::Current())
            if (media::PlayerViewControllerState* state = media::GetPlayerViewControllerState(current->videoViewController()))
                return !state->showsPlaybackControls;
        host::ViewController* root = RootViewController();
        return root != nullptr && root->PrefersStatusBarHidden();
    }

    // The class is looked up once; when found, its orientation mask and status-bar
    // preference follow the application's.
    void InitializeAVKitClass()
    {
        if (s_AVKitClassLooked)
            return;
        s_AVKitClassLooked = true;
        if (media::IsPlayerViewControllerClassPresent())
            media::SetPlayerViewControllerMethods(&RootSupportedOrientations, &MoviePrefersStatusBarHidden);
    }
}

AVKitVideoPlayback::AVKitVideoPlayback(const char* url, uint32_t backgroundColor, bool showControls, const char* videoGravity,
                                       bool cancelOnTouch)
    : m_BackgroundColor(backgroundColor)
    , m_VideoGravity(videoGravity != nullptr ? videoGravity : kResizeAspect)
    , m_ShowControls(showControls)
    , m_CancelOnTouch(cancelOnTouch)
    , m_Serial(Registry<AVKitVideoPlayback>::nextSerial++)
{
    // Runs before the start is queued, so the method replacements are in place when the view
    // controller is created.
    InitializeAVKitClass();
    PlayerPause(1);
    Registry<AVKitVideoPlayback>::Live()[m_Serial] = this;
    Registry<AVKitVideoPlayback>::current = this;
    StartOnNextTurn<AVKitVideoPlayback>(m_Serial, url);
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    finish();
    Registry<AVKitVideoPlayback>::Live().erase(m_Serial);
}

// May be asked before any playback exists, so it does the one-time lookup itself.
bool AVKitVideoPlayback::IsSupported()
{
    InitializeAVKitClass();
    return media::IsPlayerViewControllerClassPresent();
}

AVKitVideoPlayback* AVKitVideoPlayback::Current()
{
    return Registry<AVKitVideoPlayback>::current;
}

void AVKitVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    m_VideoViewController = media::CreatePlayerViewController();
    if (m_VideoViewController == nullptr)
    {
        finish();  // no class: nothing can play, and the engine must not stay paused
        return;
    }
    media::PlayerViewControllerState* state = media::GetPlayerViewControllerState(m_VideoViewController);
    state->showsPlaybackControls = m_ShowControls;
    state->backgroundColor = m_BackgroundColor;
    state->videoGravity = m_VideoGravity;
    // The dismissal is then reported to animationControllerForDismissedController, which is how
    // the playback learns that its controller was closed.
    state->transitioningDelegate = this;
    // The property does not exist on every system version, so it is set only where the controller
    // responds to it.
    if (state->respondsToPictureInPicture)
        state->allowsPictureInPicture = false;

    if (m_CancelOnTouch)
    {
        m_CancelOnTouchView = new CancelOnTouchView([] {
            if (AVKitVideoPlayback* current = AVKitVideoPlayback::Current())
                current->finish();
        });
        m_VideoViewController->GetView()->AddSubview(m_CancelOnTouchView);
    }
    // The delegate is set before loading begins, so no report of the load is missed. The
    // controller is not presented here but in onPlayerReady.
    m_VideoPlayer = new VideoPlayer();
    m_VideoPlayer->setDelegate(this);
    m_VideoPlayer->loadVideo(url.c_str());
}

void AVKitVideoPlayback::onPlayerReady()
{
    media::PlayerViewControllerState* state = media::GetPlayerViewControllerState(m_VideoViewController);
    // finish() clears the player, so a ready report that arrives after it stops here.
    if (state == nullptr || m_VideoPlayer == nullptr)
        return;
    state->player = m_VideoPlayer->player();
    const host::Rect root = RootBounds();
    // Needs the video's size, which is why it waits until the player is ready. Only the plain
    // aspect setting is switched to fill; another gravity from the caller is kept.
    if (VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->videoWidth(), m_VideoPlayer->videoHeight(), (float)root.size.width,
                                                (float)root.size.height) &&
        state->videoGravity == kResizeAspect)
        state->videoGravity = kResizeAspectFill;
    m_VideoPlayer->playVideoPlayer();
    // Presented from the top-most controller, since one that already presents something cannot
    // present another. A repeated report finds the movie itself on top and skips this.
    host::ViewController* top = TopMostController();
    if (top != nullptr && top != m_VideoViewController)
        top->PresentViewController(m_VideoViewController);
}

// Acts on gesture state 3 alone, so the other states of the same tap do not end the movie.
void AVKitVideoPlayback::handleTap(int32_t gestureState)
{
    if (m_CancelOnTouch && gestureState == 3)
        finish();
}

// Used only as a signal that the movie's controller is closing. Returning null keeps the system's
// standard animation.
void* AVKitVideoPlayback::animationControllerForDismissedController(host::ViewController* dismissed)
{
    if (dismissed != nullptr && dismissed == m_VideoViewController)
        finish();
    return nullptr;
}

void AVKitVideoPlayback::finish()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_VideoViewController != nullptr && TopMostController() == m_VideoViewController)
    {
        // Dismissed by whoever presents it.
        for (host::ViewController* c = RootViewController(); c != nullptr; c = c->GetPresentedViewController())
            if (c->GetPresentedViewController() == m_VideoViewController)
            {
                // With root presenting A and A presenting the movie, the walk stops at A, because
                // A's presented controller is the movie.
                c->DismissPresentedViewController();
                break;
            }
    }
    if (m_CancelOnTouchView != nullptr)
        m_CancelOnTouchView->RemoveFromSuperview();
    // Taken out of the member before unloading, so a nested finish() finds null and cannot queue a
    // second deletion of the same player.
    VideoPlayer* player = m_VideoPlayer;
    m_VideoPlayer = nullptr;
    if (player != nullptr)
    {
        player->unloadPlayer();
        // The player may be the caller (its delegate report ends the movie): it goes at the
        // next turn, when nothing of it runs any more.
        host::DispatchAsyncMain([](void* p) { delete static_cast<VideoPlayer*>(p); }, player);
    }
    delete m_CancelOnTouchView;
    m_CancelOnTouchView = nullptr;
    delete m_VideoViewController;
    m_VideoViewController = nullptr;
    // Clears only its own entry, as a newer playback may already be current.
    if (Registry<AVKitVideoPlayback>::current == this)
        Registry<AVKitVideoPlayback>::current = nullptr;
    ResumeEngineIfPaused();
}
