// The touch slots, their publication, and the answers read from the published snapshot.
#include "Platform/Host/HostInput.h"
#include "Platform/Host/HostInputStandIn.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostShell.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "Platform/Host/HostDeviceProfile.h"
#include "Platform/Host/HostTouch.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Logging/LogAssert.h"

static_assert(offsetof(TouchRecord, fingerId) == 0, "the managed touch record");
static_assert(offsetof(TouchRecord, position) == 4, "the managed touch record");
static_assert(offsetof(TouchRecord, rawPosition) == 12, "the managed touch record");
static_assert(offsetof(TouchRecord, deltaPosition) == 20, "the managed touch record");
static_assert(offsetof(TouchRecord, deltaTime) == 28, "the managed touch record");
static_assert(offsetof(TouchRecord, tapCount) == 32, "the managed touch record");
static_assert(offsetof(TouchRecord, phase) == 36, "the managed touch record");
static_assert(offsetof(TouchRecord, type) == 40, "the managed touch record");
static_assert(offsetof(TouchRecord, pressure) == 44, "the managed touch record");
static_assert(offsetof(TouchRecord, maximumPossiblePressure) == 48, "the managed touch record");
static_assert(offsetof(TouchRecord, radius) == 52, "the managed touch record");
static_assert(offsetof(TouchRecord, radiusVariance) == 56, "the managed touch record");
static_assert(offsetof(TouchRecord, altitudeAngle) == 60, "the managed touch record");
static_assert(offsetof(TouchRecord, azimuthAngle) == 64, "the managed touch record");

namespace
{
    struct TouchSlot
    {
        TouchRecord record;
        uint64_t touch;  // the touch's identity; 0 when free
        uint32_t lastFrame;
        double timestamp;
        int32_t pendingPhase;
    };

    struct ViewSet
    {
        const host::View* views[kMaxTouchSlots];
        int count;

        bool Contains(const host::View* view) const
        {
            for (int i = 0; i < count; ++i)
                if (views[i] == view)
                    return true;
            return false;
        }
        void Remove(const host::View* view)
        {
            for (int i = 0; i < count; ++i)
                if (views[i] == view)
                {
                    memmove(views + i, views + i + 1, sizeof(views[0]) * (size_t)(count - i - 1));
                    --count;
                    return;
                }
        }
        void Add(const host::View* view)
        {
            FAIL_IF_RET(count == kMaxTouchSlots, , "SetViewTouchProcessing: too many views");
            views[count++] = view;
        }
    };

    struct Capabilities
    {
        bool known;
        bool atLeast8_0;
        bool atLeast9_0;
        bool forceTouch;
        bool stylus;
    };

    // Main-thread state in constant-initialised static storage: events allocate nothing.
    TouchSlot s_Slots[kMaxTouchSlots];
    unsigned s_SlotHighWater;
    unsigned s_FindHint;  // the slot FindSlot tries first
    TouchRecord s_Published[kMaxTouchSlots];  // every one has a touch
    int s_PublishedCount;
    std::atomic<uint32_t> s_TouchFrame{1};
    ViewSet s_IgnoredViews;
    ViewSet s_MainCoordinateViews;
    const host::View* s_MainView;
    int s_ScreenWidth;
    int s_ScreenHeight;
    bool s_PreciseStylusEnabled;
    bool (*s_StylusQuery)();
    Capabilities s_Caps;

    // The identities of the system's touch list at the last full cancel sweep (0 for an
    // empty entry). While s_SweptListValid, every held slot's touch is among them, so a
    // callback with the same list only has to check the slots it updated.
    uint64_t s_SweptList[kMaxTouchSlots];
    int s_SweptListCount;
    bool s_SweptListValid;

    char s_JoystickNames[kHostStandInMaxJoysticks][kHostStandInJoystickNameCapacity];
    int s_JoystickCount;
    int s_JoystickNamesCalls;

    int ClampCount(int count, int capacity)
    {
        return count < 0 ? 0 : (count > capacity ? capacity : count);
    }

    bool IsDone(int32_t phase)
    {
        return phase == TouchRecord::kEnded || phase == TouchRecord::kCancelled;
    }

    bool VersionAtLeast(const char* version, int major, int minor)
    {
        char* end = nullptr;
        const long have = strtol(version, &end, 10);
        const long haveMinor = end != nullptr && *end == '.' ? strtol(end + 1, nullptr, 10) : 0;
        return have > major || (have == major && haveMinor >= minor);
    }

    const Capabilities& Caps()
    {
        if (!s_Caps.known)
        {
            const host::DeviceProfile& profile = host::GetDeviceProfile();
            const char* version = profile.systemVersion.c_str();
            s_Caps.atLeast8_0 = VersionAtLeast(version, 8, 0);
            s_Caps.atLeast9_0 = VersionAtLeast(version, 9, 0);
            s_Caps.forceTouch = s_Caps.atLeast9_0 && profile.forceTouch;
            s_Caps.stylus = VersionAtLeast(version, 9, 1) && s_StylusQuery != nullptr && s_StylusQuery();
            s_Caps.known = true;
        }
        return s_Caps;
    }

    typedef float Float4 __attribute__((vector_size(16)));
    typedef int32_t Int4 __attribute__((vector_size(16)));

    // Two points of view's bounds (x, y, x, y) in engine pixels, origin bottom left: the
    // same single-precision steps for each lane as one point at a time, in one division.
    Float4 Convert(Float4 points, const host::View* view)
    {
        const host::Rect bounds = view != nullptr ? view->GetBounds() : host::Rect{};
        const float width = (float)bounds.size.width;
        const float height = (float)bounds.size.height;
        const Float4 size = {width, height, width, height};
        const Int4 empty = size == 0.0f;
        // An empty side divides by one and is zeroed after.
        const Float4 ratio = points / (empty ? Float4{1.0f, 1.0f, 1.0f, 1.0f} : size);
        const Float4 flipped = {ratio[0], 1.0f - ratio[1], ratio[2], 1.0f - ratio[3]};
        const float sw = (float)s_ScreenWidth, sh = (float)s_ScreenHeight;
        const Float4 pixels = Float4{sw, sh, sw, sh} * flipped;
        return empty ? Float4{} : pixels;
    }

    // Whether the slot still follows the touch: not ended in this frame.
    bool Follows(const TouchSlot& slot, uint64_t identity, uint32_t frame)
    {
        return slot.touch == identity && !IsDone(slot.pendingPhase) && (slot.lastFrame < frame || !IsDone(slot.record.phase));
    }

    TouchSlot* FindSlot(uint64_t identity, uint32_t frame)
    {
        // At most one slot follows a touch: a new one is taken only when none does, and one
        // that stopped following in a frame is freed when that frame is published. So the
        // slot after the last one found, where the system's next touch mostly is, may be
        // tried first.
        if (s_FindHint < s_SlotHighWater && Follows(s_Slots[s_FindHint], identity, frame))
            return &s_Slots[s_FindHint++];
        for (unsigned i = 0; i < s_SlotHighWater; ++i)
            if (Follows(s_Slots[i], identity, frame))
            {
                s_FindHint = i + 1;
                return &s_Slots[i];
            }
        for (unsigned i = 0; i < kMaxTouchSlots; ++i)
        {
            if (s_Slots[i].touch == 0)
            {
                s_Slots[i].touch = identity;
                if (i + 1 > s_SlotHighWater)
                    s_SlotHighWater = i + 1;
                s_FindHint = i + 1;
                return &s_Slots[i];
            }
        }
        return nullptr;
    }

    void ResetSlot(TouchSlot& slot, int32_t phase)
    {
        TouchRecord& r = slot.record;
        r.deltaPosition[0] = r.deltaPosition[1] = 0.0f;
        r.deltaTime = 0.0f;
        r.tapCount = 0;
        r.phase = phase;
        slot.pendingPhase = 0;
        r.pressure = r.maximumPossiblePressure = 1.0f;
        r.altitudeAngle = r.azimuthAngle = 0.0f;
    }

    bool IsHeld(const TouchSlot& slot)
    {
        return slot.touch != 0 && !IsDone(slot.record.phase) && !IsDone(slot.pendingPhase);
    }

    // Whether the list's identities are those of the last full sweep.
    bool IsSweptList(const host::TouchSet& list)
    {
        if (!s_SweptListValid || list.count != s_SweptListCount)
            return false;
        for (int i = 0; i < list.count; ++i)
        {
            const host::Touch* touch = list.touches[i];
            if ((touch != nullptr ? touch->identity : 0) != s_SweptList[i])
                return false;
        }
        return true;
    }

    void RememberSweptList(const host::TouchSet& list)
    {
        s_SweptListValid = list.count >= 0 && list.count <= kMaxTouchSlots;
        if (!s_SweptListValid)
            return;
        for (int i = 0; i < list.count; ++i)
            s_SweptList[i] = list.touches[i] != nullptr ? list.touches[i]->identity : 0;
        s_SweptListCount = list.count;
    }

    // Searching from hint on: slot order mostly follows the system's list.
    bool SweptListContains(uint64_t identity, int hint)
    {
        if (hint < s_SweptListCount && s_SweptList[hint] == identity)
            return true;
        for (int i = 0; i < s_SweptListCount; ++i)
            if (s_SweptList[i] == identity)
                return true;
        return false;
    }

    // TouchSet::Contains, searching from hint on (wrapping round); a match moves the hint past it.
    bool ContainsFrom(const host::TouchSet& set, uint64_t identity, int& hint)
    {
        int index = hint < set.count ? hint : 0;
        for (int n = 0; n < set.count; ++n)
        {
            const host::Touch* touch = set.touches[index];
            index = index + 1 < set.count ? index + 1 : 0;
            if (touch != nullptr && touch->identity == identity)
            {
                hint = index;
                return true;
            }
        }
        return false;
    }

    void UpdateSlot(TouchSlot& slot, const host::Touch& t, uint32_t frame)
    {
        TouchRecord& r = slot.record;
        const int32_t phase = t.phase;
        if (phase == TouchRecord::kBegan)
        {
            slot.timestamp = t.timestamp;
            ResetSlot(slot, phase);
        }
        else if (slot.lastFrame < frame)
            ResetSlot(slot, phase);
        else if (IsDone(phase))
        {
            // An end in the frame the touch began waits, so the start is seen first.
            if (r.phase == TouchRecord::kBegan)
                slot.pendingPhase = phase;
            else
                r.phase = phase;
        }
        else if (phase == TouchRecord::kMoved && r.phase == TouchRecord::kStationary)
            r.phase = TouchRecord::kMoved;

        const Capabilities& caps = Caps();
        const host::View* in = s_MainCoordinateViews.Contains(t.view) ? s_MainView : t.view;
        if (caps.atLeast9_0)
            r.type = t.type;

        host::Point location, previous;
        if (s_PreciseStylusEnabled && caps.stylus && r.type == TouchRecord::kStylus)
        {
            location = t.PreciseLocationInView(in);
            previous = t.PrecisePreviousLocationInView(in);
            r.azimuthAngle = (float)t.azimuthAngle;
            r.altitudeAngle = (float)t.altitudeAngle;
        }
        else if (in == t.view)
        {
            // A touch read in its own view, as most are.
            location = t.location;
            previous = t.previousLocation;
        }
        else
        {
            location = t.LocationInView(in);
            previous = t.PreviousLocationInView(in);
        }
        const Float4 raw = {(float)location.x, (float)location.y, (float)previous.x, (float)previous.y};
        const Float4 pixels = Convert(raw, in);
        r.position[0] = pixels[0];
        r.position[1] = pixels[1];
        r.rawPosition[0] = raw[0];
        r.rawPosition[1] = raw[1];
        r.deltaPosition[0] += pixels[0] - pixels[2];
        r.deltaPosition[1] += pixels[1] - pixels[3];

        if (caps.atLeast8_0)
        {
            r.radius = (float)t.majorRadius;
            r.radiusVariance = (float)t.majorRadiusTolerance;
        }
        r.tapCount = t.tapCount;
        const float elapsed = (float)(t.timestamp - slot.timestamp);
        r.deltaTime += elapsed > 0.0f ? elapsed : 0.0f;
        slot.timestamp = t.timestamp;
        slot.lastFrame = frame;
        if (r.type == TouchRecord::kStylus || caps.forceTouch)
        {
            r.pressure = (float)t.force;
            r.maximumPossiblePressure = (float)t.maximumPossibleForce;
        }
        if (r.deltaTime < 0.0f)
            r.deltaTime = 0.0f;
        if (slot.timestamp < 0.0)
            slot.timestamp = 0.0;
    }
}

// [SECTION] The slots
void ResetTouchInput()
{
    s_TouchFrame.store(1, std::memory_order_relaxed);
    ClearTouchSlots();
    ClearAccelerationEvents();
}

void ClearTouchSlots()
{
    s_SlotHighWater = 0;
    s_FindHint = 0;
    s_SweptListValid = false;
    s_PublishedCount = 0;
    for (unsigned i = 0; i < kMaxTouchSlots; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        slot.record = TouchRecord{};
        slot.record.fingerId = (int32_t)i;
        slot.touch = 0;
        slot.lastFrame = 0;
        slot.record.phase = TouchRecord::kCancelled;
        slot.pendingPhase = 0;
    }
}

void ShutdownInput()
{
    ClearTouchSlots();
    ClearAccelerationEvents();
}

void UpdateTouches(const host::TouchSet& touches, const host::TouchSet& allTouches)
{
    const uint32_t frame = s_TouchFrame.load(std::memory_order_relaxed);
    // The system forgets a touch it cancelled without telling this view: a held slot whose
    // touch is missing from allTouches is cancelled. Slots outside this callback keep the
    // last sweep's answer while the list is the same, so only updated slots are checked then.
    const bool sameList = IsSweptList(allTouches);
    TouchSlot* updated[kMaxTouchSlots];
    int updatedCount = 0;
    for (int i = 0; i < touches.count; ++i)
    {
        const host::Touch* t = touches.touches[i];
        if (t == nullptr || t->identity == 0 || s_IgnoredViews.Contains(t->view))
            continue;
        TouchSlot* slot = FindSlot(t->identity, frame);
        if (slot == nullptr)
        {
            ErrorString("Out of free touches!");
            continue;
        }
        UpdateSlot(*slot, *t, frame);
        if (sameList && updatedCount < kMaxTouchSlots)
            updated[updatedCount++] = slot;
    }
    // Slots updated more often than there are slots: a full sweep answers for all of them.
    if (sameList && updatedCount < kMaxTouchSlots)
    {
        for (int i = 0; i < updatedCount; ++i)
        {
            TouchSlot& slot = *updated[i];
            if (IsHeld(slot) && !SweptListContains(slot.touch, (int)(&slot - s_Slots)))
                slot.record.phase = TouchRecord::kCancelled;
        }
        return;
    }
    // Slots and the system's list mostly share their order, so each search starts after the
    // last match.
    int hint = 0;
    for (unsigned i = 0; i < s_SlotHighWater; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        if (IsHeld(slot) && !ContainsFrom(allTouches, slot.touch, hint))
            slot.record.phase = TouchRecord::kCancelled;
    }
    RememberSweptList(allTouches);
}

void PublishTouches()
{
    // One pass: a slot without an event this frame turns stationary (or takes its waiting
    // end), is published, and is freed once it is published ended or cancelled.
    const uint32_t frame = s_TouchFrame.load(std::memory_order_relaxed);
    int published = 0;
    unsigned highWater = 0;
    for (unsigned i = 0; i < s_SlotHighWater; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        if (slot.touch == 0)
            continue;
        if (slot.lastFrame < frame && !IsDone(slot.record.phase))
        {
            if (IsDone(slot.pendingPhase))
            {
                slot.record.phase = slot.pendingPhase;
                slot.pendingPhase = 0;
            }
            else
                slot.record.phase = TouchRecord::kStationary;
            slot.record.deltaPosition[0] = slot.record.deltaPosition[1] = 0.0f;
            slot.lastFrame = frame;
        }
        s_Published[published++] = slot.record;
        if (IsDone(slot.record.phase))
            slot.touch = 0;
        else
            highWater = i + 1;
    }
    s_PublishedCount = published;
    s_TouchFrame.store(frame + 1, std::memory_order_relaxed);
    s_SlotHighWater = highWater;
}

void SetViewTouchProcessing(const host::View* view, int mode)
{
    s_IgnoredViews.Remove(view);
    s_MainCoordinateViews.Remove(view);
    if (mode == 0)
        s_IgnoredViews.Add(view);
    else if (mode == 1)
        s_MainCoordinateViews.Add(view);
}

void SetTouchMainView(const host::View* view)
{
    s_MainView = view;
}

void SetTouchScreenSize(int width, int height)
{
    s_ScreenWidth = width;
    s_ScreenHeight = height;
}

unsigned GetTouchFrame()
{
    return s_TouchFrame.load(std::memory_order_relaxed);
}

bool IsTouchPressureSupported()
{
    const Capabilities& caps = Caps();
    return caps.forceTouch || caps.stylus;
}

bool IsMultiTouchEnabled()
{
    return s_MainView != nullptr && s_MainView->multipleTouchEnabled;
}

bool IsMousePresent()
{
    return false;
}

void InputOnFocusLost() {}
void InputOnResume() {}

void SetTouchStylusQuery(bool (*supportsStylus)())
{
    s_StylusQuery = supportsStylus;
}

void SetPreciseStylusEnabled(bool enabled)
{
    s_PreciseStylusEnabled = enabled;
}

void ResetTouchCapabilities()
{
    s_Caps = Capabilities{};
}

// [SECTION] Answers from the published touches
int GetTouchCount()
{
    return s_PublishedCount;
}

bool GetTouchRecord(int index, TouchRecord& out)
{
    if (index < 0 || index >= s_PublishedCount)
        return false;
    out = s_Published[index];
    return true;
}

int CountActiveNonIndirectTouches()
{
    int count = 0;
    for (int i = 0; i < s_PublishedCount; ++i)
    {
        const TouchRecord& record = s_Published[i];
        if (!IsDone(record.phase) && record.type != TouchRecord::kIndirect)
            ++count;
    }
    return count;
}

void GetJoystickNames(std::vector<core::string>& names)
{
    ++s_JoystickNamesCalls;
    names.clear();
    const int32_t count = HostControllersCount();
    if (count < 0)
    {
        for (int i = 0; i < s_JoystickCount; ++i)
            names.emplace_back(s_JoystickNames[i]);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        char name[128];
        HostControllerName(i, name, sizeof(name));
        names.emplace_back(name);
    }
}

// [SECTION] Stand-in controls
void HostStandInSetTouches(const TouchRecord* touches, int count)
{
    s_PublishedCount = touches != nullptr ? ClampCount(count, kHostStandInMaxTouches) : 0;
    for (int i = 0; i < s_PublishedCount; ++i)
    {
        s_Published[i] = touches[i];
    }
}

void HostStandInClearTouches()
{
    s_PublishedCount = 0;
}

void HostStandInSetJoystickNames(const char* const* names, int count)
{
    s_JoystickCount = names != nullptr ? ClampCount(count, kHostStandInMaxJoysticks) : 0;
    for (int i = 0; i < s_JoystickCount; ++i)
    {
        const char* name = names[i] != nullptr ? names[i] : "";
        const size_t length = strnlen(name, kHostStandInJoystickNameCapacity - 1);
        memcpy(s_JoystickNames[i], name, length);
        s_JoystickNames[i][length] = 0;
    }
}

int HostStandInGetJoystickNamesCallCount()
{
    return s_JoystickNamesCalls;
}

void HostStandInResetJoystickNamesCallCount()
{
    s_JoystickNamesCalls = 0;
}
