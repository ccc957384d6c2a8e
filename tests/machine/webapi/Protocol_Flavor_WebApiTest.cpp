#include "machine/webapi/Protocol_Flavor_WebApi.h"

#include "machine/protocol/MachineSettingsRoutines.h"
#include "machine/protocol/UserGCodeBlockManager.h"
#include "machine/webapi/Connection_WebApi.h"
#include "machine/webapi/Protocol_Flavor_Creality_Falcon.h"
#include "machine/webapi/Protocol_Flavor_RRF_HTTP.h"
#include "machine/webapi/Protocol_Flavor_WeCreat_Http.h"

#include "TestSupport.h"

#include <memory>

namespace {

// The configurable protocol's factory sits below the network flavours and
// reaches them only through the makers they install when the library loads.
TEST(WebApiFlavorMakersTest, TheFactoryMakesEachNetworkFlavourAndPlainOnesOtherwise)
{
    struct Case {
        GCodeFlavor flavor;
        bool (*isExpected)(Protocol *);
    };
    const Case cases[] = {
        { GCodeFlavor_WeCreatHttp,
          [](Protocol *p) { return dynamic_cast<Protocol_Flavor_WeCreat_Http *>(p) != nullptr; } },
        { GCodeFlavor_RRFHttp,
          [](Protocol *p) { return dynamic_cast<Protocol_Flavor_RRF_HTTP *>(p) != nullptr; } },
        { GCodeFlavor_CrealityFalcon,
          [](Protocol *p) {
              return dynamic_cast<Protocol_Flavor_Creality_Falcon *>(p) != nullptr;
          } },
        { GCodeFlavor_Grbl,
          [](Protocol *p) {
              return dynamic_cast<Protocol_GCode_Custom *>(p) != nullptr
                  && dynamic_cast<Protocol_Flavor_WebApi *>(p) == nullptr;
          } },
    };
    int checked = 0;
    for (const Case &c : cases) {
        const QString key = UserGCodeBlockManager::FlavorToString(c.flavor);
        SCOPED_TRACE(key.toStdString());
        std::unique_ptr<Protocol> protocol(Protocol_GCode_Custom::CreateGCodeCustom(key));
        ASSERT_NE(protocol, nullptr);
        EXPECT_TRUE(c.isExpected(protocol.get()));
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

TEST(WebApiFlavorMakersTest, TheTransportTableMakesTheWebApiLink)
{
    std::unique_ptr<Connection> link(Connection::Create(ConnectionTypes::WebApi, false));
    ASSERT_NE(link, nullptr);
    EXPECT_NE(dynamic_cast<Connection_WebApi *>(link.get()), nullptr);
}

// The protocols read and write controller settings through routines the
// control services install; all seven are there once the library is loaded.
TEST(MachineSettingsRoutinesTest, EveryRoutineIsInstalled)
{
    const MachineSettingsRoutines &r = MachineSettings::Routines();
    EXPECT_TRUE(r.infoGrbl && r.valuesGrbl && r.setValuesGrbl && r.configurationGrbl && r.infoMarlin
                && r.valuesMarlin && r.setValuesMarlin);
    QList<MachineSettings_Type> rows;
    MachineSettings::InfoMarlin(rows);
    EXPECT_FALSE(rows.isEmpty());
}

} // namespace
