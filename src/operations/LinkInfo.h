#pragma once

#include "operations/CutSetting.h"

#include <QList>
#include <QStringList>

// One rule of a primary operation kind: which kind of dependent it admits,
// where the dependent goes in the chain, and which fields it takes from the
// primary.
struct LinkInfo {
    CutSetting::CutType type = CutSetting::NoKind;
    bool allowMultiple = false; // with sortByTool, the chain is kept sorted
    bool prepend = true; // a new dependent goes before (true) or after the primary
    bool sortByTool = false; // largest tool first
    bool sameShapes = true; // the dependent uses exactly the primary's shapes
    QStringList linkedProperties;
};

// Copies the last rule for kind into out; false (out unchanged) when none.
bool FindLinkInfoForType(const QList<LinkInfo> &rules, int kind, LinkInfo &out);
