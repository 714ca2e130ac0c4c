#pragma once
// [SECTION] VertexDeclarationCacheMetal: the Metal device's vertex declarations.
// Metal builds no API object from a layout: a declaration only keeps a copy of its eight
// channel records, which the pipeline key reads. Any thread (the cache's own rules).

#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override { DestroyAllDeclarations(); }
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override
    {
        return new VertexDeclarationMetal(layout);
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
};
