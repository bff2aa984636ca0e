#pragma once

#include "controls/TLabel.h"
#include "controls/TListBox.h"
#include "forms/TApplication.h"
#include "forms/TForm.h"

// Six lists of the same twenty-two items side by side, to compare the
// column layouts and heights a list box can have; the labels name the
// column setting of the four small ones. Everything comes from the form's
// description: the form has no handlers.
class TForm1 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TListBox* ListBox1 MEMBER ListBox1)
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(TListBox* ListBox2 MEMBER ListBox2)
    Q_PROPERTY(TLabel* Label2 MEMBER Label2)
    Q_PROPERTY(TListBox* ListBox3 MEMBER ListBox3)
    Q_PROPERTY(TListBox* ListBox4 MEMBER ListBox4)
    Q_PROPERTY(TLabel* Label3 MEMBER Label3)
    Q_PROPERTY(TLabel* Label4 MEMBER Label4)
    Q_PROPERTY(TListBox* ListBox5 MEMBER ListBox5)
    Q_PROPERTY(TListBox* ListBox6 MEMBER ListBox6)
public:
    using TForm::TForm;

    TListBox* ListBox1 = nullptr;
    TLabel* Label1 = nullptr;
    TListBox* ListBox2 = nullptr;
    TLabel* Label2 = nullptr;
    TListBox* ListBox3 = nullptr;
    TListBox* ListBox4 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TListBox* ListBox5 = nullptr;
    TListBox* ListBox6 = nullptr;
};

extern TForm1* Form1;
