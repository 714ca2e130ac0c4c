#pragma once
// [SECTION] The chat list's text entry: ChatBubbleView, one prepared bubble layout (on the
// layout's root object: avatar, name, time, message text and the bubble's rect; the voice
// entry uses it too), and ChatMessageItem, which shows one chat message in the own layout or
// the others' and fits the bubble to the text. An item is bound once per message: binding
// again adds the excess height again. Bind answers the item's preferred height (0 without a
// layout element). Main thread only.

#include "Game/GameImages.h"
#include "Game/UI/ChatEntryBase.h"

namespace MorvaEngine
{
    class RectTransform;
}

namespace MorvaEngine::UI
{
    class Image;
    class Text;
    class LayoutElement;
}

namespace game
{
    class ChatMessage;

    class ChatBubbleView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ChatBubbleView, "", "ChatBubbleView", MorvaEngine::ManagedBehaviour)

    public:
        ChatBubbleView() {}
        // The own layout when the player sent the message, else the others'; when it exists it
        // is shown with the sender's name and the send time. Null when that layout is missing.
        static Ref<ChatBubbleView> ShowSide(Ref<ChatMessage> message, Ref<ChatBubbleView> own, Ref<ChatBubbleView> other);
        // The sender's name again and, once known, the picture.
        void ShowSender(Ref<ChatMessage> message);

        Ref<MorvaEngine::UI::Image> avatarImage;
        Ref<MorvaEngine::UI::Text> nameText;
        Ref<MorvaEngine::UI::Text> timeText;
        Ref<MorvaEngine::UI::Text> messageText;
        Ref<MorvaEngine::RectTransform> bubbleRect;
    };

    class ChatMessageItem : public ChatEntryBase
    {
        QUORAX_CLASS(ChatMessageItem, "", "ChatMessageItem", ChatEntryBase)

    public:
        ChatMessageItem() {}

        // Finds the item's layout element.
        void Awake();
        float Bind(Ref<ChatMessage> bound) override;
        // The text box hugs a short text; a taller text raises the item's preferred height.
        void FitText();
        // Name again and, once known, the avatar; only while active with a message bound.
        void Refresh() override;

        // The parts of the layout in use (null before a message is bound).
        Ref<MorvaEngine::UI::Image> get_AvatarImage();
        Ref<MorvaEngine::UI::Text> get_NameText();
        Ref<MorvaEngine::UI::Text> get_TimeText();
        Ref<MorvaEngine::UI::Text> get_MessageText();
        Ref<MorvaEngine::RectTransform> get_BubbleRect();
        float Height();

        Ref<ChatMessage> message;
        Ref<MorvaEngine::UI::LayoutElement> layoutElement;
        Ref<ChatBubbleView> ownView;
        Ref<ChatBubbleView> otherView;
        Ref<ChatBubbleView> currentView;
        float bubbleHeight;
        float bubbleWidth;
    };
}
