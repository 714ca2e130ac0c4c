#pragma once
// The JPEG codecs' error manager: libjpeg's standard one whose error exit prints through
// the manager's own output routine and jumps back to the codec instead of ending the
// process. Include after <jpeglib.h>.

#include <setjmp.h>

struct JpegErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager);
