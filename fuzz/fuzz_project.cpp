// Project files and shape-list documents as the open, paste and drop
// commands read them: the whole document reader with every shape kind,
// path encodings, meshes and images.
#include "FuzzSupport.h"

#include "core/Engine.h"
#include "document/LoadingErrors.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "core/Layer.h"

#include <QBuffer>

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    static std::vector<std::unique_ptr<Layer>> palette;
    if (palette.empty()) {
        for (int i = 0; i < Layer::Count; ++i) {
            palette.push_back(std::make_unique<Layer>(i, i >= 30 ? Layer::ToolKind : 0));
            ENG.layers.append(palette.back().get());
        }
    }
    const QByteArray bytes = OstraneFuzz::Bytes(data, size);
    {
        Project project;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        project.ReadFrom(&buffer);
        // What was read must also write.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        project.WriteTo(&out, 1, QString());
    }
    {
        Project scratch;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        scratch.ReadShapesFrom(&buffer, false);
    }
    ENG.operations->Reset();
    g_LoadingErrors.clear();
    return 0;
}
