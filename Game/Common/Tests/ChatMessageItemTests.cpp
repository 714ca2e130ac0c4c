// The chat list's entry: the own or the others' bubble layout by the sender, the name, time
// and text labels, the text box fitted to a short text and the item raised by a tall one,
// and Refresh once the sender becomes known. Texts are measured by the fake generator's
// fixed-advance font (10 units a character, 10 a line).
#include "Game/Tests/GameTestSupport.h"

#include <stdint.h>

#include "Game/Common/ChatMarkupTexts.h"
#include "Game/UI/ChatMessageItem.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/UI/Layout/LayoutElement.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace chat_message_item_tests
{

using namespace game_test;
using fake_engine::Recorder;
using game::ChatBubbleView;
using game::ChatMessage;
using game::ChatMessageItem;
using MorvaEngine::GameObject;
using MorvaEngine::RectTransform;
using MorvaEngine::Vector2;
using MorvaEngine::UI::Image;
using MorvaEngine::UI::LayoutElement;
using MorvaEngine::UI::Text;

namespace
{
    constexpr int32_t kMe = 10;
    constexpr int32_t kOther = 20;
    constexpr float kBubbleWidth = 200.0f, kBubbleHeight = 20.0f, kItemHeight = 60.0f;

    class ChatMessageItemTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Engine().transformClass = ClassOf<RectTransform>();
            Recorder().SetResult("MorvaEngine.Font::get_dynamic()", true);
            Recorder().SetResult("MorvaEngine.Font::HasCharacter(System.Char)", true);
            fake_engine::TextGeneration().fixedAdvance = 10.0f;
            fake_engine::TextGeneration().lineHeight = 10;
            font = Ref<MorvaEngine::Font>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Font>(), "Fixed"));
            game::PrivateChatCenter::ResetForTests();
            Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
            me->UserId = kMe;
            game::RequestApi::get_Instance()->set_MyPlayer(me);

            item = NewItem();
            layout = item->layoutElement;
        }
        // An item with its layout element and both layouts, awake.
        Ref<ChatMessageItem> NewItem()
        {
            Ref<GameObject> root = Engine().CreateGameObject("Item");
            AddScriptTo<LayoutElement>(root)->set_preferredHeight(kItemHeight);
            Ref<ChatMessageItem> made = AddScriptTo<ChatMessageItem>(root);
            made->ownView = NewView("Own", root);
            made->otherView = NewView("Other", root);
            made->Awake();
            return made;
        }
        void TearDown() override
        {
            game::RequestApi::get_Instance()->set_MyPlayer(nullptr);
            game::PrivateChatCenter::ResetForTests();
            font = nullptr;
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        // An inactive layout: avatar, name and time labels, and a bubble holding the text.
        Ref<ChatBubbleView> NewView(const char* name, Ref<GameObject> parent)
        {
            Ref<GameObject> go = Engine().CreateGameObject(name, parent);
            Ref<ChatBubbleView> view = AddScriptTo<ChatBubbleView>(go);
            view->avatarImage = AddScriptTo<Image>(Engine().CreateGameObject("Avatar", go));
            view->nameText = AddScriptTo<Text>(Engine().CreateGameObject("Name", go));
            view->timeText = AddScriptTo<Text>(Engine().CreateGameObject("Time", go));
            Ref<GameObject> bubble = Engine().CreateGameObject("Bubble", go);
            view->bubbleRect = Cast<RectTransform>(bubble->get_transform());
            view->bubbleRect->set_sizeDelta(Vector2(kBubbleWidth, kBubbleHeight));
            view->messageText = AddScriptTo<Text>(Engine().CreateGameObject("Message", bubble));
            view->messageText->set_font(font);
            view->messageText->get_rectTransform()->set_sizeDelta(Vector2(kBubbleWidth, kBubbleHeight));
            view->messageText->set_text(Str("untouched"));
            go->SetActive(false);
            return view;
        }
        static Ref<ChatMessage> NewMessage(int32_t sender, const char* text, int64_t sentMs = 0)
        {
            Ref<ChatMessage> m = New<ChatMessage>();
            m->SenderId = sender;
            m->Text1 = Str(text);
            m->Long1 = sentMs;
            return m;
        }
        static std::string LocalLabel(System::DateTime utc) { return Utf8(utc.ToLocalTime().ToString(game::chat_markup::TimeFormat())); }

        Ref<MorvaEngine::Font> font;
        Ref<LayoutElement> layout;
        Ref<ChatMessageItem> item;
    };
}

TEST_F(ChatMessageItemTest, TheSenderChoosesTheLayoutAndTheOtherIsLeftAlone)
{
    struct Case
    {
        int32_t sender;
        bool own;
    };
    for (const Case& c : { Case{ kMe, true }, Case{ kOther, false } })
    {
        Ref<ChatMessageItem> fresh = NewItem();
        fresh->Bind(NewMessage(c.sender, "Hi"));
        Ref<ChatBubbleView> used = c.own ? fresh->ownView : fresh->otherView, unused = c.own ? fresh->otherView : fresh->ownView;
        EXPECT_EQ(fresh->currentView.Get(), used.Get()) << c.sender;
        EXPECT_TRUE(used->get_gameObject()->get_activeSelf()) << c.sender;
        EXPECT_FALSE(unused->get_gameObject()->get_activeSelf()) << c.sender;
        EXPECT_EQ(Utf8(fresh->get_MessageText()->get_text()), "Hi");
        EXPECT_EQ(Utf8(unused->messageText->get_text()), "untouched");
        EXPECT_EQ(fresh->get_BubbleRect().Get(), used->bubbleRect.Get());
    }
    // Before the own record is known every message is someone else's.
    game::RequestApi::get_Instance()->set_MyPlayer(nullptr);
    item->Bind(NewMessage(kMe, "Hi"));
    EXPECT_EQ(item->currentView.Get(), item->otherView.Get());
}

TEST_F(ChatMessageItemTest, AShortTextHugsItsWidthAndKeepsTheItemHeight)
{
    item->Bind(NewMessage(kOther, "Hello"));
    EXPECT_EQ(item->bubbleWidth, kBubbleWidth);
    EXPECT_EQ(item->bubbleHeight, kBubbleHeight);
    EXPECT_EQ(item->get_MessageText()->get_rectTransform()->get_sizeDelta(), Vector2(5 * 10.0f + 2.0f, kBubbleHeight));
    EXPECT_EQ(layout->get_preferredHeight(), kItemHeight);
}

TEST_F(ChatMessageItemTest, AThreeLineTextRaisesTheItemByItsExcessHeight)
{
    // 50 characters at 20 a line: three lines, 30 high, 10 above the bubble.
    const float height = item->Bind(NewMessage(kOther, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx"));
    EXPECT_EQ(layout->get_preferredHeight(), kItemHeight + 10.0f);
    EXPECT_EQ(height, kItemHeight + 10.0f);  // what the list grows by
    EXPECT_EQ(item->get_MessageText()->get_rectTransform()->get_sizeDelta(), Vector2(kBubbleWidth, kBubbleHeight));
}

TEST_F(ChatMessageItemTest, TheTimeLabelShowsTheSendTimeInTheFixedFormat)
{
    const System::DateTime sent(2024, 3, 1, 12, 34, 56, System::DateTimeKind::Utc);
    const System::DateTime epoch(1970, 1, 1, 0, 0, 0, System::DateTimeKind::Utc);
    const int64_t ms = (sent.get_Ticks() - epoch.get_Ticks()) / System::TimeSpan::TicksPerMillisecond;
    item->Bind(NewMessage(kOther, "Hi", ms));
    EXPECT_EQ(Utf8(item->get_TimeText()->get_text()), LocalLabel(sent));

    // A peer's time beyond the calendar is held to its ends instead of failing the view.
    struct Case
    {
        int64_t ms;
        int64_t ticks;
    };
    for (const Case& c : { Case{ INT64_MAX, System::DateTime::MaxTicks }, Case{ INT64_MIN, 0 } })
    {
        Ref<ChatMessage> m = NewMessage(kOther, "Hi", c.ms);
        EXPECT_EQ(Utf8(m->get_SendTime().ToString(game::chat_markup::TimeFormat())), LocalLabel(System::DateTime(c.ticks, System::DateTimeKind::Utc)))
            << c.ms;
    }
}

TEST_F(ChatMessageItemTest, RefreshShowsTheSenderOnceKnownAndOnlyWhileActive)
{
    item->Bind(NewMessage(kOther, "Hi"));
    EXPECT_EQ(Utf8(item->get_NameText()->get_text()), "");  // not known yet
    item->Refresh();
    EXPECT_FALSE(MorvaEngine::Object::op_Implicit(item->get_AvatarImage()->get_sprite()));

    Ref<game::ChatUserInfo> info = New<game::ChatUserInfo>();
    info->UserId = kOther;
    info->Name = Str("Kim");
    Ref<MorvaEngine::Sprite> picture = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "Kim"));
    info->Picture = picture;
    game::PrivateChatCenter::get_Instance()->UserInfos->set_Item(kOther, info);

    item->get_gameObject()->SetActive(false);
    item->Refresh();
    EXPECT_EQ(Utf8(item->get_NameText()->get_text()), "");
    EXPECT_FALSE(MorvaEngine::Object::op_Implicit(item->get_AvatarImage()->get_sprite()));

    item->get_gameObject()->SetActive(true);
    item->Refresh();
    EXPECT_EQ(Utf8(item->get_NameText()->get_text()), "Kim");
    EXPECT_EQ(item->get_AvatarImage()->get_sprite().Get(), picture.Get());
}

TEST_F(ChatMessageItemTest, NothingIsShownBeforeAMessageIsBound)
{
    item->Refresh();
    EXPECT_TRUE(item->get_MessageText().Get() == nullptr);
    EXPECT_TRUE(item->currentView.Get() == nullptr);
    EXPECT_FALSE(item->ownView->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(item->otherView->get_gameObject()->get_activeSelf());
}

}  // namespace chat_message_item_tests
