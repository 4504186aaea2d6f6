// The fixed 16-colour palette every colour of the program comes from.
#pragma once

#include <cstdint>

namespace talven {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Colour n of the palette (0 black ... 15 white); n outside 0..15 is taken modulo 16.
Rgb paletteColor(int n);

}  // namespace talven
