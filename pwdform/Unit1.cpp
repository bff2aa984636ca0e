#include "Unit1.h"

#include "core/TEvent.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* AOwner)
    : TForm(AOwner)
{
    // Without a usable expected password the error box says why, and the
    // form opens with its fields locked for good.
    const QString path = configurationFile.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(u"pwdform.ini"_s)
        : configurationFile;
    Platform::Dispatch([&] { m_expectedPassword = ExpectedPassword::FromFile(path); });
}

void TForm1::Edit1Change(TObject* /*Sender*/)
{
    Edit2->SetEnabled(m_expectedPassword.Matches(Edit1->Text()));
    Edit3->SetEnabled(Edit2->Enabled());
    Label2->SetEnabled(Edit2->Enabled());
    Label3->SetEnabled(Edit2->Enabled());
}

void TForm1::Edit2Change(TObject* /*Sender*/)
{
    Button1->SetEnabled(!Edit2->Text().isEmpty() && Edit2->Text() == Edit3->Text());
}

void TForm1::Button1Click(TObject* /*Sender*/)
{
    Close();
}

void TForm1::Button2Click(TObject* /*Sender*/)
{
    Close();
}
