/*
 * Backs the UI tests with one shared call trace and with native transform functions that answer
 * from static maps keyed by object pointer. Tests describe a transform through SetRect, SetOrigin
 * or Place, and the functions registered in InstallRectNatives read those maps when code asks for
 * a rect, an anchor or a converted point. Elements, clippers and probes append short strings to
 * the trace, so calls on different objects can be compared as one ordered list. The maps and the
 * trace outlive a test, so FoundationTest::SetUp empties them before each one.
 */
#include "Managed/UI/Tests/FoundationTestSupport.h"

#include <math.h>
#include <set>

#include "Managed/Api/Math/Matrix4x4.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace ui_test
{
    using MorvaEngine::UI::CanvasUpdateRegistry;

    std::vector<std::string>& Trace()
    {
        // Built on first use and returned by reference, so callers append to, read and clear the
        // same list.
        static std::vector<std::string> s_Trace;
        return s_Trace;
    }

    namespace
    {
        // The cast narrows the letter to one byte, so letters have to be plain ASCII to be
        // readable in the trace.
        std::string Letter(char16_t letter) { return std::string(1, (char)letter); }
    }

    // Records the call first and acts second, so a rebuild that throws or changes the registry
    // still leaves its entry. Letter 'A' at stage 0 gives "A0".
    void TraceElement::Rebuild(CanvasUpdate executing)
    {
        Trace().push_back(Letter(letter) + std::to_string((int)executing));
        // Handled before the stage test, so the flags are recorded at each stage the element is
        // rebuilt in, whatever actionStage holds.
        if (action == RebuildAction::RecordFlags)
        {
            Trace().push_back(std::string("layout=") + (CanvasUpdateRegistry::IsRebuildingLayout() ? "1" : "0") +
                              " graphics=" + (CanvasUpdateRegistry::IsRebuildingGraphics() ? "1" : "0"));
            return;
        }
        // The other actions run at one stage. Element() starts actionStage at -1, so a test has to
        // choose a stage before anything happens.
        if ((int32_t)executing != actionStage)
            return;
        switch (action)
        {
        case RebuildAction::None:
            break;
        case RebuildAction::Throw:
            // Control leaves by the exception, so the case needs no break and does not run into
            // the next one.
            Throw(New<System::InvalidOperationException>(QUORAX_STR("rebuild failed")));
        case RebuildAction::RegisterForGraphic:
            // Rebuild returns nothing, so the registry's answer is kept in a field for the test to
            // read afterwards.
            actionResult = CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(actionTarget);
            break;
        case RebuildAction::RegisterForLayout:
            actionResult = CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(actionTarget);
            break;
        case RebuildAction::Unregister:
            CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(actionTarget);
            break;
        case RebuildAction::DestroyTarget:
            // The target is treated as an engine object here, so it has to be one, such as a
            // ComponentElement; a TraceElement is a plain managed object and has nothing to
            // destroy.
            fake_engine::FakeEngine::Get().Destroy(Ref<MorvaEngine::Object>::FromObject(actionTarget.GetObject()));
            break;
        // Already dealt with above the switch; listed so that the switch names every action.
        case RebuildAction::RecordFlags:
            break;
        }
    }
    void TraceElement::LayoutComplete() { Trace().push_back(Letter(letter) + ":L"); }
    void TraceElement::GraphicUpdateComplete() { Trace().push_back(Letter(letter) + ":G"); }

    // Uses the same entry format as TraceElement, so both kinds of element can appear in one
    // expected list.
    void ComponentElement::Rebuild(CanvasUpdate executing) { Trace().push_back(Letter(letter) + std::to_string((int)executing)); }
    void ComponentElement::LayoutComplete() { Trace().push_back(Letter(letter) + ":L"); }
    void ComponentElement::GraphicUpdateComplete() { Trace().push_back(Letter(letter) + ":G"); }

    void TraceClipper::PerformClipping() { Trace().push_back("K"); }

    // These overrides record their own name and do not call the base versions, so the trace shows
    // that the message arrived and nothing else follows from it.
    void ProbeBehaviour::OnEnable() { Trace().push_back("OnEnable"); }
    void ProbeBehaviour::OnCanvasGroupChanged() { Trace().push_back("OnCanvasGroupChanged"); }
    void ProbeBehaviour::OnRectTransformDimensionsChange() { Trace().push_back("OnRectTransformDimensionsChange"); }

    // [SECTION] Rect transforms
    namespace
    {
        // Rectangles set outright by a test. The raw pointer keys keep no object alive, which is
        // why InstallRectNatives drops the entries before the next test.
        std::map<const QuoraxObject*, MorvaEngine::Rect>& Rects()
        {
            static std::map<const QuoraxObject*, MorvaEngine::Rect> s_Rects;
            return s_Rects;
        }
        // Unplaced transforms answer the engine's defaults (pivot in the centre).
        struct Placement
        {
            MorvaEngine::Vector2 anchorMin = MorvaEngine::Vector2(0, 0), anchorMax = MorvaEngine::Vector2(0, 0);
            MorvaEngine::Vector2 anchoredPosition = MorvaEngine::Vector2(0, 0), sizeDelta = MorvaEngine::Vector2(0, 0);
            MorvaEngine::Vector2 pivot = MorvaEngine::Vector2(0.5f, 0.5f);
        };
        std::map<const QuoraxObject*, Placement>& Placements()
        {
            static std::map<const QuoraxObject*, Placement> s_Placements;
            return s_Placements;
        }
        // Looks for an outright rectangle, then for a placement, and answers an empty rect if
        // there is neither. With a 200 by 100 parent, anchors (0, 0) to (0.5, 1) and size delta
        // (10, -20), the width is 200 * 0.5 + 10 = 110 and the height 100 * 1 - 20 = 80, which a
        // centred pivot turns into the rect (-55, -40, 110, 80).
        void GetRect(QuoraxObject* self, MorvaEngine::Rect* value)
        {
            auto found = Rects().find(self);
            if (found != Rects().end())
            {
                *value = found->second;
                return;
            }
            auto placed = Placements().find(self);
            if (placed == Placements().end())
            {
                *value = MorvaEngine::Rect();
                return;
            }
            // The engine's rule: the parent's size over the anchor span, plus the size delta.
            const Placement& p = placed->second;
            // Stays zero for a transform without a rect transform above it, whose size is then its
            // size delta alone.
            MorvaEngine::Vector2 parentSize(0, 0);
            Ref<RectTransform> parent = As<RectTransform>(Ref<Transform>::FromObject(self)->get_parent());
            if (parent.Get() != nullptr)
            {
                MorvaEngine::Rect r;
                // Recurses up the parents until one has an outright rect, has no placement or has
                // no parent. Nothing is cached, so a change to a parent shows in the next read of
                // its children.
                GetRect(parent.GetObject(), &r);
                parentSize = r.get_size();
            }
            const float w = parentSize.x * (p.anchorMax.x - p.anchorMin.x) + p.sizeDelta.x;
            const float h = parentSize.y * (p.anchorMax.y - p.anchorMin.y) + p.sizeDelta.y;
            *value = MorvaEngine::Rect(-p.pivot.x * w, -p.pivot.y * h, w, h);
        }
        // A transform's children, from the fake scene.
        std::vector<fake_engine::NativeGameObject*>& ChildrenOf(QuoraxObject* self)
        {
            // The cast gives null for a null pointer as well as for a native that is not a
            // component, and both end in the exception below.
            auto* transform = dynamic_cast<fake_engine::NativeComponent*>(
                fake_engine::FakeEngine::Get().NativeOf(Ref<MorvaEngine::Object>::FromObject(self)));
            if (transform == nullptr)
                Throw(New<System::NullReferenceException>());
            return transform->gameObject->children;
        }
        int32_t ChildCount(QuoraxObject* self) { return (int32_t)ChildrenOf(self).size(); }
        QuoraxObject* GetChild(QuoraxObject* self, int32_t index)
        {
            std::vector<fake_engine::NativeGameObject*>& children = ChildrenOf(self);
            // Valid indices run from 0 to the count less one, so a transform without children
            // refuses them all.
            if (index < 0 || index >= (int32_t)children.size())
                Throw(New<System::ArgumentOutOfRangeException>());
            // Takes the child's first component as its transform, which relies on the fake scene
            // storing the transform ahead of the others.
            return fake_engine::FakeEngine::WrapperOf(children[(size_t)index]->components[0]);
        }
        // Not reset by InstallRectNatives, so the count runs on across tests and has to be
        // compared as a difference.
        int32_t& PixelAdjustCount()
        {
            static int32_t s_Count;
            return s_Count;
        }
        void PixelAdjustRect(QuoraxObject* rectTransform, QuoraxObject*, MorvaEngine::Rect* value)
        {
            ++PixelAdjustCount();
            GetRect(rectTransform, value);
        }
        // One getter is generated for each Placement member. Reading an unplaced transform inserts
        // a default entry; its anchors coincide and its size delta is zero, so GetRect still
        // reports no size for it.
        template<MorvaEngine::Vector2 Placement::*Member>
        void GetPlaced(QuoraxObject* self, MorvaEngine::Vector2* value)
        {
            *value = Placements()[self].*Member;
        }
        std::map<const QuoraxObject*, WrittenAnchors>& AnchorWrites()
        {
            static std::map<const QuoraxObject*, WrittenAnchors> s_Writes;
            return s_Writes;
        }
        // Changes the placement only. While a transform has an entry in Rects, its reported
        // rectangle does not follow these writes.
        template<MorvaEngine::Vector2 Placement::*Member>
        void SetPlaced(QuoraxObject* self, MorvaEngine::Vector2* value)
        {
            Placements()[self].*Member = *value;
            // Settled at compile time from the template argument, so only the two anchor setters
            // note their writes. Writing one anchor leaves the other at (-1, -1) in the note.
            if constexpr (Member == &Placement::anchorMin)
                AnchorWrites()[self].min = *value;
            if constexpr (Member == &Placement::anchorMax)
                AnchorWrites()[self].max = *value;
        }
        std::map<const QuoraxObject*, MorvaEngine::Vector2>& Origins()
        {
            static std::map<const QuoraxObject*, MorvaEngine::Vector2> s_Origins;
            return s_Origins;
        }
        std::set<const QuoraxObject*>& Moving()
        {
            static std::set<const QuoraxObject*> s_Moving;
            return s_Moving;
        }
        // Sums the set origin and, for a transform marked as moving, its anchored and local
        // positions. An origin of (100, 0) with an anchored position of (5, -20) and no local
        // position gives (105, -20). Parents are not added, so an origin is given in world terms.
        MorvaEngine::Vector2 OriginOf(const QuoraxObject* t)
        {
            auto found = Origins().find(t);
            MorvaEngine::Vector2 origin = found != Origins().end() ? found->second : MorvaEngine::Vector2(0, 0);
            if (Moving().count(t) != 0)
            {
                const MorvaEngine::Vector3 local = Ref<Transform>::FromObject(const_cast<QuoraxObject*>(t))->get_localPosition();
                origin = origin + Placements()[t].anchoredPosition + MorvaEngine::Vector2(local.x, local.y);
            }
            return origin;
        }
        // Local to world and back: moved by the transform's origin (none unless a test set one).
        void ToWorld(QuoraxObject* self, MorvaEngine::Vector3* position, MorvaEngine::Vector3* value)
        {
            // With an origin of (10, 20) the local point (1, 2, 3) becomes (11, 22, 3). ToLocal
            // subtracts the same origin, so a round trip gives the point back.
            const MorvaEngine::Vector2 o = OriginOf(self);
            *value = MorvaEngine::Vector3(position->x + o.x, position->y + o.y, position->z);
        }
        void ToLocal(QuoraxObject* self, MorvaEngine::Vector3* position, MorvaEngine::Vector3* value)
        {
            const MorvaEngine::Vector2 o = OriginOf(self);
            *value = MorvaEngine::Vector3(position->x - o.x, position->y - o.y, position->z);
        }
        void WorldToLocal(QuoraxObject* self, MorvaEngine::Matrix4x4* value)
        {
            const MorvaEngine::Vector2 o = OriginOf(self);
            *value = MorvaEngine::Matrix4x4{};
            // An identity with the negated origin in its translation column. It has to agree with
            // ToLocal, or code using the matrix and code converting single points would get
            // different answers.
            value->m00 = value->m11 = value->m22 = value->m33 = 1.0f;
            value->m03 = -o.x;
            value->m13 = -o.y;
        }
        // A pixel grid of one unit a pixel.
        void RoundedPoint(MorvaEngine::Vector2* point, QuoraxObject*, QuoraxObject*, MorvaEngine::Vector2* value)
        {
            *value = MorvaEngine::Vector2(roundf(point->x), roundf(point->y));
        }
    }

    // Empties the maps and then registers the natives, so calling it again in the middle of a test
    // forgets what was placed so far.
    void InstallRectNatives()
    {
        Rects().clear();
        Placements().clear();
        Origins().clear();
        Moving().clear();
        AnchorWrites().clear();
        // The cast drops the function's type, so nothing checks that its parameters match the
        // signature in the string; the two have to be changed together.
        QuoraxAddInternalCall("MorvaEngine.RectTransform::INTERNAL_get_rect(MorvaEngine.Rect&)", reinterpret_cast<const void*>(&GetRect));
// The argument is used both as text and as a member name, so it has to be spelled like the
// Placement field: pivot registers INTERNAL_get_pivot and INTERNAL_set_pivot.
#define MORVA_PLACED(Name)                                                                                                              \
    QuoraxAddInternalCall("MorvaEngine.RectTransform::INTERNAL_get_" #Name "(MorvaEngine.Vector2&)",                                   \
                          reinterpret_cast<const void*>(&GetPlaced<&Placement::Name>));                                                \
    QuoraxAddInternalCall("MorvaEngine.RectTransform::INTERNAL_set_" #Name "(MorvaEngine.Vector2&)",                                   \
                          reinterpret_cast<const void*>(&SetPlaced<&Placement::Name>))
        MORVA_PLACED(anchorMin);
        MORVA_PLACED(anchorMax);
        MORVA_PLACED(anchoredPosition);
        MORVA_PLACED(sizeDelta);
        MORVA_PLACED(pivot);
#undef MORVA_PLACED
        QuoraxAddInternalCall("MorvaEngine.Transform::get_childCount()", reinterpret_cast<const void*>(&ChildCount));
        QuoraxAddInternalCall("MorvaEngine.Transform::GetChild(System.Int32)", reinterpret_cast<const void*>(&GetChild));
        QuoraxAddInternalCall(
            "MorvaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(MorvaEngine.RectTransform,MorvaEngine.Canvas,MorvaEngine.Rect&)",
            reinterpret_cast<const void*>(&PixelAdjustRect));
        QuoraxAddInternalCall("MorvaEngine.Transform::INTERNAL_CALL_TransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
                              reinterpret_cast<const void*>(&ToWorld));
        QuoraxAddInternalCall(
            "MorvaEngine.Transform::INTERNAL_CALL_InverseTransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
            reinterpret_cast<const void*>(&ToLocal));
        QuoraxAddInternalCall("MorvaEngine.Transform::INTERNAL_get_worldToLocalMatrix(MorvaEngine.Matrix4x4&)",
                              reinterpret_cast<const void*>(&WorldToLocal));
        QuoraxAddInternalCall("MorvaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(MorvaEngine.Vector2&,MorvaEngine.Transform,"
                              "MorvaEngine.Canvas,MorvaEngine.Vector2&)",
                              reinterpret_cast<const void*>(&RoundedPoint));
    }

    // Wins over a placement until Place is called for the same transform.
    void SetRect(Ref<RectTransform> t, MorvaEngine::Rect rect) { Rects()[t.GetObject()] = rect; }
    void SetOrigin(Ref<Transform> t, MorvaEngine::Vector2 origin) { Origins()[t.GetObject()] = origin; }
    void MovesWithItsPosition(Ref<RectTransform> t) { Moving().insert(t.GetObject()); }

    int32_t PixelAdjustRectCalls() { return PixelAdjustCount(); }

    WrittenAnchors AnchorsWritten(Ref<RectTransform> t)
    {
        // Searches with find rather than indexing, because indexing would insert an entry and make
        // AnyAnchorWritten answer true.
        auto found = AnchorWrites().find(t.GetObject());
        return found != AnchorWrites().end() ? found->second : WrittenAnchors{};
    }
    bool AnyAnchorWritten(Ref<RectTransform> t) { return AnchorWrites().count(t.GetObject()) != 0; }
    void ForgetWrittenAnchors() { AnchorWrites().clear(); }

    // Removes any outright rect first, since GetRect would prefer it. The placement is stored
    // directly and not through the setters, so it does not count as an anchor write, and the
    // anchored position goes back to zero.
    void Place(Ref<RectTransform> t, MorvaEngine::Vector2 anchorMin, MorvaEngine::Vector2 anchorMax, MorvaEngine::Vector2 sizeDelta)
    {
        Rects().erase(t.GetObject());
        Placements()[t.GetObject()] = Placement{ anchorMin, anchorMax, MorvaEngine::Vector2(0, 0), sizeDelta, MorvaEngine::Vector2(0.5f, 0.5f) };
    }

    Ref<Component> AddScript(Ref<GameObject> go, const QuoraxClass* klass)
    {
        Ref<Component> component = fake_engine::FakeEngine::Get().AddComponent(go, klass);
        QuoraxObjectRunDefaultConstructor(component.GetObject());
        return component;
    }

    void SendEngineMessage(Ref<Component> component, const char* message)
    {
        QuoraxObject* target = component.GetObject();
        const MethodInfo* method = nullptr;
        // Starts at the object's own class and goes up, so the most derived method wins. The 0
        // asks for a method without parameters.
        for (const QuoraxClass* k = target->QuoraxGetClass(); k != nullptr && method == nullptr; k = QuoraxClassGetParent(k))
            method = QuoraxClassGetMethodFromName(k, message, 0);
        // Leaves this helper but not the calling test, which carries on with the failure recorded.
        ASSERT_NE(method, nullptr) << message;
        QuoraxObject* exception = nullptr;
        QuoraxRuntimeInvoke(method, target, nullptr, &exception);
        // An exception raised by the method is reported as a test failure here and does not reach
        // the caller.
        EXPECT_EQ(exception, nullptr) << message << ": " << (exception ? Utf8(Ref<System::Exception>::FromObject(exception)->ToString()) : std::string());
    }

    // [SECTION] The fixture
    void FoundationTest::SetUp()
    {
        UiTest::SetUp();
        CoroutineDriver::Install();
        InstallRectNatives();
        // Cleared last, so entries made during the set-up do not show in the test.
        Trace().clear();
    }

    void FoundationTest::TearDown()
    {
        // Coroutines are stopped before the last frame, and the trace is cleared after it because
        // that frame can still add entries.
        CoroutineDriver::StopAll();
        Frame();  // leaves both queues empty for the next test
        Trace().clear();
        UiTest::TearDown();
    }

    void RectTreeTest::SetUp()
    {
        FoundationTest::SetUp();
        // Applies to objects created from here on, so objects made earlier keep the transform they
        // have.
        Engine().transformClass = ClassOf<RectTransform>();
    }

    void RectTreeTest::TearDown()
    {
        Engine().transformClass = nullptr;
        FoundationTest::TearDown();
    }

    // Without a game object the element's transform stays unset.
    Ref<TraceElement> FoundationTest::Element(char16_t letter, Ref<GameObject> go)
    {
        Ref<TraceElement> e = New<TraceElement>();
        e->letter = letter;
        e->actionStage = -1;
        if (go.Get() != nullptr)
            e->transform = go->get_transform();
        return e;
    }
}

QUORAX_REGISTER(ui_test::TraceElement, "Assembly-CSharp.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER_TYPE(ui_test::ComponentElement, "Assembly-CSharp.dll");
QUORAX_REGISTER(ui_test::TraceClipper, "Assembly-CSharp.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER_TYPE(ui_test::ProbeBehaviour, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::TestGraphic, "Assembly-CSharp.dll");
