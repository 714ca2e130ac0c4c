#include "Managed/UI/Core/GraphicRaycaster.h"

#include <float.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Display.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Core/GraphicRegistry.h"
#include "Managed/UI/Utility/KeyOrder.h"
#include "Managed/UI/Utility/ReflectionMethodsCache.h"

namespace MorvaEngine::UI
{
    namespace
    {
        constexpr int32_t kScreenSpaceOverlay = 0;
        constexpr int32_t kScreenSpaceCamera = 1;

        // The hit test of one graphic. The renderer is fetched first, as a graphic without one
        // fails every cast the same way; then its target flag and the engine's answers (the
        // rectangle, the cull flag, the depth), reads without effect, are asked rectangle first:
        // most of a canvas's graphics miss it. Without a live rect transform the renderer's
        // answers come first, as the engine refuses a missing rectangle only for drawn graphics.
        // The renderer is fetched once for the cull flag and the depth: asking for the cull
        // cannot replace it. The depth of a hit is left in `depth`.
        [[gnu::always_inline]] inline bool Hits(Graphic* graphic, Vector2 pointerPosition, const Ref<Camera>& eventCamera, int32_t& depth)
        {
            CanvasRenderer* renderer = graphic->get_canvasRenderer().operator->();
            if (!graphic->get_raycastTarget())
                return false;
            Ref<RectTransform> rect = graphic->get_rectTransform();
            if (__builtin_expect(!Object::CompareObjects(rect, nullptr), 1))
            {
                if (!RectTransformUtility::RectangleContainsScreenPoint(rect, pointerPosition, eventCamera))
                    return false;
                if (renderer->get_cull() || (depth = renderer->get_absoluteDepth()) == -1)
                    return false;
            }
            else
            {
                if (renderer->get_cull() || (depth = renderer->get_absoluteDepth()) == -1)
                    return false;
                if (!RectTransformUtility::RectangleContainsScreenPoint(rect, pointerPosition, eventCamera))
                    return false;
            }
            return graphic->Raycast(pointerPosition, eventCamera);
        }

        // The game object's transform. A hit's rect transform, which its rectangle test found
        // live, is that transform (an object has one): no need to ask the engine again.
        [[gnu::always_inline]] inline Ref<Transform> TransformOf(Graphic* graphic, const Ref<GameObject>& go)
        {
            Ref<RectTransform> rect = graphic->get_rectTransform();
            if (__builtin_expect(!Object::CompareObjects(rect, nullptr), 1))
                return rect;
            return go->get_transform();
        }

        // Dot(view, rotation * forward) with only the terms forward's two zero components leave:
        // the full product's other terms are zeros then, which change at most the sign of a zero
        // result, invisible to a "> 0" test. Components large enough for the full product's
        // terms to overflow, and non-numbers, take the full product.
        [[gnu::always_inline]] inline float FacingDot(Vector3 view, Quaternion q)
        {
            constexpr float kLimit = 1.0e18f;
            if (__builtin_expect(!(fabsf(q.x) <= kLimit && fabsf(q.y) <= kLimit && fabsf(q.z) <= kLimit && fabsf(q.w) <= kLimit), 0))
                return Vector3::Dot(view, q * Vector3(0.0f, 0.0f, 1.0f));
            const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
            const float xx = q.x * x2, yy = q.y * y2;
            const float xz = q.x * z2, yz = q.y * z2, wx = q.w * x2, wy = q.w * y2;
            return view.x * (xz + wy) + view.y * (yz - wx) + view.z * (1.0f - (xx + yy));
        }

        // The depths of the last cast's hits, in the order they were added to the results.
        thread_local std::vector<int32_t> t_HitDepths;
        // The depth of each hit as it was found, in registry order.
        thread_local std::vector<int32_t> t_FoundDepths;
    }

    void GraphicRaycaster::StaticConstructor() { s_SortedGraphics = New<GraphicList>(); }

    GraphicRaycaster::GraphicRaycaster()
    {
        TypeInit<GraphicRaycaster>();
        m_IgnoreReversedGraphics = true;
        m_BlockingObjects = BlockingObjects::None;
        m_BlockingMask = -1;
        m_RaycastResults = New<GraphicList>();
    }

    Ref<Canvas> GraphicRaycaster::get_canvas()
    {
        if (!Object::CompareObjects(m_Canvas, nullptr))
            return m_Canvas;
        m_Canvas = GetComponent<Canvas>();
        return m_Canvas;
    }

    bool GraphicRaycaster::IsOverlay() { return get_canvas()->get_renderMode() == kScreenSpaceOverlay; }

    int32_t GraphicRaycaster::get_sortOrderPriority() { return IsOverlay() ? get_canvas()->get_sortingOrder() : INT32_MIN; }
    int32_t GraphicRaycaster::get_renderOrderPriority() { return IsOverlay() ? get_canvas()->get_rootCanvas()->get_renderOrder() : INT32_MIN; }

    Ref<Camera> GraphicRaycaster::get_eventCamera()
    {
        Ref<Canvas> c = get_canvas();
        const int32_t mode = c->get_renderMode();
        if (mode == kScreenSpaceOverlay || (mode == kScreenSpaceCamera && Object::CompareObjects(c->get_worldCamera(), nullptr)))
            return nullptr;
        Ref<Camera> world = c->get_worldCamera();
        return !Object::CompareObjects(world, nullptr) ? world : Camera::get_main();
    }

    void GraphicRaycaster::Raycast(Ref<EventSystems::PointerEventData> eventData, Ref<ResultList> resultAppendList)
    {
        Ref<Canvas> c = get_canvas();
        if (Object::CompareObjects(c, nullptr))
            return;
        Ref<Camera> camera = get_eventCamera();
        const bool liveCamera = !Object::CompareObjects(camera, nullptr);
        const int32_t displayIndex = (IsOverlay() || !liveCamera) ? c->get_targetDisplay() : camera->get_targetDisplay();

        const Vector2 position = eventData->get_position();
        Vector3 eventPosition = Display::RelativeMouseAt(Vector3(position.x, position.y, 0.0f));
        if (eventPosition != Vector3::get_zero())
        {
            if (FloatToInt<int32_t>(eventPosition.z) != displayIndex)
                return;
        }
        else
        {
            eventPosition = Vector3(position.x, position.y, 0.0f);
        }

        Vector2 viewport;
        if (!liveCamera)
        {
            float w = (float)Screen::get_width();
            float h = (float)Screen::get_height();
            Ref<Display::DisplayArray> displays = Display::Displays();
            if (displayIndex > 0 && displayIndex < displays->get_Length())
            {
                w = (float)displays->at(displayIndex)->get_systemWidth();
                h = (float)displays->at(displayIndex)->get_systemHeight();
            }
            viewport = Vector2(eventPosition.x / w, eventPosition.y / h);
        }
        else
        {
            const Vector3 v = camera->ScreenToViewportPoint(eventPosition);
            viewport = Vector2(v.x, v.y);
        }
        if (!(viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f))
            return;

        float hitDistance = FLT_MAX;
        Ray ray{};
        if (liveCamera)
            ray = camera->ScreenPointToRay(eventPosition);

        if (!IsOverlay() && m_BlockingObjects != BlockingObjects::None)
        {
            float dist = 100.0f;
            if (liveCamera)
                dist = camera->get_farClipPlane() - camera->get_nearClipPlane();
            Ref<ReflectionMethodsCache> cache = ReflectionMethodsCache::get_Singleton();
            if ((m_BlockingObjects == BlockingObjects::ThreeD || m_BlockingObjects == BlockingObjects::All) && cache->raycast3D.Get() != nullptr)
            {
                RaycastHit hit{};
                if (cache->raycast3D->Invoke(ray, hit, dist, m_BlockingMask))
                    hitDistance = hit.get_distance();
            }
            if ((m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All) && cache->raycast2D.Get() != nullptr)
            {
                const RaycastHit2D hit = cache->raycast2D->Invoke(Vector2(ray.m_Origin.x, ray.m_Origin.y), Vector2(ray.m_Direction.x, ray.m_Direction.y),
                                                                  dist, m_BlockingMask);
                if (!Object::CompareObjects(hit.get_collider(), nullptr))
                    hitDistance = hit.get_fraction() * dist;
            }
        }

        m_RaycastResults->Clear();
        CastGraphics(c, camera, Vector2(eventPosition.x, eventPosition.y), m_RaycastResults);
        // Each hit's depth as the ordering read it: nothing since could change it. This cast's
        // hits are the list's last ones; a filter that cast this raycaster again left the inner
        // cast's results before them, whose depths are asked for.
        const int32_t* depths = t_HitDepths.data();
        const int32_t firstKnown = std::max<int32_t>(0, m_RaycastResults->get_Count() - (int32_t)t_HitDepths.size());
        const bool distanceZero = !liveCamera || IsOverlay();
        // The camera's facing and the canvas's sorting values are the same for every graphic;
        // nothing in the loop can change them, so each is asked for once.
        Vector3 view(0.0f, 0.0f, 1.0f);
        if (m_IgnoreReversedGraphics && liveCamera && m_RaycastResults->get_Count() > 0)
            view = camera->get_transform()->get_rotation() * Vector3(0.0f, 0.0f, 1.0f);
        // What every result shares is written once; the sorting values are asked for with the
        // first result.
        bool haveSorting = false;
        EventSystems::RaycastResult result{};
        result.module = Ref<EventSystems::BaseRaycaster>(this);
        result.screenPosition = Vector2(eventPosition.x, eventPosition.y);
        for (int32_t i = 0; i < m_RaycastResults->get_Count(); ++i)
        {
            Ref<Graphic> graphic = m_RaycastResults->get_Item(i);
            Ref<GameObject> go = graphic->get_gameObject();
            if (m_IgnoreReversedGraphics)
            {
                if (!(FacingDot(view, TransformOf(graphic.operator->(), go)->get_rotation()) > 0.0f))
                    continue;
            }
            float distance = 0.0f;
            if (!distanceZero)
            {
                Ref<Transform> t = TransformOf(graphic.operator->(), go);
                const Vector3 forward = t->get_forward();
                distance = Vector3::Dot(forward, t->get_position() - ray.m_Origin) / Vector3::Dot(forward, ray.m_Direction);
                if (distance < 0.0f)
                    continue;
            }
            if (distance >= hitDistance)
                continue;
            if (!haveSorting)
            {
                result.sortingLayer = c->get_sortingLayerID();
                result.sortingOrder = c->get_sortingOrder();
                haveSorting = true;
            }
            result.set_gameObject(go);
            result.distance = distance;
            result.index = (float)resultAppendList->get_Count();
            result.depth = __builtin_expect(i >= firstKnown, 1) ? depths[i - firstKnown] : graphic->get_depth();
            resultAppendList->Add(result);
        }
    }

    void GraphicRaycaster::Raycast(Ref<Canvas> canvas, Ref<Camera> eventCamera, Vector2 pointerPosition, Ref<GraphicList> results)
    {
        CastGraphics(canvas, eventCamera, pointerPosition, results);
    }

    void GraphicRaycaster::CastGraphics(Ref<Canvas> canvas, Ref<Camera> eventCamera, Vector2 pointerPosition, Ref<GraphicList> results)
    {
        TypeInit<GraphicRaycaster>();
        Ref<GraphicRegistry::GraphicList> graphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
        std::vector<int32_t>& found = t_FoundDepths;
        found.clear();
        // A cast left by an exception leaves its hits in the shared scratch.
        s_SortedGraphics->Clear();
        int32_t depth = 0;
        // A canvas with graphics hands out its set: read directly, not through the interface.
        if (Ref<GraphicRegistry::GraphicSet> set = As<GraphicRegistry::GraphicSet>(graphics); set.Get() != nullptr)
        {
            const int32_t count = set->get_Count();
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<Graphic> graphic = set->get_Item(i);
                if (Hits(graphic.operator->(), pointerPosition, eventCamera, depth))
                {
                    s_SortedGraphics->Add(graphic);
                    found.push_back(depth);
                }
            }
        }
        else
        {
            const int32_t count = Ref<System::Collections::Generic::ICollection<Ref<Graphic>>>(graphics)->get_Count();
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<Graphic> graphic = graphics->get_Item(i);
                if (Hits(graphic.operator->(), pointerPosition, eventCamera, depth))
                {
                    s_SortedGraphics->Add(graphic);
                    found.push_back(depth);
                }
            }
        }
        // Deepest first by the depth each hit was tested with (equal depths stay in registry
        // order). Nothing between the keys and the order runs managed code.
        const int32_t hits = s_SortedGraphics->get_Count();
        t_HitDepths.resize((size_t)hits);
        if (hits > 0)
        {
            int32_t* keys = detail::SortKeys(hits);
            // The list holds only this cast's hits unless a filter's code cast in between or
            // a cast was left by an exception: then the depths are read again.
            if (__builtin_expect(found.size() != (size_t)hits, 0))
            {
                found.resize((size_t)hits);
                for (int32_t i = 0; i < hits; ++i)
                    found[i] = s_SortedGraphics->get_Item(i)->get_depth();
            }
            for (int32_t i = 0; i < hits; ++i)
                keys[i] = ~found[i];  // the greater depth, the smaller key
            const int32_t* order = detail::StableKeyOrder(hits);
            int32_t* hitDepths = t_HitDepths.data();
            for (int32_t i = 0; i < hits; ++i)
            {
                results->Add(s_SortedGraphics->get_Item(order[i]));
                hitDepths[i] = found[order[i]];
            }
        }
        s_SortedGraphics->Clear();
    }
}

QUORAX_REGISTER(MorvaEngine::UI::GraphicRaycaster, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Event/Graphic Raycaster");
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::Canvas));
    QUORAX_FIELD(m_IgnoreReversedGraphics, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "ignoreReversedGraphics"));
    QUORAX_FIELD(m_BlockingObjects, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "blockingObjects"));
    QUORAX_FIELD(m_BlockingMask, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Canvas, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_RaycastResults, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(s_SortedGraphics, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_sortOrderPriority);
    QUORAX_METHOD(get_renderOrderPriority);
    QUORAX_METHOD(get_ignoreReversedGraphics);
    QUORAX_METHOD(set_ignoreReversedGraphics);
    QUORAX_METHOD(get_blockingObjects);
    QUORAX_METHOD(set_blockingObjects);
    QUORAX_METHOD(get_canvas);
    QUORAX_OVERLOAD(Raycast, void(quorax::Ref<MorvaEngine::EventSystems::PointerEventData>, quorax::Ref<MorvaEngine::EventSystems::BaseRaycaster::ResultList>));
    QUORAX_OVERLOAD(Raycast, void(quorax::Ref<MorvaEngine::Canvas>, quorax::Ref<MorvaEngine::Camera>, MorvaEngine::Vector2,
                                  quorax::Ref<MorvaEngine::UI::GraphicRaycaster::GraphicList>), QUORAX_PRIVATE);
    QUORAX_METHOD(get_eventCamera);
    QUORAX_NESTED(MorvaEngine::UI::GraphicRaycaster::BlockingObjects);
}
