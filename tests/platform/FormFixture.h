#pragma once
// A test with the forms unit started and one form (not yet shown) owned by the application.
#include <gtest/gtest.h>

#include "platform/forms/Forms.h"

class TFormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FormsInitialize();
        Application->Initialize();
        form = new TForm(Application);
        form->SetBounds(40, 40, 300, 200);
    }
    void TearDown() override { FormsFinalize(); }
    TForm* form = nullptr;
};
