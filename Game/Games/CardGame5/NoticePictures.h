#pragma once
// [SECTION] The notice pictures of card table game 5's record list. First cuts:
//   - NoticeItem: one notice: its name (also its picture's asset name), its title and its
//     picture's width and height in pixels.
//   - NoticePictures (one instance, made on first use): the notice items, in order, and their
//     pictures by item name; GetPicture loads a picture once (the asset loader, kind 3) and
//     answers the kept sprite afterwards; a picture that did not load is asked for again the
//     next time.
//   - OnIndexReply: the reply of the lobby's picture index request (60006 with 10005); a
//     reply that arrived keeps its text in indexText (the index itself is read later).
// Main thread only.

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class T> class List;
    template<class K, class V> class Dictionary;
}

namespace MorvaEngine
{
    class Sprite;
}

namespace game
{
    class PackHead;

    class NoticeItem final : public System::Object
    {
        QUORAX_CLASS(NoticeItem, "", "NoticeItem", System::Object)

    public:
        NoticeItem() {}
        Ref<System::String> name;
        Ref<System::String> title;
        int32_t width;
        int32_t height;
    };

    class NoticePictures final : public System::Object
    {
        QUORAX_CLASS(NoticePictures, "", "NoticePictures", System::Object)

    public:
        using StringRef = Ref<System::String>;
        NoticePictures();
        static Ref<NoticePictures> get_Instance();
        Ref<Array<Ref<NoticeItem>>> GetItems();
        Ref<MorvaEngine::Sprite> GetPicture(StringRef name);
        void OnIndexReply(Ref<PackHead> header, StringRef text);
        static void ResetForTests() { instance = nullptr; }

        Ref<System::Collections::Generic::List<Ref<NoticeItem>>> items;
        Ref<System::Collections::Generic::Dictionary<StringRef, Ref<MorvaEngine::Sprite>>> pictures;
        StringRef indexText;

    private:
        static inline Ref<NoticePictures> instance;
    };
}
