#include "TestForms.h"
#include "controls/TEdit.h"
#include "controls/TGraphicControl.h"
#include "controls/TLabel.h"
#include "forms/FormReader.h"
#include "forms/TApplication.h"
#include "graphics/Colors.h"

#include <QtTest>

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

// A control owned by `owner` and drawn inside `parent`, as a program makes
// one in code.
template <class Control>
Control* place(TComponent* owner, TWinControl* parent)
{
    auto* control = new Control(owner);
    control->SetParent(parent);
    return control;
}

} // namespace

// Controls used the way programs use them: owned by one component, drawn
// inside another, made in code and driven by real input.
class tst_Controls : public QObject {
    Q_OBJECT
private slots:
    void destroyingOwnerParentOrChildLeavesNothingDangling_data();
    void destroyingOwnerParentOrChildLeavesNothingDangling();
    void keyPressSeesTypedCharactersOnly_data();
    void keyPressSeesTypedCharactersOnly();
    void keyPressHandlerChangesOrDropsTheCharacter();
    void keyPressHandlerMayDestroyItsControl();
    void doubleClickStaysWithTheControlItLandsOn();
    void clickOnTheFormLeavesTheFocusAlone();
    void childOfAScrolledMemoKeepsItsPlace();
    void memoLinesAreDisplayedLines();
    void memoLinesFromAListEndWithoutAnExtraEntry();
    void memoLinesKeepTheTextAsWritten();
    void childrenFollowTheParentFontUntilGivenTheirOwn();
    void listItemIndexIsMinusOneWithoutSelection();
    void graphicControlsPaintBelowWindowedSiblingsInPlacingOrder();
    void labelSizesItselfToItsText();
    void labelPaintsTransparentAndGreyed();
    void labelNamesItsFocusControl();
    void editChangeFollowsEveryCause_data();
    void editChangeFollowsEveryCause();
    void maskedTextCannotBeCopied();
    void editHeightFollowsTheFontUnlessAutoSizeIsOff();
};

void tst_Controls::destroyingOwnerParentOrChildLeavesNothingDangling_data()
{
    QTest::addColumn<QString>("destroyFirst");
    QTest::newRow("owner") << u"owner"_s;
    QTest::newRow("parent") << u"parent"_s;
    QTest::newRow("child") << u"child"_s;
}

void tst_Controls::destroyingOwnerParentOrChildLeavesNothingDangling()
{
    // The list is owned by one component and drawn inside a memo on a form
    // that another component owns.
    QFETCH(QString, destroyFirst);
    auto* owner = new TComponent(nullptr);
    auto* form = new TForm(nullptr);
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    QPointer<TListBox> list = new TListBox(owner);
    list->SetParent(memo);
    QPointer<QWidget> listWidget = list->widget();
    QCOMPARE(listWidget->parentWidget(), memo->clientWidget());
    QCOMPARE(owner->ComponentCount(), 1);

    if (destroyFirst == u"owner") {
        delete owner;
        QVERIFY(!list && !listWidget);
        QCOMPARE(memo->ControlCount(), 0);
        delete form;
    } else if (destroyFirst == u"parent") {
        delete memo;
        QVERIFY(!list && !listWidget);
        QCOMPARE(owner->ComponentCount(), 0);
        QCOMPARE(form->ControlCount(), 0);
        delete form;
        delete owner;
    } else {
        delete list;
        QVERIFY(!listWidget);
        QCOMPARE(owner->ComponentCount(), 0);
        QCOMPARE(memo->ControlCount(), 0);
        delete form;
        delete owner;
    }
}

void tst_Controls::keyPressSeesTypedCharactersOnly_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wantTabs");
    QTest::addColumn<QString>("seen");

    QTest::newRow("letter") << int(Qt::Key_Q) << u"q"_s << false << u"q"_s;
    QTest::newRow("Cyrillic letter") << int(Qt::Key_unknown) << u"ж"_s << false << u"ж"_s;
    QTest::newRow("digit") << int(Qt::Key_5) << u"5"_s << false << u"5"_s;
    QTest::newRow("space") << int(Qt::Key_Space) << u" "_s << false << u" "_s;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << QString() << false << u"\b"_s;
    QTest::newRow("Enter") << int(Qt::Key_Return) << QString() << false << u"\r"_s;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << QString() << false << u"\x1b"_s;
    QTest::newRow("Tab taken as a character") << int(Qt::Key_Tab) << QString() << true << u"\t"_s;
    QTest::newRow("Tab moving the focus") << int(Qt::Key_Tab) << QString() << false << QString();
    QTest::newRow("arrow") << int(Qt::Key_Left) << QString() << false << QString();
    QTest::newRow("Delete") << int(Qt::Key_Delete) << QString() << false << QString();
    QTest::newRow("function key") << int(Qt::Key_F2) << QString() << false << QString();
}

void tst_Controls::keyPressSeesTypedCharactersOnly()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, wantTabs);
    QFETCH(QString, seen);

    TTestForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetWantTabs(wantTabs);
    memo->SetOnKeyPress(TKeyPressEvent(&form, &TTestForm::MemoKeyPress));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(memo->widget(), &press);
    QCOMPARE(form.typed, seen);
}

void tst_Controls::keyPressHandlerChangesOrDropsTheCharacter()
{
    TTestForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetOnKeyPress(TKeyPressEvent(&form, &TTestForm::MemoKeyPress));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    QTest::keyClicks(memo->widget(), u"cab"_s);
    QTest::keyClicks(memo->widget(), u"xyx"_s);
    QCOMPARE(form.typed, u"cabxyx"_s);
    QCOMPARE(memo->Text(), u"cbby"_s);
}

void tst_Controls::keyPressHandlerMayDestroyItsControl()
{
    TTestForm form(nullptr);
    QPointer<TMemo> memo = place<TMemo>(&form, &form);
    memo->SetOnKeyPress(TKeyPressEvent(&form, &TTestForm::DestroyingKeyPress));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, u"q"_s);
    QApplication::sendEvent(memo->widget(), &press);
    QVERIFY(!memo);
    QCOMPARE(form.ControlCount(), 0);
}

void tst_Controls::doubleClickStaysWithTheControlItLandsOn()
{
    TTestForm form(nullptr);
    auto* memo = new TMemo(&form);
    memo->SetName(u"Memo1"_s);
    memo->SetParent(&form);
    memo->SetBounds(0, 0, 300, 200);
    auto* list = new TListBox(&form);
    list->SetName(u"List1"_s);
    list->SetParent(memo);
    list->SetBounds(10, 10, 150, 100);
    for (TControl* control : {static_cast<TControl*>(memo), static_cast<TControl*>(list)})
        control->SetOnDblClick(TNotifyEvent(&form, &TTestForm::ControlDblClick));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    // On the list's items and on its frame: the list alone hears of it.
    QTest::mouseDClick(list->clientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseDClick(list->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 50));
    QCOMPARE(form.doubleClicked, QStringList({u"List1"_s, u"List1"_s}));

    // A disabled list hears nothing, and passes nothing on.
    form.doubleClicked.clear();
    list->SetEnabled(false);
    QTest::mouseDClick(list->clientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(form.doubleClicked, QStringList());
    QVERIFY(static_cast<QPlainTextEdit*>(memo->widget())->textCursor().selectedText().isEmpty());
}

void tst_Controls::clickOnTheFormLeavesTheFocusAlone()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(8, 8, 100, 50);
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(form.widget()));
    QCOMPARE(QApplication::focusWidget(), memo->widget());
    QTest::mouseClick(form.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QCOMPARE(QApplication::focusWidget(), memo->widget());
}

void tst_Controls::childOfAScrolledMemoKeepsItsPlace()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(0, 0, 200, 80);
    auto* list = place<TListBox>(&form, memo);
    list->SetBounds(10, 20, 50, 30);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    // Scrolled while shown, and while hidden.
    memo->Lines()->Assign(QStringList(40, u"line"_s));
    auto* edit = static_cast<QPlainTextEdit*>(memo->widget());
    edit->moveCursor(QTextCursor::End);
    QVERIFY(edit->verticalScrollBar()->value() > 0);
    QCOMPARE(list->widget()->geometry(), QRect(10, 20, 50, 30));
    list->Hide();
    edit->moveCursor(QTextCursor::Start);
    QCOMPARE(edit->verticalScrollBar()->value(), 0);
    list->Show();
    QCOMPARE(list->widget()->geometry(), QRect(10, 20, 50, 30));
}

void tst_Controls::memoLinesAreDisplayedLines()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->Font()->SetName(u"Courier New"_s);
    memo->Font()->SetHeight(-13);
    memo->SetBounds(0, 0, 120, 100);
    memo->SetText(u"alpha beta gamma delta epsilon\nzeta"_s);

    // One paragraph wraps at the memo's width into several lines, before
    // the memo is first shown as after.
    TStrings* lines = memo->Lines();
    const int count = lines->Count();
    QVERIFY(count > 2);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
    QCOMPARE(lines->Count(), count);
    QCOMPARE(lines->Strings(0), u"alpha beta "_s);
    QCOMPARE(lines->Strings(lines->Count() - 1), u"zeta"_s);
    QCOMPARE(lines->ToStringList().join(QString()), u"alpha beta gamma delta epsilonzeta"_s);

    // Writing a line replaces that piece alone and leaves the caret after it.
    lines->SetStrings(1, u"G "_s);
    QVERIFY(memo->Text().startsWith(u"alpha beta G "_s));
    const QString written = lines->Strings(0) + lines->Strings(1);
    QCOMPARE(static_cast<QPlainTextEdit*>(memo->widget())->textCursor().position(), int(u"alpha beta G "_s.size()));
    QVERIFY(written.startsWith(u"alpha beta G"_s));

    // The memo's text is its paragraphs, whatever the wrapping.
    QCOMPARE(lines->Text(), memo->Text());
    QCOMPARE(memo->Text().count(u'\n'), 1);

    // Deleting the last line takes the line break before it; a wrapped last
    // piece has none, and takes nothing of the piece before it.
    lines->Delete(lines->Count() - 1);
    QVERIFY(!memo->Text().contains(u'\n'));
    const QString beforeLast = lines->Strings(lines->Count() - 2);
    lines->Delete(lines->Count() - 1);
    QVERIFY(memo->Text().endsWith(beforeLast));
    QVERIFY_THROWS_EXCEPTION(EStringListError, lines->Strings(lines->Count() + 1));
}

void tst_Controls::memoLinesKeepTheTextAsWritten()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(0, 0, 300, 100);
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(form.widget()));

    // A no-break space is read back as it is, not as a plain space.
    memo->Lines()->Assign({u"a\u00A0b"_s});
    QCOMPARE(memo->Lines()->Strings(0), u"a\u00A0b"_s);

    // Shift+Enter starts a new line like Enter, not a break inside the line.
    memo->SetText(QString());
    QTest::keyClicks(memo->widget(), u"abc"_s);
    QTest::keyClick(memo->widget(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(memo->widget(), u"def"_s);
    QCOMPARE(memo->Lines()->ToStringList(), QStringList({u"abc"_s, u"def"_s}));
    memo->Lines()->SetStrings(0, u"ABC"_s);
    QCOMPARE(memo->Text(), u"ABC\ndef"_s);
}

void tst_Controls::memoLinesFromAListEndWithoutAnExtraEntry()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->Lines()->Assign({u"one"_s, u"two"_s});
    QCOMPARE(memo->Lines()->Count(), 2);
    QCOMPARE(memo->Lines()->ToStringList(), QStringList({u"one"_s, u"two"_s}));
    memo->Lines()->Insert(1, u"between"_s);
    QCOMPARE(memo->Lines()->ToStringList(), QStringList({u"one"_s, u"between"_s, u"two"_s}));
    memo->Lines()->Delete(0);
    QCOMPARE(memo->Lines()->ToStringList(), QStringList({u"between"_s, u"two"_s}));
}

void tst_Controls::childrenFollowTheParentFontUntilGivenTheirOwn()
{
    TForm form(nullptr);
    form.Font()->SetName(u"Tahoma"_s);
    auto* inheriting = place<TMemo>(&form, &form);
    auto* own = place<TMemo>(&form, &form);
    auto* nested = place<TListBox>(&form, inheriting);
    own->Font()->SetHeight(-16);
    QVERIFY(!own->ParentFont());

    form.Font()->SetHeight(-13);
    QCOMPARE(inheriting->Font()->Height(), -13);
    QCOMPARE(nested->Font()->Height(), -13);
    QCOMPARE(nested->widget()->font().pixelSize(), 13);
    QVERIFY(inheriting->ParentFont());
    QCOMPARE(own->Font()->Height(), -16);
    QCOMPARE(own->Font()->Name(), u"Tahoma"_s);
}

void tst_Controls::listItemIndexIsMinusOneWithoutSelection()
{
    TForm form(nullptr);
    auto* list = place<TListBox>(&form, &form);
    QCOMPARE(list->ItemIndex(), -1);
    list->Items()->Assign({u"a"_s, u"b"_s});
    QCOMPARE(list->ItemIndex(), -1);
    list->SetItemIndex(1);
    QCOMPARE(list->ItemIndex(), 1);
    list->SetItemIndex(5);
    QCOMPARE(list->ItemIndex(), -1);
    list->SetItemIndex(0);
    list->Items()->Delete(0);
    QCOMPARE(list->Items()->ToStringList(), QStringList({u"b"_s}));
}

namespace {

// Fills itself with one colour.
class TSwatch : public TGraphicControl {
public:
    TSwatch(TComponent* owner, QColor colour)
        : TGraphicControl(owner)
        , m_colour(colour)
    {
    }

protected:
    void Paint(QPainter& painter) override { painter.fillRect(QRect(0, 0, Width(), Height()), m_colour); }

private:
    QColor m_colour;
};

} // namespace

void tst_Controls::graphicControlsPaintBelowWindowedSiblingsInPlacingOrder()
{
    // A memo placed first and two swatches after it, overlapping: the memo
    // stays on top, and the later swatch covers the earlier one.
    TForm form(nullptr);
    form.SetClientWidth(100);
    form.SetClientHeight(100);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(60, 0, 40, 100);
    auto* red = new TSwatch(&form, Qt::red);
    red->SetParent(&form);
    red->SetBounds(0, 0, 80, 50);
    auto* blue = new TSwatch(&form, Qt::blue);
    blue->SetParent(&form);
    blue->SetBounds(0, 20, 80, 50);
    form.Show();
    const QImage image = form.widget()->grab().toImage();
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(image.pixelColor(10, 30), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(65, 30), QColor(ColorToQColor(clWindow)));
    QVERIFY(!blue->widget()->focusPolicy());
}

void tst_Controls::labelSizesItselfToItsText()
{
    TForm form(nullptr);
    auto* label = place<TLabel>(&form, &form);
    label->SetBounds(10, 10, 300, 40);
    label->SetCaption(u"&Пароль:"_s);
    const QFontMetrics metrics(label->widget()->font());
    // Fractional advances round up, so that the last glyph is never cut.
    const int advance = metrics.horizontalAdvance(u"Пароль:"_s);
    QVERIFY(label->Width() >= advance && label->Width() <= advance + 1);
    QCOMPARE(label->Height(), metrics.height());
    QCOMPARE(label->widget()->geometry(), QRect(10, 10, label->Width(), label->Height()));

    form.Font()->SetHeight(-16);
    QCOMPARE(label->Height(), QFontMetrics(label->widget()->font()).height());

    // Word-wrapped, it keeps its width and takes the lines' height.
    label->SetWordWrap(true);
    label->SetWidth(60);
    label->SetCaption(u"один два три четыре пять"_s);
    QCOMPARE(label->Width(), 60);
    QVERIFY(label->Height() >= 3 * QFontMetrics(label->widget()->font()).height());

    // Right-justified, it grows to the left.
    label->SetWordWrap(false);
    label->SetAlignment(taRightJustify);
    label->SetCaption(u"a"_s);
    const int right = label->Left() + label->Width();
    label->SetCaption(u"a much longer caption"_s);
    QCOMPARE(label->Left() + label->Width(), right);

    label->SetAutoSize(false);
    label->SetBounds(0, 0, 329, 49);
    label->SetCaption(u"x"_s);
    QCOMPARE(label->widget()->size(), QSize(329, 49));
}

void tst_Controls::labelPaintsTransparentAndGreyed()
{
    TForm form(nullptr);
    form.SetClientWidth(100);
    form.SetClientHeight(100);
    auto* swatch = new TSwatch(&form, Qt::red);
    swatch->SetParent(&form);
    swatch->SetBounds(0, 0, 100, 100);
    auto* label = place<TLabel>(&form, &form);
    label->Font()->SetHeight(-40);
    label->SetCaption(u"W"_s);
    form.Show();

    const auto colours = [&] {
        const QImage image = form.widget()->grab(label->widget()->geometry()).toImage();
        QSet<QRgb> found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                found.insert(image.pixel(x, y));
        return found;
    };
    const QRgb face = ColorToQColor(clBtnFace).rgb();
    const QRgb text = ColorToQColor(clWindowText).rgb();
    const QRgb shadow = ColorToQColor(clBtnShadow).rgb();
    const QRgb red = QColor(Qt::red).rgb();

    QSet<QRgb> seen = colours();
    QVERIFY(seen.contains(face) && seen.contains(text));
    QVERIFY(!seen.contains(red));

    label->SetEnabled(false);
    seen = colours();
    QVERIFY(seen.contains(shadow));
    QVERIFY(!seen.contains(text));

    label->SetTransparent(true);
    seen = colours();
    QVERIFY(seen.contains(red) && seen.contains(shadow));
    QVERIFY(!seen.contains(face));
}

void tst_Controls::labelNamesItsFocusControl()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetName(u"Memo1"_s);
    auto* label = place<TLabel>(&form, &form);
    label->SetCaption(u"&Текст && прочее:"_s);
    label->SetFocusControl(memo);
    form.Show();

    QAccessibleInterface* labelInterface = QAccessible::queryAccessibleInterface(label->widget());
    QVERIFY(labelInterface);
    QCOMPARE(labelInterface->role(), QAccessible::StaticText);
    QCOMPARE(labelInterface->text(QAccessible::Name), u"Текст & прочее:"_s);
    QAccessibleInterface* memoInterface = QAccessible::queryAccessibleInterface(memo->widget());
    QCOMPARE(memoInterface->text(QAccessible::Name), u"Текст & прочее:"_s);

    label->SetCaption(u"Другое:"_s);
    QCOMPARE(memoInterface->text(QAccessible::Name), u"Другое:"_s);
    label->SetFocusControl(nullptr);
    QCOMPARE(memoInterface->text(QAccessible::Name), u"Memo1"_s);
}

namespace {

// Records the text an edit holds each time its OnChange runs.
class ChangeLog : public QObject {
public:
    explicit ChangeLog(TEdit* edit)
        : m_edit(edit)
    {
        edit->SetOnChange(TNotifyEvent(this, &ChangeLog::EditChange));
    }
    void EditChange(TObject* /*Sender*/) { texts.append(m_edit->Text()); }

    QStringList texts;

private:
    TEdit* m_edit;
};

} // namespace

void tst_Controls::editChangeFollowsEveryCause_data()
{
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QStringList>("seen");

    QTest::newRow("typing") << true << u"typing"_s << QStringList{u"abcx"_s};
    QTest::newRow("Backspace") << true << u"Backspace"_s << QStringList{u"ab"_s};
    QTest::newRow("Delete") << true << u"Delete"_s << QStringList{u"bc"_s};
    QTest::newRow("paste") << true << u"paste"_s << QStringList{u"abcпп"_s};
    QTest::newRow("cut") << false << u"cut"_s << QStringList{QString()};
    QTest::newRow("undo") << false << u"undo"_s << QStringList{u"abcx"_s, u"abc"_s};
    // A masked edit keeps no history: undo empties it.
    QTest::newRow("undo, masked") << true << u"undo"_s << QStringList{u"abcx"_s, QString()};
    QTest::newRow("code") << true << u"code"_s << QStringList{u"new"_s};
}

void tst_Controls::editChangeFollowsEveryCause()
{
    QFETCH(bool, masked);
    QFETCH(QString, cause);
    QFETCH(QStringList, seen);
    TForm form(nullptr);
    auto* edit = place<TEdit>(&form, &form);
    if (masked)
        edit->SetPasswordChar(u'@');
    edit->SetText(u"abc"_s);
    ChangeLog log(edit);
    form.Show();
    edit->SetFocus();
    QWidget* w = edit->widget();
    QTest::keyClick(w, Qt::Key_End);

    if (cause == u"typing") {
        QTest::keyClick(w, 'x');
    } else if (cause == u"Backspace") {
        QTest::keyClick(w, Qt::Key_Backspace);
    } else if (cause == u"Delete") {
        QTest::keyClick(w, Qt::Key_Home);
        QTest::keyClick(w, Qt::Key_Delete);
    } else if (cause == u"paste") {
        QApplication::clipboard()->setText(u"пп"_s);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    } else if (cause == u"cut") {
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
    } else if (cause == u"undo") {
        QTest::keyClick(w, 'x');
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    } else {
        edit->SetText(u"new"_s);
    }
    QCOMPARE(log.texts, seen);
}

void tst_Controls::maskedTextCannotBeCopied()
{
    TForm form(nullptr);
    auto* edit = place<TEdit>(&form, &form);
    edit->SetPasswordChar(u'@');
    form.Show();
    edit->SetFocus();
    QTest::keyClicks(edit->widget(), u"secret"_s);
    auto* line = qobject_cast<QLineEdit*>(edit->widget());
    QCOMPARE(line->displayText(), u"@@@@@@"_s);
    QCOMPARE(edit->Text(), u"secret"_s);

    QApplication::clipboard()->setText(u"before"_s);
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"before"_s);
    // Cut removes the masked text without copying it.
    QTest::keyClick(line, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"before"_s);
    QCOMPARE(edit->Text(), QString());
    edit->SetText(u"secret"_s);

    edit->SetPasswordChar(QChar());
    QCOMPARE(line->displayText(), u"secret"_s);
}

void tst_Controls::editHeightFollowsTheFontUnlessAutoSizeIsOff()
{
    TForm form(nullptr);
    auto* edit = place<TEdit>(&form, &form);
    const int frame = edit->Height() - QFontMetrics(edit->widget()->font()).height();
    form.Font()->SetHeight(-24);
    QCOMPARE(edit->Height(), QFontMetrics(edit->widget()->font()).height() + frame);
    QVERIFY(edit->Height() > 24);

    edit->SetAutoSize(false);
    edit->SetHeight(21);
    form.Font()->SetHeight(-30);
    QCOMPARE(edit->Height(), 21);
    QCOMPARE(edit->widget()->height(), 21);
}

QTEST_MAIN(tst_Controls)
#include "tst_controls.moc"
