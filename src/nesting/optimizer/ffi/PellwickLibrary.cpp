// The shared build of the flat interface: the functions come whole from the
// nesting library; this file only gives the target a source of its own.
#include "nesting/optimizer/ffi/pellwick.h"
