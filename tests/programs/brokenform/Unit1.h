#pragma once

#include "forms/TApplication.h"
#include "forms/TForm.h"

// A program whose form description names a handler its form lacks, so that
// no main form can be built.
class TForm1 : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;

    Q_INVOKABLE void FormCreate(TObject* Sender);
};

extern TForm1* Form1;
