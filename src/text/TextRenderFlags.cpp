#include "TextRenderFlags.h"

bool GlobalTextEvaluate = false;
bool InteractiveRender = false;
