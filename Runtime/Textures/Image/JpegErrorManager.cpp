/*
 * Takes libjpeg's default handlers first, then replaces error_exit, which jpeg_std_error would
 * otherwise overwrite.
 */
#include <stddef.h>
#include <stdio.h>

#include <jpeglib.h>

#include "Runtime/Textures/Image/JpegErrorManager.h"

namespace
{
    void ErrorExit(j_common_ptr cinfo)
    {
        (*cinfo->err->output_message)(cinfo);
        // The cast relies on pub being the first member. The codec must have called setjmp on
        // jump, in a function still running.
        longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
    }
}

jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager)
{
    jpeg_error_mgr* standard = jpeg_std_error(&manager.pub);
    standard->error_exit = ErrorExit;
    return standard;
}
