#pragma once
// The error report of a failed sound-kit call in the audio module: one error line,
// "<file>(<line>) : Error executing <call> (<the kit's text for the result>)", after which
// the operation carries on.
//
//   FMOD_REPORT_IF_FAILED(kSoundChannelFile, m_FMODChannel->setPan(pan), "m_FMODChannel->setPan(pan)");

#include "Platform/SoundKit/SoundKit.h"

void FMODErrorReport(const char* file, int line, const char* call, int result);

// Logs the report when result is not kOk; answers result.
inline soundkit::Result FMODReportIfFailed(soundkit::Result result, const char* file, int line, const char* call)
{
    if (result != soundkit::kOk)
        FMODErrorReport(file, line, call, result);
    return result;
}
#define FMOD_REPORT_IF_FAILED(file, expression, callText) FMODReportIfFailed((expression), (file), __LINE__, (callText))
