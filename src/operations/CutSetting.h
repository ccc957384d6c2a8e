#pragma once

#include "operations/cncToolDef.h"

#include <QColor>
#include <QString>

#include <cstdint>

// One operation (a "cut setting"): what the machine does with the shapes the
// operations manager links to it. The root of every operation kind; the kinds
// derive from it (through Cut_Cnc in this edition). Operations are owned by
// the operations manager; they do not store their shapes.
class CutSetting
{
public:
    // Kind codes; 21 is a plain setting without a kind.
    enum CutType : int32_t {
        Profile = 0,
        Pocket = 1,
        RestPocket = 2,
        Drill = 3,
        DogBoneSlot = 4,
        Chamfer = 5,
        FemalePocket = 6,
        MaleInlay = 7,
        Flute = 8,
        Surfacing = 9,
        Face = 10,
        Bore = 11,
        Relief = 12,
        Roughing = 13,
        Texturing = 14,
        VCarve = 15,
        VCarveClear = 16,
        VCarveInlayPlug = 17,
        VCarveInlayPocket = 18,
        Image = 19,
        ThreadMilling = 20,
        NoKind = 21,
    };

    CutSetting();
    CutSetting(const CutSetting &) = delete;
    CutSetting &operator=(const CutSetting &) = delete;
    virtual ~CutSetting();

    virtual CutType GetCutType() const { return NoKind; }
    // Drops the cached toolpath so it is generated again; the CNC kinds hold
    // one, a plain setting has nothing to drop.
    virtual void Uncache() { }

    // The persistent type name of a kind code ("V-Carving" for 15); empty
    // outside 0 to 20.
    static QString TypeToText(int code);
    QString GetTypeAsText() const { return TypeToText(GetCutType()); }

    QString name;
    cncToolDef tool; // the tool the operation cuts with, owned by value
    int32_t priority = 0; // output order; -1 once no shape uses the operation
    int32_t refCount = 0; // shape references, kept by Shape::UpdateRefCounts
    // The laser edition's second output flag; the frame computations require
    // it besides doOutput (unless forced). Nothing here clears it.
    bool toolOutput = true;
    bool doOutput = true; // generated, framed and sent
    QColor paintColor = QColor(255, 255, 255);
    bool vacuum = false;
    bool coolant = false;
    // The tabs of this operation's shapes must be validated again.
    bool tabsDirty = false;
    // When doAutoUseLayer is on, the operation also takes every shape on
    // layer autoUseLayer (0 to 31).
    bool doAutoUseLayer = false;
    uint8_t autoUseLayer = 0;
};
