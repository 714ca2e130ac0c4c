#pragma once
// [SECTION] The UI framework's screen-loading pieces the root reaches:
//   - ScreenLoader: the screen component GameRoot.LoadScene writes its request into (the
//     requested screen, the mode, the follow-up screen) before the registry opens it; the
//     UI export also reads its two name lists, its caption and its mark;
//   - MessageReceiver: the component a delayed message (GameRoot.SendDelayedMessage) or
//     GameUi.SendToReceiver reaches; OnMessage does nothing in the base (receivers override it).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class ScreenLoader : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ScreenLoader, "", "ScreenLoader", MorvaEngine::ManagedBehaviour)

    public:
        using NameList = System::Collections::Generic::List<Ref<System::String>>;
        ScreenLoader() : mode(0), marked(false) {}
        Ref<System::String> screenName;
        int32_t mode;  // negative: the registry opens nothing
        Ref<System::String> followUpName;
        Ref<NameList> openNames;   // may be null
        Ref<NameList> closeNames;  // may be null
        Ref<System::String> caption;
        bool marked;
    };

    class MessageReceiver : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MessageReceiver, "", "MessageReceiver", MorvaEngine::ManagedBehaviour)

    public:
        MessageReceiver() {}
        virtual void OnMessage(Ref<System::Object> argument) { (void)argument; }
    };
}
