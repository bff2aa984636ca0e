#pragma once

#include "controls/TImage.h"
#include "controls/TPanel.h"
#include "controls/TScrollBar.h"
#include "forms/SystemCalls.h"
#include "forms/TApplication.h"
#include "forms/TForm.h"
#include "forms/TXPManifest.h"

// A picture from the file image.bmp beside the program, moved inside a
// fixed frame by a vertical and a horizontal scroll bar.
class TForm1 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TScrollBar* VertBar MEMBER VertBar)
    Q_PROPERTY(TScrollBar* HorzBar MEMBER HorzBar)
    Q_PROPERTY(TPanel* Panel1 MEMBER Panel1)
    Q_PROPERTY(TImage* Image1 MEMBER Image1)
    Q_PROPERTY(TXPManifest* XPManifest1 MEMBER XPManifest1)
public:
    using TForm::TForm;

    TScrollBar* VertBar = nullptr;
    TScrollBar* HorzBar = nullptr;
    TPanel* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    TXPManifest* XPManifest1 = nullptr;

    Q_INVOKABLE void FormCreate(TObject* Sender);
    Q_INVOKABLE void VertBarChange(TObject* Sender);
    Q_INVOKABLE void HorzBarChange(TObject* Sender);
};

extern TForm1* Form1;
