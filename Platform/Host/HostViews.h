#pragma once
// [SECTION] The view layer, in place of the phone's view framework: views with frame,
// bounds, content scale, transform and subviews that lay themselves out on demand; view
// controllers with their orientation mask, current orientation, presented controller,
// appearance and layout hooks and the two rotation paths; the window, which shows its root
// controller's view laid out for that controller's orientation; the main screen; the status
// bar; animation switch and transactions (no-ops here: nothing is animated). Rotations are
// driven by tests (ViewController::SimulateRotation). Main thread.
//
// Index: [SECTION] View, View controllers, Window, Screen, Status bar and transactions.

#include <stdint.h>

#include <vector>

#include "Platform/Host/HostGeometry.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace host
{
    class ViewController;
    struct TouchSet;
    struct Event;

    // Interface orientations: 1 portrait, 2 portrait upside down, 3 landscape right,
    // 4 landscape left (0 none). Masks have bit o set for orientation o.
    enum
    {
        kOrientationMaskPortrait = 1 << 1,
        kOrientationMaskPortraitUpsideDown = 1 << 2,
        kOrientationMaskLandscapeRight = 1 << 3,
        kOrientationMaskLandscapeLeft = 1 << 4,
        kOrientationMaskAll = 30,
    };
    // Autoresizing: a subview with both flags follows its superview's size changes.
    enum
    {
        kAutoresizingFlexibleWidth = 1 << 1,
        kAutoresizingFlexibleHeight = 1 << 4,
    };

    // [SECTION] View
    // A superview does not own its subviews; whoever made a view deletes it (a deleted view
    // leaves its superview and lets its subviews go).
    class View
    {
    public:
        explicit View(const Rect& frame = Rect{});
        virtual ~View();

        // The frame in the superview; setting it sets the bounds' size. A changed size marks
        // the view for layout and resizes autoresizing subviews by the same amount.
        Rect GetFrame() const { return m_Frame; }
        void SetFrame(const Rect& frame);
        Rect GetBounds() const { return m_Bounds; }
        void SetBounds(const Rect& bounds);
        Point GetCenter() const;
        void SetCenter(const Point& center);
        double GetContentScaleFactor() const { return m_ContentScale; }
        void SetContentScaleFactor(double scale) { m_ContentScale = scale; }
        AffineTransform GetTransform() const { return m_Transform; }
        void SetTransform(const AffineTransform& transform) { m_Transform = transform; }
        uint32_t GetAutoresizingMask() const { return m_AutoresizingMask; }
        void SetAutoresizingMask(uint32_t mask) { m_AutoresizingMask = mask; }
        bool GetAutoresizesSubviews() const { return m_AutoresizesSubviews; }
        void SetAutoresizesSubviews(bool on) { m_AutoresizesSubviews = on; }
        bool IsHidden() const { return m_Hidden; }
        void SetHidden(bool hidden) { m_Hidden = hidden; }

        // Touch and accessibility switches (kept for the shell to set and tests to read).
        bool multipleTouchEnabled = false;
        bool exclusiveTouch = false;
        bool isAccessibilityElement = false;
        bool allowsDirectInteraction = false;

        // Touch callbacks (Platform/Host/HostTouch.h); by default passed to the superview.
        virtual void TouchesBegan(const TouchSet& touches, const Event& event);
        virtual void TouchesMoved(const TouchSet& touches, const Event& event);
        virtual void TouchesEnded(const TouchSet& touches, const Event& event);
        virtual void TouchesCancelled(const TouchSet& touches, const Event& event);

        // [SECTION] Hierarchy
        // Moves the view from any earlier superview to the front of this one's subviews and
        // marks it for layout.
        void AddSubview(View* view);
        void RemoveFromSuperview();
        void BringSubviewToFront(View* view);
        View* GetSuperview() const { return m_Superview; }
        const std::vector<View*>& GetSubviews() const { return m_Subviews; }
        // The controller whose view this is (null when none).
        ViewController* GetViewController() const { return m_Controller; }

        // [SECTION] Layout
        // The view's own layout step; the default does nothing.
        virtual void LayoutSubviews() {}
        void SetNeedsLayout() { m_NeedsLayout = true; }
        bool NeedsLayout() const { return m_NeedsLayout; }
        // Lays out this view when marked (between its controller's will and did layout
        // hooks), then every subview, top down.
        void LayoutIfNeeded();

        // A new view showing this one's contents (the caller owns it).
        View* SnapshotViewAfterScreenUpdates(bool afterUpdates) const;

        // Animations: a process-wide switch (on at start).
        static void SetAnimationsEnabled(bool enabled);
        static bool AreAnimationsEnabled();

    private:
        friend class ViewController;
        void ResizeSubviews(double dw, double dh);

        Rect m_Frame;
        Rect m_Bounds;
        double m_ContentScale = 1.0;
        AffineTransform m_Transform = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
        uint32_t m_AutoresizingMask = 0;
        bool m_AutoresizesSubviews = true;
        bool m_Hidden = false;
        bool m_NeedsLayout = true;
        View* m_Superview = nullptr;
        std::vector<View*> m_Subviews;
        ViewController* m_Controller = nullptr;
    };

    // A picture (only where it came from: this host draws nothing).
    struct Image
    {
        core::string path;
    };

    // A view showing one picture, or none.
    class ImageView : public View
    {
    public:
        using View::View;
        const Image* GetImage() const { return m_HasImage ? &m_Image : nullptr; }
        void SetImage(const Image* image);

    private:
        Image m_Image;
        bool m_HasImage = false;
    };

    // [SECTION] View controllers
    // What a rotation from iOS 8 on offers its hooks: the rotation from the old orientation
    // to the new one, and blocks that run once the rotation is done.
    class TransitionCoordinator
    {
    public:
        typedef void (*Block)(void* context);
        explicit TransitionCoordinator(const AffineTransform& targetTransform) : m_Target(targetTransform) {}
        AffineTransform TargetTransform() const { return m_Target; }
        // animation runs now (null: nothing); completion once the rotation is done.
        void AnimateAlongsideTransition(Block animation, Block completion, void* context);
        // Runs the completions in the order they came (the rotation's end).
        void Complete();

    private:
        struct Pending
        {
            Block completion;
            void* context;
        };
        AffineTransform m_Target;
        std::vector<Pending> m_Completions;
    };

    class ViewController
    {
    public:
        ViewController() = default;
        virtual ~ViewController();

        // The controller does not own its view; setting one releases the old view's link.
        View* GetView() const { return m_View; }
        void SetView(View* view);

        virtual uint32_t SupportedInterfaceOrientations() { return kOrientationMaskAll; }
        virtual bool ShouldAutorotate() { return true; }
        virtual bool PrefersStatusBarHidden() { return false; }
        virtual int32_t PreferredStatusBarStyle() { return 0; }
        // The orientation the controller was shown in; the status bar's before.
        int32_t GetInterfaceOrientation() const;
        void SetWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }
        bool WantsFullScreenLayout() const { return m_WantsFullScreenLayout; }

        // The controller shown over this one (not owned).
        ViewController* GetPresentedViewController() const { return m_Presented; }
        void PresentViewController(ViewController* controller) { m_Presented = controller; }
        void DismissPresentedViewController() { m_Presented = nullptr; }

        // Appearance and layout hooks (the defaults do nothing).
        virtual void ViewWillAppear(bool animated) { (void)animated; }
        virtual void ViewDidAppear(bool animated) { (void)animated; }
        virtual void ViewWillDisappear(bool animated) { (void)animated; }
        virtual void ViewDidDisappear(bool animated) { (void)animated; }
        virtual void ViewWillLayoutSubviews() {}
        virtual void ViewDidLayoutSubviews() {}
        bool IsAppeared() const { return m_Appeared; }

        // Rotation hooks: before iOS 8 the will/did pair, from iOS 8 on the transition.
        virtual void WillRotateToInterfaceOrientation(int32_t orientation, double duration)
        {
            (void)orientation; (void)duration;
        }
        virtual void DidRotateFromInterfaceOrientation(int32_t orientation) { (void)orientation; }
        virtual void ViewWillTransitionToSize(Size size, TransitionCoordinator* coordinator)
        {
            (void)size; (void)coordinator;
        }

        // A device rotation to orientation to, as the system delivers it: from iOS 8 on (the
        // device profile's system version) the transition with that target transform, its
        // completions after the rotation; before, the will/did pair around it. The controller
        // takes the orientation (and its view the rotated size) only when it autorotates and
        // its mask allows it; the hooks run either way. False when the orientation did not
        // change.
        bool SimulateRotation(int32_t to, const AffineTransform& targetTransform);

        // Asks the system to rotate to the device's orientation; counted (the headless device
        // does not turn).
        static void AttemptRotationToDeviceOrientation();
        static int GetAttemptRotationCount();

    private:
        friend class View;
        friend class Window;
        void TakeOrientation(int32_t orientation);

        View* m_View = nullptr;
        ViewController* m_Presented = nullptr;
        int32_t m_Orientation = 0;
        bool m_WantsFullScreenLayout = false;
        bool m_Appeared = false;
    };

    // [SECTION] Window
    // The window shows its root controller's view (as a subview) laid out over its bounds
    // for the controller's orientation: wider than high for 3 and 4, higher than wide for 1
    // and 2. A controller shown in a visible window appears (will/did appear, after it took
    // an orientation its mask allows: the status bar's where allowed, else its first);
    // one that leaves disappears.
    class Window : public View
    {
    public:
        explicit Window(const Rect& frame);
        ~Window() override;

        ViewController* GetRootViewController() const { return m_Root; }
        // Null clears it. The window does not own the controller.
        void SetRootViewController(ViewController* controller);
        void MakeKeyAndVisible();
        bool IsKeyWindow() const;
        // Hides or shows the window; the root controller disappears or appears with it.
        void SetWindowHidden(bool hidden);
        void LayoutSubviews() override;

        // The key window (null when none).
        static Window* GetKeyWindow();

    private:
        void UpdateAppearance();
        ViewController* m_Root = nullptr;
        ViewController* m_Appeared = nullptr;
    };

    // [SECTION] Screen
    // The main screen: its bounds in points and its scale (at start the device profile's, by
    // default the headless display's pixels at scale 1). Devices whose model starts with
    // "iPad" have the pad idiom (1), others the phone idiom (0).
    class Screen
    {
    public:
        static Screen& Main();
        Rect GetBounds() const { return MakeRect(0.0, 0.0, m_Width, m_Height); }
        double GetScale() const { return m_Scale; }
        // Tests: another screen (sizes and scales of 0 or less are refused with an error).
        void SetStandIn(double widthPoints, double heightPoints, double scale);

        // The native scale, answered only by screens that have one (none at first; zero and
        // NaN are answers too).
        bool RespondsToNativeScale() const { return m_HasNativeScale; }
        double GetNativeScale() const { return m_NativeScale; }
        void SetNativeScaleStandIn(double scale);
        // Modes in pixels: the preferred mode is the bounds at the scale; the current one
        // is the preferred until set otherwise.
        Size GetPreferredModeSize() const;
        Size GetCurrentModeSize() const;
        void SetCurrentModeToPreferred() { m_CurrentModeSet = false; }
        void SetCurrentModeStandIn(Size size);
        int32_t GetOverscanCompensation() const { return m_Overscan; }
        void SetOverscanCompensation(int32_t value) { m_Overscan = value; }

        // The connected screens, the main one first.
        static int GetScreenCount();
        static Screen* GetScreenAt(int index);  // null outside the range
        // Tests: a screen joins (posting "UIScreenDidConnectNotification" with it as the
        // object) or leaves ("UIScreenDidDisconnectNotification"). A screen that left stays
        // valid until ResetViewLayer; the main screen never leaves.
        static Screen* ConnectStandIn(double widthPoints, double heightPoints, double scale);
        static void DisconnectStandIn(Screen* screen);

    private:
        double m_Width = 0.0;
        double m_Height = 0.0;
        double m_Scale = 1.0;
        double m_NativeScale = 0.0;
        bool m_HasNativeScale = false;
        bool m_CurrentModeSet = false;
        Size m_CurrentMode = {0.0, 0.0};
        int32_t m_Overscan = 0;
        bool m_Set = false;
        friend void ResetViewLayer();
    };
    extern const char kScreenDidConnectNotification[];     // "UIScreenDidConnectNotification"
    extern const char kScreenDidDisconnectNotification[];  // "UIScreenDidDisconnectNotification"
    int32_t GetUserInterfaceIdiom();

    // [SECTION] Status bar and transactions
    // Whether the status bar is hidden (shown at start).
    void SetStatusBarHidden(bool hidden);
    bool IsStatusBarHidden();
    void SetStatusBarOrientation(int32_t orientation);
    // Until set: 3 (landscape right) on a screen wider than high, else 1.
    int32_t GetStatusBarOrientation();
    // Transactions group changes to be shown at once; nothing is animated here, so only
    // their nesting is kept (an unmatched commit is refused with an error).
    void BeginTransaction();
    void CommitTransaction();
    int GetTransactionDepth();
    int GetCommittedTransactionCount();

    // Tests: the screen, status bar, animation switch, transactions and rotation attempts
    // as at start; no key window.
    void ResetViewLayer();
}
