// Operations as a project or an operation library carries them: "Operation"
// elements with their typed field elements, then the JSON form of what was
// read, read back.
#include "FuzzSupport.h"

#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "operations/CutSetting.h"

#include <QXmlStreamReader>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    if (size > 256 * 1024)
        return 0;
    QXmlStreamReader reader(OstraneFuzz::Bytes(data, size));
    int read = 0;
    while (!reader.atEnd() && read < 64) {
        if (!reader.readNextStartElement())
            continue;
        if (reader.name() != u"Operation")
            continue;
        ++read;
        // Registered with the operations manager, which owns it from here.
        CutSetting *op = CutSetting::ReadFrom(reader);
        if (!op)
            continue;
        const std::unique_ptr<CutSetting> again(CutSetting::fromJson(op->toJson(true)));
        if (again)
            again->toJson(false);
    }
    if (OperationsManager *manager = Globs::Operations())
        manager->Reset();
    return 0;
}
