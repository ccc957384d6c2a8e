#pragma once

// Every operation kind, for code that creates kinds by code or name.
#include "operations/Cut_Cnc.h"
#include "operations/Cut_Drill.h"
#include "operations/Cut_Flute.h"
#include "operations/Cut_Pocket.h"
#include "operations/Cut_Profile.h"
#include "operations/Cut_Relief.h"
#include "operations/Cut_ThreadMilling.h"
#include "operations/Cut_VCarve.h"
