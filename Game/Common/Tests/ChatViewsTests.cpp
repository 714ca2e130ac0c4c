// The chat list view and the voice entry: prefabs by kind, the most entries kept and the
// content's height, the side chosen by the sender, a click that plays the voice at once, and
// a voice entry whose content is not Base64.
#include "Game/Tests/GameTestSupport.h"

#include <memory>
#include <string>

#include "Game/UI/ChatViews.h"
#include "Game/Common/Tests/Support/ChatListRig.h"
#include "Game/Common/Tests/Support/VoiceRig.h"
#include "Game/Session/VoiceManager.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace chat_views_tests
{

using namespace game_test;
using game::ChatListView;
using game::VoiceChatEntry;
using MorvaEngine::Object;
using MorvaEngine::Vector2;

namespace
{
    constexpr int32_t kText = 0;
    constexpr int32_t kVoice = game::VoiceManager::kChatVoiceKind;

    class ChatViewsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::ScriptRunner::Install();
            voice = std::make_unique<VoiceRig>();  // the player is VoiceRig::kMe
            rig = std::make_unique<ChatListRig>(300.0f, 100.0f, 3);
            ChatListRig::ServePrefab(kText);
            ChatListRig::ServePrefab(kVoice);
        }
        void TearDown() override
        {
            rig.reset();
            voice.reset();
            GameTest::TearDown();
        }
        Ref<ChatListView> List() { return rig->list; }
        Vector2 ContentSize() { return List()->content->get_sizeDelta(); }
        static void EndFrame() { fake_engine::ScriptRunner::Frame(0.125f); }

        std::unique_ptr<VoiceRig> voice;
        std::unique_ptr<ChatListRig> rig;
    };

    TEST_F(ChatViewsTest, AFourthMessageDestroysTheFirstEntryAndTheContentIsTheLiveEntriesHeight)
    {
        const float heights[] = { 40.0f, 50.0f, 60.0f, 70.0f };
        Ref<game::ChatMessageItem> entries[4];
        for (int i = 0; i < 4; ++i)
            entries[i] = ChatListRig::NextTextEntry(heights[i]);
        List()->AddMessage(ChatListRig::Message(kText, 20, "one"), 0);
        EXPECT_EQ(ContentSize(), Vector2(300.0f, 100.0f));  // shorter than the view: the view's size
        List()->AddMessage(ChatListRig::Message(kText, 20, "two"), 2);
        List()->AddMessage(ChatListRig::Message(kText, 20, "three"), 3);
        EXPECT_EQ(ContentSize(), Vector2(300.0f, 150.0f));
        List()->AddMessage(ChatListRig::Message(kText, 20, "four"), 4);
        EndFrame();
        EXPECT_FALSE(Object::op_Implicit(entries[0]));
        EXPECT_EQ(List()->get_Count(), 3);
        EXPECT_EQ(List()->contentHeight, 180.0f);
        EXPECT_EQ(ContentSize(), Vector2(300.0f, 180.0f));
        EXPECT_EQ(Utf8(List()->GetMessage(0)->get_Text()), "two");
        // Each entry holds its message for the parameter holders inside it.
        EXPECT_EQ(entries[3]->get_transform()->get_parent().Get(), List()->content.Get());
        Ref<game::ParamNode> holder = entries[3]->GetComponent<game::ParamNode>();
        ASSERT_TRUE(Object::op_Implicit(holder));
        EXPECT_EQ(Utf8(Cast<game::ChatMessage>(holder->GetValue())->get_Text()), "four");
        List()->Clear();
        EndFrame();
        EXPECT_EQ(List()->get_Count(), 0);
        EXPECT_FALSE(Object::op_Implicit(entries[3]));
        EXPECT_EQ(List()->contentHeight, 0.0f);
    }

    TEST_F(ChatViewsTest, AKindWithoutAPrefabIsLoggedAtEveryAttemptAndShowsNothing)
    {
        for (int i = 0; i < 2; ++i)
        {
            GameLogCapture log;
            List()->AddMessage(ChatListRig::Message(9, 20, "lost"), 0);
            EXPECT_TRUE(log.Contains(ChatListView::kMissingPrefabLog));
        }
        EXPECT_EQ(List()->get_Count(), 0);
        // Served later, the kind shows.
        ChatListRig::ServePrefab(9);
        ChatListRig::NextTextEntry(20.0f);
        List()->AddMessage(ChatListRig::Message(9, 20, "found"), 0);
        EXPECT_EQ(List()->get_Count(), 1);
    }

    TEST_F(ChatViewsTest, OwnVoiceMessagesBindTheOwnSideAndOthersTheOtherSide)
    {
        struct Case
        {
            int32_t sender;
            bool own;
        } const cases[] = { { VoiceRig::kMe, true }, { 20, false } };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.sender);
            Ref<VoiceChatEntry> entry = ChatListRig::NextVoiceEntry(30.0f);
            List()->AddMessage(ChatListRig::Message(kVoice, c.sender, "AAAA"), 0);
            Ref<game::ChatBubbleView> used = c.own ? entry->ownSide : entry->otherSide, unused = c.own ? entry->otherSide : entry->ownSide;
            EXPECT_EQ(entry->currentSide.Get(), used.Get());
            EXPECT_TRUE(used->get_gameObject()->get_activeSelf());
            EXPECT_FALSE(unused->get_gameObject()->get_activeSelf());
            EXPECT_FALSE(Utf8(used->timeText->get_text()).empty());
            ASSERT_NE(entry->voice.Get(), nullptr);
            EXPECT_EQ(entry->voice->UserId, c.sender);
            EXPECT_EQ(entry->voice->Data->get_Length(), 3);
        }
    }

    TEST_F(ChatViewsTest, AClickPlaysOnTheVoiceChannelAndMutesMusicAndEffectsUntilItStops)
    {
        Ref<VoiceChatEntry> entry = ChatListRig::NextVoiceEntry(30.0f);
        const std::string body = VoiceRig::Body(VoiceRig::Payload(8000, 1, 8000));  // 1 s
        List()->AddMessage(ChatListRig::Message(kVoice, 20, body.c_str()), 0);
        entry->OnClick();
        EXPECT_TRUE(fake_engine::AudioSourcePlaying(voice->sound.voice.GetObject()));
        EXPECT_TRUE(SoundRig::Muted(voice->sound.music));
        EXPECT_EQ(voice->sound.EffectsMuted(), std::vector<bool>(4, true));
        EXPECT_EQ(VoiceRig::Queued(), 0);  // direct, not through the table's queue
        VoiceRig::Run(0.75);
        EXPECT_TRUE(SoundRig::Muted(voice->sound.music));
        VoiceRig::Run(0.75);
        EXPECT_FALSE(SoundRig::Muted(voice->sound.music));
        EXPECT_EQ(voice->sound.EffectsMuted(), std::vector<bool>(4, false));
    }

    TEST_F(ChatViewsTest, AVoiceEntryThatIsNotBase64IsStillRegisteredAndTrimmed)
    {
        Ref<VoiceChatEntry> broken = ChatListRig::NextVoiceEntry(30.0f);
        GameLogCapture log;
        List()->AddMessage(ChatListRig::Message(kVoice, 20, "not base64!"), 0);
        EXPECT_TRUE(log.Contains(VoiceChatEntry::kNotVoiceLog));
        EXPECT_EQ(broken->voice.Get(), nullptr);
        EXPECT_EQ(List()->get_Count(), 1);
        EXPECT_EQ(List()->contentHeight, 30.0f);
        EXPECT_EQ(Utf8(broken->otherSide->timeText->get_text()).empty(), false);  // the side was set first
        broken->OnClick();  // plays nothing
        EXPECT_FALSE(fake_engine::AudioSourcePlaying(voice->sound.voice.GetObject()));
        for (int i = 0; i < 3; ++i)
        {
            ChatListRig::NextTextEntry(10.0f);
            List()->AddMessage(ChatListRig::Message(kText, 20, "text"), i + 2);
        }
        EndFrame();
        EXPECT_FALSE(Object::op_Implicit(broken));
        EXPECT_EQ(List()->contentHeight, 30.0f);
    }
}

}  // namespace chat_views_tests
