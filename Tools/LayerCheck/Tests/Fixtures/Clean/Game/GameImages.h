#pragma once
// The fixture game's image names, below every layer.
