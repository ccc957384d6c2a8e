#include "Protocol_Flavor_WeCreat_Http.h"

Protocol_Flavor_WeCreat_Http::Protocol_Flavor_WeCreat_Http(GCodeFlavor flavor)
    : Protocol_GCode_Custom(flavor)
{
}
