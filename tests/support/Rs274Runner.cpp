#include "Rs274Runner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace OstraneTest {

QString RunRs274(const QString &home, const QString &program, const QString &tools)
{
    QProcess rs274;
    rs274.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    rs274.setProcessEnvironment(environment);
    rs274.start(QStringLiteral("rs274"), { "-t", tools, "-g", program });
    if (!rs274.waitForStarted(10000)) {
        ADD_FAILURE() << "rs274 is missing: install the Debian package linuxcnc-uspace";
        return {};
    }
    EXPECT_TRUE(rs274.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(rs274.readAll());
    if (rs274.exitCode() != 0) {
        ADD_FAILURE() << "rs274 failed:\n" << output.toStdString();
        return {};
    }
    return output;
}

QString RunRs274(const QByteArray &program, const QByteArray &tools)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        ADD_FAILURE() << "no temporary folder for rs274: " << home.errorString().toStdString();
        return {};
    }
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(home.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.fileName().toStdString();
        EXPECT_EQ(file.write(bytes), bytes.size()) << file.fileName().toStdString();
        return file.fileName();
    };
    const QString programFile = write(QStringLiteral("job.ngc"), program);
    return RunRs274(home.path(), programFile, write(QStringLiteral("tool.tbl"), tools));
}

Rs274Canon ReadRs274Canon(const QString &output)
{
    static const QRegularExpression motion(QStringLiteral(
        R"((STRAIGHT_TRAVERSE|STRAIGHT_FEED)\(([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+),)"));
    static const QRegularExpression arc(
        QStringLiteral(R"(ARC_FEED\(([-\d.]+), ([-\d.]+), [-\d.]+, [-\d.]+, -?\d+, ([-\d.]+),)"));
    static const QRegularExpression change(QStringLiteral(R"(CHANGE_TOOL\((\d+)\))"));
    static const QRegularExpression feedRate(QStringLiteral(R"(SET_FEED_RATE\(([-\d.]+)\))"));
    Rs274Canon canon;
    canon.text = output;
    double unit = 1.0;
    double feedPerMinute = 0.0; // in the program's units
    int tool = 0;
    const auto add = [&](bool feed, bool isArc, const QString &x, const QString &y,
                         const QString &z, const QString &line) {
        canon.moves.append({ feed, isArc, x.toDouble() * unit, y.toDouble() * unit,
                             z.toDouble() * unit, tool, feedPerMinute * unit, line, 0.0 });
    };
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("USE_LENGTH_UNITS(CANON_UNITS_INCHES)")))
            unit = 25.4;
        else if (line.contains(QLatin1String("USE_LENGTH_UNITS(CANON_UNITS_MM)")))
            unit = 1.0;
        if (const auto f = feedRate.match(line); f.hasMatch()) {
            feedPerMinute = f.captured(1).toDouble();
        } else if (const auto c = change.match(line); c.hasMatch()) {
            tool = c.captured(1).toInt();
            canon.toolChanges.append(tool);
        } else if (const auto m = motion.match(line); m.hasMatch()) {
            add(m.captured(1) == QLatin1String("STRAIGHT_FEED"), false, m.captured(2),
                m.captured(3), m.captured(4), line);
            // An angular axis: the length units leave it alone.
            canon.moves.last().a = m.captured(5).toDouble();
        } else if (const auto a = arc.match(line); a.hasMatch()) {
            add(true, true, a.captured(1), a.captured(2), a.captured(3), line);
        }
    }
    return canon;
}

} // namespace OstraneTest
