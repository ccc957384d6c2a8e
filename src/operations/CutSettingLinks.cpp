// Chains of linked operations: one primary and its dependents, kept in the
// order the operation list must respect.
#include "CutSetting.h"

#include "operations/LinkInfo.h"

#include <QDebug>

bool FindLinkInfoForType(const QList<LinkInfo> &rules, int kind, LinkInfo &out)
{
    for (auto it = rules.crbegin(); it != rules.crend(); ++it) {
        if (it->type == kind) {
            out = *it;
            return true;
        }
    }
    return false;
}

namespace {

// A chain walk never takes more steps than this; a corrupted chain that
// loops stops here instead of hanging.
constexpr int kMaxChainSteps = 100000;

} // namespace

CutSetting *CutSetting::GetPrimaryLink() const
{
    if (!IsLinked())
        return nullptr;
    if (isPrimary)
        return const_cast<CutSetting *>(this);
    int steps = 0;
    for (CutSetting *p = prevLink; p && p != this && steps < kMaxChainSteps;
         p = p->prevLink, ++steps) {
        if (p->isPrimary)
            return p;
    }
    steps = 0;
    for (CutSetting *n = nextLink; n && n != this && steps < kMaxChainSteps;
         n = n->nextLink, ++steps) {
        if (n->isPrimary)
            return n;
    }
    return nullptr;
}

QList<CutSetting *> CutSetting::GetAllLinked() const
{
    QList<CutSetting *> all;
    int steps = 0;
    for (CutSetting *p = prevLink; p && p != this && steps < kMaxChainSteps;
         p = p->prevLink, ++steps)
        all.append(p);
    steps = 0;
    for (CutSetting *n = nextLink; n && n != this && steps < kMaxChainSteps;
         n = n->nextLink, ++steps)
        all.append(n);
    return all;
}

void CutSetting::UnlinkDependent()
{
    if (!IsLinked()) {
        prevLink = nullptr;
        nextLink = nullptr;
        return;
    }
    CutSetting *primary = GetPrimaryLink();
    if (prevLink)
        prevLink->nextLink = nextLink;
    if (nextLink)
        nextLink->prevLink = prevLink;
    prevLink = nullptr;
    nextLink = nullptr;
    if (primary && !primary->IsLinked())
        primary->isPrimary = false;
}

void CutSetting::InsertBefore(CutSetting *op)
{
    if (!op || op == this)
        return;
    op->prevLink = prevLink;
    op->nextLink = this;
    if (prevLink)
        prevLink->nextLink = op;
    prevLink = op;
}

void CutSetting::InsertAfter(CutSetting *op)
{
    if (!op || op == this)
        return;
    op->nextLink = nextLink;
    op->prevLink = this;
    if (nextLink)
        nextLink->prevLink = op;
    nextLink = op;
}

void CutSetting::PrependLinked(CutSetting *op) { InsertBefore(op); }

void CutSetting::AppendLinked(CutSetting *op) { InsertAfter(op); }

bool CutSetting::LinkDependentOp(CutSetting *dependent)
{
    if (!dependent || dependent == this)
        return false;
    qDebug() << "Linking" << dependent->GetTypeAsText() << "to" << GetTypeAsText();
    LinkInfo rule;
    if (!FindLinkInfoForType(AllowedLinkInfo(), dependent->GetCutType(), rule))
        return false;
    // A dependent already in a chain leaves it first, so no chain forks.
    dependent->UnlinkDependent();
    if (rule.prepend) {
        InsertBefore(dependent);
        qDebug() << "  Prepended";
    } else {
        InsertAfter(dependent);
        qDebug() << "  Appended";
    }
    dependent->SortLinks();
    return true;
}

void CutSetting::SortLinks()
{
    CutSetting *primary = GetPrimaryLink();
    if (!primary)
        return;
    LinkInfo rule;
    if (FindLinkInfoForType(primary->AllowedLinkInfo(), GetCutType(), rule) && rule.allowMultiple
        && rule.sortByTool)
        primary->SortLinks(rule);
}

void CutSetting::SortLinks(const LinkInfo &rule)
{
    if (!rule.allowMultiple || !rule.sortByTool)
        return;
    if (!prevLink)
        sortLinks_internal(true);
    else if (nextLink)
        sortLinks_internal(false);
    qDebug() << "-- Sorted --";
    const CutSetting *head = this;
    int steps = 0;
    while (head->prevLink && steps++ < kMaxChainSteps)
        head = head->prevLink;
    steps = 0;
    for (const CutSetting *m = head; m && steps < kMaxChainSteps; m = m->nextLink, ++steps)
        qDebug() << m->GetTypeAsText() << m->tool.diameterMm;
    qDebug() << "-----";
}

void CutSetting::sortLinks_internal(bool forward)
{
    for (int pass = 0; pass < kMaxChainSteps; ++pass) {
        bool moved = false;
        CutSetting *p = forward ? nextLink : prevLink;
        int steps = 0;
        while (p && steps++ < kMaxChainSteps) {
            CutSetting *q = forward ? p->nextLink : p->prevLink;
            if (!q)
                break;
            if (forward && p->tool.diameterMm < q->tool.diameterMm) {
                q->UnlinkDependent();
                p->InsertBefore(q);
                moved = true;
            } else if (!forward && p->tool.diameterMm > q->tool.diameterMm) {
                q->UnlinkDependent();
                p->InsertAfter(q);
                moved = true;
            } else {
                p = q;
            }
        }
        if (!moved)
            return;
    }
}

CutSetting *CutSetting::GetPropertySource(const QString &name)
{
    CutSetting *primary = GetPrimaryLink();
    if (!primary)
        return this;
    LinkInfo rule;
    if (FindLinkInfoForType(primary->AllowedLinkInfo(), GetCutType(), rule)
        && rule.linkedProperties.contains(name))
        return primary;
    return this;
}

bool CutSetting::ForceSameShapes() const
{
    const CutSetting *primary = GetPrimaryLink();
    if (!primary)
        return false;
    const CutSetting *partner = primary->prevLink ? primary->prevLink : primary->nextLink;
    if (!partner)
        return false;
    LinkInfo rule;
    return FindLinkInfoForType(primary->AllowedLinkInfo(), partner->GetCutType(), rule)
        && rule.sameShapes;
}

namespace LinkedCuts {

bool OrderAllowed(CutSetting *first, CutSetting *second)
{
    if (!first || !second)
        return false;
    CutSetting *primary = first->GetPrimaryLink();
    if (!primary)
        return true;
    if (second->GetPrimaryLink() != primary)
        return true;
    int steps = 0;
    for (CutSetting *n = first->nextLink; n && n != first && steps < 100000;
         n = n->nextLink, ++steps) {
        if (n == second)
            return true;
    }
    return false;
}

} // namespace LinkedCuts
