/*
 * Loads the picture and pans it: each scroll bar's position becomes the image's negative offset.
 */
#include "Unit1.h"

using namespace Qt::StringLiterals;

TForm1* Form1 = nullptr;

void TForm1::FormCreate(TObject* /*Sender*/)
{
    const QString path = ExtractFilePath(Application->ExeName()) + u"image.bmp"_s;
    Image1->Picture()->LoadFromFile(path);
    // The range is the overhang: 500 in a 200 panel gives 300.
    VertBar->SetMax(Image1->Height() - Panel1->Height());
    HorzBar->SetMax(Image1->Width() - Panel1->Width());
}

void TForm1::VertBarChange(TObject* /*Sender*/)
{
    Image1->SetTop(-VertBar->Position());
}

void TForm1::HorzBarChange(TObject* /*Sender*/)
{
    Image1->SetLeft(-HorzBar->Position());
}
