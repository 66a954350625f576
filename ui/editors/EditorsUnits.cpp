/*
 * Lists the editors' units with their numbers and the functions that set up and tear down each
 * one's shared state.
 */
#include "ui/editors/EditorsUnits.h"

#include "ui/editors/CheckBox.h"
#include "ui/editors/ComboBox.h"
#include "ui/editors/MaskEditProperties.h"
#include "ui/editors/ProgressBar.h"
#include "ui/editors/SpinEditProperties.h"
#include "ui/editors/TextEditProperties.h"

// Each entry pairs a unit name and number with its initialize and finalize functions, and null
// stands for nothing to run.
std::vector<UnitEntry> EditorsUnits() {
    // The standard mask and the mask expressions keep no state between uses.
    return {
        {"cxTextEdit", 100, TextEditInitialize, TextEditFinalize},
        {"cxStandardMask", 101, nullptr, nullptr},
        {"cxRegExpr", 102, nullptr, nullptr},
        {"cxMaskEdit", 103, MaskEditInitialize, MaskEditFinalize},
        {"cxSpinEdit", 104, SpinEditUnitInitialize, SpinEditUnitFinalize},
        {"cxDropDownEdit", 105, ComboBoxUnitInitialize, ComboBoxUnitFinalize},
        {"cxCheckBox", 106, CheckBoxUnitInitialize, CheckBoxUnitFinalize},
        {"cxProgressBar", 107, ProgressBarUnitInitialize, ProgressBarUnitFinalize},
    };
}
