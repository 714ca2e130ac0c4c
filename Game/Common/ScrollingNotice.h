#pragma once
// [SECTION] ScrollingNotice: the lobby's one-line notice, scrolling right to left across its
// strip. Texts wait in two static lists that outlive the strip, so any code can add them
// before it exists: the standing texts (list 0) repeat every pass, the one-time texts (list 1)
// head the next pass only and are then dropped. A pass starts at StartPosition, builds the
// line (one-time texts first, each with its separator, then the standing ones; the default
// text when there are none at all) and moves the text 5 units a second along x until it is
// 400 units plus the line's preferred width left of its start, then starts the next pass.
// Start also hooks the strip to the lobby's refresh action (when that is empty); a refresh
// starts a new pass. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"

namespace System
{
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class T> class List;
        }
    }
}

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class ScrollingNotice final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ScrollingNotice, "", "ScrollingNotice", MorvaEngine::ManagedBehaviour)
        QUORAX_CCTOR(ScrollingNotice)

    public:
        using TextList = System::Collections::Generic::List<Ref<System::String>>;
        using Routine = Ref<System::Collections::IEnumerator>;
        enum ListKind : int32_t { kStanding = 0, kOneTime = 1 };
        static constexpr float kRunOut = 400.0f;  // past the start, beyond the line's own width

        ScrollingNotice();
        // list 0 standing (emptied first when clear is set), 1 one-time (clear ignored); any
        // other list does nothing.
        static void AddText(Ref<System::String> text, int32_t list, bool clear);
        static Ref<TextList> get_StandingTexts();
        static Ref<TextList> get_OneTimeTexts();

        void Awake();
        void Start();
        void Unhook();
        void Restart();

        Ref<MorvaEngine::UI::Text> Text;
        float Speed;
        MorvaEngine::Vector3 StartPosition;

        static inline Ref<ScrollingNotice> Instance;
        static inline Ref<TextList> StandingTexts;
        static inline Ref<TextList> OneTimeTexts;

    private:
        Routine Pass(float endX, float y);
        void Append(Ref<System::String>& line, Ref<System::String> text, const char* separator);
    };
}
