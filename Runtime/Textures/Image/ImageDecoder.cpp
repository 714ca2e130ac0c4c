/*
 * Decodes PNG and JPEG data by driving libpng and libjpeg from a read callback. SetSource stores
 * the callback and reads the header, which makes the size known, so the caller can provide the
 * pixels before it calls Decode. Library errors return through setjmp points, and the library
 * state is held in members so that Fail can release it after such a jump. A failure also zeroes
 * the size and sets the error flag, which turns later calls into no-ops.
 */
#include "Runtime/Textures/Image/ImageDecoder.h"

#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Image/JpegErrorManager.h"

// The code fills in libjpeg structures directly, and their layout depends on the interface
// version, so a different header must stop the build.
static_assert(JPEG_LIB_VERSION == 62, "the JPEG codecs speak the version-62 interface");

// The callback has to be stored first, because reading the header pulls bytes through it at once.
void ImageDecoder::SetSource(void* userData, ReadFunction read)
{
    m_UserData = userData;
    m_Read = read;
    ReadHeader();
}

// Delivers what is left when less than the request remains: with 10 bytes, two requests for 8
// return 8 and then 2, and later ones return 0.
uint64_t MemoryImageSource::Read(void* userData, void* destination, uint64_t bytes)
{
    MemoryImageSource* source = static_cast<MemoryImageSource*>(userData);
    const uint64_t count = bytes < source->remaining ? bytes : source->remaining;
    if (count != 0)
        memcpy(destination, source->next, count);
    source->next += count;
    source->remaining -= count;
    return count;
}

// Each macro expands to the three bytes of one pixel, so a line of eight gives a 24-byte row and
// eight lines fill the 192 bytes.
#define W_ 255, 255, 255
#define R_ 255, 0, 0
const uint8_t kErrorImageRGB24[192] = {
    W_, W_, W_, R_, R_, W_, W_, W_,
    W_, W_, W_, R_, R_, W_, W_, W_,
    W_, W_, W_, W_, W_, W_, W_, W_,
    W_, W_, W_, R_, R_, W_, W_, W_,
    W_, W_, W_, W_, R_, R_, W_, W_,
    W_, R_, R_, W_, W_, R_, R_, W_,
    W_, R_, R_, W_, W_, R_, R_, W_,
    W_, W_, R_, R_, R_, R_, W_, W_,
};
#undef W_
#undef R_

// [SECTION] PNG

struct PngDecoderAccess
{
    // libpng expects the full length from its read callback. A short read therefore raises an
    // error, which jumps to the setjmp point of the ReadHeader or Decode call in progress.
    static void Read(png_structp png, png_bytep data, size_t length)
    {
        PngDecoder* decoder = static_cast<PngDecoder*>(png_get_io_ptr(png));
        if (decoder->ReadSource(data, length) < length)
            png_error(png, "Read Error");
    }
    // Replaces libpng's default handler, which prints warnings to stderr.
    static void Warning(png_structp, png_const_charp) {}
};

PngDecoder::~PngDecoder()
{
    Fail();
    m_Error = false;
}

// Releases whatever exists at the time, so it also serves a half-built decoder and the destructor.
// The pointers are cleared, which makes a second call harmless.
void PngDecoder::Fail()
{
    if (m_Rows != nullptr)
        MORVA_FREE(kMemTempAlloc, m_Rows);
    m_Rows = nullptr;
    if (m_Png != nullptr)
    {
        png_structp png = static_cast<png_structp>(m_Png);
        png_infop info = static_cast<png_infop>(m_Info);
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
    m_Png = nullptr;
    m_Info = nullptr;
    m_Error = true;
    m_Width = 0;
    m_Height = 0;
}

void PngDecoder::ReadHeader()
{
    if (m_Error || m_Png != nullptr)
        return;
    // libpng compares this version string with its own and returns null when they are
    // incompatible.
    png_structp png = png_create_read_struct("1.6.10", nullptr, nullptr, PngDecoderAccess::Warning);
    m_Png = png;
    if (png == nullptr)
    {
        Fail();
        return;
    }
    png_infop info = png_create_info_struct(png);
    m_Info = info;
    if (info == nullptr)
    {
        Fail();
        return;
    }
    // Armed before the first call that reads data. Both pointers are already in members by now, so
    // Fail can free them after a jump.
    if (setjmp(png_jmpbuf(png)))
    {
        Fail();
        return;
    }
    png_set_read_fn(png, this, PngDecoderAccess::Read);
    png_read_info(png, info);
    m_Width = png_get_image_width(png, info);
    m_Height = png_get_image_height(png, info);
}

// The caller provides height rows of rowBytes bytes, each with room for width pixels of 4 bytes.
// An unsupported format fails the decoder before a pixel is written.
void PngDecoder::Decode(uint8_t* pixels, int rowBytes, bool flip, TextureFormat format)
{
    if (m_Error || m_Png == nullptr)
        return;
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    // The jump point set in ReadHeader died when that function returned, so this call needs its
    // own.
    if (setjmp(png_jmpbuf(png)))
    {
        Fail();
        return;
    }
    const int colorType = png_get_color_type(png, info);
    // This looks at the colour type alone: a palette image with a transparency chunk counts as
    // having no alpha here and gets it from the tRNS expansion below.
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    switch (format)
    {
        case kTexFormatBGRA32:
            png_set_bgr(png);
            if (!hasAlpha)
                png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            break;
        case kTexFormatARGB32:
            // The filler supplies an opaque byte in front of the colours for files without alpha.
            // Alpha from the file comes after the colours, and the swap moves it to the front.
            if (!hasAlpha)
                png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
            png_set_swap_alpha(png);
            break;
        case kTexFormatRGBA32:
            if (!hasAlpha)
                png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            break;
        default:
            Fail();
            return;
    }
    // These transforms bring the remaining colour types and depths to 8-bit colour channels:
    // 16-bit samples are cut to 8, packed ones spread out, palettes looked up and greys repeated
    // in three channels.
    png_set_strip_16(png);
    png_set_packing(png);
    if (!m_StrictChecksums)
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_tRNS_to_alpha(png);
    png_set_gray_to_rgb(png);
    double fileGamma = 0.0;
    // Files without a gamma chunk keep their sample values. A file gamma of 0.5 times the display
    // gamma of 2.0 is 1, which needs no correction.
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    const int passes = png_set_interlace_handling(png);
    // Fixes the output row layout, so it must follow the transform and interlace settings.
    png_read_update_info(png, info);

    const uint32_t height = m_Height;
    // The row table is a member so that an error during reading can still free it. A height of 0
    // still allocates one entry.
    m_Rows = static_cast<uint8_t**>(MORVA_MALLOC(kMemTempAlloc, sizeof(uint8_t*) * (height != 0 ? height : 1)));
    if (m_Rows == nullptr)
    {
        Fail();
        return;
    }
    // With height 4 and flip set, file row 0 goes to row 3. The size_t product keeps large offsets
    // from wrapping at 32 bits.
    for (uint32_t y = 0; y < height; ++y)
        m_Rows[y] = pixels + (size_t)(flip ? height - 1 - y : y) * (size_t)rowBytes;
    // An interlaced file takes seven passes over the same rows, each adding pixels to those
    // already there, so the rows must keep their content between passes.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, m_Rows, nullptr, height);
    MORVA_FREE(kMemTempAlloc, m_Rows);
    // Cleared before the trailing chunks are read, since an error in them calls Fail, which would
    // free the table a second time. Such an error also sets the flag although the pixels are
    // written.
    m_Rows = nullptr;
    png_read_end(png, nullptr);
}

// [SECTION] JPEG

namespace
{
    constexpr size_t kJpegInputBufferSize = 65536;

    // The libjpeg part must stay first: the callbacks get a pointer to it and cast that to the
    // whole structure.
    struct JpegSource
    {
        jpeg_source_mgr pub;
        JpegDecoder* decoder;
        JOCTET* buffer;
    };
}

struct JpegDecoderAccess
{
    static uint64_t Read(JpegDecoder* decoder, void* destination, uint64_t bytes) { return decoder->ReadSource(destination, bytes); }

    static void InitSource(j_decompress_ptr) {}
    static void TermSource(j_decompress_ptr) {}
    // A read shorter than the buffer is taken as the end of the data: 100 bytes become 102 with
    // the marker. Even an empty read leaves two bytes, so the library gets something to consume.
    static boolean FillInputBuffer(j_decompress_ptr cinfo)
    {
        JpegSource* source = reinterpret_cast<JpegSource*>(cinfo->src);
        size_t count = (size_t)Read(source->decoder, source->buffer, kJpegInputBufferSize);
        if (count < kJpegInputBufferSize)
        {
            // The buffer has two spare bytes for the end-of-image marker.
            source->buffer[count++] = 0xFF;
            source->buffer[count++] = JPEG_EOI;
        }
        source->pub.next_input_byte = source->buffer;
        source->pub.bytes_in_buffer = count;
        return TRUE;
    }
    static void SkipInputData(j_decompress_ptr cinfo, long count)
    {
        if (count <= 0)
            return;
        JpegSource* source = reinterpret_cast<JpegSource*>(cinfo->src);
        // To skip 70000 bytes with 1000 buffered, it drops those, refills and drops 65536, then
        // refills and advances 3464. Past the end each refill still yields the two marker bytes,
        // so the loop ends.
        while (count > (long)source->pub.bytes_in_buffer)
        {
            count -= (long)source->pub.bytes_in_buffer;
            FillInputBuffer(cinfo);
        }
        source->pub.next_input_byte += count;
        source->pub.bytes_in_buffer -= (size_t)count;
    }
};

JpegDecoder::~JpegDecoder()
{
    Close();
}

// The library object goes first because it still points to the error manager. Destroying it also
// frees the source structure and input buffer, which come from its permanent pool.
void JpegDecoder::Close()
{
    if (m_Decompress != nullptr)
    {
        jpeg_decompress_struct* cinfo = static_cast<jpeg_decompress_struct*>(m_Decompress);
        if (cinfo->err != nullptr)
            jpeg_destroy_decompress(cinfo);
        delete cinfo;
    }
    delete static_cast<JpegErrorManager*>(m_ErrorManager);
    m_Decompress = nullptr;
    m_ErrorManager = nullptr;
}

void JpegDecoder::Fail()
{
    Close();
    m_Error = true;
    m_Width = 0;
    m_Height = 0;
}

void JpegDecoder::ReadHeader()
{
    if (m_Error || m_Decompress != nullptr)
        return;
    jpeg_decompress_struct* cinfo = new jpeg_decompress_struct();
    JpegErrorManager* errors = new JpegErrorManager();
    m_Decompress = cinfo;
    m_ErrorManager = errors;
    cinfo->err = InitJpegErrorManager(*errors);
    // Armed before the decompressor is created, since creation can raise an error too. The objects
    // are on the heap because Decode goes on using them after this function returns.
    if (setjmp(errors->jump))
    {
        Fail();
        return;
    }
    jpeg_create_decompress(cinfo);
    JpegSource* source = static_cast<JpegSource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
    source->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kJpegInputBufferSize + 2));
    source->decoder = this;
    source->pub.init_source = JpegDecoderAccess::InitSource;
    source->pub.fill_input_buffer = JpegDecoderAccess::FillInputBuffer;
    source->pub.skip_input_data = JpegDecoderAccess::SkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = JpegDecoderAccess::TermSource;
    // An empty buffer makes the library call FillInputBuffer on its first read.
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    cinfo->src = &source->pub;
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK || cinfo->image_height < 1)
    {
        Fail();
        return;
    }
    m_Width = cinfo->image_width;
    m_Height = cinfo->image_height;
}

void JpegDecoder::Decode(uint8_t* pixels, int rowBytes, bool flip, TextureFormat format)
{
    if (m_Error || m_Decompress == nullptr)
        return;
    jpeg_decompress_struct* cinfo = static_cast<jpeg_decompress_struct*>(m_Decompress);
    JpegErrorManager* errors = static_cast<JpegErrorManager*>(m_ErrorManager);
    if (setjmp(errors->jump))
    {
        Fail();
        return;
    }
    // The output colour space has to be chosen after the header is read, which sets a default, and
    // before decompression starts.
    switch (format)
    {
        case kTexFormatRGB24: cinfo->out_color_space = JCS_RGB; break;
        case kTexFormatRGBA32: cinfo->out_color_space = JCS_EXT_RGBA; break;
        case kTexFormatARGB32: cinfo->out_color_space = JCS_EXT_ARGB; break;
        case kTexFormatBGR24: cinfo->out_color_space = JCS_EXT_BGR; break;
        case kTexFormatBGRA32: cinfo->out_color_space = JCS_EXT_BGRA; break;
        default:
            Fail();
            return;
    }
    jpeg_start_decompress(cinfo);
    const uint32_t height = cinfo->output_height;
    while (cinfo->output_scanline < height)
    {
        // The library advances output_scanline itself, so the row number must be taken before the
        // read.
        const uint32_t y = cinfo->output_scanline;
        JSAMPROW row = pixels + (size_t)(flip ? height - 1 - y : y) * (size_t)rowBytes;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    // Success releases the library state as well, so a second Decode returns at once, while the
    // width and height stay readable.
    Close();
}
