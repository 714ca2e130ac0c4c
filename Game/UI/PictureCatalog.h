#pragma once
// [SECTION] The picture catalogue: pictures the server lists by name, kept in a file cache
// under the persistent data path.
//   - Index text (server reply and index file): version '^' entries joined by '*', each entry
//     name_file_revision_width_height (further fields ignored; a size that is no integer is
//     0); nothing after the '^' is an index without entries (as ToText writes one). ParseIndex
//     answers null, with an error line, for a text without exactly one '^' or with an entry
//     of fewer than five fields. An entry whose file name is not one plain
//     component (kMaxFileName bytes at most, no '/', '\\', NUL, no leading '.') is left out
//     with an error line, so nothing outside the cache folder is ever written or deleted.
//   - OnIndexReply: a new version fetches every entry; the same version fetches entries that
//     are new or of another revision and keeps the server's entry object for the others.
//   - The download chain: one run per entry (DownloadEntries), each starting the next on the
//     shared coroutine runner. A fetched file replaces the cached one and its entry replaces
//     the local ones of its name (a renamed file's old file is deleted). After a chain
//     without errors the files of entries the server no longer lists are deleted and the
//     server index becomes the local one, written to the index file; after an error nothing
//     of that happens. A run disposes its download when it ends or is disposed.
//   - GetSprite loads the cached file once, at the picture's own size, pivot at the centre.
//   - Files come from "http://res.<server host>/pictures/", or from the platform host's own
//     "https://<host>/pictures/" when the shell's settings name a platform.
// One instance, made on first use. Main thread only.

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class T> class List;
    template<class K, class V> class Dictionary;
}

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine
{
    class Sprite;
}

namespace game
{
    class PackHead;

    class PictureEntry final : public System::Object
    {
        QUORAX_CLASS(PictureEntry, "", "PictureEntry", System::Object)

    public:
        PictureEntry() : width(0), height(0) {}
        Ref<System::String> name;
        Ref<System::String> fileName;
        Ref<System::String> revision;
        int32_t width;
        int32_t height;
    };

    class PictureIndex final : public System::Object
    {
        QUORAX_CLASS(PictureIndex, "", "PictureIndex", System::Object)

    public:
        PictureIndex();
        Ref<System::String> ToText();

        Ref<System::String> version;
        Ref<System::Collections::Generic::List<Ref<PictureEntry>>> entries;
    };

    class PictureCatalog final : public System::Object
    {
        QUORAX_CLASS(PictureCatalog, "", "PictureCatalog", System::Object)

    public:
        using StringRef = Ref<System::String>;
        using EntryList = System::Collections::Generic::List<Ref<PictureEntry>>;
        static constexpr const char* kIndexFileName = "/pictureindex.txt";
        static constexpr const char* kCacheFolderName = "/pictures/";
        static constexpr const char* kHostPrefix = "http://res.";
        static constexpr const char* kPlatformPrefix = "https://";  // before the platform host of the settings
        static constexpr const char* kHostSuffix = "/pictures/";
        static constexpr int32_t kMaxFileName = 128;
        static constexpr int32_t kFirstTextureSize = 512;
        static constexpr const char* kBadIndex = "PictureCatalog: the index does not read: ";
        static constexpr const char* kBadFileName = "PictureCatalog: refused file name: ";
        static constexpr const char* kIndexArrived = "PictureCatalog: index ";
        static constexpr const char* kNoEntry = "PictureCatalog: no picture named ";
        static constexpr const char* kPictureSize = "PictureCatalog: picture size ";
        static constexpr const char* kDownloadFailed = "PictureCatalog: download failed: ";
        static constexpr const char* kDownloadAddress = " at ";
        static constexpr const char* kStaleDeleted = "PictureCatalog: deleted the picture ";

        PictureCatalog();
        static Ref<PictureCatalog> get_Instance();
        static void ResetForTests() { instance = nullptr; }

        void LoadLocalIndex();
        static Ref<PictureIndex> ParseIndex(StringRef text);
        Ref<Array<Ref<PictureEntry>>> GetEntries();
        Ref<MorvaEngine::Sprite> GetSprite(StringRef name);
        // The lobby's index request answers here (the reply handler's form: a failed request
        // has no header or the failure text).
        void OnIndexReply(Ref<PackHead> header, StringRef text);
        Ref<System::Collections::IEnumerator> DownloadEntries(Ref<EntryList> entries, bool failed);

        Ref<PictureIndex> localIndex;
        Ref<PictureIndex> serverIndex;
        StringRef indexFilePath;
        Ref<System::Collections::Generic::Dictionary<StringRef, Ref<MorvaEngine::Sprite>>> sprites;
        StringRef baseAddress;
        StringRef cacheFolder;

    private:
        static Ref<System::Collections::IEnumerator> DownloadRun(Ref<PictureCatalog> owner, Ref<EntryList> entries, bool failed);
        void MergeDownloaded(Ref<PictureEntry> entry);
        void FinishChain();
        StringRef CachePath(StringRef fileName);

        static inline Ref<PictureCatalog> instance;
    };
}
