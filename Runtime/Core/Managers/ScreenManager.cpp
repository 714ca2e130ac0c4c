/*
 * Keeps the platform-neutral screen state and the process-wide manager instance. Resolution and
 * orientation requests are only recorded here: ApplyPendingResolution later hands a resolution to
 * the platform's virtual SetResolutionImmediate, and an orientation request stays pending until it
 * is cleared. Two helper engine objects are made on demand, remembered by instance ID and deleted
 * with the manager. The installed instance and the one made by CreateScreenManager are tracked
 * separately, because a different manager may be installed.
 */
#include "Runtime/Core/Managers/ScreenManager.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/ScreenManagerIPhone.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

namespace
{
    // The installed instance, which may be one its caller owns; DestroyScreenManager therefore
    // never deletes through this pointer.
    constinit ScreenManager* s_ScreenManager = nullptr;
    // The instance CreateScreenManager made (installed or not).
    constinit ScreenManager* s_CreatedScreenManager = nullptr;

    // Player settings orientation index (IsOrientationAllowed) -> allowed-mask bit.
    struct OrientationSetting
    {
        int settingsIndex;
        int maskBit;
    };
    // The last two rows cross over because settings list landscape right first. Setting 2 is
    // orientation code 4, bit 1 << 3 = 8; setting 3 is code 3, bit 1 << 2 = 4.
    constexpr OrientationSetting kOrientationSettings[] = {
        {0, 1},  // portrait
        {1, 2},  // portrait upside down
        {2, 8},  // landscape right
        {3, 4},  // landscape left
    };

    // Player settings default orientation 0..4 -> requested orientation code.
    constexpr int kDefaultOrientationRequests[] = {
        ScreenManager::kPortrait,
        ScreenManager::kPortraitUpsideDown,
        ScreenManager::kLandscapeRight,
        ScreenManager::kLandscapeLeft,
        ScreenManager::kAutoRotation,
    };
    static_assert(sizeof(kDefaultOrientationRequests) / sizeof(kDefaultOrientationRequests[0]) == 5,
                  "one request per default orientation setting 0..4");
}

ScreenManager::~ScreenManager()
{
    // At quit the object is deleted with the others; before that it is the manager's.
    if (Object* hidden = Object::IDToPointer(m_HiddenObject))
        DeleteObjectInternal(hidden);
    // Both objects are held by ID rather than by pointer, so one that was already deleted
    // elsewhere is not deleted a second time.
    if (Object* texture = Object::IDToPointer(m_LowResBlitTexture))
        DeleteObjectInternal(texture);
}

// [SECTION] Size and resolution requests
void ScreenManager::RequestResolution(int width, int height, int fullScreen, int refreshRate)
{
    // All four values are replaced together, so requests do not merge: asking for 800 x 600 and
    // then for full screen alone, with -1 for the rest, drops the pending 800 x 600.
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreen;
    m_RequestedRefreshRate = refreshRate;
}

namespace
{
    struct ResolutionValues
    {
        int width, height, fullScreen, refreshRate;
    };
}

// Merges a pending request with the current state. With 1920 x 1080 current and only width 1280
// requested, the result is 1280 x 1080 at the current mode and rate. A requested full-screen value
// other than 1 or -1 becomes 0.
static ResolutionValues RequestedOrCurrent(const ScreenManager& screen)
{
    ResolutionValues v;
    v.width = screen.GetRequestedWidth() != -1 ? screen.GetRequestedWidth() : screen.GetWidth();
    v.height = screen.GetRequestedHeight() != -1 ? screen.GetRequestedHeight() : screen.GetHeight();
    v.fullScreen = screen.GetRequestedFullScreen() != -1 ? (screen.GetRequestedFullScreen() == 1 ? 1 : 0)
                                                         : (screen.GetFullScreen() ? 1 : 0);
    v.refreshRate = screen.GetRequestedRefreshRate() != -1 ? screen.GetRequestedRefreshRate()
                                                           : screen.GetCurrentResolution().refreshRate;
    return v;
}

bool ScreenManager::ApplyPendingResolution()
{
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullScreen == -1 && m_RequestedRefreshRate == -1)
        return false;
    const ResolutionValues v = RequestedOrCurrent(*this);
    // The platform's answer is not examined: the request is used up either way, and true means
    // that a request was handled, not that the resolution changed.
    SetResolutionImmediate(v.width, v.height, v.fullScreen, v.refreshRate);
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullScreen = m_RequestedRefreshRate = -1;
    return true;
}

// With nothing pending this turns the current values into a request, so the next
// ApplyPendingResolution calls SetResolutionImmediate even though the size is the same.
void ScreenManager::ReRequestResolution()
{
    const ResolutionValues v = RequestedOrCurrent(*this);
    RequestResolution(v.width, v.height, v.fullScreen, v.refreshRate);
}

// [SECTION] State and focus
void ScreenManager::SetStateFlag(bool value)
{
    m_StateFlag = value;
    const bool saved = m_DefaultFlag;
    // The hook receives whether the platform permits it, not the value just stored. With the base
    // class's answers, allowed and mode 0, it is passed true for either value.
    SetStateHook(IsStateHookAllowed() && GetFocusHookMode() != 1);
    m_DefaultFlag = saved;
}

void ScreenManager::SetFocusFlag(bool focused)
{
    // There is no comparison with the old flag, so each call with false reaches the hook, even
    // when focus was already lost.
    m_FocusFlag = focused;
    if (!focused)
        SetFocusHook(false);
}

// [SECTION] Lower-resolution blit texture
Object* ScreenManager::GetLowResBlitTexture()
{
    // A texture that was deleted elsewhere is no longer found by its ID, and a new one is made in
    // its place.
    if (Object* existing = Object::IDToPointer(m_LowResBlitTexture))
        return existing;
    const TypeRegistry* registry = GetTypeRegistryIfExists();
    const TypeRecord* type = registry != nullptr ? registry->FindTypeByName("LowerResBlitTexture") : nullptr;
    Object* object = Object::CreateInstanceOfType(type, kInstanceIDNone, kMemTexture, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->Reset();
    object->AwakeAfterLoad(4);
    object->SetHideFlags(kHiddenObjectHideFlags);
    // The ID is stored only after creation succeeded, so a call that returned null leaves the next
    // one free to try again.
    m_LowResBlitTexture = object->GetInstanceID();
    return object;
}

// [SECTION] Orientation
void ScreenManager::RegisterDefaultOrientations()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    if (settings == nullptr)
        return;
    // Each entry sets or clears its bit, so an orientation the settings forbid is also removed.
    // With only portrait and landscape left allowed, these four bits end as 1 + 4 = 5. The
    // platform is notified after each entry and so sees the masks in between.
    for (const OrientationSetting& entry : kOrientationSettings)
        SetAllowedOrientation(entry.maskBit, settings->IsOrientationAllowed(entry.settingsIndex));
}

void ScreenManager::SetDefaultOrientation(int setting)
{
    if (setting < 0 || setting >= (int)(sizeof(kDefaultOrientationRequests) / sizeof(kDefaultOrientationRequests[0])))
        return;
    RequestOrientation(kDefaultOrientationRequests[setting]);
}

void ScreenManager::SetAllowedOrientation(int maskBit, bool enabled)
{
    if (enabled)
        m_AllowedOrientationMask |= maskBit;
    else
        m_AllowedOrientationMask &= ~maskBit;
    // Runs even when the mask kept its value.
    OnAllowedOrientationsChanged();
}

// Only records the wish; the current orientation changes through SetScreenOrientation. A second
// request before the first is cleared replaces it.
void ScreenManager::RequestOrientation(int orientation)
{
    m_RequestedOrientation = orientation;
    m_OrientationRequestPending = true;
    m_Autorotate = orientation == kAutoRotation;
}

void ScreenManager::ClearOrientationRequest()
{
    m_OrientationRequestPending = false;
    m_RequestedOrientation = kOrientationUnknown;
}

void ScreenManager::SetScreenOrientation(int orientation)
{
    // The range test relies on codes 1 to 4 being consecutive. It keeps unknown (0) and automatic
    // rotation (5) from ever becoming the current orientation.
    if (orientation >= kPortrait && orientation <= kLandscapeRight)
        m_ScreenOrientation = orientation;
}

int ScreenManager::UpdateOrientationAndSize(int orientation, int /*width*/, int /*height*/)
{
    // The qualified name bypasses virtual dispatch, so a reported orientation is only stored and a
    // derived class's SetScreenOrientation does not run.
    ScreenManager::SetScreenOrientation(orientation);
    return m_ScreenOrientation;
}

// [SECTION] Hidden object
void ScreenManager::CreateHiddenObject()
{
    // The flag is tested rather than the ID, so unlike the blit texture this object is not made
    // again after being deleted elsewhere. A failed creation returns before the flag is set and
    // may be retried.
    if (m_HiddenObjectCreated)
        return;
    const TypeRegistry* registry = GetTypeRegistryIfExists();
    const TypeRecord* type = registry != nullptr ? registry->FindTypeByClassID(kHiddenObjectClassID) : nullptr;
    Object* object = Object::CreateInstanceOfType(type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    FAIL_IF_RET(object == nullptr, , "ScreenManager: the hidden object's class (ID 4) cannot be created");
    // Reset only: waking it would make a transform without a game object a scene root.
    object->Reset();
    object->SetHideFlags(kHiddenObjectHideFlags);
    m_HiddenObject = object->GetInstanceID();
    m_HiddenObjectCreated = true;
}

// [SECTION] The process instance
ScreenManager& GetScreenManager() { return *s_ScreenManager; }
ScreenManager* GetScreenManagerPtr() { return s_ScreenManager; }
void SetScreenManager(ScreenManager* manager) { s_ScreenManager = manager; }

ScreenManager* CreateScreenManager()
{
    if (s_CreatedScreenManager == nullptr)
        s_CreatedScreenManager = MORVA_NEW(ScreenManagerIPhone, kMemNewDelete)();
    // A repeated call allocates nothing but does install the created manager again, replacing any
    // other that was installed meanwhile.
    SetScreenManager(s_CreatedScreenManager);
    return s_CreatedScreenManager;
}

void DestroyScreenManager()
{
    if (s_CreatedScreenManager == nullptr)
        return;
    // A manager installed by someone else stays in place. The pointer is cleared before the
    // delete, so code reached from the destructor finds no installed manager instead of a
    // half-destroyed one.
    if (s_ScreenManager == s_CreatedScreenManager)
        s_ScreenManager = nullptr;
    MORVA_DELETE(s_CreatedScreenManager, kMemNewDelete);
    // Cleared so that a later CreateScreenManager makes a fresh manager and a second destroy does
    // nothing.
    s_CreatedScreenManager = nullptr;
}

bool HasStereoScreenManager()
{
    return false;
}
