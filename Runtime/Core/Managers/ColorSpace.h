#pragma once
// The project's colour space, for graphics, textures, lighting and UI code: 0 gamma, 1
// linear (the player settings keep it in that range), -1 while no player settings exist.

int GetActiveColorSpace();
