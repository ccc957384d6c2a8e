#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The toolkit environment variables (screen scaling, scale rounding, font
// resolution) kept in "env.json" in the hidden application folder, so that
// start-up can put them into the environment before the toolkit starts.
// Only variables with a default are ever taken from the file; this build
// has no defaults, so start-up takes none.
class SuperPreferences {
public:
    SuperPreferences();
    // With a table of defaults, for a build that takes variables from the file.
    explicit SuperPreferences(const QMap<QString, QString> &defaults);
    ~SuperPreferences();

    SuperPreferences(const SuperPreferences &) = delete;
    SuperPreferences &operator=(const SuperPreferences &) = delete;

    // Sets every current value in the process environment.
    void putEnv();
    void writeEnv();

    void setHighDpiScaling(bool on);
    bool getHighDpiScaling() const;
    void setHighDpiRounding(bool round);
    bool getHighDpiRounding() const;

    // The file this object reads and writes.
    QString filePath() const { return m_filePath; }
    QMap<QString, QString> currentValues() const { return m_values; }

private:
    void _initEnvFile();
    void _readEnv();
    void _validateEnv();
    void _writeEnv(const QMap<QString, QString> &values);
    bool _varValid(const QString &name) const;
    bool _varExists(const QString &name) const;

    QMap<QString, QString> m_defaults;
    QMap<QString, QStringList> m_validValues;
    QMap<QString, QString> m_values;
    QString m_filePath;
};
