#include "Unit1.h"

#include "core/Exception.h"
#include "core/TEvent.h"

#include <QCoreApplication>
#include <QDir>

#include <sodium.h>

#include <utility>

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
    QByteArray typed = Edit1->Text().toUtf8();
    const ExpectedPassword::Verdict verdict = m_expectedPassword.Check(typed);
    sodium_memzero(typed.data(), size_t(typed.size()));
    Edit2->SetEnabled(verdict.outcome == ExpectedPassword::Outcome::Match);
    Edit3->SetEnabled(Edit2->Enabled());
    Label2->SetEnabled(Edit2->Enabled());
    Label3->SetEnabled(Edit2->Enabled());
    // A check that could not run leaves the fields locked and says why,
    // once: the next ones are likely to fail the same way.
    if (verdict.outcome != ExpectedPassword::Outcome::Failed) {
        m_checkFailureShown = false;
    } else if (!std::exchange(m_checkFailureShown, true)) {
        throw Exception(u"The password cannot be checked: %1"_s.arg(verdict.failure));
    }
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
