// G-code block templates as a user or a shared device file writes them,
// parsed and then expanded with values and options from the input.
// Input: 8 bytes of options and values, then the template text.
#include "FuzzSupport.h"

#include "machine/protocol/GCodeBlockManager.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    if (size < 8)
        return 0;
    const uint8_t flags = data[0];
    static const char kCommentStarts[] = { 0, ';', '(', '#' };
    static const char kCommentEnds[] = { 0, ')', '!', 0 };
    GCodeBlockManager engine;
    engine.SetOptions(QChar(kCommentStarts[flags & 3]), QChar(kCommentEnds[(flags >> 2) & 3]),
                      flags & 0x10, flags & 0x20, flags & 0x40);
    engine.flavor = static_cast<GCodeFlavor>(data[1] % GCodeFlavorCount);
    engine.coordPrecision = data[2] % 10;
    engine.powerPrecision = (data[2] / 10) % 10;

    const QByteArray text = OstraneFuzz::Bytes(data + 8, size - 8);
    const GCodeBlock block = engine.ParseBlock(text);

    VarStates vars;
    vars.verbose = flags & 0x80;
    float value;
    std::memcpy(&value, data + 4, sizeof value);
    for (int slot = 0; slot < GV_NUMERIC_COUNT; ++slot) {
        if (data[3] & (1u << (slot % 8)))
            vars.SetValue(slot, slot % 3 == 0, value * float(slot + 1));
    }
    vars.vars[GV_Y].emitNext = !(data[3] & 0x80);
    vars.SetToolName(QString::fromUtf8(text.left(16)));
    if (data[1] & 0x80)
        vars.powerValues = { value, -value, 0.5f };

    QByteArray out;
    for (int round = 0; round < 3; ++round) {
        engine.Emit(block, out, &vars, round == 2);
        engine.EmitModal(static_cast<GCODE_MODALS>(round + 3), out, &vars);
    }
    engine.LoadBlocks({ { QStringLiteral("raster"), QString() },
                        { QStringLiteral("move_cut"), QString::fromUtf8(text) } },
                      {});
    engine.Emit(QStringLiteral("raster"), out, &vars, false);
    engine.CommentLine(text);
    return 0;
}
