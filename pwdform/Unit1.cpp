#include "Unit1.h"

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/TEvent.h"

#include "forms/SystemCalls.h"
#include "forms/TApplication.h"

#include <QDir>

#include <unistd.h>

#include <utility>

using namespace Qt::StringLiterals;

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* AOwner)
    : TForm(AOwner)
{
    // Without a usable expected password the error box says why, and the
    // form opens with its fields locked for good.
    // The file beside the executable, found by the executable's path as the
    // system names it, whatever bytes its folder's name holds. Without one
    // there, an installed pwdform reads the system's, which the install put
    // at this path from the executable's folder (/etc/formprograms from
    // /usr/lib/formprograms). The file beside comes first: only whoever may
    // change the executable may put one there, and a build run where it
    // was built reads its own.
    Platform::Dispatch([&] {
        QString path = configurationFile;
        if (path.isEmpty()) {
            const QString folder = ExtractFilePath(Application->ExeName());
            path = folder + u"pwdform.ini"_s;
#ifdef FORMS_CONFIGURATION_FROM_EXECUTABLE
            if (::access(encodeFileName(path).constData(), F_OK) != 0)
                path = QDir::cleanPath(folder + u"" FORMS_CONFIGURATION_FROM_EXECUTABLE "/pwdform.ini"_s);
#endif
        }
        m_expectedPassword = ExpectedPassword::FromFile(path);
    });
    // The check runs on a thread of its own, with its own copy of the
    // expected password, which it keeps for as long as it runs.
    m_passwordCheck = new PasswordCheck(
        [expected = m_expectedPassword](QByteArrayView typed) { return expected.Check(typed); }, this);
    connect(m_passwordCheck, &PasswordCheck::Finished, this, &TForm1::passwordChecked);
}

void TForm1::Edit1Change(TObject* /*Sender*/)
{
    // A changed text is taken for a wrong one at once, and unlocks the
    // fields only when its check, which may take seconds, has found it
    // right.
    setUnlocked(false);
    if (m_expectedPassword.IsSet())
        m_passwordCheck->Start(Edit1->Text());
}

void TForm1::passwordChecked(const ExpectedPassword::Verdict& verdict)
{
    Platform::Dispatch([&] {
        // A check that could not run leaves the fields locked and says why,
        // once: the next ones are likely to fail the same way.
        if (verdict.outcome == ExpectedPassword::Outcome::Failed) {
            if (!std::exchange(m_checkFailureShown, true))
                throw Exception(u"The password cannot be checked: %1"_s.arg(verdict.failure));
            return;
        }
        m_checkFailureShown = false;
        setUnlocked(verdict.outcome == ExpectedPassword::Outcome::Match);
    });
}

void TForm1::setUnlocked(bool unlocked)
{
    Edit2->SetEnabled(unlocked);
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
