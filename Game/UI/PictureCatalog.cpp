/*
 * Keeps a local copy of the pictures a server offers and turns them into sprites on request. Two
 * indexes drive it: localIndex describes what the cache folder holds, serverIndex is the last
 * reply that parsed. OnIndexReply compares them and hands the differences to a chain of
 * DownloadRun coroutines, which write the files and patch localIndex through MergeDownloaded;
 * FinishChain then drops what is stale, swaps the indexes and saves. Staleness is decided by
 * object identity, so both indexes must share the entry objects of pictures that stay. GetSprite
 * reads only localIndex and the files behind it.
 */
#include "Game/UI/PictureCatalog.h"

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Requests/PlatformNatives.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/ServerList.h"
#include "Game/Session/Pack/PackHead.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    namespace
    {
        using System::String;
        using StringRef = Ref<String>;
        // Nothing escapes these marks: a name, file name or revision that held one of them would
        // be cut there when the text is read back. ToText and ParseIndex share the constants, so a
        // changed mark also stops index files already on disk from parsing as before.
        constexpr char16_t kVersionMark = u'^';
        constexpr char16_t kEntryMark = u'*';
        constexpr char16_t kFieldMark = u'_';
        constexpr int32_t kEntryFields = 5;

        StringRef CatalogText(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // The sizes are only reported in GetSprite's log line, so a field such as "x" may become 0
        // without spoiling the picture.
        int32_t SizeField(StringRef text)
        {
            int32_t value = 0;
            return System::TryParse<int32_t>(text, value) ? value : 0;
        }

        // One plain name inside the cache folder.
        bool IsPlainFileName(StringRef name)
        {
            // The empty name is ruled out first, which makes the look at character 0 valid.
            // Refusing a leading dot also covers "." and "..", so "../a" fails here and "a/b"
            // fails in the loop, while "a.png" passes. A name of 128 characters is accepted, one
            // of 129 is not.
            const int32_t length = name->get_Length();
            if (length == 0 || length > PictureCatalog::kMaxFileName || name->get_Chars(0) == u'.')
                return false;
            for (int32_t i = 0; i < length; ++i)
            {
                const char16_t c = name->get_Chars(i);
                if (c == u'/' || c == u'\\' || c == u'\0')
                    return false;
            }
            return true;
        }

        // Disposes the run's download when the run's frame ends, however it ends.
        struct DownloadGuard
        {
            Ref<MorvaEngine::WWW> request;
            ~DownloadGuard()
            {
                if (request.Get() != nullptr)
                    request->Dispose();
            }
        };
    }

    PictureIndex::PictureIndex() { entries = New<System::Collections::Generic::List<Ref<PictureEntry>>>(); }

    // Writes the form ParseIndex reads: version "7" with one entry gives "7^a_a.png_1_64_32", and
    // a second entry follows after a '*'. An index that was never filled has a null version, which
    // is written as empty text.
    StringRef PictureIndex::ToText()
    {
        Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
        text->Append(version.Get() != nullptr ? version : String::Empty());
        text->Append(kVersionMark);
        for (int32_t i = 0; i < entries->get_Count(); ++i)
        {
            Ref<PictureEntry> e = entries->get_Item(i);
            // The mark goes between entries only; a trailing one would read back as an empty entry
            // with a single field, and ParseIndex would reject the whole text.
            if (i > 0)
                text->Append(kEntryMark);
            text->Append(e->name)->Append(kFieldMark)->Append(e->fileName)->Append(kFieldMark)->Append(e->revision);
            text->Append(kFieldMark)->Append(e->width)->Append(kFieldMark)->Append(e->height);
        }
        return text->ToString();
    }

    // The paths must be set before LoadLocalIndex, which reads indexFilePath. cacheFolder and
    // baseAddress both end in a slash, so a bare file name can be appended to either.
    PictureCatalog::PictureCatalog()
    {
        StringRef data = MorvaEngine::Application::get_persistentDataPath();
        indexFilePath = String::Concat(data, CatalogText(kIndexFileName));
        sprites = New<System::Collections::Generic::Dictionary<StringRef, Ref<MorvaEngine::Sprite>>>();
        // A platform named by the settings serves the pictures itself, over https.
        const bool platform = !PlatformHost().empty();
        baseAddress = String::Concat(CatalogText(platform ? kPlatformPrefix : kHostPrefix), ServerList::GetBaseAddress(), CatalogText(kHostSuffix));
        cacheFolder = String::Concat(data, CatalogText(kCacheFolderName));
        LoadLocalIndex();
    }

    // The instance is assigned after its constructor has finished, so nothing the constructor
    // calls may ask for get_Instance.
    Ref<PictureCatalog> PictureCatalog::get_Instance()
    {
        if (instance.Get() == nullptr)
            instance = New<PictureCatalog>();
        return instance;
    }

    // Guarantees that localIndex is not null afterwards. With a missing or unreadable file it is a
    // fresh index whose null version equals no parsed version, so the next server reply fetches
    // its whole list.
    void PictureCatalog::LoadLocalIndex()
    {
        localIndex = System::IO::File::Exists(indexFilePath) ? ParseIndex(System::IO::File::ReadAllText(indexFilePath)) : nullptr;
        if (localIndex.Get() == nullptr)
            localIndex = New<PictureIndex>();
    }

    Ref<PictureIndex> PictureCatalog::ParseIndex(StringRef text)
    {
        // Split yields exactly two halves only when the text has one '^'. "7^" gives "7" and an
        // empty half, "7" gives one half and "7^a^b" three; the last two are refused.
        Ref<Array<StringRef>> halves = text.Get() != nullptr ? text->Split(kVersionMark) : nullptr;
        if (halves.Get() == nullptr || halves->get_Length() != 2)
        {
            LevelLog::Error(String::Concat(CatalogText(kBadIndex), text));
            return nullptr;
        }
        Ref<PictureIndex> index = New<PictureIndex>();
        index->version = halves->at(0);
        // No entries at all: how ToText writes an index that lists none.
        if (halves->at(1)->get_Length() == 0)
            return index;
        Ref<Array<StringRef>> items = halves->at(1)->Split(kEntryMark);
        for (int32_t i = 0; i < items->get_Length(); ++i)
        {
            Ref<Array<StringRef>> fields = items->at(i)->Split(kFieldMark);
            // A short entry rejects the whole text rather than failing the caller.
            if (fields->get_Length() < kEntryFields)
            {
                LevelLog::Error(String::Concat(CatalogText(kBadIndex), text));
                return nullptr;
            }
            // Checked before the entry exists, because this name is later joined to the cache
            // folder for writing, reading and deleting without another test.
            if (!IsPlainFileName(fields->at(1)))
            {
                LevelLog::Error(String::Concat(CatalogText(kBadFileName), fields->at(1)));
                continue;
            }
            Ref<PictureEntry> entry = New<PictureEntry>();
            entry->name = fields->at(0);
            entry->fileName = fields->at(1);
            entry->revision = fields->at(2);
            entry->width = SizeField(fields->at(3));
            entry->height = SizeField(fields->at(4));
            index->entries->Add(entry);
        }
        return index;
    }

    // Hands out a new array, so a caller can walk it while a running chain changes the list; the
    // entry objects in it are still the shared ones.
    Ref<Array<Ref<PictureEntry>>> PictureCatalog::GetEntries() { return localIndex->entries->ToArray(); }

    StringRef PictureCatalog::CachePath(StringRef fileName) { return String::Concat(cacheFolder, fileName); }

    // The sprite map is asked first, so a name that was loaded once does not touch the disk again.
    // Otherwise the entry gives the file name, the file is decoded, and the sprite is stored under
    // the picture's name. An unknown name returns null with an error line and is not stored, so it
    // can succeed once its entry arrives.
    Ref<MorvaEngine::Sprite> PictureCatalog::GetSprite(StringRef name)
    {
        Ref<MorvaEngine::Sprite> sprite;
        if (sprites->TryGetValue(name, sprite))
            return sprite;
        Ref<PictureEntry> entry;
        // The search runs to the end, so the last entry of that name wins.
        for (int32_t i = 0; i < localIndex->entries->get_Count(); ++i)
            if (String::op_Equality(localIndex->entries->get_Item(i)->name, name))
                entry = localIndex->entries->get_Item(i);
        if (entry.Get() == nullptr)
        {
            LevelLog::Error(String::Concat(CatalogText(kNoEntry), name));
            return nullptr;
        }
        // The file must already be in the cache; ReadAllBytes raises for a missing one.
        Ref<Array<uint8_t>> bytes = System::IO::File::ReadAllBytes(CachePath(entry->fileName));
        Ref<MorvaEngine::Texture2D> texture = New<MorvaEngine::Texture2D>(kFirstTextureSize, kFirstTextureSize);
        texture->LoadImage(bytes);
        LevelLog::Info(String::Format(String::Concat(CatalogText(kPictureSize), QUORAX_STR("{0} x {1}")), Box(entry->width), Box(entry->height)));
        // The rectangle is taken from the texture after LoadImage, not from the entry's fields: a
        // decoded picture of 300 by 200 gives a sprite of 300 by 200 even if the index says
        // otherwise.
        sprite = MorvaEngine::Sprite::Create(texture, MorvaEngine::Rect(0.0f, 0.0f, (float)texture->get_width(), (float)texture->get_height()),
                                             MorvaEngine::Vector2(0.5f, 0.5f));
        sprites->set_Item(name, sprite);
        return sprite;
    }

    void PictureCatalog::OnIndexReply(Ref<PackHead> header, StringRef text)
    {
        // These tests come before ParseIndex so that a failed request is not logged as a broken
        // index and leaves both indexes as they were.
        if (header.Get() == nullptr || text.Get() == nullptr || String::op_Equality(text, CatalogText(HttpApi::kFailureText)))
            return;
        Ref<PictureIndex> parsed = ParseIndex(text);
        if (parsed.Get() == nullptr)
            return;
        serverIndex = parsed;
        LevelLog::Info(String::Concat(CatalogText(kIndexArrived), text));
        Ref<EntryList> wanted = New<EntryList>();
        // Revisions are compared only under an equal version. If the local version is "7" and the
        // reply says "8", kept stays false for the whole list and unchanged revisions are fetched
        // too.
        const bool sameVersion = String::op_Equality(serverIndex->version, localIndex->version);
        for (int32_t i = 0; i < serverIndex->entries->get_Count(); ++i)
        {
            Ref<PictureEntry> offered = serverIndex->entries->get_Item(i);
            bool kept = false;
            if (sameVersion)
                for (int32_t j = 0; j < localIndex->entries->get_Count(); ++j)
                {
                    Ref<PictureEntry> held = localIndex->entries->get_Item(j);
                    if (!String::op_Equality(held->name, offered->name) || !String::op_Equality(held->revision, offered->revision))
                        continue;
                    // Puts the server's object into the local list even though its name and
                    // revision are equal. FinishChain asks whether serverIndex contains the held
                    // object; with the old object left here it would count as stale and its file
                    // would be deleted.
                    localIndex->entries->set_Item(j, offered);
                    kept = true;
                }
            if (!kept)
                wanted->Add(offered);
        }
        // With nothing to fetch no chain starts, so FinishChain does not run and the index file
        // stays as it is.
        if (wanted->get_Count() > 0)
            BaseFun::StartCoroutine(DownloadEntries(wanted, false));
    }

    Ref<System::Collections::IEnumerator> PictureCatalog::DownloadEntries(Ref<EntryList> entries, bool failed)
    {
        // The coroutine is static and takes the catalogue as a counted reference, so its frame
        // keeps the object alive while a download is pending.
        return DownloadRun(Ref<PictureCatalog>(this), entries, failed);
    }

    // Handles the first entry, removes it from the shared list and starts the next run with the
    // rest. The failed flag travels by value from run to run, so only the last one decides. With
    // three entries where the second fails, the third run starts with failed true, still stores
    // its own picture, but skips FinishChain.
    Ref<System::Collections::IEnumerator> PictureCatalog::DownloadRun(Ref<PictureCatalog> owner, Ref<EntryList> entries, bool failed)
    {
        if (entries->get_Count() == 0)
            co_return;
        Ref<PictureEntry> entry = entries->get_Item(0);
        StringRef address = String::Concat(owner->baseAddress, entry->fileName);
        DownloadGuard download{ New<MorvaEngine::WWW>(address) };
        // Suspends until the download is done; its error and bytes are read only after that.
        co_yield download.request;
        StringRef error = download.request->get_error();
        if (String::IsNullOrEmpty(error))
        {
            // Cuts the trailing slash off the folder path. CreateDirectory does nothing when the
            // folder already exists, so it can run for each file.
            System::IO::Directory::CreateDirectory(owner->cacheFolder->Substring(0, owner->cacheFolder->get_Length() - 1));
            // The file is written before the merge, so localIndex does not name a file that failed
            // to be written, and an old file under another name is deleted only once its successor
            // is on disk.
            System::IO::File::WriteAllBytes(owner->CachePath(entry->fileName), download.request->get_bytes());
            owner->MergeDownloaded(entry);
        }
        else
        {
            failed = true;
            LevelLog::Error(String::Concat(CatalogText(kDownloadFailed), error, CatalogText(kDownloadAddress), address));
        }
        entries->RemoveAt(0);
        if (entries->get_Count() > 0)
        {
            co_yield BaseFun::StartCoroutine(DownloadRun(owner, entries, failed));
            co_return;
        }
        if (!failed)
            owner->FinishChain();
    }

    // Changes entries but not localIndex's version. After a chain with an error the old version
    // therefore remains, and the next reply with the new version fetches its list again.
    void PictureCatalog::MergeDownloaded(Ref<PictureEntry> entry)
    {
        bool found = false;
        for (int32_t i = 0; i < localIndex->entries->get_Count(); ++i)
        {
            Ref<PictureEntry> held = localIndex->entries->get_Item(i);
            if (!String::op_Equality(held->name, entry->name))
                continue;
            if (!String::op_Equality(held->fileName, entry->fileName))
                System::IO::File::Delete(CachePath(held->fileName));
            localIndex->entries->set_Item(i, entry);
            found = true;
        }
        if (!found)
            localIndex->entries->Add(entry);
    }

    // Runs only after a chain without errors. The deletions walk localIndex, so they must come
    // before the swap, and the file is written last, from the index that is now in force.
    void PictureCatalog::FinishChain()
    {
        for (int32_t i = 0; i < localIndex->entries->get_Count(); ++i)
        {
            Ref<PictureEntry> held = localIndex->entries->get_Item(i);
            // PictureEntry shows no equality of its own, so this is a test for the same object:
            // entries placed by OnIndexReply or MergeDownloaded pass, leftovers of the old index
            // do not.
            if (serverIndex->entries->Contains(held))
                continue;
            System::IO::File::Delete(CachePath(held->fileName));
            LevelLog::Info(String::Concat(CatalogText(kStaleDeleted), held->name));
        }
        localIndex = serverIndex;
        System::IO::File::WriteAllText(indexFilePath, localIndex->ToText());
    }
}

QUORAX_REGISTER(game::PictureEntry, game::kGameImage)
{
    QUORAX_FIELD(name);
    QUORAX_FIELD(fileName);
    QUORAX_FIELD(revision);
    QUORAX_FIELD(width);
    QUORAX_FIELD(height);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::PictureIndex, game::kGameImage)
{
    QUORAX_FIELD(version);
    QUORAX_FIELD(entries);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ToText);
}

// DownloadRun, MergeDownloaded, FinishChain and CachePath are not registered; they are steps that
// rely on the order kept by OnIndexReply and DownloadEntries.
QUORAX_REGISTER(game::PictureCatalog, game::kGameImage)
{
    QUORAX_FIELD(localIndex);
    QUORAX_FIELD(serverIndex);
    QUORAX_FIELD(indexFilePath);
    QUORAX_FIELD(sprites);
    QUORAX_FIELD(baseAddress);
    QUORAX_FIELD(cacheFolder);
    QUORAX_FIELD(instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(LoadLocalIndex);
    QUORAX_METHOD(ParseIndex);
    QUORAX_METHOD(GetEntries);
    QUORAX_METHOD(GetSprite);
    QUORAX_METHOD(OnIndexReply);
    QUORAX_METHOD(DownloadEntries);
}
