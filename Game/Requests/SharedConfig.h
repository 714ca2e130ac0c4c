#pragma once
// [SECTION] SharedConfig: the shared configuration record, one instance made on first use;
// noticeTexts are the lobby's notice texts (empty until the configuration fills them).
// Main thread only.

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class SharedConfig final : public System::Object
    {
        QUORAX_CLASS(SharedConfig, "", "SharedConfig", System::Object)

    public:
        using TextList = System::Collections::Generic::List<Ref<System::String>>;

        SharedConfig();
        static Ref<SharedConfig> get_Instance();
        static void ResetForTests() { instance = nullptr; }

        Ref<TextList> noticeTexts;

        static inline Ref<SharedConfig> instance;
    };
}
