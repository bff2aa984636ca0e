#pragma once

#include "controls/TListBox.h"
#include "controls/TMemo.h"
#include "forms/SystemCalls.h"
#include "forms/TApplication.h"
#include "forms/TForm.h"

// A small code editor that offers a list of member names when a full stop
// is typed, and appends the name chosen by a double-click to the line.
class TForm1 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TMemo* Editor MEMBER Editor)
public:
    using TForm::TForm;

    TMemo* Editor = nullptr;
    TListBox* WordList = nullptr;

    Q_INVOKABLE void FormCreate(TObject* Sender);
    Q_INVOKABLE void EditorKeyPress(TObject* Sender, QChar& Key);
    void WordListDblClick(TObject* Sender);
};

extern TForm1* Form1;
