#pragma once

#include "controls/TListBox.h"
#include "controls/TMemo.h"
#include "core/Exception.h"
#include "forms/FormReader.h"
#include "forms/TForm.h"

#include <QString>

// Small forms that the platform tests build from descriptions of their own.

class TTestForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TMemo* Memo1 MEMBER Memo1)
    Q_PROPERTY(TListBox* List1 MEMBER List1)
public:
    using TForm::TForm;

    TMemo* Memo1 = nullptr;
    TListBox* List1 = nullptr;
    int created = 0;
    QString typed;

    QStringList doubleClicked;

    Q_INVOKABLE void FormCreate(TObject* /*Sender*/) { ++created; }
    Q_INVOKABLE void ControlDblClick(TObject* Sender)
    {
        doubleClicked.append(static_cast<TComponent*>(Sender)->Name());
    }
    // Frees the control it is typing into and asks for another character.
    Q_INVOKABLE void DestroyingKeyPress(TObject* Sender, QChar& Key)
    {
        delete Sender;
        Key = u'z';
    }
    // Turns "a" into "b", drops "x" and fails on "!".
    Q_INVOKABLE void MemoKeyPress(TObject* /*Sender*/, QChar& Key)
    {
        typed += Key;
        if (Key == u'!')
            throw Exception(QStringLiteral("No exclamations"));
        if (Key == u'a')
            Key = u'b';
        else if (Key == u'x')
            Key = QChar();
    }
};

// Its creation handler sets the caption and then fails.
class TFailingForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;

    bool shownWhenFailing = true;

    Q_INVOKABLE void FormCreate(TObject* /*Sender*/)
    {
        SetCaption(QStringLiteral("Half built"));
        shownWhenFailing = widget()->isVisible();
        throw Exception(QStringLiteral("Creation failed"));
    }
};

// The program carries no description for it.
class TMissingForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};

// A form with one memo and one list, where `memoProperties` go into the
// memo's settings.
inline QByteArray describe(const QString& memoProperties, const QString& formProperties = QString())
{
    return QStringLiteral(R"({"class": "TTestForm", "name": "Form1", "properties": {%2}, "children": [
        {"class": "TMemo", "name": "Memo1", "properties": {%1}},
        {"class": "TListBox", "name": "List1"}]})")
        .arg(memoProperties, formProperties)
        .toUtf8();
}

inline QString readError(const QByteArray& description)
{
    TTestForm form(nullptr);
    try {
        ReadForm(&form, description);
    } catch (const EReadError& error) {
        return error.Message();
    }
    return QStringLiteral("(read without error)");
}
