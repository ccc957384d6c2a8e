#pragma once

#include "operations/DataProperty.h"
#include "operations/cncToolDef.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>

class QXmlStreamReader;
class QXmlStreamWriter;
class Shape;
struct LinkInfo;

// One operation (a "cut setting"): what the machine does with the shapes the
// operations manager links to it. The root of every operation kind; the kinds
// derive from it through Cut_Cnc. Operations are owned by the operations
// manager; they do not store their shapes, only the shape numbers read from
// a file until the document reader turns them into links. Operations may be
// chained (prevLink/nextLink, not owned) behind one primary.
class CutSetting {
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

    using MetaCallback = std::function<void(const QString &, const QVariant &)>;

    CutSetting();
    // Copies the settings, not the links, messages or shape numbers.
    CutSetting(const CutSetting &other);
    CutSetting &operator=(const CutSetting &other);
    // Leaves the chain first, so no neighbour keeps a pointer to it.
    virtual ~CutSetting();

    virtual void WriteTo(QXmlStreamWriter &writer) const;
    virtual void WriteTo(QJsonObject &object, bool unused = false) const;
    virtual bool IsTool() const { return false; }
    virtual bool IsFilled() const { return GetCutType() == Pocket; }
    virtual bool IsScanVector() const { return false; }
    virtual bool IsOffsetVector() const { return false; }
    virtual bool IsCut() const { return GetCutType() == Profile; }
    virtual bool IsImage() const { return GetCutType() == Image; }
    virtual bool IsProfile() const { return GetCutType() == Profile; }
    virtual bool IsPocket() const { return GetCutType() == Pocket; }
    virtual bool IsRestPocket() const { return GetCutType() == RestPocket; }
    virtual bool IsDrill() const { return GetCutType() == Drill; }
    virtual float GetFeedRate() const { return 10.0f; }
    virtual void Reset();
    // A new object of this operation's class carrying its settings; the
    // caller owns it and it is registered nowhere.
    virtual CutSetting *Copy() const;
    // Copies only from an operation of exactly this kind; false otherwise.
    virtual bool TypedCopyFrom(const CutSetting *other);
    virtual void UpdateStartAndFinalDepthsForStock(float stockHeight);
    virtual const OperationSchema &GetSchema() const;
    virtual CutType GetCutType() const { return NoKind; }
    // Distance from a shape's outline to the tool centre's path, positive
    // outwards; framing grows or shrinks the shapes' outline by it.
    virtual float GetFrameOutlineOffset() const { return 0.0f; }
    virtual void FilterShapes(QList<Shape *> &shapes) const;
    virtual bool CutsAtShapeCenter() const { return false; }
    virtual void ParseMeta(const QString &key, const QVariant &value);
    virtual void ParseMeta(const QMap<QString, QVariant> &map);
    virtual void SerializeMeta(const MetaCallback &callback) const;
    virtual void SerializeMeta(QMap<QString, QVariant> &map) const;
    virtual QList<LinkInfo> AllowedLinkInfo() const;
    // Drops the cached toolpath; only the CNC kinds hold one.
    virtual void Uncache() { }
    // Messages of settings that would hang or exhaust toolpath generation
    // (a zero step, a zero pass depth, a step-over wider than the tool);
    // empty when the operation can be generated. Stored values are kept.
    virtual QStringList ValidateForGeneration() const;

    // Copies output flags, colour, vacuum, coolant and the tool.
    void PartialCopy(const CutSetting &other);
    // As operator= without the primary flag.
    void CopyFrom(const CutSetting &other);
    QList<int> WhatChanged(const CutSetting &other) const;

    // Kind names: the stored type name, the translated display name.
    static QString TypeToText(int code);
    static QString TypeToName(int code);
    QString GetTypeAsText() const { return TypeToText(GetCutType()); }
    // A new operation of the kind named (case-sensitive), or null.
    static CutSetting *fromType(const QString &typeName);

    bool CanHaveTabs() const;
    bool tabsEnabled() const;
    void ForceTabState(bool on);
    void UpdateTabStateFromSub() { }
    void MakeSimple() { }
    void InitTabPreview(bool) { tabsDirty = true; }
    void EndTabPreview() { }

    // The linked shapes' "OpIndex" numbers, ascending, space-separated.
    QString GetShapeList() const;
    void SetShapeList(const QString &text);

    // Removes bitmap shapes when any other shape is present.
    static void DropBitmapsWhenBoundaryPresent(QList<Shape *> &shapes);

    // XML, JSON and meta forms.
    // Reads one "Operation" element; with op null it creates the operation
    // and registers it with the operations manager (an unknown type skips the
    // element). Returns the operation read into, or null.
    static CutSetting *ReadFrom(QXmlStreamReader &reader, CutSetting *op = nullptr);
    QJsonObject toJson(bool withShapes) const;
    static CutSetting *fromJson(const QJsonObject &object);
    static CutSetting *InstanceMeta(const QMap<QString, QVariant> &map);

    // Chains.
    void SetPrevLink(CutSetting *op) { prevLink = op; }
    void SetNextLink(CutSetting *op) { nextLink = op; }
    CutSetting *GetPrevLink() const { return prevLink; }
    CutSetting *GetNextLink() const { return nextLink; }
    bool IsLinked() const { return prevLink || nextLink; }
    CutSetting *GetPrimaryLink() const;
    QList<CutSetting *> GetAllLinked() const;
    void UnlinkDependent();
    bool LinkDependentOp(CutSetting *dependent);
    void PrependLinked(CutSetting *op);
    void AppendLinked(CutSetting *op);
    void SortLinks();
    void SortLinks(const LinkInfo &rule);
    void sortLinks_internal(bool forward);
    CutSetting *GetPropertySource(const QString &name);
    bool ForceSameShapes() const;

    QStringList warnings;
    QStringList errors;
    bool messagesAdded = false;
    bool isPrimary = false;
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
    CutSetting *prevLink = nullptr;
    CutSetting *nextLink = nullptr;
    QList<int32_t> shapeIds;
    // When doAutoUseLayer is on, the operation also takes every shape on
    // layer autoUseLayer (0 to 31). Cut_Cnc's fields; kept here because the
    // operations manager asks any operation.
    bool doAutoUseLayer = false;
    uint8_t autoUseLayer = 0;

protected:
    void ResetBase();
    // Inserts op between this operation and its neighbour on one side.
    void InsertBefore(CutSetting *op);
    void InsertAfter(CutSetting *op);
};

// The laser edition's image dither modes; this edition only needs their names.
enum DitherMode : int32_t {
    Dither_Threshold = 0,
    Dither_Ordered,
    Dither_Atkinson,
    Dither_Dithered,
    Dither_Stucki,
    Dither_Jarvis,
    Dither_Newsprint,
    Dither_Halftone,
    Dither_Sketch,
    Dither_Grayscale,
    Dither_3DSlice,
    Dither_DotMode,
    Dither_Hacktone,
};

// "Threshold" ... "Hacktone"; empty for another mode.
QString DitherModeToString(DitherMode mode);
// Case-sensitive; an unknown name gives Threshold.
DitherMode DitherModeFromString(const QString &name);

// Ordering rules of chained operations in the operation list.
namespace LinkedCuts {
// Whether first may be placed before second.
bool OrderAllowed(CutSetting *first, CutSetting *second);
} // namespace LinkedCuts

// Codecs of the two composite field types (a tool element, a "Tabs" element).
struct CNCTabs;

template<> struct FieldCodec<cncToolDef> {
    static cncToolDef Fresh() { return cncToolDef(); }
    static Core_OperationFields::FieldLimits DefaultLimits() { return {}; }
    static void WriteXml(QXmlStreamWriter &w, const QString &key, const cncToolDef &v);
    static Core_OperationFields::Conversion ReadXml(QXmlStreamReader &r, cncToolDef &v,
                                                    const Core_OperationFields::FieldLimits &);
    static QJsonValue ToJson(const cncToolDef &v);
    static Core_OperationFields::Conversion FromJson(const QJsonValue &j, cncToolDef &v,
                                                     const Core_OperationFields::FieldLimits &);
    static QVariant ToVariant(const cncToolDef &v);
    static Core_OperationFields::Conversion FromVariant(const QVariant &q, cncToolDef &v,
                                                        const Core_OperationFields::FieldLimits &);
};
