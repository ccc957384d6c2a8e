#pragma once

#include "GCodeBlock.h"
#include "GCodeFlavor.h"
#include "VarStates.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// The G-code block engine of one device and flavour: parses the user-editable
// block templates into GCodeSub pieces (reporting the first fault with its
// line and column) and expands them against a VarStates table into G-code.
// Every number it writes goes through NumPrint: no locale, no exponent, no
// trailing zeros.
//
//   GCodeBlockManager engine;
//   engine.SetOptions(';', 0, false, false, false);
//   engine.LoadBlocks({{"move_rapid", "G0 [X]{x}[Y]{y}"}}, {});
//   VarStates vars;
//   vars.SetValue(GV_X, false, 10);
//   QByteArray out;
//   engine.Emit("move_rapid", out, &vars, false); // "G0 X10\n"
//
// Carries no lock: an engine and its tables are used from one thread at a
// time.
class GCodeBlockManager {
public:
    static constexpr char COMMAND_CHARS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr char VAR_CHARS[] = "_abcdefghijklmnopqrstuvwxyz";
    // Bytes that start a new piece outside brackets: "(", "[", backslash
    // and the command letters.
    static bool IsStartChar(char c);
    // The escape characters of the current device ("^" until a device says
    // otherwise); Init refreshes them.
    static QString EscapeStarts();

    GCodeBlockManager();
    explicit GCodeBlockManager(const QMap<QString, QString> &blocks);
    GCodeBlockManager(const GCodeBlockManager &) = delete;
    GCodeBlockManager &operator=(const GCodeBlockManager &) = delete;

    void SetOptions(QChar commentStart, QChar commentEnd, bool suppressComments,
                    bool negativeWorkspace, bool swapXY);
    // Rebuilds the tables and resets the precisions; leaves the blocks, the
    // options, the distance-mode bookkeeping and the flavour alone.
    void Init();
    // Replaces the parsed blocks: every key of blocks, with the text overrides
    // holds for it when it holds one (even an empty one).
    void LoadBlocks(const QMap<QString, QString> &blocks, const QMap<QString, QString> &overrides);
    GCodeBlock ParseBlock(const QByteArray &text) const;
    bool GetBlock(const QString &key, GCodeBlock &out) const;
    QString GetBlockTemplate(const QString &key) const;
    // The block exists and its text is not empty; nothing is expanded.
    bool HasNonEmptyBlock(const QString &key) const;

    // One comment line: comment start, the text with anything that could end
    // the comment turned into blanks, comment end, line feed. Empty when
    // comments are suppressed or no comment start is set.
    QByteArray CommentLine(const QString &text) const;
    QByteArray CommentLine(const QByteArray &text) const;
    QByteArray CommentLine(const char *text) const { return CommentLine(QByteArray(text)); }

    // Expansion. Emit appends to out and never clears it; false when the
    // block is missing or failed to parse (nothing written then).
    bool Emit(const QString &key, QByteArray &out, VarStates *states, bool force);
    bool Emit(const GCodeBlock &block, QByteArray &out, VarStates *states, bool force);
    bool EmitModal(GCODE_MODALS modal, QByteArray &out, VarStates *states);
    void fixupModalForEmit(QByteArray &out, VarStates *states);
    void processModalStates(const GCodeSub &sub);
    GCODE_VARS mapVar(GCODE_VARS id) const;

    // The value printed with NumPrint; a negative count means its magnitude.
    static QByteArray Number(float value, int decimals);
    // Prints value with at most decimals (0..9) digits after the point,
    // rounded half away from zero, into out (32 bytes suffice) and returns
    // the length. Not-a-number prints "0"; magnitudes beyond 32-bit integers
    // are clamped to them.
    static int NumPrint(char *out, float value, int decimals);
    float PrecisionFix(float value, bool power) const;
    static bool IsGrblRealtimeCommand(unsigned char byte);

    // Internal steps, public for the editor's checks and for tests.
    QList<QByteArray> splitBlock(const QString &text, QString &error) const;
    QList<QByteArray> addToSubs(QList<QByteArray> &pieces, QByteArray &piece,
                                bool appendToLast) const;
    GCodeSub parseSub(const QByteArray &piece, int column, int &line, QString &error) const;
    QList<GCodeSub> splitCommentVars(const GCodeSub &comment) const;

    bool negativeWorkspace = false; // X and Y written negated
    bool swapXY = false; // x and y exchanged on output
    int coordPrecision = 3;
    int powerPrecision = 1;
    QMap<QString, GCodeBlock> blocks;
    bool allBlocksValid = false;
    QMap<QString, QString> blockErrors;
    QMap<QChar, QChar> bracketPairs; // closing character of each opening one
    QList<QChar> bracketOpeners; // keys of bracketPairs, ascending
    QMap<QString, QPair<QString, QString>> blockInfo; // key -> (title, tooltip)
    QList<QString> blockKeys; // the blocks offered for editing, in order
    QMap<QString, QString> blockFallbacks; // used in place of an empty block
    QMap<QString, GCODE_VARS> varNames;
    QMap<QString, GCODE_MODALS> modalNames;
    QChar commentStart; // 0: none
    QChar commentEnd; // 0: the comment runs to the end of the line
    bool commentPairAdded = false;
    bool suppressComments = false;
    bool absoluteCurrent = true; // distance mode the machine is in
    bool absoluteWanted = true; // distance mode the job expects
    GCodeFlavor flavor = GCodeFlavor_Base;

private:
    bool isEscape(char c) const;
    bool isOpener(char c) const;
    char closerOf(char c) const;
    // Text headed for a comment or a text variable, with what could end the
    // comment turned into blanks and other control bytes dropped. A text
    // variable may stand in a parenthesis comment of the template whatever
    // the device's comment characters, so it loses both parentheses.
    enum class CommentContext { DeviceComment, TemplateText };
    QByteArray commentSafe(const QByteArray &text, CommentContext context) const;
    // Appends v as the variable's rules print it (units, decimals).
    void appendVar(QByteArray &out, GCODE_VARS id, float v) const;

    QByteArray m_escapeChars; // ASCII escape characters in force for parsing
};
