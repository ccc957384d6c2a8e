#include "UIPrefs.h"

#include "Core_ProjectXml.h"

#include "settings/Preferences.h"
#include "core/Globs.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

UIPrefs::UIPrefs()
{
    Preferences *prefs = Globs::Prefs();
    if (!prefs)
        return;
    Optimize_ByLayer = prefs->Optimize_ByLayer;
    Optimize_ByGroup = prefs->Optimize_ByGroup;
    Optimize_ByPriority = prefs->Optimize_ByPriority;
    Optimize_WhichDirection = prefs->Optimize_WhichDirection;
    Optimize_InnerToOuter = prefs->Optimize_InnerToOuter;
    Optimize_ByDirection = prefs->Optimize_ByDirection;
    Optimize_ReduceTravel = prefs->Optimize_ReduceTravel;
    Optimize_HideBacklash = prefs->Optimize_HideBacklash;
    Optimize_ReduceDirChanges = prefs->Optimize_ReduceDirChanges;
    Optimize_ChooseCorners = prefs->Optimize_ChooseCorners;
    Optimize_AllowReverse = prefs->Optimize_AllowReverse;
    Optimize_RemoveOverlaps = prefs->Optimize_RemoveOverlaps;
    Optimize_OptimalEntryPoint = prefs->Optimize_OptimalEntryPoint;
    Optimize_OverlapDist = prefs->Optimize_OverlapDist;
    m_cutSelected = prefs->Optimize_CutSelected;
    m_useSelectedOrigin = prefs->Optimize_UseSelectedOrigin;
    m_cutOrigin = prefs->CutOrigin();
    m_alignH = prefs->AlignH();
    m_alignV = prefs->AlignV();
}

UIPrefs::UIPrefs(const UIPrefs &other) { copyFrom(other); }

UIPrefs &UIPrefs::operator=(const UIPrefs &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

void UIPrefs::copyFrom(const UIPrefs &o)
{
    Optimize_ByLayer = o.Optimize_ByLayer;
    Optimize_ByGroup = o.Optimize_ByGroup;
    Optimize_ByPriority = o.Optimize_ByPriority;
    Optimize_WhichDirection = o.Optimize_WhichDirection;
    Optimize_InnerToOuter = o.Optimize_InnerToOuter;
    Optimize_ByDirection = o.Optimize_ByDirection;
    Optimize_ReduceTravel = o.Optimize_ReduceTravel;
    Optimize_HideBacklash = o.Optimize_HideBacklash;
    Optimize_ReduceDirChanges = o.Optimize_ReduceDirChanges;
    Optimize_ChooseCorners = o.Optimize_ChooseCorners;
    Optimize_AllowReverse = o.Optimize_AllowReverse;
    Optimize_RemoveOverlaps = o.Optimize_RemoveOverlaps;
    Optimize_OptimalEntryPoint = o.Optimize_OptimalEntryPoint;
    Optimize_OverlapDist = o.Optimize_OverlapDist;
    m_cutSelected = o.Optimize_CutSelected();
    m_useSelectedOrigin = o.Optimize_UseSelectedOrigin();
    m_cutOrigin = o.m_cutOrigin;
    m_alignH = o.m_alignH;
    m_alignV = o.m_alignV;
}

bool UIPrefs::operator==(const UIPrefs &o) const
{
    const bool floatsEqual = !std::isnan(Optimize_OverlapDist)
        && !std::isnan(o.Optimize_OverlapDist) && Optimize_OverlapDist == o.Optimize_OverlapDist;
    return Optimize_ByLayer == o.Optimize_ByLayer && Optimize_ByGroup == o.Optimize_ByGroup
        && Optimize_ByPriority == o.Optimize_ByPriority
        && Optimize_WhichDirection == o.Optimize_WhichDirection
        && Optimize_InnerToOuter == o.Optimize_InnerToOuter
        && Optimize_ByDirection == o.Optimize_ByDirection
        && Optimize_ReduceTravel == o.Optimize_ReduceTravel
        && Optimize_HideBacklash == o.Optimize_HideBacklash
        && Optimize_ReduceDirChanges == o.Optimize_ReduceDirChanges
        && Optimize_ChooseCorners == o.Optimize_ChooseCorners
        && Optimize_AllowReverse == o.Optimize_AllowReverse
        && Optimize_RemoveOverlaps == o.Optimize_RemoveOverlaps
        && Optimize_OptimalEntryPoint == o.Optimize_OptimalEntryPoint && floatsEqual
        && m_cutSelected == o.Optimize_CutSelected()
        && m_useSelectedOrigin == o.Optimize_UseSelectedOrigin() && m_cutOrigin == o.m_cutOrigin
        && m_alignH == o.m_alignH && m_alignV == o.m_alignV;
}

void UIPrefs::CutOrigin(CUT_ORIGIN value)
{
    m_cutOrigin = value;
    if (Preferences *prefs = Globs::Prefs())
        prefs->CutOrigin(value);
}

void UIPrefs::AlignH(ALIGN_H value)
{
    m_alignH = value;
    if (Preferences *prefs = Globs::Prefs())
        prefs->AlignH(value);
}

void UIPrefs::AlignV(ALIGN_V value)
{
    m_alignV = value;
    if (Preferences *prefs = Globs::Prefs())
        prefs->AlignV(value);
}

bool UIPrefs::Optimize_CutSelected() const
{
    const Preferences *prefs = Globs::Prefs();
    return (prefs && prefs->Optimize_CutSelected) || m_cutSelected;
}

bool UIPrefs::Optimize_UseSelectedOrigin() const
{
    const Preferences *prefs = Globs::Prefs();
    return (prefs && prefs->Optimize_UseSelectedOrigin) || m_useSelectedOrigin;
}

void UIPrefs::Optimize_CutSelected(bool value)
{
    m_cutSelected = value;
    if (Preferences *prefs = Globs::Prefs())
        prefs->Optimize_CutSelected = value;
}

void UIPrefs::Optimize_UseSelectedOrigin(bool value)
{
    m_useSelectedOrigin = value;
    if (Preferences *prefs = Globs::Prefs())
        prefs->Optimize_UseSelectedOrigin = value;
}

bool UIPrefs::WriteTo(QXmlStreamWriter &writer) const
{
    using Core_ProjectXml::WriteValue;
    const Preferences *prefs = Globs::Prefs();
    if (prefs && prefs->SaveSelectionPrefsToProject) {
        WriteValue(writer, "Optimize_CutSelected", m_cutSelected);
        WriteValue(writer, "Optimize_UseSelectedOrigin", m_useSelectedOrigin);
    }
    if (prefs && prefs->SaveJobOriginPrefsToProject) {
        WriteValue(writer, "CutOrigin", m_cutOrigin);
        WriteValue(writer, "AlignH", m_alignH);
        WriteValue(writer, "AlignV", m_alignV);
    }
    WriteValue(writer, "Optimize_ByLayer", Optimize_ByLayer);
    WriteValue(writer, "Optimize_ByGroup", Optimize_ByGroup);
    WriteValue(writer, "Optimize_ByPriority", Optimize_ByPriority);
    WriteValue(writer, "Optimize_WhichDirection", Optimize_WhichDirection);
    WriteValue(writer, "Optimize_InnerToOuter", Optimize_InnerToOuter);
    WriteValue(writer, "Optimize_ByDirection", Optimize_ByDirection);
    WriteValue(writer, "Optimize_ReduceTravel", Optimize_ReduceTravel);
    WriteValue(writer, "Optimize_HideBacklash", Optimize_HideBacklash);
    WriteValue(writer, "Optimize_ReduceDirChanges", Optimize_ReduceDirChanges);
    WriteValue(writer, "Optimize_ChooseCorners", Optimize_ChooseCorners);
    WriteValue(writer, "Optimize_AllowReverse", Optimize_AllowReverse);
    WriteValue(writer, "Optimize_RemoveOverlaps", Optimize_RemoveOverlaps);
    WriteValue(writer, "Optimize_OptimalEntryPoint", Optimize_OptimalEntryPoint);
    WriteValue(writer, "Optimize_OverlapDist", Optimize_OverlapDist);
    return true;
}

bool UIPrefs::ReadFrom(QXmlStreamReader &reader)
{
    using Core_ProjectXml::ReadValue;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"CutOrigin" || name == u"AlignH" || name == u"AlignV") {
            // Unreadable job-origin values become 0 and still reach the preferences.
            int32_t value = 0;
            const bool isOrigin = name == u"CutOrigin";
            const bool isH = name == u"AlignH";
            if (!ReadValue(reader, value))
                value = 0;
            if (isOrigin)
                CutOrigin(CUT_ORIGIN(value));
            else if (isH)
                AlignH(ALIGN_H(value));
            else
                AlignV(ALIGN_V(value));
        } else if (name == u"Optimize_CutSelected") {
            bool value = m_cutSelected;
            ReadValue(reader, value);
            m_cutSelected = value;
        } else if (name == u"Optimize_UseSelectedOrigin") {
            bool value = m_useSelectedOrigin;
            ReadValue(reader, value);
            m_useSelectedOrigin = value;
        } else if (name == u"Optimize_ByLayer") {
            ReadValue(reader, Optimize_ByLayer);
        } else if (name == u"Optimize_ByGroup") {
            ReadValue(reader, Optimize_ByGroup);
        } else if (name == u"Optimize_ByPriority") {
            ReadValue(reader, Optimize_ByPriority);
        } else if (name == u"Optimize_WhichDirection") {
            ReadValue(reader, Optimize_WhichDirection);
        } else if (name == u"Optimize_InnerToOuter") {
            ReadValue(reader, Optimize_InnerToOuter);
        } else if (name == u"Optimize_ByDirection") {
            ReadValue(reader, Optimize_ByDirection);
        } else if (name == u"Optimize_ReduceTravel") {
            ReadValue(reader, Optimize_ReduceTravel);
        } else if (name == u"Optimize_HideBacklash") {
            ReadValue(reader, Optimize_HideBacklash);
        } else if (name == u"Optimize_ReduceDirChanges") {
            ReadValue(reader, Optimize_ReduceDirChanges);
        } else if (name == u"Optimize_ChooseCorners") {
            ReadValue(reader, Optimize_ChooseCorners);
        } else if (name == u"Optimize_AllowReverse") {
            ReadValue(reader, Optimize_AllowReverse);
        } else if (name == u"Optimize_RemoveOverlaps") {
            ReadValue(reader, Optimize_RemoveOverlaps);
        } else if (name == u"Optimize_OptimalEntryPoint") {
            ReadValue(reader, Optimize_OptimalEntryPoint);
        } else if (name == u"Optimize_OverlapDist") {
            ReadValue(reader, Optimize_OverlapDist);
        } else {
            reader.skipCurrentElement();
        }
    }
    return true;
}
