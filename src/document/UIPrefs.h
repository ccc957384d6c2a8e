#pragma once

#include "core/Rect2.h"
#include "core/CutOrigin.h"

#include <cstdint>

class QXmlStreamReader;
class QXmlStreamWriter;

// A project's own cut-order optimisation and job-origin settings ("UIPrefs"
// element). Defaults come from the application preferences; the job origin
// and the two selection flags are passed on to them when set, so project
// and application stay in step.
class UIPrefs {
public:
    UIPrefs();
    UIPrefs(const UIPrefs &other);
    UIPrefs &operator=(const UIPrefs &other);

    // The two selection flags compare this record's value with the other's
    // effective one (on whenever the application preference is on).
    bool operator==(const UIPrefs &other) const;

    // Children of the element the caller opened; true.
    bool WriteTo(QXmlStreamWriter &writer) const;
    // Children of the element the reader stands on, in any order; true.
    bool ReadFrom(QXmlStreamReader &reader);

    CUT_ORIGIN CutOrigin() const { return CUT_ORIGIN(m_cutOrigin); }
    ALIGN_H AlignH() const { return ALIGN_H(m_alignH); }
    ALIGN_V AlignV() const { return ALIGN_V(m_alignV); }
    void CutOrigin(CUT_ORIGIN value);
    void AlignH(ALIGN_H value);
    void AlignV(ALIGN_V value);
    bool Optimize_CutSelected() const;
    bool Optimize_UseSelectedOrigin() const;
    void Optimize_CutSelected(bool value);
    void Optimize_UseSelectedOrigin(bool value);

    int32_t Optimize_ByLayer = 0;
    int32_t Optimize_ByGroup = 0;
    int32_t Optimize_ByPriority = 0;
    int32_t Optimize_WhichDirection = 0;
    bool Optimize_InnerToOuter = false;
    bool Optimize_ByDirection = false;
    bool Optimize_ReduceTravel = false;
    bool Optimize_HideBacklash = false;
    bool Optimize_ReduceDirChanges = false;
    bool Optimize_ChooseCorners = false;
    bool Optimize_AllowReverse = false;
    bool Optimize_RemoveOverlaps = false;
    bool Optimize_OptimalEntryPoint = false;
    float Optimize_OverlapDist = 0.0f;

private:
    void copyFrom(const UIPrefs &other);

    bool m_cutSelected = false;
    bool m_useSelectedOrigin = false;
    int32_t m_cutOrigin = 0;
    int32_t m_alignH = 0;
    int32_t m_alignV = 0;
};
