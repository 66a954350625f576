/*
 * Defines each VZ_EDITOR_STRINGS entry, then adds every entry as the cxEditor group of the
 * resource-string repository on initialize and removes that group on finalize.
 */
#include "ui/editors/framework/EditorStrings.h"

VZ_EDITOR_STRINGS(VZ_DEFINE_RES_STRING)

const char* const EditorStringsGroup = "cxEditor";

namespace {
void FillEditorStrings(TdxProductResourceStrings* product) {
    VZ_EDITOR_STRINGS(VZ_ADD_RES_STRING)
}
} // namespace

void EditorStringsInitialize() {
    GetResourceStringsRepository()->AddProduct(EditorStringsGroup, FillEditorStrings);
}

void EditorStringsFinalize() {
    GetResourceStringsRepository()->RemoveProduct(EditorStringsGroup);
}
