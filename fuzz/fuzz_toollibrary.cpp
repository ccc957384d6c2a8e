// ".tools" tool libraries, read, written and read back.
#include "FuzzSupport.h"

#include "cnc/tools/cncToolLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    if (size > 1024 * 1024)
        return 0;
    cncToolLibrary library;
    if (library.LoadFromJson(OstraneFuzz::Bytes(data, size), QStringLiteral("fuzz.tools"))) {
        QString guid;
        for (const cncToolCategory &category : library.categories())
            for (const cncToolDef &tool : category.tools)
                library.FindTool(tool.hash, guid);
        cncToolLibrary again;
        again.LoadFromJson(library.ToJson(), QStringLiteral("again.tools"));
    }
    return 0;
}
