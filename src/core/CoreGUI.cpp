#include "CoreGUI.h"

CoreGUI::CoreGUI() = default;

CoreGUI::~CoreGUI() = default;
