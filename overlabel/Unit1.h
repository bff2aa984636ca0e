#pragma once

#include "controls/TImage.h"
#include "controls/TLabel.h"
#include "forms/TApplication.h"
#include "forms/TForm.h"

// A picture that travels inside the form description, with a transparent
// caption laid over it; everything it shows comes from the stored settings.
class TForm1 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TImage* Image1 MEMBER Image1)
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)
public:
    using TForm::TForm;

    TImage* Image1 = nullptr;
    TLabel* Label1 = nullptr;
};

extern TForm1* Form1;
