#include "machine/device/ConnectionType.h"

#include "machine/connection/Connection.h"

#include <gtest/gtest.h>

// Device records read and write connection types through the names alone, so
// the names must answer exactly as the connection table's rows do.
TEST(ConnectionTypeTest, ConfigNamesAnswerAsTheConnectionTable)
{
    const QList<ConnectionDescriptor> &rows = Connection::GetList();
    ASSERT_FALSE(rows.isEmpty()) << "the test main registers the connection table";
    int checked = 0;
    for (const ConnectionDescriptor &row : rows) {
        SCOPED_TRACE(row.configName.toStdString());
        EXPECT_EQ(ConnectionTypes::FromConfigName(row.configName), row.type);
        EXPECT_EQ(ConnectionTypes::ConfigName(row.type), row.configName);
        ++checked;
    }
    EXPECT_EQ(checked, rows.size());

    for (const char *name : { "serial", "CDM", "TCP ", "" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ConnectionTypes::FromConfigName(QString::fromLatin1(name)), std::nullopt);
        EXPECT_EQ(Connection::GetDesc(QString::fromLatin1(name)), nullptr);
    }
    for (const ConnectionType missing : { 1, 7, 8, 10, 11, 14, -1 }) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(ConnectionTypes::ConfigName(missing), std::nullopt);
    }
}
