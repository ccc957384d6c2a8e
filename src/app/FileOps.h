#pragma once

#include <QDir>

// File-system operations on whole folders.
namespace Core_FileOps {

// Copies the tree of source into the existing folder destination. Existing
// files are kept; hidden entries and symbolic links are not copied.
void CopyDir(QDir source, QDir destination);

} // namespace Core_FileOps
