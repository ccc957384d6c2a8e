#include "Engine.h"

MODEL::MODEL()
    : flagsA {}
    , counters {}
    , flagsB {}
    , paletteIndex(-1)
{
    flagsB[4] = 1;
}
