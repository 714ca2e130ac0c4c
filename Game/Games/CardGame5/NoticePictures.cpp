/*
 * Answers notice items and their pictures from one shared object, made the first time get_Instance
 * is called. Pictures pass through a cache keyed by name, so the asset loader is reached only for
 * a name without a kept sprite. The index reply replaces the stored text and touches neither items
 * nor pictures.
 */
#include "Game/Games/CardGame5/NoticePictures.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    NoticePictures::NoticePictures()
    {
        items = New<System::Collections::Generic::List<Ref<NoticeItem>>>();
        pictures = New<System::Collections::Generic::Dictionary<StringRef, Ref<MorvaEngine::Sprite>>>();
    }

    Ref<NoticePictures> NoticePictures::get_Instance()
    {
        if (instance.Get() == nullptr)
            instance = New<NoticePictures>();
        return instance;
    }

    // The caller gets its own array, so reordering it leaves the list alone, but the notices in it
    // are the shared objects.
    Ref<Array<Ref<NoticeItem>>> NoticePictures::GetItems() { return items->ToArray(); }

    Ref<MorvaEngine::Sprite> NoticePictures::GetPicture(StringRef name)
    {
        Ref<MorvaEngine::Sprite> picture;
        if (pictures->TryGetValue(name, picture))
            return picture;
        picture = As<MorvaEngine::Sprite>(AssetLoader::Load(name, StringRef(), 3, true));
        if (MorvaEngine::Object::op_Implicit(picture))
            pictures->set_Item(name, picture);
        return picture;
    }

    void NoticePictures::OnIndexReply(Ref<PackHead> header, StringRef text)
    {
        // A missing header, a missing text or the failure text leaves the earlier indexText
        // standing, so a failed repeat request does not wipe an index that has already arrived.
        if (header.Get() == nullptr || text.Get() == nullptr || System::String::op_Equality(text, Ref<System::String>(QuoraxStringNew(HttpApi::kFailureText))))
            return;
        indexText = text;
    }
}

QUORAX_REGISTER(game::NoticeItem, game::kGameImage)
{
    QUORAX_FIELD(name);
    QUORAX_FIELD(title);
    QUORAX_FIELD(width);
    QUORAX_FIELD(height);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::NoticePictures, game::kGameImage)
{
    QUORAX_FIELD(items);
    QUORAX_FIELD(pictures);
    QUORAX_FIELD(indexText);
    QUORAX_FIELD(instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(GetItems);
    QUORAX_METHOD(GetPicture);
    QUORAX_METHOD(OnIndexReply);
}
