/*
 * Maps an integer to one of sixteen fixed RGB colours.
 */
#include "platform/palette.h"

namespace talven {

Rgb paletteColor(int n) {
    static constexpr Rgb kColors[16] = {
        {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
        {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
        {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
        {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    };
    // In C++ the remainder keeps the sign of n, so -1 % 16 is -1; adding 16 and taking % 16 again
    // gives 15.
    return kColors[((n % 16) + 16) % 16];
}

}  // namespace talven
