/*
 * Models views, controllers, a window, screens and a status bar as plain in-memory data, with no
 * drawing. Size changes travel down the tree at once through SetFrame and ResizeSubviews, while
 * layout is only marked and runs when LayoutIfNeeded is called. A window turns changes of its root
 * controller or visibility into appearance hooks, gives the controller an orientation and lays out
 * its view to match. SimulateRotation later changes that orientation and the status bar's
 * together. The switches, counters and key window are process-wide, unlocked variables that
 * ResetViewLayer puts back.
 */
#include "Platform/Host/HostViews.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "Platform/Host/HostDeviceProfile.h"
#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace host
{
    namespace
    {
        bool s_AnimationsEnabled = true;
        int32_t s_StatusBarOrientation = 0;  // 0: follows the screen's shape
        bool s_StatusBarHidden = false;
        int s_TransactionDepth = 0;
        int s_CommittedTransactions = 0;
        int s_RotationAttempts = 0;
        Window* s_KeyWindow = nullptr;

        bool IsLandscape(int32_t orientation)
        {
            return orientation == 3 || orientation == 4;
        }

        bool IsPortrait(int32_t orientation)
        {
            return orientation == 1 || orientation == 2;
        }

        // The size a view shows for an orientation: the longer side across for landscape.
        Size SizeForOrientation(Size size, int32_t orientation)
        {
            // 320x480 becomes 480x320 for orientation 3 and stays as it is for 1. Squares and
            // orientations outside 1 to 4 come back unchanged.
            const bool wide = size.width > size.height;
            if ((IsLandscape(orientation) && !wide && size.width != size.height) || (IsPortrait(orientation) && wide))
                return Size{size.height, size.width};
            return size;
        }

        // atoi reads the leading number, so "10.3" gives 10 and compares correctly with 8, which a
        // text comparison would not. A version without leading digits gives 0 and takes the older
        // will/did path.
        bool SystemHasTransitions()
        {
            // From iOS 8 on rotations reach controllers as transitions.
            return atoi(GetDeviceProfile().systemVersion.c_str()) >= 8;
        }
    }

    // [SECTION] View
    View::View(const Rect& frame) : m_Frame(frame), m_Bounds(MakeRect(0.0, 0.0, frame.size.width, frame.size.height)) {}

    View::~View()
    {
        // Both directions of the tree are unlinked, so neither the superview's list nor a
        // surviving subview keeps a pointer to this view.
        RemoveFromSuperview();
        for (View* subview : m_Subviews)
            subview->m_Superview = nullptr;
        if (m_Controller != nullptr && m_Controller->m_View == this)
            m_Controller->m_View = nullptr;
    }

    void View::SetFrame(const Rect& frame)
    {
        // The differences must be taken before m_Frame is overwritten. A pure move gives 0 for
        // both, so it neither marks layout nor touches subviews. The bounds' origin is kept in
        // either case.
        const double dw = frame.size.width - m_Frame.size.width;
        const double dh = frame.size.height - m_Frame.size.height;
        m_Frame = frame;
        if (dw != 0.0 || dh != 0.0)
        {
            m_Bounds.size = frame.size;
            m_NeedsLayout = true;
            ResizeSubviews(dw, dh);
        }
    }

    // Resizes around the centre, which has to be read before the frame's size changes. With frame
    // origin (10, 10) and size 100x50 the centre is (60, 35); bounds of 200x50 then move the
    // origin to (-40, 10).
    void View::SetBounds(const Rect& bounds)
    {
        const double dw = bounds.size.width - m_Bounds.size.width;
        const double dh = bounds.size.height - m_Bounds.size.height;
        // The frame keeps its centre.
        const Point centre = GetCenter();
        m_Bounds = bounds;
        m_Frame.size = bounds.size;
        SetCenter(centre);
        if (dw != 0.0 || dh != 0.0)
        {
            m_NeedsLayout = true;
            ResizeSubviews(dw, dh);
        }
    }

    Point View::GetCenter() const
    {
        return Point{m_Frame.origin.x + m_Frame.size.width / 2.0, m_Frame.origin.y + m_Frame.size.height / 2.0};
    }

    void View::SetCenter(const Point& center)
    {
        m_Frame.origin = Point{center.x - m_Frame.size.width / 2.0, center.y - m_Frame.size.height / 2.0};
    }

    // Each flexible subview gets the whole difference, not a share: when the superview goes from
    // 300 to 340 wide, a subview of 100 becomes 140. Going through SetFrame marks the subview and
    // carries the change on to its own subviews.
    void View::ResizeSubviews(double dw, double dh)
    {
        if (!m_AutoresizesSubviews)
            return;
        for (View* subview : m_Subviews)
        {
            Rect frame = subview->m_Frame;
            if (subview->m_AutoresizingMask & kAutoresizingFlexibleWidth)
                frame.size.width += dw;
            if (subview->m_AutoresizingMask & kAutoresizingFlexibleHeight)
                frame.size.height += dh;
            subview->SetFrame(frame);
        }
    }

    void View::AddSubview(View* view)
    {
        if (view == nullptr || view == this)
        {
            ErrorString("View::AddSubview: no view, or the view itself");
            return;
        }
        // Detaching first also covers a view that is already a subview here: it moves to the front
        // instead of being listed twice.
        view->RemoveFromSuperview();
        view->m_Superview = this;
        m_Subviews.push_back(view);
        // A view that moves lays itself out again.
        view->m_NeedsLayout = true;
    }

    void View::RemoveFromSuperview()
    {
        if (m_Superview == nullptr)
            return;
        std::vector<View*>& siblings = m_Superview->m_Subviews;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_Superview = nullptr;
    }

    void View::BringSubviewToFront(View* view)
    {
        auto it = std::find(m_Subviews.begin(), m_Subviews.end(), view);
        if (it == m_Subviews.end())
            return;
        m_Subviews.erase(it);
        m_Subviews.push_back(view);
    }

    void View::LayoutIfNeeded()
    {
        if (m_NeedsLayout)
        {
            // Cleared before the hooks run, so a SetNeedsLayout made during layout survives and
            // takes effect on the next call.
            m_NeedsLayout = false;
            ViewController* controller = m_Controller;
            if (controller != nullptr)
                controller->ViewWillLayoutSubviews();
            LayoutSubviews();
            // A hook may have given the controller another view; the did hook is then not run for
            // the view it let go.
            if (controller != nullptr && controller->m_View == this)
                controller->ViewDidLayoutSubviews();
        }
        // Layout may change the subviews: walk a copy.
        const std::vector<View*> subviews = m_Subviews;
        // The walk goes on even when this view was not marked, so a marked view deep in the tree
        // is still found. A subview added here during the walk waits for the next call.
        for (View* subview : subviews)
            subview->LayoutIfNeeded();
    }

    // The result is a plain View with the same frame and content scale. It has no superview,
    // subviews or controller, and its transform is the default one.
    View* View::SnapshotViewAfterScreenUpdates(bool) const
    {
        View* snapshot = new View(m_Frame);
        snapshot->m_ContentScale = m_ContentScale;
        return snapshot;
    }

    void View::SetAnimationsEnabled(bool enabled)
    {
        s_AnimationsEnabled = enabled;
    }

    bool View::AreAnimationsEnabled()
    {
        return s_AnimationsEnabled;
    }

    void ImageView::SetImage(const Image* image)
    {
        // The picture is copied, so the caller's Image need not outlive the call. Null also
        // empties the stored copy.
        m_HasImage = image != nullptr;
        m_Image = image != nullptr ? *image : Image();
    }

    // [SECTION] View controllers
    void TransitionCoordinator::AnimateAlongsideTransition(Block animation, Block completion, void* context)
    {
        // Runs inside this call. During SimulateRotation that is before the controller takes the
        // new orientation, so the block still sees the old one.
        if (animation != nullptr)
            animation(context);
        // Null completions are never queued, which is why Complete can call each entry unchecked.
        if (completion != nullptr)
            m_Completions.push_back(Pending{completion, context});
    }

    void TransitionCoordinator::Complete()
    {
        // The list is moved out first, so a completion may queue another block without disturbing
        // the loop. Such a block runs only if Complete is called again.
        const std::vector<Pending> completions = std::move(m_Completions);
        m_Completions.clear();
        for (const Pending& pending : completions)
            pending.completion(pending.context);
    }

    ViewController::~ViewController()
    {
        if (m_View != nullptr && m_View->m_Controller == this)
            m_View->m_Controller = nullptr;
    }

    // Links both sides, releasing the old view first so that setting the same view again also
    // works. The view is not added to a window here; SetRootViewController does that, so set the
    // view before making the controller a root.
    void ViewController::SetView(View* view)
    {
        if (m_View != nullptr && m_View->m_Controller == this)
            m_View->m_Controller = nullptr;
        m_View = view;
        if (view != nullptr)
            view->m_Controller = this;
    }

    int32_t ViewController::GetInterfaceOrientation() const
    {
        return m_Orientation != 0 ? m_Orientation : GetStatusBarOrientation();
    }

    // Sides are swapped only when they don't fit the orientation, so 480x320 stays the same when
    // turning from 3 to 4. In that case SetFrame sees no size change and does not mark the view
    // for layout.
    void ViewController::TakeOrientation(int32_t orientation)
    {
        m_Orientation = orientation;
        if (m_View != nullptr)
        {
            Rect frame = m_View->GetFrame();
            frame.size = SizeForOrientation(frame.size, orientation);
            m_View->SetFrame(frame);
        }
    }

    bool ViewController::SimulateRotation(int32_t to, const AffineTransform& targetTransform)
    {
        // Read before TakeOrientation overwrites it; the did hook and the result both need the old
        // value.
        const int32_t from = GetInterfaceOrientation();
        // The range check comes first, so the shift only sees 1 to 4 and the controller isn't
        // asked about other values. For example, orientation 3 tests bit 8 of the mask.
        const bool allowed = to >= 1 && to <= 4 && ShouldAutorotate() && (SupportedInterfaceOrientations() & (1u << to)) != 0;
        Size size = m_View != nullptr ? m_View->GetBounds().size : Size{};
        if (allowed)
            size = SizeForOrientation(size, to);

        if (SystemHasTransitions())
        {
            // The coordinator lives only for this block, so a hook must not keep the pointer. The
            // hook gets the coming size while the controller still has its old orientation; layout
            // and then the completions follow the change.
            TransitionCoordinator coordinator(targetTransform);
            ViewWillTransitionToSize(size, &coordinator);
            if (allowed)
            {
                TakeOrientation(to);
                SetStatusBarOrientation(to);
                if (m_View != nullptr)
                    m_View->LayoutIfNeeded();
            }
            coordinator.Complete();
        }
        else
        {
            WillRotateToInterfaceOrientation(to, 0.3);
            if (allowed)
            {
                TakeOrientation(to);
                SetStatusBarOrientation(to);
                if (m_View != nullptr)
                    m_View->LayoutIfNeeded();
            }
            DidRotateFromInterfaceOrientation(from);
        }
        // Turning to the orientation already held still runs the hooks but returns false.
        return allowed && from != to;
    }

    void ViewController::AttemptRotationToDeviceOrientation()
    {
        ++s_RotationAttempts;
    }

    int ViewController::GetAttemptRotationCount()
    {
        return s_RotationAttempts;
    }

    // [SECTION] Window
    Window::Window(const Rect& frame) : View(frame)
    {
        // Starting hidden lets a root controller be set without appearing; it appears once the
        // window is shown.
        SetHidden(true);
    }

    Window::~Window()
    {
        // Keeps GetKeyWindow from returning a destroyed window. No disappear hooks run on
        // destruction.
        if (s_KeyWindow == this)
            s_KeyWindow = nullptr;
        if (m_Root != nullptr && m_Root->GetView() != nullptr && m_Root->GetView()->GetSuperview() == this)
            m_Root->GetView()->RemoveFromSuperview();
    }

    void Window::SetRootViewController(ViewController* controller)
    {
        if (controller == m_Root)
            return;
        ViewController* old = m_Root;
        // Clearing the root first makes UpdateAppearance send the old controller's disappear hooks
        // while its view is still in the window. Only then is that view removed and the new one
        // added, so the second UpdateAppearance finds the new view in place.
        m_Root = nullptr;
        UpdateAppearance();
        if (old != nullptr && old->GetView() != nullptr && old->GetView()->GetSuperview() == this)
            old->GetView()->RemoveFromSuperview();
        m_Root = controller;
        if (controller != nullptr && controller->GetView() != nullptr)
            AddSubview(controller->GetView());
        SetNeedsLayout();
        UpdateAppearance();
    }

    void Window::MakeKeyAndVisible()
    {
        s_KeyWindow = this;
        SetWindowHidden(false);
    }

    bool Window::IsKeyWindow() const
    {
        return s_KeyWindow == this;
    }

    Window* Window::GetKeyWindow()
    {
        return s_KeyWindow;
    }

    // Use this rather than the inherited SetHidden to show or hide a window: SetHidden changes
    // only the flag and leaves the controller's appearance as it was.
    void Window::SetWindowHidden(bool hidden)
    {
        SetHidden(hidden);
        UpdateAppearance();
    }

    // Compares the controller that should be showing with the one that last appeared, and does
    // nothing when they match, so repeated calls don't repeat hooks. A hidden window counts as
    // showing none.
    void Window::UpdateAppearance()
    {
        ViewController* showing = IsHidden() ? nullptr : m_Root;
        if (showing == m_Appeared)
            return;
        if (ViewController* leaving = m_Appeared)
        {
            // Cleared before the hooks, so a hook that changes the window again can't make the
            // same controller disappear twice.
            m_Appeared = nullptr;
            leaving->ViewWillDisappear(false);
            leaving->m_Appeared = false;
            leaving->ViewDidDisappear(false);
        }
        if (showing == nullptr)
            return;
        // The controller takes the status bar's orientation where its mask allows it, else
        // the first one it allows.
        const uint32_t mask = showing->SupportedInterfaceOrientations();
        // With a mask of 24 (orientations 3 and 4) and the status bar at 1, 24 & 2 is 0 and the
        // loop picks 3. An empty mask keeps the status bar's orientation. The status bar itself is
        // not changed.
        int32_t orientation = GetStatusBarOrientation();
        if ((mask & (1u << orientation)) == 0)
            for (int32_t o = 1; o <= 4; ++o)
                if (mask & (1u << o))
                {
                    orientation = o;
                    break;
                }
        // Set before ViewWillAppear and layout, since both may read the orientation and
        // LayoutSubviews sizes the root view from it.
        showing->m_Orientation = orientation;
        m_Appeared = showing;
        showing->ViewWillAppear(false);
        if (m_Appeared != showing)
            return;  // the hook changed the window
        // Marks the window even if it was laid out before, so the root view fits the orientation
        // just chosen. IsAppeared is still false during this layout and true by ViewDidAppear.
        SetNeedsLayout();
        LayoutIfNeeded();
        showing->m_Appeared = true;
        showing->ViewDidAppear(false);
    }

    void Window::LayoutSubviews()
    {
        if (m_Root == nullptr || m_Root->GetView() == nullptr)
            return;
        View* root = m_Root->GetView();
        // The view may have been moved to another superview since; its frame is then not this
        // window's to set.
        if (root->GetSuperview() != this)
            return;
        const Rect bounds = GetBounds();
        // A 320x480 window with its controller in orientation 3 gives the root view 480x320, while
        // the window's own bounds stay 320x480. LayoutIfNeeded visits subviews after this step, so
        // the root view lays out at its new size in the same pass.
        const Size size = SizeForOrientation(bounds.size, m_Root->GetInterfaceOrientation());
        root->SetFrame(MakeRect(0.0, 0.0, size.width, size.height));
    }

    // [SECTION] Screen
    Screen& Screen::Main()
    {
        static Screen s_Main;
        // The profile is read on first use and again after ResetViewLayer clears m_Set. Each value
        // falls back on its own when it isn't above 0.
        if (!s_Main.m_Set)
        {
            const DeviceProfile& profile = GetDeviceProfile();
            s_Main.m_Width = profile.screenWidth > 0.0 ? profile.screenWidth : (double)kHostDefaultDisplayWidth;
            s_Main.m_Height = profile.screenHeight > 0.0 ? profile.screenHeight : (double)kHostDefaultDisplayHeight;
            s_Main.m_Scale = profile.screenScale > 0.0 ? profile.screenScale : 1.0;
            s_Main.m_Set = true;
        }
        return s_Main;
    }

    void Screen::SetStandIn(double widthPoints, double heightPoints, double scale)
    {
        // Written as !(x > 0.0) so that NaN is refused too; x <= 0.0 would let it through. A
        // refused call leaves the screen unchanged.
        if (!(widthPoints > 0.0) || !(heightPoints > 0.0) || !(scale > 0.0))
        {
            ErrorString("Screen::SetStandIn: sizes and scale must be above 0");
            return;
        }
        m_Width = widthPoints;
        m_Height = heightPoints;
        m_Scale = scale;
        m_Set = true;
    }

    const char kScreenDidConnectNotification[] = "UIScreenDidConnectNotification";
    const char kScreenDidDisconnectNotification[] = "UIScreenDidDisconnectNotification";

    namespace
    {
        // Every stand-in screen ever connected (kept until the reset), and the connected ones.
        // Never destroyed: the screens live until the process ends, after the engine's heaps
        // (whose frees are ignored once they are gone) have been taken down.
        std::vector<Screen*>& MadeScreens()
        {
            static std::vector<Screen*>* screens = new std::vector<Screen*>();
            return *screens;
        }
        std::vector<Screen*>& ConnectedScreens()
        {
            static std::vector<Screen*>* screens = new std::vector<Screen*>();
            return *screens;
        }
    }

    void Screen::SetNativeScaleStandIn(double scale)
    {
        m_NativeScale = scale;
        m_HasNativeScale = true;
    }

    Size Screen::GetPreferredModeSize() const
    {
        // Worked out on each call, so it follows later size changes: 320x480 points at scale 2
        // give 640x960 pixels.
        return Size{m_Width * m_Scale, m_Height * m_Scale};
    }

    Size Screen::GetCurrentModeSize() const
    {
        return m_CurrentModeSet ? m_CurrentMode : GetPreferredModeSize();
    }

    void Screen::SetCurrentModeStandIn(Size size)
    {
        m_CurrentMode = size;
        m_CurrentModeSet = true;
    }

    int Screen::GetScreenCount()
    {
        return 1 + (int)ConnectedScreens().size();
    }

    Screen* Screen::GetScreenAt(int index)
    {
        if (index == 0)
            return &Main();
        // Index 0 is the main screen, so index 1 is slot 0 of the connected list and an index
        // equal to its size is still valid. Disconnecting a screen moves later ones down by one.
        if (index < 0 || index > (int)ConnectedScreens().size())
            return nullptr;
        return ConnectedScreens()[(size_t)index - 1];
    }

    Screen* Screen::ConnectStandIn(double widthPoints, double heightPoints, double scale)
    {
        if (!(widthPoints > 0.0) || !(heightPoints > 0.0) || !(scale > 0.0))
        {
            ErrorString("Screen::ConnectStandIn: sizes and scale must be above 0");
            return nullptr;
        }
        Screen* screen = new Screen();
        screen->SetStandIn(widthPoints, heightPoints, scale);
        // Listed before the notification is posted, so a handler already finds the screen through
        // GetScreenCount and GetScreenAt. MadeScreens keeps it for deletion at the reset.
        MadeScreens().push_back(screen);
        ConnectedScreens().push_back(screen);
        NotificationCenter::Default().Post(kScreenDidConnectNotification, screen, nullptr);
        return screen;
    }

    void Screen::DisconnectStandIn(Screen* screen)
    {
        std::vector<Screen*>& connected = ConnectedScreens();
        for (size_t i = 0; i < connected.size(); ++i)
        {
            if (connected[i] == screen)
            {
                // Taken off the list before posting but not deleted, so handlers can still use the
                // object. The main screen and null are never on this list and end at the error
                // below.
                connected.erase(connected.begin() + (ptrdiff_t)i);
                NotificationCenter::Default().Post(kScreenDidDisconnectNotification, screen, nullptr);
                return;
            }
        }
        ErrorString("Screen::DisconnectStandIn: the screen is not connected");
    }

    int32_t GetUserInterfaceIdiom()
    {
        return strncmp(GetDeviceProfile().model.c_str(), "iPad", 4) == 0 ? 1 : 0;
    }

    // [SECTION] Status bar and transactions
    void SetStatusBarOrientation(int32_t orientation)
    {
        s_StatusBarOrientation = orientation;
    }

    void SetStatusBarHidden(bool hidden) { s_StatusBarHidden = hidden; }
    bool IsStatusBarHidden() { return s_StatusBarHidden; }

    int32_t GetStatusBarOrientation()
    {
        // 0 means not set, so setting 0 goes back to the screen's shape. The shape is looked up on
        // every call and follows a changed main screen; a square one gives 1.
        if (s_StatusBarOrientation != 0)
            return s_StatusBarOrientation;
        const Rect bounds = Screen::Main().GetBounds();
        return bounds.size.width > bounds.size.height ? 3 : 1;
    }

    void BeginTransaction()
    {
        ++s_TransactionDepth;
    }

    void CommitTransaction()
    {
        if (s_TransactionDepth == 0)
        {
            ErrorString("CommitTransaction: no transaction was begun");
            return;
        }
        --s_TransactionDepth;
        // Inner commits count as well: two nested begins and their two commits leave depth 0 and
        // add 2 here.
        ++s_CommittedTransactions;
    }

    int GetTransactionDepth()
    {
        return s_TransactionDepth;
    }

    int GetCommittedTransactionCount()
    {
        return s_CommittedTransactions;
    }

    // Posts no disconnect notifications and runs no controller hooks. Pointers from ConnectStandIn
    // become invalid here, so drop them before calling.
    void ResetViewLayer()
    {
        s_AnimationsEnabled = true;
        s_StatusBarOrientation = 0;
        s_StatusBarHidden = false;
        s_TransactionDepth = 0;
        s_CommittedTransactions = 0;
        s_RotationAttempts = 0;
        s_KeyWindow = nullptr;
        Screen& main = Screen::Main();
        // The size and scale stay as they are until the next Main() call reads them from the
        // profile again.
        main.m_Set = false;
        main.m_HasNativeScale = false;
        main.m_NativeScale = 0.0;
        main.m_CurrentModeSet = false;
        main.m_Overscan = 0;
        ConnectedScreens().clear();
        for (Screen* screen : MadeScreens())
            delete screen;
        MadeScreens().clear();
    }
}
