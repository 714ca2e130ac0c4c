#pragma once
// [SECTION] GpuProgram: a compiled program for one shader stage (first cut).
// Back ends derive their programs from it; the device deletes a program through its
// virtual destructor (GfxDevice::DestroyGpuProgram). Programs are made in the
// graphics-device label.

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram();
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
};
