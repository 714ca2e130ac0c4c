#pragma once
// [SECTION] Touches as the host delivers them to views, in place of the phone's touch
// objects and events: one touch per finger (followed by its identity across events), the
// set of touches of one callback and the event that carries every touch on the screen.
// InjectTouches plays a finger's event: it is delivered at the next run-loop turn (or the
// touch pump's AcceptInput) to the view of its first touch, whose handler passes it up to
// its superview unless a view overrides it. Main thread.

#include <stdint.h>

#include "Platform/Host/HostGeometry.h"

namespace host
{
    class View;

    enum TouchPhase : int32_t
    {
        kTouchPhaseBegan = 0,
        kTouchPhaseMoved = 1,
        kTouchPhaseStationary = 2,
        kTouchPhaseEnded = 3,
        kTouchPhaseCancelled = 4,
    };

    enum TouchType : int32_t { kTouchTypeDirect = 0, kTouchTypeIndirect = 1, kTouchTypeStylus = 2 };

    struct Touch
    {
        uint64_t identity = 0;  // the finger; 0 is no touch
        int32_t phase = kTouchPhaseBegan;
        View* view = nullptr;
        Point location = {0.0, 0.0};          // in view
        Point previousLocation = {0.0, 0.0};  // in view
        Point preciseLocation = {0.0, 0.0};
        Point precisePreviousLocation = {0.0, 0.0};
        double timestamp = 0.0;  // seconds
        int32_t tapCount = 1;
        int32_t type = kTouchTypeDirect;
        double force = 0.0;
        double maximumPossibleForce = 0.0;
        double majorRadius = 0.0;
        double majorRadiusTolerance = 0.0;
        double altitudeAngle = 0.0;
        double azimuthAngle = 0.0;  // in view

        // The locations in another view of the same window (null: the touch's own view).
        Point LocationInView(const View* other) const;
        Point PreviousLocationInView(const View* other) const;
        Point PreciseLocationInView(const View* other) const;
        Point PrecisePreviousLocationInView(const View* other) const;
    };

    // The touches of one callback; not owned.
    struct TouchSet
    {
        const Touch* const* touches = nullptr;
        int count = 0;

        // Inline: the input store asks it for every held touch at every callback.
        bool Contains(uint64_t identity) const
        {
            for (int i = 0; i < count; ++i)
                if (touches[i] != nullptr && touches[i]->identity == identity)
                    return true;
            return false;
        }
    };

    struct Event
    {
        TouchSet allTouches;  // every touch on the screen, this callback's included
    };

    enum TouchEventKind : int32_t
    {
        kTouchesBegan = 0,
        kTouchesMoved = 1,
        kTouchesEnded = 2,
        kTouchesCancelled = 3,
    };

    // Converts a point in from's coordinates to to's (both in one window; null is the window).
    Point ConvertPoint(Point point, const View* from, const View* to);
    // The view a touch at point (in view's coordinates) lands on: the frontmost shown
    // subview whose frame holds it, searched down the hierarchy, else view itself; null when
    // view is null, hidden or its bounds do not hold the point.
    View* HitTestView(View* view, Point point);

    // Queues one callback of kind with copies of touches. allTouches is every touch the host
    // holds down (began, not yet ended or cancelled) together with these; the event's end
    // or cancel takes its touches out of that set.
    void InjectTouches(TouchEventKind kind, const Touch* touches, int count);
    // As above with an explicit allTouches (tests of touches the system forgot).
    void InjectTouchEvent(TouchEventKind kind, const Touch* touches, int count, const Touch* allTouches,
                          int allCount);
    // Tests: forgets the touches held down.
    void ResetInjectedTouches();
}
