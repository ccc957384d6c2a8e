#pragma once

// Runs LinuxCNC's stand-alone interpreter on a program in batch mode with a
// tool table, in a home folder of the test's own (the interpreter keeps its
// tool table in "$HOME/.tool.mmap": parallel runs would share it, and a test
// never touches the real home). Fails the test, naming the package, when
// the program is missing. Reads back the canonical moves it printed.

#include <QByteArray>
#include <QList>
#include <QString>

namespace OstraneTest {

// The interpreter's output, or empty after a failure was recorded.
QString RunRs274(const QString &home, const QString &program, const QString &tools);
// The same for a program and a tool table given as bytes, run in a
// temporary home of its own.
QString RunRs274(const QByteArray &program, const QByteArray &tools);

// What the interpreter did with a program.
struct Rs274Canon {
    struct Move {
        bool feed; // a cut (straight or arc), not a traverse
        bool arc; // an arc; its end point is given
        double x, y, z; // millimetres
        int tool; // the tool loaded when the move ran, 0 before any
        double feedMmPerMin; // the feed rate in force when the move ran
        QString line; // the interpreter's line, for failure messages
        double a = 0; // the A axis of a straight move, in degrees whatever the units
    };
    QList<Move> moves;
    QList<int> toolChanges; // tools in the order they were loaded
    QString text;
};

// The canonical moves of an interpreter run, converted to millimetres by the
// length units in force at each move (a feed rate set in the same block as
// a change of units is printed before the change: it is converted when used).
Rs274Canon ReadRs274Canon(const QString &output);

} // namespace OstraneTest
