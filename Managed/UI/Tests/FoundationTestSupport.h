#pragma once
// The UI foundations' fixtures: canvas elements and clippers that record into one shared
// call trace, a behaviour that records the engine's messages, a graphic, the fake engine's
// coroutine driver, and rect transforms whose rectangles the test sets (world and canvas
// space coincide), or that follow their anchors and size delta.

#include <map>
#include <string>
#include <vector>

#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Core/ClipperRegistry.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Tests/UiTestSupport.h"

namespace ui_test
{
    using MorvaEngine::UI::CanvasUpdate;
    using MorvaEngine::UI::ICanvasElement;
    using MorvaEngine::UI::IClipper;

    // "A0" a rebuild of A at stage 0, "A:L" its LayoutComplete, "A:G" its GraphicUpdateComplete,
    // "K" a clipper's PerformClipping (test memory: no references).
    std::vector<std::string>& Trace();

    // What an element does from inside its Rebuild at one stage.
    enum class RebuildAction : int32_t
    {
        None,
        Throw,
        RegisterForGraphic,  // TryRegister... of target; the result kept in actionResult
        RegisterForLayout,
        Unregister,
        DestroyTarget,  // the engine destroys target's component
        RecordFlags,    // "layout=1 graphics=0": what IsRebuildingLayout/Graphics answer
    };

    class TraceElement final : public System::Object
    {
        QUORAX_CLASS(TraceElement, "", "TraceElement", System::Object, ICanvasElement)

    public:
        TraceElement() {}
        void Rebuild(CanvasUpdate executing);
        Ref<Transform> get_transform() { return transform; }
        void LayoutComplete();
        void GraphicUpdateComplete();
        bool IsDestroyed() { return destroyed; }

        char16_t letter;
        bool destroyed;
        int32_t actionStage;
        RebuildAction action;
        bool actionResult;
        Ref<ICanvasElement> actionTarget;
        Ref<Transform> transform;
    };

    // An engine-object element: valid only while the engine object exists.
    class ComponentElement final : public ManagedBehaviour
    {
        QUORAX_CLASS(ComponentElement, "", "ComponentElement", ManagedBehaviour, ICanvasElement)

    public:
        void Rebuild(CanvasUpdate executing);
        void LayoutComplete();
        void GraphicUpdateComplete();
        bool IsDestroyed() { return false; }  // left to the registry's validity test

        char16_t letter;
    };

    class TraceClipper final : public System::Object
    {
        QUORAX_CLASS(TraceClipper, "", "TraceClipper", System::Object, IClipper)

    public:
        TraceClipper() {}
        void PerformClipping();
    };

    // Records "<message>" for the engine messages it overrides.
    class ProbeBehaviour final : public MorvaEngine::EventSystems::UIBehaviour
    {
        QUORAX_CLASS(ProbeBehaviour, "", "ProbeBehaviour", MorvaEngine::EventSystems::UIBehaviour)

    protected:
        void OnEnable() override;
        void OnCanvasGroupChanged() override;
        void OnRectTransformDimensionsChange() override;
    };

    class TestGraphic final : public MorvaEngine::UI::Graphic
    {
        QUORAX_CLASS(TestGraphic, "", "TestGraphic", MorvaEngine::UI::Graphic)
    };

    // Steps the coroutines the components started, as the engine's coroutine phase does.
    using fake_engine::CoroutineDriver;

    // A rect transform's local rectangle as the engine would report it; the transforms' points
    // map to themselves unless a test moved a transform's origin; a pixel-adjusted point is the point rounded; every pivot is centred.
    void InstallRectNatives();
    void SetRect(Ref<RectTransform> t, MorvaEngine::Rect rect);
    // Where a transform's local origin lies in the world (and canvas): its points move by it.
    void SetOrigin(Ref<Transform> t, MorvaEngine::Vector2 origin);
    // The transform's points also move by its anchored and local positions (a scrolled content;
    // the fake keeps the two apart, the engine derives one from the other).
    void MovesWithItsPosition(Ref<RectTransform> t);
    // The anchors code under test wrote to a rect transform, (-1, -1) each until written.
    struct WrittenAnchors
    {
        MorvaEngine::Vector2 min{ -1.0f, -1.0f }, max{ -1.0f, -1.0f };
    };
    WrittenAnchors AnchorsWritten(Ref<RectTransform> t);
    bool AnyAnchorWritten(Ref<RectTransform> t);
    void ForgetWrittenAnchors();
    // Calls of the pixel-snapping of a rect so far (it answers the rect unchanged).
    int32_t PixelAdjustRectCalls();
    // A rect transform laid out as the engine does it: the parent's rect size over the anchor
    // span plus the size delta, around the pivot (0.5, 0.5); its vectors read and write here.
    void Place(Ref<RectTransform> t, MorvaEngine::Vector2 anchorMin, MorvaEngine::Vector2 anchorMax, MorvaEngine::Vector2 sizeDelta);

    // A script component of klass on go, its constructor run after binding, as the engine
    // makes one (the fake's wrappers skip the constructor).
    Ref<Component> AddScript(Ref<GameObject> go, const QuoraxClass* klass);

    // Calls the method the engine's message lookup finds by name on the component's class.
    void SendEngineMessage(Ref<Component> component, const char* message);

    class FoundationTest : public UiTest
    {
    protected:
        void SetUp() override;
        void TearDown() override;
        Ref<TraceElement> Element(char16_t letter, Ref<GameObject> go = nullptr);
        static void Frame() { MorvaEngine::Canvas::SendWillRenderCanvases(); }
    };

    // New game objects get a rect transform as their transform, so parents are rect transforms.
    class RectTreeTest : public FoundationTest
    {
    protected:
        void SetUp() override;
        void TearDown() override;
        Ref<RectTransform> NewRect(const char* name, Ref<RectTransform> parent = nullptr)
        {
            return Engine().CreateGameObject(name, parent.Get() != nullptr ? parent->get_gameObject() : nullptr)->GetComponent<RectTransform>();
        }
        // A script component of T on the object, made as the engine makes one.
        template<class T>
        Ref<T> Add(Ref<Component> on)
        {
            return Cast<T>(AddScript(on->get_gameObject(), ClassOf<T>()));
        }
    };
}
