#pragma once

#include "ExpectedPassword.h"
#include "PasswordCheck.h"
#include "controls/TButton.h"
#include "controls/TEdit.h"
#include "controls/TLabel.h"
#include "forms/TApplication.h"
#include "forms/TForm.h"

// A password-change form that unlocks in stages: the fields for the new
// password once the current one is typed right, the OK button once the two
// new entries are equal and not empty.
class TForm1 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TEdit* Edit1 MEMBER Edit1)
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(TLabel* Label2 MEMBER Label2)
    Q_PROPERTY(TEdit* Edit2 MEMBER Edit2)
    Q_PROPERTY(TEdit* Edit3 MEMBER Edit3)
    Q_PROPERTY(TLabel* Label3 MEMBER Label3)
    Q_PROPERTY(TButton* Button1 MEMBER Button1)
    Q_PROPERTY(TButton* Button2 MEMBER Button2)
public:
    Q_INVOKABLE explicit TForm1(TComponent* AOwner);

    TEdit* Edit1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit2 = nullptr;
    TEdit* Edit3 = nullptr;
    TLabel* Label3 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

    Q_INVOKABLE void Edit1Change(TObject* Sender);
    Q_INVOKABLE void Edit2Change(TObject* Sender);
    Q_INVOKABLE void Button1Click(TObject* Sender);
    Q_INVOKABLE void Button2Click(TObject* Sender);

    // The configuration the form reads its expected password from when it
    // is created; empty means pwdform.ini beside the executable.
    static inline QString configurationFile;

private:
    void passwordChecked(const ExpectedPassword::Verdict& verdict);
    // Edit2, Edit3 and their labels, enabled as Edit2 is.
    void setUnlocked(bool unlocked);

    ExpectedPassword m_expectedPassword;
    PasswordCheck* m_passwordCheck = nullptr;
    bool m_checkFailureShown = false;
};

extern TForm1* Form1;
