#pragma once
// [SECTION] GameHostHandler: the game's answers to the base services' host operations
// (BaseFun's HostHandler, registered by UiFramework::Setup). First cut:
//   0  (path, mode)        a packaged text asset through the asset loader (kind 0): a
//                          LoadResult with its bytes (mode 0), text (1) or a rewound memory
//                          stream (2); empty (status 0) without the asset
//   1  (path, bytes)       writes the file; a token object
//   3  (path, text)        writes the text as UTF-8; a token, or null when the write failed
//   4  (path)              deletes the file or the folder with what it holds; null
//   6  (path, mode)        a LoadResult: mode 2 the file opened for reading (a missing file
//                          raises), 1 its UTF-8 text and 0 its bytes when it exists
//   7  (path, type)        one JSON record of that type from the file; null for a missing,
//                          empty or unreadable file
//   9, 10 (source, target) gzip compression and decompression through the shared buffer (the
//                          target of a decompression is rewound)
//   11 (stream, size)      a decompressing read stream that leaves the stream open
//   12                     the shared byte buffer (4 MiB; 16 MiB on platform 2), made once
//   20 (object)            boxed: whether it is done (an asset request at 100, an engine
//                          operation by its flag, anything else and null true)
//   other                  null
// Text and stream arguments of another type count as null; too few arguments raise the
// array's index error. Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class GameHostHandler final : public System::Object
    {
        QUORAX_CLASS(GameHostHandler, "", "GameHostHandler", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using ObjectArray = Ref<Array<Ref<System::Object>>>;
        static constexpr int32_t kSharedBufferSize = 4 * 1024 * 1024;
        static constexpr int32_t kLargeSharedBufferSize = 16 * 1024 * 1024;

        static Ref<System::Object> HandleRequest(int32_t operation, ObjectArray arguments, ObjectArray extra);
        static Ref<Array<uint8_t>> SharedBuffer();

    private:
        static inline Ref<Array<uint8_t>> s_SharedBuffer;
    };
}
