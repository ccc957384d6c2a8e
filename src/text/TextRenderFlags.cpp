#include "TextRenderFlags.h"

std::atomic<bool> GlobalTextEvaluate { false };
bool InteractiveRender = false;
