#include "Protocol_Dummy.h"

Protocol *Protocol_Dummy::CreateDesign() { return new Protocol_Dummy; }
