#pragma once

#include <atomic>

// Process-wide switches that text layout reads (GUI thread only).
// Set while output is generated: text shapes then lay out their evaluated
// variable text instead of the design-time string.
extern std::atomic<bool> GlobalTextEvaluate;
// Set by the editing tools while the user drags or edits live: text shapes
// then skip the (slow) welding of their glyphs.
extern bool InteractiveRender;
