#pragma once
// Builds text lists in code for the tests: the list with its content rectangle, item
// "prefabs" (an item with its layout element, kind label and second text with its own
// rectangle, and a value holder inside), and the clones Instantiate hands out in order.
// Texts are SizedText, whose preferred size the test sets; one unit of each test binary
// registers it (QUORAX_REGISTER(game_test::SizedText, ...)).

#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Tests/GameTestSupport.h"
#include "Game/UI/ScrollingTextList.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Layout/LayoutElement.h"
#include "Managed/UI/Widgets/Text.h"

namespace game_test
{
    class SizedText final : public MorvaEngine::UI::Text
    {
        QUORAX_CLASS(SizedText, "", "TextListTestSizedText", MorvaEngine::UI::Text)

    public:
        SizedText() {}
        float get_preferredWidth() override { return width; }
        float get_preferredHeight() override { return height; }
        float width;
        float height;
    };

    class TextListBuilder
    {
    public:
        static constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

        static Ref<MorvaEngine::RectTransform> Rect(Ref<MorvaEngine::GameObject> go, float w, float h)
        {
            Ref<MorvaEngine::RectTransform> rect = go->GetComponent<MorvaEngine::RectTransform>();
            rect->set_sizeDelta(MorvaEngine::Vector2(w, h));
            return rect;
        }
        // A list of the view size; its Start read the size. Without start the sizes are set
        // by hand, so the rect transform's rectangle is never asked for (a test binary whose
        // other tests install their own rectangle call needs that: calls resolve once).
        static Ref<game::ScrollingTextList> List(float width, float height, int32_t maxItems, bool start = true)
        {
            Ref<game::ScrollingTextList> list = Add<game::ScrollingTextList>(Object("list"));
            Rect(list->get_gameObject(), width, height);
            list->Content = Rect(Object("content", list->get_gameObject()), width, height);
            list->MaxItems = maxItems;
            list->ItemPrefab = Object("prefab");
            if (start)
                list->Start();
            else
                list->ViewWidth = width, list->ViewHeight = height;
            return list;
        }
        // One item as a clone of the prefab comes out: base height 20 for the second text,
        // preferred height itemHeight; the second text as tall as textHeight.
        static Ref<game::TextListItem> Item(float itemHeight, float textHeight, bool start = true)
        {
            Ref<MorvaEngine::GameObject> go = Object("item");
            Ref<game::TextListItem> item = Add<game::TextListItem>(go);
            Ref<MorvaEngine::UI::LayoutElement> layout = Add<MorvaEngine::UI::LayoutElement>(go);
            layout->set_preferredHeight(itemHeight);
            item->KindLabel = Add<SizedText>(Object("kind", go));
            Ref<SizedText> second = Add<SizedText>(Object("second", go));
            second->height = textHeight;
            item->SecondText = second;
            item->SecondTextRect = Rect(second->get_gameObject(), 100.0f, 20.0f);
            Add<game::ParamNode>(Object("holder", go));
            if (start)
                item->Start();
            else
                item->Layout = layout, item->BaseHeight = 20.0f;
            return item;
        }
        static Ref<game::TextListItem> NextClone(float itemHeight, float textHeight, bool start = true)
        {
            Ref<game::TextListItem> item = Item(itemHeight, textHeight, start);
            fake_engine::Recorder().QueueObjectResult(kCloneSingle, item->get_gameObject().GetObject());
            return item;
        }
        static Ref<game::TextListEntry> Record(int32_t kind, const char* second)
        {
            Ref<game::TextListEntry> record = New<game::TextListEntry>();
            record->kind = kind;
            record->secondText = Ref<System::String>(QuoraxStringNew(second));
            return record;
        }

        static Ref<MorvaEngine::GameObject> Object(const char* name, Ref<MorvaEngine::GameObject> parent = nullptr)
        {
            return FakeEngine::Get().CreateGameObject(name, parent);
        }
        // A script component, its constructor run after the fake bound it (as GameTest's).
        template<class T>
        static Ref<T> Add(Ref<MorvaEngine::GameObject> go)
        {
            Ref<MorvaEngine::Component> c = FakeEngine::Get().AddComponent(go, ClassOf<T>());
            void** native = reinterpret_cast<void**>(reinterpret_cast<char*>(c.GetObject()) + 16);
            void* bound = *native;
            QuoraxObjectRunDefaultConstructor(c.GetObject());
            *native = bound;
            return Cast<T>(c);
        }
    };
}
