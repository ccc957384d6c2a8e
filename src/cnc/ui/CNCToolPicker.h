#pragma once

#include "operations/cncToolDef.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

// The one way the operation form asks the user for a tool. Until the tool
// library editor offers its select mode, the default asks through the
// prompt service for one of the library's allowed tools; tests install a
// picker of their own.
namespace CNCToolPicker {

struct Request {
    uint32_t excludedTypes = 0; // bit t excludes cncToolDef::TYPE t
    // The form's tool when it is the project's own, else the GUID to preselect.
    bool hasProjectTool = false;
    cncToolDef projectTool;
    QString preselectGuid;
};

struct Choice {
    bool accepted = false;
    // A project tool (taken as it is) or a library tool (found by category and GUID).
    bool isProjectTool = false;
    cncToolDef projectTool;
    QString category;
    QString guid;
};

using Picker = std::function<Choice(QWidget *parent, const Request &request)>;

// Installs picker (an empty one restores the default); returns the one replaced.
Picker SetPicker(Picker picker);
Choice Pick(QWidget *parent, const Request &request);

} // namespace CNCToolPicker
