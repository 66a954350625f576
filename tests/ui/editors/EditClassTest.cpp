// Each editor's settings name the editor they belong to, and an editor made from that answer
// works with settings of the same class.
#include <gtest/gtest.h>

#include <memory>

#include "ui/editors/CheckBoxEdit.h"
#include "ui/editors/ComboBox.h"
#include "ui/editors/PopupEdit.h"
#include "ui/editors/MaskEdit.h"
#include "ui/editors/ProgressBarEdit.h"
#include "ui/editors/SpinEdit.h"
#include "ui/editors/TextEdit.h"

namespace {

// Each row pairs a settings class with the editor class its EditClass is expected to name.
TEST(EditClass, SettingsNameTheirOwnEditor) {
    struct Case {
        TClass properties;
        TClass editor;
    } cases[] = {
        {TcxCustomEditProperties::StaticClass(), TcxCustomEdit::StaticClass()},
        {TcxTextEditProperties::StaticClass(), TcxTextEdit::StaticClass()},
        {TcxMaskEditProperties::StaticClass(), TcxMaskEdit::StaticClass()},
        {TcxSpinEditProperties::StaticClass(), TcxSpinEdit::StaticClass()},
        {TcxCheckBoxProperties::StaticClass(), TcxCheckBox::StaticClass()},
        {TcxProgressBarProperties::StaticClass(), TcxProgressBar::StaticClass()},
        {TcxComboBoxProperties::StaticClass(), TcxComboBox::StaticClass()},
        {TcxPopupEditProperties::StaticClass(), TcxPopupEdit::StaticClass()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties->ClassName().c_str());
        // The settings are created through the class reference, so each row's own class is
        // instantiated.
        std::unique_ptr<TcxCustomEditProperties> properties = c.properties->Create<TcxCustomEditProperties>();
        TClass editorClass = properties->EditClass();
        ASSERT_EQ(editorClass, c.editor) << editorClass->ClassName().c_str();
        // For the base pair only the name given by EditClass is checked; no editor is made from
        // it.
        if (c.editor == TcxCustomEdit::StaticClass()) continue;
        std::unique_ptr<TcxCustomEdit> editor = editorClass->Create<TcxCustomEdit>();
        // An editor made from the named class must use settings of exactly the row's settings
        // class.
        EXPECT_EQ(editor->GetEffectiveProperties()->ClassType(), c.properties);
    }
}

} // namespace
