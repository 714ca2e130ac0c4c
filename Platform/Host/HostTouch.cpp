/*
 * Queues simulated touch callbacks on the main run loop and maps points between views. An
 * injection copies the touches into a heap event, gathers the set of all touches, updates the
 * static held list and queues the event; Deliver later calls the first touch's view and frees the
 * event. The held list changes at injection, not at delivery, so events queued back to back each
 * carry the fingers down at their own moment. The default View handlers pass a callback to the
 * superview until an override takes it.
 */
#include "Platform/Host/HostTouch.h"

#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

namespace host
{
    namespace
    {
        // The view's origin in window coordinates.
        Point OriginInWindow(const View* view)
        {
            // Each level adds the frame's origin and subtracts the bounds' origin, which is the
            // scroll offset of the contents. In a top-level view framed at y 100 with bounds at y
            // 30, its own y 50 lies at 50 + 100 - 30 = 120 in the window. A null view gives (0,
            // 0).
            Point origin = {0.0, 0.0};
            for (const View* v = view; v != nullptr; v = v->GetSuperview())
            {
                const Rect frame = v->GetFrame();
                const Rect bounds = v->GetBounds();
                origin.x += frame.origin.x - bounds.origin.x;
                origin.y += frame.origin.y - bounds.origin.y;
            }
            return origin;
        }

        // Owns copies of the touches, so the caller's array may go away as soon as the injection
        // returns. The injectors allocate it and Deliver deletes it.
        struct InjectedEvent
        {
            TouchEventKind kind;
            dynamic_array<Touch> touches{kMemUtility};
            dynamic_array<Touch> all{kMemUtility};
        };

        // The touches held down, as the system's event reports them.
        dynamic_array<Touch>& HeldTouches()
        {
            // Lives for the whole run, so fingers left down by one test appear in the next unless
            // ResetInjectedTouches is called.
            static dynamic_array<Touch> held(kMemUtility);
            return held;
        }

        void UpdateHeld(const InjectedEvent& event)
        {
            dynamic_array<Touch>& held = HeldTouches();
            for (const Touch& touch : event.touches)
            {
                // Matching by identity keeps one entry per finger: a repeated began overwrites the
                // entry, a move of an unknown finger adds one, and an end of an unknown finger
                // does nothing.
                size_t at = 0;
                while (at < held.size() && held[at].identity != touch.identity)
                    ++at;
                const bool ends = event.kind == kTouchesEnded || event.kind == kTouchesCancelled;
                if (ends)
                {
                    if (at < held.size())
                        held.erase(held.begin() + at);
                }
                else if (at < held.size())
                    held[at] = touch;
                else
                    held.push_back(touch);
            }
        }

        void Deliver(void* data)
        {
            InjectedEvent* event = static_cast<InjectedEvent*>(data);
            dynamic_array<const Touch*> touches(kMemTempAlloc);
            dynamic_array<const Touch*> all(kMemTempAlloc);
            // Pointers are taken only now that both arrays have stopped growing, since growth
            // could move the touches. They die with the event below, so a view that needs a touch
            // after its callback must copy it.
            for (const Touch& touch : event->touches)
                touches.push_back(&touch);
            for (const Touch& touch : event->all)
                all.push_back(&touch);
            const TouchSet set = {touches.data(), (int)touches.size()};
            Event carrier;
            carrier.allTouches = TouchSet{all.data(), (int)all.size()};
            // The whole set goes to the first touch's view, even if other touches name different
            // ones. That view must still exist at delivery, as only its pointer was stored. With a
            // null view nothing is called, but the event is still freed.
            View* view = event->touches.empty() ? nullptr : event->touches[0].view;
            if (view != nullptr)
            {
                switch (event->kind)
                {
                    case kTouchesBegan: view->TouchesBegan(set, carrier); break;
                    case kTouchesMoved: view->TouchesMoved(set, carrier); break;
                    case kTouchesEnded: view->TouchesEnded(set, carrier); break;
                    case kTouchesCancelled: view->TouchesCancelled(set, carrier); break;
                }
            }
            MORVA_DELETE(event, kMemUtility);
        }

        void Queue(InjectedEvent* event)
        {
            RunLoop::Main().QueueInput(Deliver, event);
        }
    }

    Point ConvertPoint(Point point, const View* from, const View* to)
    {
        // The common case: a touch read in its own view (the main view).
        if (from == to)
            return point;
        // Goes by way of the window: adding a brings the point there, subtracting b brings it into
        // the target. With origins (10, 20) and (4, 5), the point (1, 1) becomes (7, 16).
        const Point a = OriginInWindow(from);
        const Point b = OriginInWindow(to);
        return Point{point.x + a.x - b.x, point.y + a.y - b.y};
    }

    View* HitTestView(View* view, Point point)
    {
        if (view == nullptr || view->IsHidden())
            return nullptr;
        const Rect bounds = view->GetBounds();
        // The right and bottom edges are outside, so neighbours do not both claim a shared edge.
        // Testing the parent first also means that a part of a subview lying outside its parent's
        // bounds cannot be hit.
        if (point.x < bounds.origin.x || point.y < bounds.origin.y || point.x >= bounds.origin.x + bounds.size.width ||
            point.y >= bounds.origin.y + bounds.size.height)
            return nullptr;
        const std::vector<View*>& subviews = view->GetSubviews();
        // The last subview is the frontmost.
        for (size_t i = subviews.size(); i-- > 0;)
        {
            View* subview = subviews[i];
            const Rect frame = subview->GetFrame();
            const Rect inner = subview->GetBounds();
            // Undoes one step of OriginInWindow: a parent y of 120, with the frame at 100 and the
            // bounds at 30, gives a local y of 50.
            const Point local = {point.x - frame.origin.x + inner.origin.x, point.y - frame.origin.y + inner.origin.y};
            if (View* hit = HitTestView(subview, local))
                return hit;
        }
        return view;
    }

    Point Touch::LocationInView(const View* other) const { return ConvertPoint(location, view, other); }
    Point Touch::PreviousLocationInView(const View* other) const { return ConvertPoint(previousLocation, view, other); }
    Point Touch::PreciseLocationInView(const View* other) const { return ConvertPoint(preciseLocation, view, other); }
    Point Touch::PrecisePreviousLocationInView(const View* other) const
    {
        return ConvertPoint(precisePreviousLocation, view, other);
    }

    void InjectTouches(TouchEventKind kind, const Touch* touches, int count)
    {
        FAIL_IF_RET(touches == nullptr || count <= 0, , "InjectTouches: no touches");
        InjectedEvent* event = MORVA_NEW(InjectedEvent, kMemUtility)();
        event->kind = kind;
        for (int i = 0; i < count; ++i)
            event->touches.push_back(touches[i]);
        // Every finger down, this event's own positions replacing older ones.
        for (const Touch& held : HeldTouches())
        {
            // Held entries of this event's own fingers are left out and their new copies appended
            // afterwards. With fingers 1 and 2 down, a move of 2 lists 1 as last held, then 2 at
            // its new position.
            bool own = false;
            for (int i = 0; i < count && !own; ++i)
                own = touches[i].identity == held.identity;
            if (!own)
                event->all.push_back(held);
        }
        for (int i = 0; i < count; ++i)
            event->all.push_back(touches[i]);
        // Has to follow the gathering above, so that a finger being lifted is still in its own
        // event's full set and missing only from later ones.
        UpdateHeld(*event);
        Queue(event);
    }

    void InjectTouchEvent(TouchEventKind kind, const Touch* touches, int count, const Touch* allTouches,
                          int allCount)
    {
        FAIL_IF_RET(touches == nullptr || count <= 0, , "InjectTouchEvent: no touches");
        InjectedEvent* event = MORVA_NEW(InjectedEvent, kMemUtility)();
        event->kind = kind;
        for (int i = 0; i < count; ++i)
            event->touches.push_back(touches[i]);
        // The list is taken as given, without merging in held touches; null leaves the set empty,
        // even of this event's own touches. The held list is still updated, so later InjectTouches
        // calls see these fingers.
        for (int i = 0; allTouches != nullptr && i < allCount; ++i)
            event->all.push_back(allTouches[i]);
        UpdateHeld(*event);
        Queue(event);
    }

    void ResetInjectedTouches()
    {
        // Events already queued hold their own copies and are unaffected.
        HeldTouches().clear();
    }

    // The default handlers pass touches up the view chain.
    void View::TouchesBegan(const TouchSet& touches, const Event& event)
    {
        // Touches keep their original view and coordinates on the way up, so a superview that
        // handles them has to convert the locations. A view without a superview drops the
        // callback.
        if (m_Superview != nullptr)
            m_Superview->TouchesBegan(touches, event);
    }
    void View::TouchesMoved(const TouchSet& touches, const Event& event)
    {
        if (m_Superview != nullptr)
            m_Superview->TouchesMoved(touches, event);
    }
    void View::TouchesEnded(const TouchSet& touches, const Event& event)
    {
        if (m_Superview != nullptr)
            m_Superview->TouchesEnded(touches, event);
    }
    void View::TouchesCancelled(const TouchSet& touches, const Event& event)
    {
        if (m_Superview != nullptr)
            m_Superview->TouchesCancelled(touches, event);
    }
}
