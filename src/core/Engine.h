#pragma once

#include <atomic>

#include "Core_Theme.h"
#include "ToolModel.h"
#include "UnitConv.h"
#include "WorkspaceProperties.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class ArtLibrary;
class Connection;
class Core_Style;
class CutSetting;
class Layer;
class OperationsLibraryFile;
class OperationsManager;
class PendantApiManager;
class PerDeviceAppApiManager;
class Preferences;
class Project;
class Protocol;
class RestApiManagerBase;
class RestBridge;
class UserDeviceDef;

// Selection status, rewritten by the selection checks whenever the selection
// changes; the roles of the flags and counters belong to those checks.
struct MODEL {
    MODEL();

    uint8_t flagsA[12];
    int32_t counters[3];
    uint8_t flagsB[18];
    int32_t paletteIndex; // current cut-palette entry, -1 for none
};

// The document and machine half of the global records. The pointers are set
// and cleared by the main window on the GUI thread; objects pointed to are
// not owned here. Embedded objects live for the whole run.
//
// The constructor and destructor are defined with the composition root
// (app/Globs.cpp), where the operations manager's type is complete, so every
// engine, the global one of a test included, starts with its own manager.
class Engine {
public:
    Engine();
    ~Engine();

    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    MODEL model;

    Project *project = nullptr;
    Preferences *prefs = nullptr;
    QString settingsFolder; // cache of Globs::GetSettingsFolder, fixed at first use
    UserDeviceDef *userDevice = nullptr; // owned by the preferences' device list
    QString userDeviceId;

    QList<CutSetting *> cutSettingLists[2];
    QList<QIcon> paletteIcons[2];
    QList<Layer *> layers;

    Connection *connection = nullptr;
    Protocol *protocol = nullptr;
    bool protocolInitialised = false;
    // Job lines the running stream has completed: the stream thread counts,
    // the job panel resets, the G-code view reads.
    std::atomic<int> streamingLine { 0 };
    // Set to 0 by the G-code writers when they start, 100 at the end.
    float outputProgressPercent = -1.0f;
    int jobKind = 0;

    const std::unique_ptr<OperationsManager> operations; // owned, never null
    ToolModel toolModel;

    UnitConv deviceUnits;
    UnitConv controlUnits;
    UnitConv designUnits;

    WorkspaceProperties workspace;

    // Built before main, before the compiled-in resources may be registered:
    // they may hold the default colours until start-up loads a theme.
    Core_Theme theme; // colours the user interface
    Core_Theme workspaceTheme; // colours the design view, tools and previews
    // The look: fonts, icon sizes, style sheets and the loaded style file.
    const std::unique_ptr<Core_Style> style; // owned, never null

    QList<ArtLibrary *> artLibraries; // not owned here

    RestBridge *restBridge = nullptr;
    RestApiManagerBase *restAppApi = nullptr;
    PendantApiManager *pendantApi = nullptr;
    PerDeviceAppApiManager *perDeviceAppApi = nullptr;

    // Release mode, decided once during start-up; BuildEnvUtil reads it.
    bool releaseMode = false;
    // Set once a close has passed the streaming check; never cleared.
    bool closeRequested = false;

    QList<std::shared_ptr<OperationsLibraryFile>> operationLibraries;
};

extern Engine ENG;
