#pragma once

// A world for the operation editor tests: a project whose stock is 20 mm
// thick, the control units of the test, a tool picker the test answers and
// the scripted responder for boxes and dialogs.

#include "MessageResponder.h"
#include "TestSupport.h"

#include "cnc/ui/CNCOperationDialog.h"
#include "cnc/ui/CNCOperationWidget.h"
#include "cnc/ui/CNCToolPicker.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/UnitConv.h"
#include "document/Project.h"
#include "operations/Cut_Kinds.h"
#include "ui/widgets/QNumEntry.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace OstraneTest {

class OperationEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedProject = ENG.project;
        m_project.cncSetup.maxDepth = 20.0f;
        ENG.project = &m_project;
        m_savedUnits = Globs::ContUnits()->type;
        Globs::ContUnits()->SetUnits(UNITS_MM_MIN);
        m_savedPicker = CNCToolPicker::SetPicker({});
    }
    void TearDown() override
    {
        CNCToolPicker::SetPicker(m_savedPicker);
        Globs::ContUnits()->SetUnits(m_savedUnits);
        ENG.project = m_savedProject;
    }

    // The image kind belongs to the laser edition; only its code matters here.
    struct ImageOperation : Cut_Cnc {
        CutType GetCutType() const override { return Image; }
    };

    static std::unique_ptr<CutSetting> makeOp(int kind)
    {
        if (kind == CutSetting::Image)
            return std::make_unique<ImageOperation>();
        return std::unique_ptr<CutSetting>(CutSetting::fromType(CutSetting::TypeToText(kind)));
    }

    // The tool choice answers with a project tool of the given type.
    static void pickProjectTool(cncToolDef::TYPE type, float diameter)
    {
        CNCToolPicker::SetPicker([type, diameter](QWidget *, const CNCToolPicker::Request &) {
            CNCToolPicker::Choice choice;
            choice.accepted = true;
            choice.isProjectTool = true;
            choice.projectTool.type = type;
            choice.projectTool.diameterMm = diameter;
            choice.projectTool.name = QStringLiteral("Test bit");
            return choice;
        });
    }

    static void typeInto(QNumEntry *entry, const QString &text)
    {
        QLineEdit *edit = entry->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    static QStringList items(const QComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }

    static bool okEnabled(const CNCOperationDialog &dialog)
    {
        return dialog.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled();
    }

    Project m_project;
    MessageResponder m_responder;

private:
    Project *m_savedProject = nullptr;
    UNITS m_savedUnits = UNITS_MM_SEC;
    CNCToolPicker::Picker m_savedPicker;
};

} // namespace OstraneTest
