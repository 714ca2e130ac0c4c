#pragma once
// [SECTION] System.IO.Compression.GZipStream: gzip members (RFC 1952): DeflateStream
// (DeflateStream.h) with the gzip header and trailer, checked on reading; members that follow
// one another read as one stream.

#include "Platform/ClassLibrary/IO/Compression/DeflateStream.h"

namespace System::IO::Compression
{
    class GZipStream : public DeflateStream
    {
        QUORAX_CLASS(GZipStream, "System.IO.Compression", "GZipStream", DeflateStream)

    public:
        GZipStream(quorax::Ref<Stream> stream, CompressionMode mode);
        GZipStream(quorax::Ref<Stream> stream, CompressionMode mode, bool leaveOpen);
    };
}
