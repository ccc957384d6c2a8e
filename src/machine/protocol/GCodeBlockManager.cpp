#include "GCodeBlockManager.h"

#include "core/Globs.h"
#include "core/SettingsObject.h"
#include "core/UnitConv.h"
#include "machine/device/UserDeviceDef.h"

#include <QDebug>
#include <QMutex>
#include <QObject>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

struct BlockCatalogueEntry {
    const char *key;
    const char *title; // null: no display texts
    const char *tooltip;
};

// The blocks offered for editing, in the order the editor lists them.
const BlockCatalogueEntry kBlockCatalogue[] = {
    { "header", QT_TRANSLATE_NOOP("QObject", "Job Header"),
      QT_TRANSLATE_NOOP("QObject",
                        "A header at the beginning of the job output. Leave blank for software "
                        "defaults.") },
    { "header_rotary", nullptr, nullptr },
    { "header_plane", nullptr, nullptr },
    { "home", QT_TRANSLATE_NOOP("QObject", "Home"),
      QT_TRANSLATE_NOOP("QObject", "Machine homing routine") },
    { "home_x", QT_TRANSLATE_NOOP("QObject", "Home X"),
      QT_TRANSLATE_NOOP("QObject", "Machine homing routine") },
    { "home_y", QT_TRANSLATE_NOOP("QObject", "Home Y"),
      QT_TRANSLATE_NOOP("QObject", "Machine homing routine") },
    { "home_z", QT_TRANSLATE_NOOP("QObject", "Home Z"),
      QT_TRANSLATE_NOOP("QObject", "Machine homing routine") },
    { "on_connect", QT_TRANSLATE_NOOP("QObject", "On Connect"),
      QT_TRANSLATE_NOOP("QObject",
                        "Commands to run when the connection to the machine is established") },
    { "start_user", QT_TRANSLATE_NOOP("QObject", "User Start Script"),
      QT_TRANSLATE_NOOP("QObject", "This will be inserted at the start of the job") },
    { "end_user", QT_TRANSLATE_NOOP("QObject", "User End Script"),
      QT_TRANSLATE_NOOP("QObject", "This will be inserted at the end of the job") },
    { "tool_on", QT_TRANSLATE_NOOP("QObject", "Tool On"),
      QT_TRANSLATE_NOOP("QObject", "Enable the tool") },
    { "tool_off", QT_TRANSLATE_NOOP("QObject", "Tool Off"),
      QT_TRANSLATE_NOOP("QObject", "Disable the tool") },
    { "tool_change", QT_TRANSLATE_NOOP("QObject", "Tool Change"),
      QT_TRANSLATE_NOOP("QObject", "Change current tool") },
    { "tool_probe", QT_TRANSLATE_NOOP("QObject", "Tool Length Probe"),
      QT_TRANSLATE_NOOP("QObject", "Probe tool length with fixed position tool probe.") },
    { "probe", QT_TRANSLATE_NOOP("QObject", "Tool Probe"),
      QT_TRANSLATE_NOOP("QObject", "Generic probing move. Used to generate Tool Length Probe") },
    { "dwell", QT_TRANSLATE_NOOP("QObject", "Dwell"),
      QT_TRANSLATE_NOOP("QObject", "Command to pause movement for given time") },
    { "coolant_on", QT_TRANSLATE_NOOP("QObject", "Coolant On"),
      QT_TRANSLATE_NOOP("QObject", "Turn on the coolant") },
    { "coolant_off", QT_TRANSLATE_NOOP("QObject", "Coolant Off"),
      QT_TRANSLATE_NOOP("QObject", "Turn off the coolant") },
    { "vacuum_on", QT_TRANSLATE_NOOP("QObject", "Vacuum On"),
      QT_TRANSLATE_NOOP("QObject", "Turn on the vacuum") },
    { "vacuum_off", QT_TRANSLATE_NOOP("QObject", "Vacuum Off"),
      QT_TRANSLATE_NOOP("QObject", "Turn off the vacuum") },
    { "op_start", QT_TRANSLATE_NOOP("QObject", "Operation Start"),
      QT_TRANSLATE_NOOP("QObject", "Commands to run before each operation") },
    { "op_end", QT_TRANSLATE_NOOP("QObject", "Operation End"),
      QT_TRANSLATE_NOOP("QObject", "Commands to run after each operation") },
    { "move_cut", QT_TRANSLATE_NOOP("QObject", "Cut Move"),
      QT_TRANSLATE_NOOP("QObject", "Move while cutting (typically G1)") },
    { "move_rapid", QT_TRANSLATE_NOOP("QObject", "Rapid Move"),
      QT_TRANSLATE_NOOP("QObject", "Move without cutting (typically G0)") },
    { "safe_rapid", QT_TRANSLATE_NOOP("QObject", "Safe Rapid"),
      QT_TRANSLATE_NOOP("QObject", "Rapid move at a safe height") },
    { "abort", QT_TRANSLATE_NOOP("QObject", "Abort"),
      QT_TRANSLATE_NOOP("QObject", "Immediate abort command") },
    { "pause", QT_TRANSLATE_NOOP("QObject", "Pause"),
      QT_TRANSLATE_NOOP("QObject", "Immediate pause command") },
    { "resume", QT_TRANSLATE_NOOP("QObject", "Resume"),
      QT_TRANSLATE_NOOP("QObject", "Resume after pause command") },
    { "end_cmd", QT_TRANSLATE_NOOP("QObject", "Job End"),
      QT_TRANSLATE_NOOP("QObject", "Job completion command, such as M2") },
    { "get_pos", QT_TRANSLATE_NOOP("QObject", "Get Position"),
      QT_TRANSLATE_NOOP("QObject", "Get position command") },
    { "get_status", QT_TRANSLATE_NOOP("QObject", "Get Status"),
      QT_TRANSLATE_NOOP("QObject", "Get status command (often the same as Get Position)") },
    { "print_progress", nullptr, nullptr },
    { "zero_all", QT_TRANSLATE_NOOP("QObject", "Zero All Axis"),
      QT_TRANSLATE_NOOP("QObject", "Zero out all axis") },
    { "zero_x", QT_TRANSLATE_NOOP("QObject", "Zero X Axis"),
      QT_TRANSLATE_NOOP("QObject", "Zero out the X axis") },
    { "zero_y", QT_TRANSLATE_NOOP("QObject", "Zero Y Axis"),
      QT_TRANSLATE_NOOP("QObject", "Zero out the Y axis") },
    { "zero_z", QT_TRANSLATE_NOOP("QObject", "Zero Z Axis"),
      QT_TRANSLATE_NOOP("QObject", "Zero out the Z axis") },
    { "offset", QT_TRANSLATE_NOOP("QObject", "Set Work Offset"),
      QT_TRANSLATE_NOOP("QObject", "Set the XYZ workspace offset") },
    { "tool_offset", QT_TRANSLATE_NOOP("QObject", "Tool Length Offset"),
      QT_TRANSLATE_NOOP("QObject", "Set the tool length offset for current tool") },
    { "clear_tool_offset", QT_TRANSLATE_NOOP("QObject", "Clear Tool Length Offset"),
      QT_TRANSLATE_NOOP("QObject", "Clear the tool length offset for the current tool") },
    { "metric_modal", QT_TRANSLATE_NOOP("QObject", "Metric Modal"),
      QT_TRANSLATE_NOOP("QObject", "Set the machine to metric units") },
    { "imperial_modal", QT_TRANSLATE_NOOP("QObject", "Imperial Modal"),
      QT_TRANSLATE_NOOP("QObject", "Set the machine to imperial units") },
    { "work_offset", QT_TRANSLATE_NOOP("QObject", "Work Coordinate System"),
      QT_TRANSLATE_NOOP("QObject",
                        "Which work coordinate system to use, such as G54, G55, G56, etc.") },
};

struct VarNameEntry {
    const char *name;
    GCODE_VARS id;
};

const VarNameEntry kVarNames[] = {
    { "x", GV_X },
    { "y", GV_Y },
    { "z", GV_Z },
    { "r", GV_ROT },
    { "a", GV_ROT },
    { "u", GV_ROT },
    { "rot", GV_ROT },
    { "rotation", GV_ROT },
    { "x_probe", GV_X_PROBE },
    { "y_probe", GV_Y_PROBE },
    { "z_probe", GV_Z_PROBE },
    { "s", GV_SPEED },
    { "speed", GV_SPEED },
    { "feed", GV_SPEED },
    { "feedrate", GV_SPEED },
    { "p", GV_POWER },
    { "power", GV_POWER },
    { "rpms", GV_POWER },
    { "spindlespeed", GV_POWER },
    { "dwell", GV_DWELL },
    { "tool", GV_TOOL },
    { "freq", GV_FREQ },
    { "qpulse", GV_QPULSE },
    { "air_power", GV_AIR_POWER },
    { "rot_diameter", GV_ROT_DIAMETER },
    { "progress_pcnt", GV_PROGRESS },
    { "remaining_minutes", GV_REMAINING },
    { "tool_name", GV_TOOL_NAME },
};

QMutex &escapeLock()
{
    static QMutex lock;
    return lock;
}

// Shared by every engine; a device's "EscapeChar" replaces it in Init.
QString &escapeStartsStorage()
{
    static QString chars = QStringLiteral("^");
    return chars;
}

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A byte that begins a character in UTF-8 (columns count characters).
bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// An ASCII comment character as the byte the splitter compares; 0 when the
// character has no one-byte form in UTF-8.
char asciiByte(QChar c) { return c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : 0; }

QByteArray utf8Of(QChar c) { return QString(c).toUtf8(); }

QString positionError(const char *message, int line, int column)
{
    return QObject::tr(message).arg(line + 1).arg(column + 1);
}

double roundHalfAway(double v)
{
    return std::round(v); // std::round rounds halves away from zero
}

} // namespace

bool GCodeBlockManager::IsStartChar(char c)
{
    return c == '(' || c == '[' || c == '\\' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

QString GCodeBlockManager::EscapeStarts()
{
    QMutexLocker locker(&escapeLock());
    return escapeStartsStorage();
}

GCodeBlockManager::GCodeBlockManager() { Init(); }

GCodeBlockManager::GCodeBlockManager(const QMap<QString, QString> &blocks)
{
    Init();
    LoadBlocks(blocks, {});
}

void GCodeBlockManager::SetOptions(QChar start, QChar end, bool suppress, bool negative, bool swap)
{
    commentStart = start;
    commentEnd = end;
    suppressComments = suppress;
    negativeWorkspace = negative;
    swapXY = swap;
    Init();
}

void GCodeBlockManager::Init()
{
    allBlocksValid = false;
    coordPrecision = 3;
    powerPrecision = 1;

    varNames.clear();
    for (const VarNameEntry &entry : kVarNames)
        varNames.insert(QString::fromLatin1(entry.name), entry.id);
    modalNames = { { QStringLiteral("G90"), GM_G90 },
                   { QStringLiteral("G91"), GM_G91 },
                   { QStringLiteral("G0"), GM_G0 },
                   { QStringLiteral("G1"), GM_G1 } };

    bracketPairs = { { QChar('('), QChar(')') },
                     { QChar('['), QChar(']') },
                     { QChar('{'), QChar('}') },
                     { QChar('*'), QChar('*') },
                     { QChar('`'), QChar('`') } };
    commentPairAdded = false;
    if (!commentStart.isNull() && !commentEnd.isNull()) {
        bracketPairs.insert(commentStart, commentEnd);
        commentPairAdded = true;
    }
    bracketOpeners = bracketPairs.keys();

    blockInfo.clear();
    blockKeys.clear();
    for (const BlockCatalogueEntry &entry : kBlockCatalogue) {
        const QString key = QString::fromLatin1(entry.key);
        blockKeys.append(key);
        if (entry.title)
            blockInfo.insert(key, { QObject::tr(entry.title), QObject::tr(entry.tooltip) });
    }
    blockFallbacks = { { QStringLiteral("raster"), QStringLiteral("move_cut") } };

    QMutexLocker locker(&escapeLock());
    if (UserDeviceDef *device = Globs::UserDevice()) {
        QString chars;
        if (device->Get(QLatin1String("EscapeChar"), chars))
            escapeStartsStorage() = chars;
    }
    // Only one-byte characters can be matched in the UTF-8 text without
    // splitting a multi-byte character.
    m_escapeChars.clear();
    for (QChar c : std::as_const(escapeStartsStorage())) {
        if (c.unicode() > 0 && c.unicode() < 0x80)
            m_escapeChars.append(static_cast<char>(c.unicode()));
    }
}

void GCodeBlockManager::LoadBlocks(const QMap<QString, QString> &defaults,
                                   const QMap<QString, QString> &overrides)
{
    blocks.clear();
    blockErrors.clear();
    allBlocksValid = true;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        // UTF-8 throughout, so non-ASCII comment text survives.
        const QByteArray defaultText = it.value().toUtf8();
        const auto override = overrides.constFind(it.key());
        const QByteArray text
            = override != overrides.cend() ? override.value().toUtf8() : defaultText;
        GCodeBlock block = ParseBlock(text);
        if (block.valid) {
            block.defaultText = defaultText;
        } else {
            allBlocksValid = false;
            blockErrors.insert(it.key(), block.error);
        }
        blocks.insert(it.key(), block);
    }
}

bool GCodeBlockManager::isEscape(char c) const { return c != 0 && m_escapeChars.contains(c); }

bool GCodeBlockManager::isOpener(char c) const
{
    if (c == '(' || c == '[' || c == '{' || c == '*' || c == '`')
        return true;
    return commentPairAdded && c != 0 && c == asciiByte(commentStart);
}

char GCodeBlockManager::closerOf(char c) const
{
    if (commentPairAdded && c != 0 && c == asciiByte(commentStart))
        return asciiByte(commentEnd);
    switch (c) {
    case '(':
        return ')';
    case '[':
        return ']';
    case '{':
        return '}';
    case '*':
        return '*';
    case '`':
        return '`';
    default:
        return 0;
    }
}

QList<QByteArray> GCodeBlockManager::addToSubs(QList<QByteArray> &pieces, QByteArray &piece,
                                               bool appendToLast) const
{
    if (piece.isEmpty())
        return pieces;
    // Cut at line breaks: a break starts a part holding it and the blanks
    // after it; the next other character starts a new part.
    QList<QByteArray> parts { QByteArray() };
    bool inBreak = false;
    for (char c : std::as_const(piece)) {
        if (isLineBreak(c)) {
            parts.append(QByteArray(1, c));
            inBreak = true;
        } else if (inBreak && !isBlank(c)) {
            parts.append(QByteArray(1, c));
            inBreak = false;
        } else {
            parts.last().append(c);
        }
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        if (i == 0 && appendToLast && !pieces.isEmpty())
            pieces.last().append(parts[i]);
        else
            pieces.append(parts[i]);
    }
    return pieces;
}

QList<QByteArray> GCodeBlockManager::splitBlock(const QString &text, QString & /*error*/) const
{
    const QByteArray bytes = text.toUtf8();
    const char commentStartByte = asciiByte(commentStart);
    const char commentEndByte = asciiByte(commentEnd);

    QList<QByteArray> pieces;
    QByteArray piece;
    bool escapeOpen = false;
    bool rawByte = false;
    int rawDigitsLeft = 0;
    bool lineComment = false;
    char openBracket = 0;
    bool append = false;

    auto finish = [&](bool appendFlag) {
        addToSubs(pieces, piece, appendFlag);
        piece.clear();
    };

    for (char c : bytes) {
        // 1-2: escapes, literal up to the next escape character; not inside
        // comments.
        const bool inComment = lineComment || openBracket == '('
            || (commentPairAdded && openBracket != 0 && openBracket == commentStartByte);
        if (!inComment && isEscape(c)) {
            if (escapeOpen) {
                piece.append(c);
                finish(false);
                escapeOpen = false;
            } else {
                piece.append(c);
                escapeOpen = true;
            }
            continue;
        }
        if (escapeOpen) {
            piece.append(c);
            continue;
        }
        // 3: a raw byte "\xHH" in progress.
        if (rawByte) {
            if (piece == "\\" && c == 'x') {
                piece.append(c);
                rawDigitsLeft = 2;
                continue;
            }
            if (rawDigitsLeft > 0) {
                piece.append(c);
                --rawDigitsLeft;
                continue;
            }
            finish(false);
            rawByte = false;
        }
        bool checkClose = true;
        if (lineComment) {
            // 4: a line comment keeps its line break.
            piece.append(c);
            if (isLineBreak(c))
                lineComment = false;
        } else if (c == ';'
                   || (commentEndByte == 0 && commentStartByte != 0 && c == commentStartByte)) {
            // 5: a line comment starts, inside brackets too.
            finish(append);
            piece.append(c);
            lineComment = true;
            append = false;
        } else if (openBracket != 0) {
            piece.append(c);
        } else if (isOpener(c)) {
            finish(append);
            piece.append(c);
            append = (c == '{');
            openBracket = c;
        } else if (IsStartChar(c)) {
            finish(append);
            piece.append(c);
            append = false;
            rawByte = (c == '\\');
            rawDigitsLeft = 0;
            checkClose = false;
        } else {
            piece.append(c);
            checkClose = false;
        }
        // 8: the bracket's closing character ends the piece.
        if (checkClose && openBracket != 0 && c == closerOf(openBracket)) {
            if (closerOf(openBracket) == openBracket && piece.size() == 1 && piece[0] == c)
                continue; // it has just opened
            finish(append);
            openBracket = 0;
            append = false;
        }
    }
    if (!piece.isEmpty())
        finish(append);
    return pieces;
}

GCodeSub GCodeBlockManager::parseSub(const QByteArray &piece, int column, int &line,
                                     QString &error) const
{
    GCodeSub sub;
    if (piece.isEmpty())
        return sub;
    const char first = piece[0];
    const char commentStartByte = asciiByte(commentStart);
    if (first == '(' || first == ';' || (commentStartByte != 0 && first == commentStartByte)) {
        sub.comment = true;
        sub.text = piece;
        return sub;
    }
    if (isLineBreak(first)) {
        sub.newline = true;
        sub.text = piece;
        return sub;
    }
    if (piece.startsWith("\\x")) {
        const QByteArray trimmed = piece.trimmed();
        if (trimmed.size() != 4) {
            error = positionError("Malformed hex code entry @ Line %1, Column %2", line, column);
            return sub;
        }
        bool ok = false;
        const int value = trimmed.mid(2, 2).toInt(&ok, 16);
        if (!ok || value < 0 || !std::isxdigit(static_cast<unsigned char>(trimmed[2]))) {
            error = positionError("Invalid hex value @ Line %1, Column %2", line, column);
            return sub;
        }
        sub.text = QByteArray(1, static_cast<char>(value));
        return sub;
    }
    if (first == '|') {
        error = positionError("Invalid mode specified @ Line %1, Column %2", line, column);
        return sub;
    }

    bool escapeOpen = false;
    bool optionalOpen = false;
    bool variableOpen = false;
    bool optional = false;
    bool starred = false;
    QByteArray output;
    QByteArray command;
    QByteArray name;
    int col = column;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        if (i > 0 && startsCharacter(c))
            ++col;
        if (escapeOpen) {
            if (isEscape(c)) {
                escapeOpen = false;
            } else {
                output.append(c);
                optionalOpen = false;
                optional = false;
            }
            continue;
        }
        if (isEscape(c)) {
            escapeOpen = true;
            continue;
        }
        if (c == '{' || c == '[') {
            if (optionalOpen) {
                error = positionError("Failed to close optional command @ Line %1, Column %2", line,
                                      col);
                return sub;
            }
            if (variableOpen) {
                error = positionError("Failed to close variable @ Line %1, Column %2", line, col);
                return sub;
            }
            if (c == '{') {
                output.append(c);
                variableOpen = true;
            } else {
                optionalOpen = true;
                optional = true;
            }
            continue;
        }
        if (optionalOpen) {
            if (c == ']') {
                optionalOpen = false;
            } else if (std::strchr(COMMAND_CHARS, c) && c != 0) {
                if (!command.isEmpty()) {
                    error = positionError("Commands may only be 1 character @ Line %1, Column %2",
                                          line, col);
                    return sub;
                }
                command.append(c);
                output.append(c);
            } else {
                error = positionError("Invalid command character @ Line %1, Column %2", line, col);
                return sub;
            }
            continue;
        }
        if (variableOpen) {
            if (c == '}') {
                variableOpen = false;
                output.append(c);
            } else if (c != 0 && std::strchr(VAR_CHARS, c)) {
                name.append(c);
                output.append(c);
            } else if (c == '*' && name.isEmpty()) {
                starred = true;
            } else {
                error = positionError("Invalid variable character @ Line %1, Column %2", line, col);
                return sub;
            }
            continue;
        }
        output.append(c);
    }

    const QString varName = QString::fromLatin1(name);
    GCODE_VARS var = GV_NONE;
    if (!name.isEmpty()) {
        const auto found = varNames.constFind(varName);
        if (found == varNames.cend()) {
            error = QObject::tr("Unknown variable provided: {%1}\nPlease see the documentation "
                                "for valid variables.")
                        .arg(varName);
            return sub;
        }
        var = found.value();
    }
    if (optionalOpen) {
        error = QObject::tr("Failed to escape command: %1\nMust be end with a ]")
                    .arg(QString::fromLatin1(command));
        return sub;
    }
    if (variableOpen) {
        error = QObject::tr("Failed to escape variable: %1\nMust be end with a ]").arg(varName);
        return sub;
    }

    sub.optional = optional;
    sub.starred = starred;
    sub.hasVar = !name.isEmpty();
    sub.varName = varName;
    sub.var = var;
    sub.text = output;
    if (sub.hasVar)
        sub.text.replace("{" + name + "}", "%1");
    if (!sub.optional && !sub.hasVar)
        sub.modal = modalNames.value(QString::fromUtf8(sub.text.trimmed()).toUpper(), GM_NONE);
    return sub;
}

QList<GCodeSub> GCodeBlockManager::splitCommentVars(const GCodeSub &comment) const
{
    QList<GCodeSub> out;
    const QByteArray &text = comment.text;
    QByteArray pending;
    auto flush = [&]() {
        if (pending.isEmpty())
            return;
        GCodeSub part = comment;
        part.text = pending;
        out.append(part);
        pending.clear();
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isEscape(c)) {
            qsizetype j = i + 1;
            while (j < text.size() && !isEscape(text[j]))
                ++j;
            if (j < text.size()) {
                pending.append(text.mid(i + 1, j - i - 1));
                i = j + 1;
                continue;
            }
        } else if (c == '{') {
            const qsizetype j = text.indexOf('}', i + 1);
            if (j > i) {
                const QString candidate = QString::fromUtf8(text.mid(i + 1, j - i - 1));
                const auto found = varNames.constFind(candidate);
                if (found != varNames.cend()) {
                    flush();
                    GCodeSub var = comment;
                    var.hasVar = true;
                    var.varName = candidate;
                    var.var = found.value();
                    var.text = "%1";
                    out.append(var);
                    i = j + 1;
                    continue;
                }
            }
        }
        pending.append(c);
        ++i;
    }
    flush();
    return out;
}

GCodeBlock GCodeBlockManager::ParseBlock(const QByteArray &text) const
{
    QString unused;
    const QList<QByteArray> pieces = splitBlock(QString::fromUtf8(text), unused);
    GCodeBlock block;
    block.text = text;
    int line = 0;
    int column = 0;
    for (const QByteArray &piece : pieces) {
        QString error;
        GCodeSub sub = parseSub(piece, column, line, error);
        if (!error.isEmpty()) {
            block.error = error;
            return block;
        }
        if (sub.comment)
            block.subs.append(splitCommentVars(sub));
        else
            block.subs.append(sub);
        for (char c : piece) {
            if (c == '\n') {
                ++line;
                column = 0;
            } else if (startsCharacter(c)) {
                ++column;
            }
        }
    }
    int lineNumber = 0;
    for (GCodeSub &sub : block.subs) {
        sub.line = lineNumber;
        if (sub.newline)
            ++lineNumber;
    }
    block.valid = true;
    return block;
}

bool GCodeBlockManager::GetBlock(const QString &key, GCodeBlock &out) const
{
    const auto found = blocks.constFind(key);
    if (found == blocks.cend())
        return false;
    out = found.value();
    return true;
}

QString GCodeBlockManager::GetBlockTemplate(const QString &key) const
{
    const auto found = blocks.constFind(key);
    return found == blocks.cend() ? QString() : QString::fromUtf8(found->text);
}

bool GCodeBlockManager::HasNonEmptyBlock(const QString &key) const
{
    const auto found = blocks.constFind(key);
    return found != blocks.cend() && !found->text.isEmpty();
}

QByteArray GCodeBlockManager::commentSafe(const QByteArray &text, CommentContext context) const
{
    const char endByte = asciiByte(commentEnd);
    const bool templateText = context == CommentContext::TemplateText;
    const bool parenComments = templateText || commentStart == QChar('(');
    QByteArray safe;
    safe.reserve(text.size());
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (isLineBreak(c) || (endByte != 0 && c == endByte) || (parenComments && c == '(')
            || (templateText && c == ')'))
            safe.append(' ');
        else if (u >= 0x20 && u != 0x7F)
            safe.append(c);
    }
    return safe;
}

QByteArray GCodeBlockManager::CommentLine(const QString &text) const
{
    return CommentLine(text.toUtf8());
}

QByteArray GCodeBlockManager::CommentLine(const QByteArray &text) const
{
    if (suppressComments || commentStart.isNull())
        return {};
    QByteArray line = utf8Of(commentStart);
    line.append(commentSafe(text, CommentContext::DeviceComment));
    if (!commentEnd.isNull())
        line.append(utf8Of(commentEnd));
    line.append('\n');
    return line;
}

GCODE_VARS GCodeBlockManager::mapVar(GCODE_VARS id) const
{
    if (swapXY) {
        if (id == GV_X)
            return GV_Y;
        if (id == GV_Y)
            return GV_X;
    }
    return id;
}

bool GCodeBlockManager::Emit(const QString &key, QByteArray &out, VarStates *states, bool force)
{
    const auto found = blocks.constFind(key);
    if (found == blocks.cend())
        return false;
    if (found->subs.isEmpty()) {
        const auto fallback = blockFallbacks.constFind(key);
        if (fallback != blockFallbacks.cend()) {
            const auto other = blocks.constFind(fallback.value());
            if (other != blocks.cend())
                return Emit(other.value(), out, states, force);
        }
    }
    return Emit(found.value(), out, states, force);
}

void GCodeBlockManager::appendVar(QByteArray &out, GCODE_VARS id, float v) const
{
    const UnitConv *units = Globs::DevUnits();
    const double f = units ? units->distFactor : 1.0;
    double value = v;
    int decimals = coordPrecision;
    switch (id) {
    case GV_SPEED:
        value = (units && (units->type == UNITS_IN_MM_SEC || units->type == UNITS_IN_MM_MIN))
            ? value * 60.0 / 25.4
            : value * 60.0 * f;
        decimals = coordPrecision - 1;
        break;
    case GV_POWER:
        decimals = powerPrecision;
        break;
    case GV_PROGRESS:
        decimals = 0;
        break;
    case GV_REMAINING:
        decimals = 2;
        break;
    case GV_TOOL:
    case GV_FREQ:
    case GV_QPULSE:
    case GV_AIR_POWER:
    case GV_DWELL: // a time: 1 s stays 1 s on inch devices
    case GV_ROT: // degrees (or the rotary's own units per turn), never inches
        break;
    default:
        value *= f;
        break;
    }
    char text[32];
    out.append(text, NumPrint(text, static_cast<float>(value), decimals));
}

bool GCodeBlockManager::Emit(const GCodeBlock &block, QByteArray &out, VarStates *states,
                             bool force)
{
    if (!block.valid) {
        qDebug() << block.error;
        return false;
    }
    std::optional<VarStates> scratch;
    if (!states)
        states = &scratch.emplace();
    VarStates &vs = *states;
    auto slotOf = [&vs](int id) -> VarState * {
        return id >= 0 && id < vs.vars.size() ? &vs.vars[id] : nullptr;
    };

    // Written straight into out (one move per call in a job: no buffer to
    // allocate); start marks what this block added.
    QByteArray &buffer = out;
    const qsizetype start = out.size();
    fixupModalForEmit(buffer, &vs);

    // Lines whose starred variables are all unchanged are left out whole.
    QList<int> droppedLines;
    if (!force) {
        QMap<int, bool> starredLineWritten;
        for (const GCodeSub &sub : block.subs) {
            if (!sub.starred)
                continue;
            bool &written = starredLineWritten[sub.line];
            const int id = mapVar(static_cast<GCODE_VARS>(sub.var));
            if (id >= GV_FIRST_TEXT) {
                written = true;
            } else if (id == GV_POWER && !vs.powerValues.isEmpty()) {
                written = true;
            } else if (const VarState *slot = slotOf(id)) {
                if (slot->hasRel
                    || (slot->isSet && (!slot->hasLast || !(slot->value == slot->lastValue))))
                    written = true;
            }
        }
        for (auto it = starredLineWritten.cbegin(); it != starredLineWritten.cend(); ++it) {
            if (!it.value())
                droppedLines.append(it.key());
        }
    }

    for (const GCodeSub &sub : block.subs) {
        if (!droppedLines.isEmpty() && droppedLines.contains(sub.line))
            continue;
        if (sub.comment && suppressComments)
            continue;
        const GCODE_VARS id = mapVar(static_cast<GCODE_VARS>(sub.var));
        VarState *slot = sub.hasVar ? slotOf(id) : nullptr;
        bool write = false;
        bool hasText = false;
        QByteArray textValue;
        float value = 0;

        if (sub.hasVar && sub.var >= GV_FIRST_TEXT) {
            const int index = sub.var - GV_FIRST_TEXT;
            const QString text = index < vs.strings.size() ? vs.strings[index] : QString();
            if (!text.isEmpty()) {
                textValue = commentSafe(text.toUtf8(), CommentContext::TemplateText);
                hasText = true;
            }
            write = true;
        } else if (sub.hasVar) {
            write = sub.comment || force;
            if (id == GV_POWER && !vs.powerValues.isEmpty()) {
                for (qsizetype i = 0; i < vs.powerValues.size(); ++i) {
                    if (i)
                        textValue.append(':');
                    textValue.append(Number(vs.powerValues[i], powerPrecision));
                }
                hasText = true;
                write = true;
            } else if (slot) {
                value = slot->isSet ? slot->value : 0;
                if (slot->hasRel && !sub.comment) {
                    value = slot->relValue;
                    slot->relValue = 0;
                    slot->hasRel = false;
                    write = true;
                }
            }
        } else {
            write = true;
        }

        const VarState &motion = vs.vars[GV_MOTION_MODE];
        if (!force && vs.modalKnown && !vs.verbose && motion.isSet) {
            if ((sub.modal == GM_G0 && motion.value == 0)
                || (sub.modal == GM_G1 && motion.value == 1))
                write = false;
        }
        if (sub.hasVar && !write && slot && slot->isSet) {
            if (!(sub.optional && slot->hasLast && value == slot->lastValue))
                write = true;
        }
        if (sub.hasVar && slot && !sub.comment && !hasText && !slot->emitNext) {
            slot->emitNext = true;
            write = false;
        }
        if (!write)
            continue;

        if (sub.modal == GM_G1) {
            vs.vars[GV_MOTION_MODE].value = 1;
            vs.vars[GV_MOTION_MODE].isSet = true;
            vs.modalKnown = true;
        } else if (sub.modal == GM_G0) {
            vs.vars[GV_MOTION_MODE].value = 0;
            vs.vars[GV_MOTION_MODE].isSet = true;
            vs.modalKnown = true;
        }

        if (sub.hasVar) {
            float v = value;
            if ((sub.var == GV_X || sub.var == GV_Y) && negativeWorkspace)
                v = -v;
            if (id == GV_PROGRESS && !hasText)
                v = std::clamp(v, 0.0f, 100.0f);
            // The text with every "%1" replaced by the value.
            qsizetype from = 0;
            for (qsizetype at; (at = sub.text.indexOf("%1", from)) >= 0; from = at + 2) {
                buffer.append(sub.text.constData() + from, at - from);
                if (hasText)
                    buffer.append(textValue);
                else
                    appendVar(buffer, id, v);
            }
            buffer.append(sub.text.constData() + from, sub.text.size() - from);
            if (!hasText && id <= GV_REMAINING && !sub.comment && slot) {
                slot->lastValue = v;
                slot->hasLast = true;
            }
        } else {
            buffer.append(sub.text);
        }
        processModalStates(sub);
    }

    if (out.size() > start && !out.endsWith('\n')) {
        const bool grbl = flavor == GCodeFlavor_Grbl || flavor == GCodeFlavor_GrblM3;
        if (!(grbl && IsGrblRealtimeCommand(static_cast<unsigned char>(out[start]))))
            out.append('\n');
    }
    return true;
}

void GCodeBlockManager::fixupModalForEmit(QByteArray &out, VarStates *states)
{
    if (absoluteWanted != absoluteCurrent)
        EmitModal(absoluteWanted ? GM_G90 : GM_G91, out, states);
}

void GCodeBlockManager::processModalStates(const GCodeSub &sub)
{
    if (sub.modal == GM_G90)
        absoluteCurrent = true;
    else if (sub.modal == GM_G91)
        absoluteCurrent = false;
}

bool GCodeBlockManager::EmitModal(GCODE_MODALS modal, QByteArray &out, VarStates *states)
{
    auto setSlot = [states](int id, float v) {
        if (states && id < states->vars.size()) {
            states->vars[id].value = v;
            states->vars[id].isSet = true;
        }
    };
    QByteArray buffer;
    switch (modal) {
    case GM_G90:
        buffer = "G90" + CommentLine(QByteArrayLiteral("Restore absolute mode"));
        absoluteCurrent = absoluteWanted = true;
        setSlot(GV_DISTANCE_MODE, 1);
        break;
    case GM_G91:
        buffer = "G91" + CommentLine(QByteArrayLiteral("Restore relative mode"));
        absoluteCurrent = absoluteWanted = false;
        setSlot(GV_DISTANCE_MODE, 0);
        break;
    case GM_METRIC:
    case GM_IMPERIAL: {
        if (flavor == GCodeFlavor_UCCNC)
            return true;
        const bool metric = modal == GM_METRIC;
        const auto found = blocks.constFind(metric ? QStringLiteral("metric_modal")
                                                   : QStringLiteral("imperial_modal"));
        if (found != blocks.cend())
            buffer = found->text;
        buffer += CommentLine(metric ? QByteArrayLiteral("Restore metric mode")
                                     : QByteArrayLiteral("Restore imperial mode"));
        coordPrecision = metric ? 3 : 4;
        break;
    }
    case GM_G0:
        buffer = "G0";
        setSlot(GV_MOTION_MODE, 0);
        break;
    case GM_G1:
        buffer = "G1";
        setSlot(GV_MOTION_MODE, 1);
        break;
    default:
        return false;
    }
    if (!buffer.isEmpty() && !buffer.endsWith('\n'))
        buffer.append(modal == GM_G0 || modal == GM_G1 ? ' ' : '\n');
    out.append(buffer);
    return true;
}

QByteArray GCodeBlockManager::Number(float value, int decimals)
{
    char text[32];
    const int length = NumPrint(text, value, decimals < 0 ? -decimals : decimals);
    return QByteArray(text, length);
}

int GCodeBlockManager::NumPrint(char *out, float value, int decimals)
{
    // A negative count means its magnitude, as the returned value assumes.
    decimals = decimals < 0 ? (decimals < -9 ? 9 : -decimals) : std::min(decimals, 9);
    if (std::isnan(value))
        value = 0;
    // Clamp before the truncation below, which would overflow.
    value = std::clamp(value, -2147483520.0f, 2147483520.0f);
    const int32_t whole = static_cast<int32_t>(value);
    const float frac = std::fabs(value - static_cast<float>(whole));
    int32_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    int64_t r = static_cast<int64_t>(roundHalfAway(static_cast<double>(scale) * frac));
    uint64_t integer = whole < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(whole))
                                 : static_cast<uint64_t>(whole);
    if (r == scale)
        ++integer;

    int length = 0;
    if (value < 0)
        out[length++] = '-';
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + integer % 10);
        integer /= 10;
    } while (integer);
    while (count)
        out[length++] = digits[--count];

    if (r != scale && decimals != 0 && r != 0) {
        out[length++] = '.';
        int64_t divisor = scale;
        int left = decimals;
        do {
            divisor /= 10;
            out[length++] = static_cast<char>('0' + r / divisor);
            if (left < 2)
                break;
            --left;
            r %= divisor;
        } while (r > 0);
    }
    out[length] = 0;
    return length;
}

float GCodeBlockManager::PrecisionFix(float value, bool power) const
{
    const int precision = std::clamp(power ? powerPrecision : coordPrecision, 0, 9);
    const double s = std::pow(10.0, precision);
    return static_cast<float>(roundHalfAway(value * s) / s);
}

bool GCodeBlockManager::IsGrblRealtimeCommand(unsigned char byte)
{
    switch (byte) {
    case 0x18:
    case 0x21:
    case 0x3F:
    case 0x7E:
    case 0x84:
    case 0x85:
    case 0xA0:
    case 0xA1:
        return true;
    default:
        return (byte >= 0x90 && byte <= 0x97) || (byte >= 0x99 && byte <= 0x9E);
    }
}
