#pragma once
// [SECTION] CallRecord: what the first cuts of UI and of other subsystems' logic were asked to
// do, one text per call ("LobbyView.Refresh()", "ClubHandler.OnMessage(70001)"), oldest
// first, so the callers' tests can see the calls until the real services land.
// No filed issue completes the first cuts that record here.

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class CallRecord final : public System::Object
    {
        QUORAX_CLASS(CallRecord, "", "CallRecord", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using TextList = System::Collections::Generic::List<Ref<System::String>>;

        static void Add(Ref<System::String> call);
        static Ref<TextList> get_Calls();
        static int32_t Count(Ref<System::String> call);  // equal texts
        static void Clear();

    private:
        static inline Ref<TextList> s_Calls;
    };
}
