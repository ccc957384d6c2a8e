#pragma once

// Runs LinuxCNC's stand-alone interpreter on a program in batch mode with a
// tool table, in a home folder of the test's own (the interpreter keeps its
// tool table in "$HOME/.tool.mmap": parallel runs would share it, and a test
// never touches the real home). Fails the test, naming the package, when
// the program is missing.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace OstraneTest {

// The interpreter's output, or empty after a failure was recorded.
inline QString RunRs274(const QString &home, const QString &program, const QString &tools)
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

} // namespace OstraneTest
