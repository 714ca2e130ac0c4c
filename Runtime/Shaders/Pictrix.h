#pragma once
// [SECTION] The Pictrix module's start-up pair.
// InitializePictrix makes the keyword registry with its built-in keywords, then the tag
// table with its well-known tags; CleanupPictrix frees both. The process registrar runs
// them at start-up and shut-down.

void InitializePictrix();
void CleanupPictrix();
