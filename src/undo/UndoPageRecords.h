#pragma once

#include "undo/UndoNode.h"

#include "document/Project.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Shape;

// Records of the page structure: add, switch, duplicate, import, move,
// remove and rename pages, move shapes to another page, spread nesting
// results over new pages. A record that holds a page owns it and its shapes
// until it gives it back. Without an open project every step does nothing.

// The page and selection to return to, taken when a record is built (after
// pending edits are committed).
class UndoPageRecord : public UndoNode {
public:
    // Lets the active tool and a field being edited finish first; set by the
    // main window.
    static std::function<void()> s_commitPendingEdits;

protected:
    UndoPageRecord();
    // Clears the selection, or gives back the one recorded.
    static void clearSelection();
    void restoreSelection() const;
    static void pagesChanged();

    int m_previousPage = 0;
    QList<Shape *> m_previousSelection;
};

// Deletes a held page with its shapes.
void UndoPageRecords_DeletePage(Project::czPage &page);

class UndoAddPage : public UndoPageRecord {
public:
    // Appends a page (index negative) or inserts one at index.
    explicit UndoAddPage(int index = -1);
    ~UndoAddPage() override;
    QString GetName() const override { return QStringLiteral("Add Page"); }
    void Undo() override;
    void Redo() override;

private:
    int m_requested;
    int m_index = -1;
    Project::czPage m_held;
};

class UndoChangePage : public UndoPageRecord {
public:
    explicit UndoChangePage(int page);
    QString GetName() const override { return QStringLiteral("Change Page"); }
    void Undo() override;
    void Redo() override;

private:
    int m_page;
};

class UndoDuplicatePage : public UndoPageRecord {
public:
    explicit UndoDuplicatePage(int source);
    ~UndoDuplicatePage() override;
    QString GetName() const override { return QStringLiteral("Duplicate Page"); }
    void Undo() override;
    void Redo() override;

private:
    int m_source;
    int m_index = -1;
    Project::czPage m_held;
};

// Inserts the pages of another project; an empty current page is replaced.
class UndoImportPages : public UndoPageRecord {
public:
    // Takes over the pages.
    explicit UndoImportPages(const QList<Project::czPage> &pages);
    ~UndoImportPages() override;
    QString GetName() const override { return QStringLiteral("Import Pages"); }
    UndoNodeType GetType() const override { return UndoType_ImportPages; }
    void Undo() override;
    void Redo() override;

private:
    QList<Project::czPage> m_pages;
    int m_count;
    int m_insertAt = -1;
    bool m_replaceEmpty = false;
    int m_emptyIndex = -1;
    Project::czPage m_empty;
    bool m_holdsPages = true;
};

// Moves a page; a drag through several places merges into one step.
class UndoMovePage : public UndoNode {
public:
    UndoMovePage(int from, int to);
    QString GetName() const override { return QStringLiteral("Move Page"); }
    UndoNodeType GetType() const override { return UndoType_MovePage; }
    void Undo() override;
    void Redo() override;
    bool MergeWith(UndoNode *previous) override;

private:
    int m_from, m_to;
};

class UndoRemovePage : public UndoPageRecord {
public:
    explicit UndoRemovePage(int index);
    ~UndoRemovePage() override;
    QString GetName() const override { return QStringLiteral("Remove Page"); }
    void Undo() override;
    void Redo() override;

private:
    int m_index;
    Project::czPage m_held;
};

class UndoRenamePage : public UndoNode {
public:
    UndoRenamePage(int index, const QString &name);
    QString GetName() const override { return QStringLiteral("Rename Page"); }
    void Undo() override;
    void Redo() override;

private:
    void apply(const QString &name);

    int m_index;
    QString m_old;
    QString m_new;
};

// Moves the selected shapes' roots (and arrays of moving sources) to the
// end of another page; undo puts them back in their old order.
class UndoMoveShapesToPage : public UndoNode {
public:
    UndoMoveShapesToPage(const QList<Shape *> &shapes, int targetPage);
    QString GetName() const override { return QStringLiteral("Move to Page"); }
    UndoNodeType GetType() const override { return UndoType_MoveShapesToPage; }
    void Undo() override;
    void Redo() override;

    static QSet<Shape *> MovingRoots(const QList<Shape *> &shapes);
    // No link (text path, crop boundary, array source) may cross between
    // moving and staying shapes.
    static bool CanMove(const QList<Shape *> &shapes);
    bool PagesValid() const;
    // The status text when CanMove refuses.
    static QString RefusalText();

private:
    int m_source = 0;
    int m_target;
    QList<Shape *> m_moved;
    QList<Shape *> m_predecessors;
    QList<Shape *> m_selection;
};

// One new page of a nesting result.
struct PageNestData {
    PageNestData() = default;
    PageNestData(PageNestData &&) = default;
    PageNestData &operator=(PageNestData &&) = default;

    std::unique_ptr<Shape> container; // goes first on the page
    QList<Shape *> shapes; // roots that move to the page
    QString name; // empty: the default name
    int pageIndex = -1;
    bool hadContainer = false;

    // The distinct roots of shapes, in order of first appearance.
    static QList<Shape *> rootShapes(const QList<Shape *> &shapes);
};

class UndoNestToPages : public UndoPageRecord {
public:
    explicit UndoNestToPages(std::vector<PageNestData> pages);
    QString GetName() const override { return QStringLiteral("NestToPages"); }
    UndoNodeType GetType() const override { return UndoType_NestToPages; }
    void Undo() override;
    void Redo() override;

private:
    std::vector<PageNestData> m_pages;
    bool m_applied = false;
};
