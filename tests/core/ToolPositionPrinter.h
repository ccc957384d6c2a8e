#pragma once

// Readable ToolPosition values in test failures: "(1.000000, -, 3.000000, -)".

#include "core/ToolPosition.h"

#include <ostream>
#include <string>

inline std::string toolPositionText(const ToolPosition &p)
{
    std::string text = "(";
    for (int i = 0; i < ToolPosition::AxisCount; ++i) {
        if (i)
            text += ", ";
        text += p[i] ? std::to_string(*p[i]) : std::string("-");
    }
    return text + ")";
}

inline void PrintTo(const ToolPosition &p, std::ostream *os) { *os << toolPositionText(p); }
