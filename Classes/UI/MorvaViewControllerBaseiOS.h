#pragma once
// [SECTION] The root view controllers: the base that posts the view notifications and turns
// the system's rotation hooks into the application controller's orientation steps, the
// autorotating controller and the four locked to one orientation. Main thread.

#include <stdint.h>

#include "Platform/Host/HostViews.h"

// Posted in the default centre with the root view controller as sender.
extern const char kMorvaViewWillLayoutSubviews[];
extern const char kMorvaViewDidLayoutSubviews[];
extern const char kMorvaViewWillDisappear[];
extern const char kMorvaViewDidDisappear[];
extern const char kMorvaViewWillAppear[];
extern const char kMorvaViewDidAppear[];
extern const char kMorvaInterfaceWillChangeOrientation[];
extern const char kMorvaInterfaceDidChangeOrientation[];

class MorvaViewControllerBase : public host::ViewController
{
public:
    bool ShouldAutorotate() override { return true; }
    // Info.plist's "UIStatusBarHidden", true without the key; read once.
    bool PrefersStatusBarHidden() override;
    // 1 (light content) for "UIStatusBarStyleBlackOpaque" or "UIStatusBarStyleBlackTranslucent"
    // in Info.plist's "UIStatusBarStyle", else 0; read once.
    int32_t PreferredStatusBarStyle() override;

    void ViewWillLayoutSubviews() override;
    void ViewDidLayoutSubviews() override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidDisappear(bool animated) override;
    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;

    // Before iOS 8 the will/did pair reaches the shell; from iOS 8 on the transition does
    // (and posts nothing).
    void WillRotateToInterfaceOrientation(int32_t orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int32_t orientation) override;
    void ViewWillTransitionToSize(host::Size size, host::TransitionCoordinator* coordinator) override;

private:
    static void TransitionDone(void* controller);
    int32_t m_TransitionFrom = 0;
};

// Rotates with the device through the orientations the screen manager enables.
class MorvaDefaultViewController : public MorvaViewControllerBase
{
public:
    uint32_t SupportedInterfaceOrientations() override;
};

// Locked to one orientation, which it hands the application controller as it appears.
class MorvaLockedViewController : public MorvaViewControllerBase
{
public:
    uint32_t SupportedInterfaceOrientations() override { return m_Mask; }
    void ViewWillAppear(bool animated) override;
    int32_t lockedOrientation() const { return m_Orientation; }

protected:
    MorvaLockedViewController(uint32_t mask, int32_t orientation) : m_Mask(mask), m_Orientation(orientation) {}

private:
    uint32_t m_Mask;
    int32_t m_Orientation;
};

class MorvaPortraitOnlyViewController : public MorvaLockedViewController
{
public:
    MorvaPortraitOnlyViewController() : MorvaLockedViewController(host::kOrientationMaskPortrait, 1) {}
};

class MorvaPortraitUpsideDownOnlyViewController : public MorvaLockedViewController
{
public:
    MorvaPortraitUpsideDownOnlyViewController() : MorvaLockedViewController(host::kOrientationMaskPortraitUpsideDown, 2) {}
};

class MorvaLandscapeLeftOnlyViewController : public MorvaLockedViewController
{
public:
    MorvaLandscapeLeftOnlyViewController() : MorvaLockedViewController(host::kOrientationMaskLandscapeLeft, 4) {}
};

class MorvaLandscapeRightOnlyViewController : public MorvaLockedViewController
{
public:
    MorvaLandscapeRightOnlyViewController() : MorvaLockedViewController(host::kOrientationMaskLandscapeRight, 3) {}
};

// Posts name in the default centre with the root view controller as sender.
void HostPostViewControllerNotification(const char* name);
// Tests: the status-bar answers are read again.
void ForgetStatusBarSettings();
