#pragma once

#include "controls/TComboBox.h"
#include "forms/TApplication.h"
#include "forms/TForm.h"

// One editable drop-down combo box with a sample text and sample items; all
// its behaviour is the combo box's own.
class TForm1 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TComboBox* ComboBox1 MEMBER ComboBox1)
public:
    using TForm::TForm;

    TComboBox* ComboBox1 = nullptr;
};

extern TForm1* Form1;
