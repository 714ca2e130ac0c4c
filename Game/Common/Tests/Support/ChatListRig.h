#pragma once
// Chat lists built in code: the list on a rectangle of the view's size with its content, the
// entry prefabs served by kind (kind 3 assets from the fake bundles), and the clones
// Instantiate hands out in order: text entries (a chat message item whose layout element
// answers the height) and voice entries with both sides. Forget puts the bundles back.

#include "Game/Common/AssetLoader.h"
#include "Game/UI/ChatMessageItem.h"
#include "Game/UI/ChatViews.h"
#include "Game/Common/Tests/Support/ServedAssets.h"
#include "Game/Tests/GameTestSupport.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Layout/LayoutElement.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Format.h"

namespace game_test
{
    class ChatListRig
    {
    public:
        static constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

        ChatListRig(float width, float height, int32_t maxEntries)
        {
            FakeEngine::Get().transformClass = ClassOf<MorvaEngine::RectTransform>();
            list = Add<game::ChatListView>(Object("list"));
            Size(list->get_gameObject(), width, height);
            list->content = Size(Object("content", list->get_gameObject()), width, height);
            list->MaxItems = maxEntries;
            list->Start();
        }
        ~ChatListRig() { Forget(); }
        static void Forget()
        {
            game::BundleManager::loadMode = 0;
            game::BundleManager::LoadedBundles()->Clear();
            game::AssetLoader::ResetForTests();
        }

        // The prefab of a kind's entries, as the list asks for it.
        static Ref<MorvaEngine::GameObject> ServePrefab(int32_t kind)
        {
            game::BundleManager::loadMode = 1;
            Ref<System::String> name = System::String::Format(Ref<System::String>(QuoraxStringNew(game::ChatListView::kPrefabFormat)), Box(kind));
            game::AssetLoader::ResolveName(name, game::ChatListView::kPrefabKind);
            Ref<MorvaEngine::GameObject> prefab = Object("prefab");
            ServeAsset(Utf8(name), prefab);
            return prefab;
        }
        // The next clone: a text entry of that height.
        static Ref<game::ChatMessageItem> NextTextEntry(float height)
        {
            Ref<MorvaEngine::GameObject> go = Object("text entry");
            Add<MorvaEngine::UI::LayoutElement>(go)->set_preferredHeight(height);
            Ref<game::ChatMessageItem> entry = Add<game::ChatMessageItem>(go);
            entry->Awake();
            fake_engine::Recorder().QueueObjectResult(kCloneSingle, go.GetObject());
            return entry;
        }
        // The next clone: a voice entry of that height, both sides with name and time texts.
        static Ref<game::VoiceChatEntry> NextVoiceEntry(float height)
        {
            Ref<MorvaEngine::GameObject> go = Object("voice entry");
            Add<MorvaEngine::UI::LayoutElement>(go)->set_preferredHeight(height);
            Ref<game::VoiceChatEntry> entry = Add<game::VoiceChatEntry>(go);
            entry->ownSide = Side("own", go);
            entry->otherSide = Side("other", go);
            entry->Awake();
            fake_engine::Recorder().QueueObjectResult(kCloneSingle, go.GetObject());
            return entry;
        }
        static Ref<game::ChatMessage> Message(int32_t kind, int32_t sender, const char* text)
        {
            Ref<game::ChatMessage> m = New<game::ChatMessage>();
            m->Kind = kind;
            m->SenderId = sender;
            m->Text1 = Ref<System::String>(QuoraxStringNew(text));
            return m;
        }

        static Ref<MorvaEngine::RectTransform> Size(Ref<MorvaEngine::GameObject> go, float w, float h)
        {
            Ref<MorvaEngine::RectTransform> rect = go->GetComponent<MorvaEngine::RectTransform>();
            rect->set_sizeDelta(MorvaEngine::Vector2(w, h));
            return rect;
        }
        static Ref<MorvaEngine::GameObject> Object(const char* name, Ref<MorvaEngine::GameObject> parent = nullptr)
        {
            return FakeEngine::Get().CreateGameObject(name, parent);
        }
        // A script component, its constructor run as the engine runs it.
        template<class T>
        static Ref<T> Add(Ref<MorvaEngine::GameObject> go)
        {
            Ref<MorvaEngine::Component> c = FakeEngine::Get().AddComponent(go, ClassOf<T>());
            GameTest::Construct(c);
            return Cast<T>(c);
        }

        Ref<game::ChatListView> list;

    private:
        static Ref<game::ChatBubbleView> Side(const char* name, Ref<MorvaEngine::GameObject> parent)
        {
            Ref<MorvaEngine::GameObject> go = Object(name, parent);
            go->SetActive(false);
            Ref<game::ChatBubbleView> side = Add<game::ChatBubbleView>(go);
            side->nameText = Add<MorvaEngine::UI::Text>(Object("name", go));
            side->timeText = Add<MorvaEngine::UI::Text>(Object("time", go));
            return side;
        }
    };
}
