// The graphic registry: one entry per graphic and canvas, the entry removed with its last
// graphic, the shared empty list, and canvases that count as null.
#include "Managed/UI/Tests/FoundationTestSupport.h"

#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/GraphicRegistry.h"

namespace graphic_registry_tests
{

using namespace ui_test;
using MorvaEngine::Canvas;
using MorvaEngine::UI::Graphic;
using MorvaEngine::UI::GraphicRegistry;

namespace
{
    // Reads the size through the ICollection interface, while the tests index the list directly. A
    // null list is not handled, so callers pass what GetGraphicsForCanvas returned.
    int32_t Count(Ref<GraphicRegistry::GraphicList> list) { return Ref<System::Collections::Generic::ICollection<Ref<Graphic>>>(list)->get_Count(); }

    class GraphicRegistryTest : public FoundationTest
    {
    protected:
        Ref<Canvas> MakeCanvas(const char* name)
        {
            return Cast<Canvas>(Engine().AddComponent(Engine().CreateGameObject(name), ClassOf<Canvas>()));
        }
        // Puts the graphic on a child object of the canvas's object. Making it does not register
        // it: the first test creates two graphics under one canvas and still counts 1 after
        // registering one of them.
        Ref<Graphic> MakeGraphic(Ref<Canvas> canvas)
        {
            return Cast<Graphic>(Engine().AddComponent(Engine().CreateGameObject("Image", canvas->get_gameObject()), ClassOf<TestGraphic>()));
        }
    };
}

TEST_F(GraphicRegistryTest, EntriesLiveWhileTheirCanvasHasGraphics)
{
    Ref<Canvas> canvas = MakeCanvas("Canvas");
    Ref<Canvas> other = MakeCanvas("Other");
    Ref<Graphic> graphic = MakeGraphic(canvas);
    Ref<Graphic> second = MakeGraphic(canvas);
    // Nothing is registered for this canvas, so this is the shared empty list. It is kept to
    // compare identity at the end.
    Ref<GraphicRegistry::GraphicList> empty = GraphicRegistry::GetGraphicsForCanvas(other);
    EXPECT_EQ(Count(empty), 0);

    GraphicRegistry::RegisterGraphicForCanvas(canvas, graphic);
    // A repeated registration must not add a second element, so the count stays at 1.
    GraphicRegistry::RegisterGraphicForCanvas(canvas, graphic);
    Ref<GraphicRegistry::GraphicList> live = GraphicRegistry::GetGraphicsForCanvas(canvas);
    EXPECT_EQ(Count(live), 1);
    GraphicRegistry::RegisterGraphicForCanvas(canvas, second);
    EXPECT_EQ(Count(live), 2) << "the live set, not a copy";
    // Indices follow the order of registration: graphic is at 0, second at 1.
    EXPECT_EQ(live->get_Item(1).Get(), second.Get());

    // A null canvas does nothing, even for a registered graphic.
    GraphicRegistry::UnregisterGraphicForCanvas(nullptr, graphic);
    GraphicRegistry::RegisterGraphicForCanvas(nullptr, graphic);
    EXPECT_EQ(Count(live), 2);

    GraphicRegistry::UnregisterGraphicForCanvas(canvas, graphic);
    GraphicRegistry::UnregisterGraphicForCanvas(canvas, graphic);  // absent: nothing
    EXPECT_EQ(Count(live), 1);
    // This removes the last graphic and with it the entry, so the next lookup finds nothing and
    // falls back to the empty list.
    GraphicRegistry::UnregisterGraphicForCanvas(canvas, second);
    Ref<GraphicRegistry::GraphicList> after = GraphicRegistry::GetGraphicsForCanvas(canvas);
    EXPECT_EQ(after.GetObject(), empty.GetObject()) << "the shared empty list";
    EXPECT_EQ(Count(after), 0);
}

TEST_F(GraphicRegistryTest, ADestroyedCanvasKeepsItsEntry)
{
    using Entries = System::Collections::Generic::ICollection<System::Collections::Generic::KeyValuePair<Ref<Canvas>, Ref<GraphicRegistry::GraphicSet>>>;
    // Counts the map's entries through reflection on the private field, since a lookup by a
    // destroyed canvas could not show whether its entry is still there.
    auto entries = [] {
        return Cast<Entries>(api_test::GetField(Ref<System::Object>(GraphicRegistry::get_instance()), TypeOf<GraphicRegistry>(), "m_Graphics"))
            ->get_Count();
    };
    // The registry is a singleton that other tests also fill, so the check is on the difference
    // from this count and not on an absolute number.
    const int32_t before = entries();
    Ref<Canvas> canvas = MakeCanvas("Canvas");
    Ref<Graphic> graphic = MakeGraphic(canvas);
    GraphicRegistry::RegisterGraphicForCanvas(canvas, graphic);
    Engine().Destroy(canvas);
    GraphicRegistry::UnregisterGraphicForCanvas(canvas, graphic);  // compares equal to null: ignored
    GraphicRegistry::RegisterGraphicForCanvas(canvas, MakeGraphic(MakeCanvas("Next")));
    EXPECT_EQ(entries(), before + 1);
}

}  // namespace graphic_registry_tests
