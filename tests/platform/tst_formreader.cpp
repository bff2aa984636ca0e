/*
 * Reads form descriptions into live forms and checks either what arrives or the exact error that
 * stopped the reading. ReadForm gets JSON text, ReadCompiledForm gets CBOR bytes, and
 * ReadFormResource looks for a description that is missing. The tables pair a description with the
 * whole text of its error, so wording, component name and setting path are all compared. Two small
 * form classes add cases of their own: handlers that share a name, and a refusal that comes after
 * the settings have been read.
 */
#include "TestForms.h"
#include "forms/FormCompiler.h"
#include "forms/FormReader.h"
#include "forms/TApplication.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QtTest>

using namespace Qt::StringLiterals;

// Two handlers of one name, the first of which fits only a notification.
class TOverloadForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TMemo* Memo1 MEMBER Memo1)
public:
    using TForm::TForm;

    // The reader reaches this field through the property above: the component named Memo1 goes to
    // the property of that name.
    TMemo* Memo1 = nullptr;
    QStringList calls;

    Q_INVOKABLE void MemoEvent(TObject* /*Sender*/) { calls.append(u"notify"_s); }
    // Key is a reference, so what the handler writes reaches the caller's variable: 'a' goes in
    // and 'k' comes out.
    Q_INVOKABLE void MemoEvent(TObject* /*Sender*/, QChar& Key)
    {
        calls.append(u"key "_s + Key);
        Key = u'k';
    }
};

// Refuses, once read, a caption that does not fit its text height.
class TCheckingForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;

    void Loaded() override
    {
        // The base class finishes first, so that the check below looks at the form after settings
        // held back during loading have been applied.
        TForm::Loaded();
        // A caption exactly as long as the text height passes. With a TextHeight of 13, the 24
        // characters of "A caption of some length" are refused.
        if (Caption().size() > TextHeight())
            throw EInvalidOperation(u"Caption is longer than TextHeight"_s);
    }
};

// QtTest calls the private slots as tests. A slot ending in _data fills a table, and the test of
// the same name then runs once per row.
class tst_FormReader : public QObject {
    Q_OBJECT
private slots:
    void readsEveryKindOfSetting();
    void brokenDescriptionNamesComponentAndSetting_data();
    void brokenDescriptionNamesComponentAndSetting();
    void refusesDamagedCompiledDescriptions_data();
    void refusesDamagedCompiledDescriptions();
    void handlersAreFoundBySignature();
    void settingsThatDependOnEachOtherWaitUntilLoaded();
    void settingsRefusedWhenLoadedNameTheComponent();
    void missingResource();
};

// Values are checked on the form's own properties and again on the Qt widgets behind them, since a
// value could be stored and still not reach the window.
void tst_FormReader::readsEveryKindOfSetting()
{
    const QByteArray description = uR"({
        "class": "TTestForm", "name": "Form1",
        "properties": {
            "Caption": "Проба", "Left": 10, "Top": 20, "ClientWidth": 300, "ClientHeight": 150,
            "BorderStyle": "bsSingle", "BorderIcons": ["biSystemMenu", "biMinimize"], "Color": 255,
            "Font": {"Name": "Tahoma", "Height": -11},
            "OnCreate": "FormCreate"
        },
        "children": [
            {"class": "TMemo", "name": "Memo1", "properties": {
                "Left": 8, "Top": 8, "Width": 200, "Height": 100,
                "Font": {"Name": "Courier New", "Height": -13, "Charset": "EASTEUROPE_CHARSET", "Style": ["fsBold"],
                         "Color": "clBtnText"},
                "ParentFont": false, "WantTabs": true, "TabOrder": 1,
                "Lines": {"Strings": ["один", "два"]},
                "OnKeyPress": "MemoKeyPress"}},
            {"class": "TListBox", "name": "List1", "properties": {
                "TabOrder": 0, "Items": {"Strings": ["x", "y"]}, "ItemIndex": 1}}
        ]})"_s.toUtf8();
    TTestForm form(nullptr);
    ReadForm(&form, description);

    QCOMPARE(form.Name(), u"Form1"_s);
    QCOMPARE(form.Caption(), u"Проба"_s);
    QCOMPARE(form.widget()->windowTitle(), u"Проба"_s);
    QCOMPARE(QPoint(form.Left(), form.Top()), QPoint(10, 20));
    // The description gives the inner size. The frame adds 8 to the width and 34 to the height, so
    // 300 by 150 becomes 308 by 184, while the Qt widget keeps the inner size.
    QCOMPARE(QSize(form.Width(), form.Height()), QSize(308, 184));
    QCOMPARE(form.widget()->size(), QSize(300, 150));
    QCOMPARE(form.BorderStyle(), bsSingle);
    QCOMPARE(form.BorderIcons(), TBorderIcons(biSystemMenu) | biMinimize);
    QVERIFY(!(form.widget()->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Red is in the lowest byte of a colour, so 255 is pure red.
    QCOMPARE(form.Color(), clRed);

    QVERIFY(form.Memo1 && form.List1);
    QCOMPARE(form.Memo1->Owner(), &form);
    QCOMPARE(form.Memo1->Parent(), &form);
    QCOMPARE(form.Memo1->widget()->geometry(), QRect(8, 8, 200, 100));
    QCOMPARE(form.Memo1->Font()->Name(), u"Courier New"_s);
    QCOMPARE(form.Memo1->Font()->Charset(), EASTEUROPE_CHARSET);
    QCOMPARE(form.Memo1->Font()->Style(), TFontStyles(fsBold));
    QCOMPARE(form.Memo1->Font()->Color(), clBtnText);
    QVERIFY(!form.Memo1->ParentFont());
    QVERIFY(form.Memo1->WantTabs());
    QCOMPARE(form.Memo1->Lines()->ToStringList(), QStringList({u"один"_s, u"два"_s}));
    // The list has no font in the description and takes the form's Tahoma; the memo turns
    // ParentFont off and keeps Courier New.
    QCOMPARE(form.List1->Font()->Name(), u"Tahoma"_s);
    QCOMPARE(form.List1->ItemIndex(), 1);

    // The list asked for the first place before the memo's place existed.
    QCOMPARE(form.tabOrderedDescendants(), (QList<TWinControl*>{form.List1, form.Memo1}));
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(form.widget()));
    QCOMPARE(QApplication::focusWidget(), form.List1->widget());
    QTest::keyClick(form.List1->widget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.Memo1->widget());

    // Reading binds FormCreate to OnCreate without calling it. The count goes from 0 to 1 when
    // DoCreate fires the event.
    QCOMPARE(form.created, 0);
    form.DoCreate();
    QCOMPARE(form.created, 1);
    QChar key = u'a';
    QVERIFY(form.Memo1->OnKeyPress()(form.Memo1, key));
    QCOMPARE(key, u'b');
}

// describe puts its first argument among the settings of Memo1 and its second among those of
// Form1, so rows about the form pass an empty first one.
void tst_FormReader::brokenDescriptionNamesComponentAndSetting_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown class") << uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemmo", "name": "Memo1"}]})"_s.toUtf8()
                                   << u"Error reading Memo1: class \"TMemmo\" not found"_s;
    QTest::newRow("misspelt property") << describe(u"\"Fnt\": {}"_s)
                                       << u"Error reading Memo1.Fnt: the property does not exist"_s;
    QTest::newRow("misspelt nested property") << describe(u"\"Font\": {\"Nme\": \"Arial\"}"_s)
                                              << u"Error reading Memo1.Font.Nme: the property does not exist"_s;
    QTest::newRow("QObject's own property")
        << describe(u"\"objectName\": \"x\""_s) << u"Error reading Memo1.objectName: the property does not exist"_s;
    QTest::newRow("field of the form as a setting") << describe(QString(), u"\"Memo1\": \"Memo1\""_s)
                                                    << u"Error reading Form1.Memo1: the property does not exist"_s;
    QTest::newRow("unknown identifier")
        << describe(u"\"ScrollBars\": \"ssDiagonal\""_s)
        << u"Error reading Memo1.ScrollBars: ssDiagonal is not a value of TScrollStyle"_s;
    QTest::newRow("unknown set member")
        << describe(QString(), u"\"BorderIcons\": [\"biSystemMenu\", \"biMaximise\"]"_s)
        << u"Error reading Form1.BorderIcons: biMaximise is not a value of TBorderIcons"_s;
    QTest::newRow("set written as one identifier")
        << describe(QString(), u"\"BorderIcons\": \"biSystemMenu\""_s)
        << u"Error reading Form1.BorderIcons: the value is not a set of identifiers"_s;
    QTest::newRow("unknown handler") << describe(u"\"OnKeyPress\": \"MemoKeyPres\""_s)
                                     << u"Error reading Memo1.OnKeyPress: TTestForm has no handler MemoKeyPres"_s;
    // The handler exists but takes one parameter where the event passes two, so the message shows
    // both signatures instead of saying that the name is unknown.
    QTest::newRow("handler of another event")
        << describe(u"\"OnKeyPress\": \"FormCreate\""_s)
        << u"Error reading Memo1.OnKeyPress: the handler FormCreate(TObject*) does not take the parameters (TObject*,QChar&)"_s;
    QTest::newRow("colour with a fraction")
        << describe(QString(), u"\"Color\": 2.5"_s) << u"Error reading Form1.Color: the value is not a colour"_s;
    QTest::newRow("integer as a string") << describe(u"\"Left\": \"8\""_s)
                                         << u"Error reading Memo1.Left: the value is not an integer"_s;
    QTest::newRow("integer with a fraction")
        << describe(u"\"Left\": 8.5"_s) << u"Error reading Memo1.Left: the value is not an integer"_s;
    // Positions and sizes beyond what a window can have, and font sizes
    // far beyond any screen's, are refused; those at the limits are read.
    const auto outside = [](const QString& setting, qint64 value, int min, int max) {
        return u"Error reading %1: %2 is outside the range %3 to %4"_s.arg(setting).arg(value).arg(min).arg(max);
    };
    QTest::newRow("coordinate one past the last")
        << describe(u"\"Left\": 32768"_s) << outside(u"Memo1.Left"_s, 32768, -32768, 32767);
    QTest::newRow("coordinate one before the first")
        << describe(u"\"Top\": -32769"_s) << outside(u"Memo1.Top"_s, -32769, -32768, 32767);
    QTest::newRow("coordinate near the largest integer")
        << describe(u"\"Left\": 2147483647"_s) << outside(u"Memo1.Left"_s, 2147483647, -32768, 32767);
    QTest::newRow("size one past the largest")
        << describe(u"\"Width\": 32768"_s) << outside(u"Memo1.Width"_s, 32768, 0, 32767);
    QTest::newRow("negative size") << describe(u"\"Height\": -1"_s) << outside(u"Memo1.Height"_s, -1, 0, 32767);
    QTest::newRow("size of Qt's largest widget")
        << describe(u"\"Height\": 16777215"_s) << outside(u"Memo1.Height"_s, 16777215, 0, 32767);
    // The outer size may not pass 32767, so the frame comes off the client limits: 32767 - 8 =
    // 32759 for the width and 32767 - 34 = 32733 for the height.
    QTest::newRow("client width of the largest integer") << describe(QString(), u"\"ClientWidth\": 2147483647"_s)
                                                         << outside(u"Form1.ClientWidth"_s, 2147483647, 0, 32759);
    QTest::newRow("client height one past the largest")
        << describe(QString(), u"\"ClientHeight\": 32734"_s) << outside(u"Form1.ClientHeight"_s, 32734, 0, 32733);
    QTest::newRow("font height of the smallest integer") << describe(u"\"Font\": {\"Height\": -2147483648}"_s)
                                                         << outside(u"Memo1.Font.Height"_s, -2147483648LL, -4096, 4096);
    QTest::newRow("font cell one past the largest")
        << describe(u"\"Font\": {\"Height\": 4097}"_s) << outside(u"Memo1.Font.Height"_s, 4097, -4096, 4096);
    // Font sizes and heights stand in the ratio 3 to 4, so the limit of 3072 matches a height of
    // 4096. Converted, 1610612736 would be 2147483648, one more than a 32-bit int holds, so the
    // range has to be checked before the conversion.
    QTest::newRow("font size that overflows as a height")
        << describe(u"\"Font\": {\"Size\": 1610612736}"_s) << outside(u"Memo1.Font.Size"_s, 1610612736, -3072, 3072);
    QTest::newRow("every limit reached") << describe(
        u"\"Left\": -32768, \"Top\": 32767, \"Width\": 32767, \"Height\": 0, "
        u"\"Font\": {\"Height\": -4096}"_s,
        u"\"ClientWidth\": 32759, \"ClientHeight\": 32733, \"AutoSize\": true, \"Font\": {\"Size\": 3072}"_s)
                                         << u"(read without error)"_s;
    QTest::newRow("boolean as a number") << describe(u"\"WantTabs\": 1"_s)
                                         << u"Error reading Memo1.WantTabs: the value is not a boolean"_s;
    QTest::newRow("string list as a string")
        << describe(u"\"Lines\": {\"Strings\": \"abc\"}"_s)
        << u"Error reading Memo1.Lines.Strings: the value is not a list of strings"_s;
    QTest::newRow("object written as a list")
        << describe(u"\"Lines\": [\"abc\"]"_s) << u"Error reading Memo1.Lines: the value is not a set of settings"_s;
    QTest::newRow("component without a field") << uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1"}, {"class": "TListBox", "name": "List1"},
        {"class": "TMemo", "name": "Memo9"}]})"_s.toUtf8()
                                               << u"Error reading Memo9: TTestForm has no field Memo9"_s;
    QTest::newRow("component of the wrong class")
        << uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TListBox", "name": "Memo1"}]})"_s.toUtf8()
        << u"Error reading Memo1: the field Memo1 is of type TMemo*, which a TListBox does not fit"_s;
    // An empty field can be noticed only after the children have been read, so the error names the
    // form and not a component.
    QTest::newRow("field left empty")
        << uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1"}]})"_s.toUtf8()
        << u"Error reading Form1: no component of the description fills the field List1"_s;
    // Names are compared without regard to case, so memo1 collides with Memo1. The message keeps
    // the second spelling.
    QTest::newRow("name taken") << uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1"}, {"class": "TMemo", "name": "memo1"}]})"_s.toUtf8()
                                << u"Error reading memo1: A component named memo1 already exists"_s;
    QTest::newRow("name not an identifier") << uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "1Memo"}]})"_s.toUtf8()
                                            << u"Error reading 1Memo: \"1Memo\" is not a valid component name"_s;
    QTest::newRow("misspelt key of a node") << uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1", "propertes": {}}]})"_s.toUtf8()
                                            << u"Error reading Memo1: unknown key \"propertes\""_s;
    QTest::newRow("description of another form")
        << uR"({"class": "TForm2", "name": "Form1"})"_s.toUtf8()
        << u"Error reading Form1: the description is of class \"TForm2\", not TTestForm"_s;
    // Keys are compared within one object, so Left in three components and Font.Height in two are
    // no repetition. The misspelt Fnt comes last, and its error proves that the reader got past
    // the rest.
    QTest::newRow("same setting in two components is no duplicate")
        << uR"({"class": "TTestForm", "name": "Form1", "properties": {"Left": 1}, "children": [
        {"class": "TMemo", "name": "Memo1", "properties": {"Left": 1, "Font": {"Height": -11}}},
        {"class": "TListBox", "name": "List1", "properties": {"Left": 1, "Font": {"Height": -11}, "Fnt": 1}}]})"_s
               .toUtf8()
        << u"Error reading List1.Fnt: the property does not exist"_s;
}

void tst_FormReader::brokenDescriptionNamesComponentAndSetting()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, error);
    QCOMPARE(readError(description), error);
}

// What the run time reads is the build's CBOR; whatever else a damaged or
// hostile resource holds is refused as cleanly.
void tst_FormReader::refusesDamagedCompiledDescriptions_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("error");

    const QString of = u"Error reading the description of TTestForm: "_s;
    // The rows below cut or double these bytes. That they read without error when whole shows that
    // the damaged ones fail because of the damage.
    const QByteArray sound = CompileForm(describe(QString()), &TTestForm::staticMetaObject);
    QTest::newRow("sound") << sound << u"(read without error)"_s;
    // A brace is the byte 0x7B, which in CBOR opens a text whose length fills the next eight
    // bytes. The characters after it make a length far beyond the data, hence an unexpected end at
    // offset 0 rather than a complaint about JSON.
    QTest::newRow("JSON text") << describe(QString())
                               << of + u"Unexpected end of input data (more bytes needed) at offset 0"_s;
    QTest::newRow("nothing") << QByteArray() << of + u"Unexpected end of input data (more bytes needed) at offset 0"_s;
    // Cut within the list's name; Qt names the offset its reader stopped at.
    QTest::newRow("cut short") << sound.left(sound.size()
        - 3) << of + u"Unexpected end of input data (more bytes needed) at offset %1"_s.arg(sound.size() - 12);
    QTest::newRow("more after its end") << sound + sound
                                        << of + u"it goes on past its end at offset %1"_s.arg(sound.size());
    QTest::newRow("a list") << QCborValue(QCborArray{1, 2}).toCbor() << of + u"it is not a component"_s;
    QTest::newRow("a key that is a number")
        << QCborValue(QCborMap{{u"class"_s, u"TTestForm"_s}, {1, 2}}).toCbor() << of + u"a key is not text"_s;
    QByteArray twice;
    {
        QCborStreamWriter writer(&twice);
        // The count is of pairs, not items, and has to match the loop. The writer does not look
        // for repeated keys, so both names get into the bytes.
        writer.startMap(3);
        for (const auto& [key, value] : {std::pair{"class", "TTestForm"}, {"name", "Form1"}, {"name", "Form2"}}) {
            writer.append(QLatin1StringView(key));
            writer.append(QLatin1StringView(value));
        }
        writer.endMap();
    }
    QTest::newRow("a key given twice") << twice << u"Error reading Form1: the key \"name\" is given twice"_s;
    // One list is wrapped MaxDescriptionDepth times. With a limit of 64 and the map around it,
    // that makes 1 + 64 + 1 = 66 levels.
    QCborValue deep = QCborArray();
    for (int i = 0; i < MaxDescriptionDepth; ++i)
        deep = QCborArray{deep};
    QTest::newRow("nested too deep") << QCborValue(
        QCborMap{{u"class"_s, u"TTestForm"_s},
            {u"children"_s, deep}}).toCbor()
                                     << of + u"it nests objects and lists more than 64 levels deep"_s;
    // The byte 0x81 opens a list of one item, so this is 5000 lists around the number 1. Qt's own
    // reader gives up on such nesting, and that refusal has to come out in the same words as the
    // depth limit.
    QTest::newRow("nested deeper than Qt reads")
        << QByteArray(5000, '\x81') + '\x01' << of + u"it nests objects and lists more than 64 levels deep"_s;
    // 0x9B opens a list whose count fills the next eight bytes, here 2^63 - 1. Offset 9 is the end
    // of that header, so the claim is refused on the header alone.
    QTest::newRow("a list claiming more items than it holds") << QByteArray(
        "\x9b\x7f\xff\xff\xff\xff\xff\xff\xff") << of + u"Internal limitation: data set too large at offset 9"_s;
    QTest::newRow("a string where bytes belong")
        << QCborValue(QCborMap{{u"class"_s, u"TTestForm"_s}, {u"name"_s, u"Form1"_s},
                          {u"properties"_s, QCborMap{{u"Caption"_s, QByteArray("bytes")}}}})
               .toCbor()
        << u"Error reading Form1.Caption: the value is not a string"_s;
    QTest::newRow("a tagged value") << QCborValue(
        QCborMap{{u"class"_s, u"TTestForm"_s}, {u"name"_s, u"Form1"_s},
            {u"properties"_s, QCborMap{{u"Left"_s, QCborValue(QCborTag(1), 5)}}}})
                                           .toCbor()
                                    << u"Error reading Form1.Left: the value is not an integer"_s;
    // 16 MiB are 16777216 bytes, so the message says 16777217. The size is judged before the
    // content: parsed, the zero bytes would be a number with more data after it, which is a
    // different error.
    QTest::newRow("too large") << QByteArray(MaxDescriptionSize + 1,
        '\0') << of + u"it holds %1 bytes, more than the 16 MiB a description may hold"_s.arg(MaxDescriptionSize + 1);
}

void tst_FormReader::refusesDamagedCompiledDescriptions()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, error);
    TTestForm form(nullptr);
    QString reported = u"(read without error)"_s;
    try {
        // Exceptions of other types are not caught here and fail the test: damage must come out as
        // an EReadError.
        ReadCompiledForm(&form, description);
    } catch (const EReadError& refusal) {
        reported = refusal.Message();
    }
    QCOMPARE(reported, error);
}

void tst_FormReader::handlersAreFoundBySignature()
{
    TOverloadForm form(nullptr);
    // Both events name MemoEvent. OnKeyPress passes a sender and a key and gets the overload with
    // two parameters; OnDblClick passes the sender alone and gets the other.
    ReadForm(&form,
        uR"({"class": "TOverloadForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1", "properties": {"OnKeyPress": "MemoEvent", "OnDblClick": "MemoEvent"}}]})"_s
            .toUtf8());
    QChar key = u'a';
    QVERIFY(form.Memo1->OnKeyPress()(form.Memo1, key));
    QCOMPARE(key, u'k');
    QVERIFY(form.Memo1->OnDblClick()(form.Memo1));
    QCOMPARE(form.calls, QStringList({u"key a"_s, u"notify"_s}));
}

// The reader applies settings in the order the classes declare them; set in
// any other order while loading, they mean the same.
void tst_FormReader::settingsThatDependOnEachOtherWaitUntilLoaded()
{
    TTestForm form(nullptr);
    auto* list = new TListBox(&form);
    list->SetParent(&form);
    form.BeginLoading();
    list->BeginLoading();
    // The list is still empty, so index 1 fits no item yet. It has to be kept as asked and hold
    // once the three items are there.
    list->SetItemIndex(1);
    QCOMPARE(list->ItemIndex(), 1);
    list->Items()->Assign({u"a"_s, u"b"_s, u"c"_s});
    form.SetClientWidth(300);
    form.SetClientHeight(150);
    QCOMPARE(form.ClientWidth(), 300);
    // If the last call won, these would replace the client size set before them. The client size
    // takes precedence, and 100 by 100 gives way to 300 by 150.
    form.SetWidth(100);
    form.SetHeight(100);
    // A window with this border cannot be resized, so its maximum size has to follow the client
    // size, as the last check shows.
    form.SetBorderStyle(bsSingle);
    list->Loaded();
    form.Loaded();

    QCOMPARE(list->ItemIndex(), 1);
    QCOMPARE(QSize(form.ClientWidth(), form.ClientHeight()), QSize(300, 150));
    QCOMPARE(QSize(form.Width(), form.Height()), QSize(308, 184));
    QCOMPARE(form.widget()->size(), QSize(300, 150));
    QCOMPARE(form.widget()->maximumSize(), QSize(300, 150));
}

// The fault appears in Loaded, after the settings have been read, so no single setting can be
// named. The EInvalidOperation thrown there comes out as an EReadError with the form's name before
// the original text.
void tst_FormReader::settingsRefusedWhenLoadedNameTheComponent()
{
    TCheckingForm form(nullptr);
    try {
        ReadForm(&form, uR"({"class": "TCheckingForm", "name": "Form1",
            "properties": {"Caption": "A caption of some length", "TextHeight": 13}})"_s.toUtf8());
        QFAIL("a caption longer than the text height was read");
    } catch (const EReadError& error) {
        QCOMPARE(error.Message(), u"Error reading Form1: Caption is longer than TextHeight"_s);
    }
}

void tst_FormReader::missingResource()
{
    TMissingForm form(nullptr);
    try {
        // The resource goes by the class name in capitals, TMISSINGFORM for TMissingForm. Its
        // absence has an exception type of its own, apart from the EReadError for a faulty
        // description.
        ReadFormResource(&form);
        QFAIL("a form without a description was read");
    } catch (const EResNotFound& error) {
        QCOMPARE(error.Message(), u"Resource TMISSINGFORM not found"_s);
    }
}

// Builds the application object that the windows and focus checks need. The .moc file is included
// below because the Q_OBJECT classes are declared in this source, not in a header.
QTEST_MAIN(tst_FormReader)
#include "tst_formreader.moc"
