#pragma once

#include "VarStates.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// One piece of a parsed G-code block template: plain text, a comment (or a
// part of one), a line break, a raw byte or a variable word.
struct GCodeSub {
    bool optional = false; // «[L]{v}»: written only when v has a new value
    bool hasVar = false;
    bool starred = false; // «{*v}»: the whole line is dropped while v is unchanged
    bool newline = false;
    bool comment = false;
    int32_t line = -1; // 0-based line of the template
    int32_t modal = GM_NONE; // GCODE_MODALS of a plain modal word
    QString varName;
    int32_t var = GV_NONE; // GCODE_VARS
    QByteArray text; // output text; "%1" stands for the variable's value
};

// A parsed template.
struct GCodeBlock {
    QList<GCodeSub> subs;
    QByteArray text; // the template as parsed
    QByteArray defaultText; // the flavour default, when the block parsed
    bool valid = false;
    QString error; // the first parse error, "... @ Line %1, Column %2"
};
