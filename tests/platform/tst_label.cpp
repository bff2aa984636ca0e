/*
 * Checks a label's size, its painting and the names it lends to other controls, on live widgets
 * placed on a form made afresh in each test. Names are read through Qt's accessibility interface,
 * the way a screen reader gets them, so a passing check covers the whole path from a label's
 * properties to what is announced. The steps inside a test build on each other: a later check
 * starts from the caption, position and FocusControl that the earlier ones left. Functions ending
 * in _data fill the table of rows with which Qt Test runs the function of the same name.
 */
#include "ControlFixture.h"

#include "controls/TButton.h"
#include "controls/TComboBox.h"
#include "controls/TEdit.h"
#include "controls/TImage.h"
#include "controls/TLabel.h"
#include "forms/FormReader.h"
#include "graphics/Colors.h"

#include <QtTest>

#include <QAccessible>

using namespace Qt::StringLiterals;

namespace {

// Asks for the interface anew on each call. A widget without one yields a readable text in place
// of a null pointer, so the comparison fails with a message and the test does not crash.
QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : u"(not accessible)"_s;
}

} // namespace

// A label's size and look, and the names that labels give controls for
// assistive technology.
class tst_Label : public QObject {
    Q_OBJECT
private slots:
    void accessibleNameIsWhatAUserSees();
    void labelSizesItselfToItsText();
    void labelPaintsTransparentAndGreyed();
    void labelNamesItsFocusControl();
    void labelUnderAControlNamesIt_data();
    void labelUnderAControlNamesIt();
    void labelUnderAControlFollowsChanges();
    void controlIsNamedByItsLabelOrItsKind_data();
    void controlIsNamedByItsLabelOrItsKind();
};

void tst_Label::accessibleNameIsWhatAUserSees()
{
    TForm form(nullptr);
    form.SetName(u"Form1"_s);
    form.SetCaption(u"Окно"_s);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetName(u"Memo1"_s);
    auto* list = place<TListBox>(&form, &form);
    list->SetName(u"List1"_s);

    // The interface is fetched once and asked again after the caption changes, so the name has to
    // be worked out at the time of asking.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.widget());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), u"Окно"_s);
    form.SetCaption(u"Другое окно"_s);
    QCOMPARE(window->text(QAccessible::Name), u"Другое окно"_s);

    // Without a label, a control is described by its kind, never by its
    // component name.
    QCOMPARE(accessibleName(memo->widget()), u"Текстовое поле"_s);
    QCOMPARE(accessibleName(list->widget()), u"Список вариантов"_s);
    // A new component name must not change the answer either, which shows that the kind is not
    // just a fallback for an unset name.
    memo->SetName(u"Memo2"_s);
    QCOMPARE(accessibleName(memo->widget()), u"Текстовое поле"_s);

    // A label that names the control gives it its text, until it stops.
    memo->setAccessibleLabel(u"Комментарий:"_s);
    QCOMPARE(accessibleName(memo->widget()), u"Комментарий:"_s);
    // A null string takes the label's text away, and the control is described by its kind again.
    memo->setAccessibleLabel(QString());
    QCOMPARE(accessibleName(memo->widget()), u"Текстовое поле"_s);
}

void tst_Label::labelSizesItselfToItsText()
{
    TForm form(nullptr);
    {
        // Made in code, a label is sized at once, to an empty caption.
        const TLabel bare(&form);
        // Even with no text the label is one line of its font high, not zero.
        QCOMPARE(bare.Height(), QFontMetrics(bare.widget()->font()).height());
    }
    auto* label = place<TLabel>(&form, &form);
    // These bounds are meant to be overridden: the caption shrinks the label from 300 x 40 to its
    // text, while the left and top of 10 stay.
    label->SetBounds(10, 10, 300, 40);
    label->SetCaption(u"&Пароль:"_s);
    const QFontMetrics metrics(label->widget()->font());
    // Fractional advances round up, so that the last glyph is never cut.
    const int advance = metrics.horizontalAdvance(u"Пароль:"_s);
    // The ampersand only marks the shortcut letter and is not measured. The integer advance is
    // rounded to the nearest pixel, the label's width upwards: 43.2 pixels give an advance of 43
    // and a width of 44, while 43.6 give 44 for both. Hence the one pixel of leeway.
    QVERIFY(label->Width() >= advance && label->Width() <= advance + 1);
    QCOMPARE(label->Height(), metrics.height());
    QCOMPARE(label->widget()->geometry(), QRect(10, 10, label->Width(), label->Height()));

    // The label takes over the form's font and must resize without a new caption. The metrics are
    // built again because the earlier object still describes the old font.
    form.Font()->SetHeight(-16);
    QCOMPARE(label->Height(), QFontMetrics(label->widget()->font()).height());

    // Word-wrapped, it keeps its width and takes the lines' height.
    label->SetWordWrap(true);
    // Wrapping is switched on before the width is set, since an unwrapped label takes its width
    // from its text. Five words in 60 pixels need at least three lines.
    label->SetWidth(60);
    label->SetCaption(u"один два три четыре пять"_s);
    QCOMPARE(label->Width(), 60);
    QVERIFY(label->Height() >= 3 * QFontMetrics(label->widget()->font()).height());

    // Right-justified, it grows to the left.
    label->SetWordWrap(false);
    label->SetAlignment(taRightJustify);
    label->SetCaption(u"a"_s);
    // The right edge is noted after the short caption has settled the size, so the next check
    // measures nothing but the growth to the left.
    const int right = label->Left() + label->Width();
    label->SetCaption(u"a much longer caption"_s);
    QCOMPARE(label->Left() + label->Width(), right);

    // With automatic sizing off, the bounds hold: the one-letter caption would otherwise shrink
    // the label.
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 329, 49);
    label->SetCaption(u"x"_s);
    QCOMPARE(label->widget()->size(), QSize(329, 49));
}

void tst_Label::labelPaintsTransparentAndGreyed()
{
    TForm form(nullptr);
    form.SetClientWidth(100);
    form.SetClientHeight(100);
    // The swatch is made before the label and so lies beneath it. It covers the whole client area,
    // so red within the label's rectangle means that the label lets its background through.
    auto* swatch = new TSwatch(&form, Qt::red);
    swatch->SetParent(&form);
    swatch->SetBounds(0, 0, 100, 100);
    auto* label = place<TLabel>(&form, &form);
    // A large glyph has strokes wide enough to hold pixels of the pure text colour, not just the
    // blends along smoothed edges.
    label->Font()->SetHeight(-40);
    label->SetCaption(u"W"_s);
    form.Show();

    const auto colours = [&] {
        // Grabs the form, not the label, over the label's rectangle, so that whatever shows
        // through the label is in the picture. The result is the set of distinct colours found
        // there.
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

    // Greyed text is drawn in the shadow colour, and the normal text colour has to be gone
    // entirely.
    label->SetEnabled(false);
    seen = colours();
    QVERIFY(seen.contains(shadow));
    QVERIFY(!seen.contains(text));

    // The label is still disabled here, so the shadow colour stays while the red swatch replaces
    // the button face.
    label->SetTransparent(true);
    seen = colours();
    QVERIFY(seen.contains(red) && seen.contains(shadow));
    QVERIFY(!seen.contains(face));
}

void tst_Label::labelNamesItsFocusControl()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetName(u"Memo1"_s);
    auto* label = place<TLabel>(&form, &form);
    // A single ampersand is dropped and a doubled one becomes one character, so this caption is
    // announced as "Текст & прочее:", for the label and the memo alike.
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
    QCOMPARE(memoInterface->text(QAccessible::Name), u"Текстовое поле"_s);
    label->SetFocusControl(memo);
    // The label goes while the memo is still its FocusControl, so the memo must lose the name
    // along with the label and must not keep a pointer to it.
    delete label;
    QCOMPARE(memoInterface->text(QAccessible::Name), u"Текстовое поле"_s);
}

// What else lies by the label under a list.
enum class Beside { Nothing, ListBelowLabel, LabelBetween, ImageBetween, FocusControlElsewhere };
// Lets a column of the test table hold the enum and QFETCH read it back.
Q_DECLARE_METATYPE(Beside)

void tst_Label::labelUnderAControlNamesIt_data()
{
    // The label's top is 113 + heights * its own height + pixels, where 113 is the list's bottom
    // edge, 16 + 97. So 0 and 7 put it at 120, and 0 and -113 at the top of the form.
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("heights");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<Beside>("beside");
    QTest::addColumn<bool>("names");

    // The list is 169 x 97 at 8, 16; the label's top lies that many of its
    // own heights and pixels below the list's bottom edge.
    const QString caption = u"&Columns = 2"_s;
    QTest::newRow("just under") << 8 << 0 << 7 << caption << true << Beside::Nothing << true;
    QTest::newRow("touching") << 8 << 0 << 0 << caption << true << Beside::Nothing << true;
    QTest::newRow("under the right-hand end") << 170 << 0 << 7 << caption << true << Beside::Nothing << true;
    // Two label heights is the furthest distance that still counts, and one pixel more is too far.
    // Sideways, the list covers 8 to 176, so a label at 170 still overlaps it and one at 177 does
    // not.
    QTest::newRow("two of its heights down") << 8 << 2 << 0 << caption << true << Beside::Nothing << true;
    QTest::newRow("further down") << 8 << 2 << 1 << caption << true << Beside::Nothing << false;
    QTest::newRow("beside the list's column") << 177 << 0 << 7 << caption << true << Beside::Nothing << false;
    QTest::newRow("across the list's edge") << 8 << 0 << -8 << caption << true << Beside::Nothing << false;
    QTest::newRow("above the list") << 8 << 0 << -113 << caption << true << Beside::Nothing << false;
    QTest::newRow("hidden") << 8 << 0 << 7 << caption << false << Beside::Nothing << false;
    QTest::newRow("no caption") << 8 << 0 << 7 << QString() << true << Beside::Nothing << false;
    // The label is 7 pixels under one list and 2 above the other. Being nearer the lower one, it
    // names neither.
    QTest::newRow("nearer the list below it") << 8 << 0 << 7 << caption << true << Beside::ListBelowLabel << false;
    // At 17 pixels the label's top is 130, which leaves room for something starting at 114. The
    // label put there is given no caption, yet it still cuts the lower one off from the list.
    QTest::newRow("another label between") << 8 << 0 << 17 << caption << true << Beside::LabelBetween << false;
    QTest::newRow("a picture between") << 8 << 0 << 17 << caption << true << Beside::ImageBetween << false;
    QTest::newRow("naming its FocusControl")
        << 8 << 0 << 7 << caption << true << Beside::FocusControlElsewhere << false;
}

// A label with no FocusControl names the control it lies directly under,
// and only that one.
void tst_Label::labelUnderAControlNamesIt()
{
    QFETCH(int, left);
    QFETCH(int, heights);
    QFETCH(int, pixels);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    QFETCH(Beside, beside);
    QFETCH(bool, names);

    TForm form(nullptr);
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    auto* list = place<TListBox>(&form, &form);
    list->SetBounds(8, 16, 169, 97);
    auto* label = place<TLabel>(&form, &form);
    // The caption comes before the top, because the top is counted in the label's height and that
    // follows from its text. Left and top are set singly to leave the size alone.
    label->SetCaption(caption);
    label->SetLeft(left);
    label->SetTop(113 + heights * label->Height() + pixels);
    label->SetVisible(visible);
    TListBox* below = nullptr;
    switch (beside) {
    case Beside::Nothing: break;
    case Beside::ListBelowLabel:
        below = place<TListBox>(&form, &form);
        below->SetBounds(8, label->Top() + label->Height() + 2, 169, 97);
        break;
    case Beside::LabelBetween: place<TLabel>(&form, &form)->SetBounds(8, 114, 60, 13); break;
    case Beside::ImageBetween: place<TImage>(&form, &form)->SetBounds(8, 114, 20, 14); break;
    case Beside::FocusControlElsewhere: label->SetFocusControl(place<TEdit>(&form, &form)); break;
    }
    form.Show();

    QCOMPARE(accessibleName(list->widget()), names ? u"Columns = 2"_s : u"Список вариантов"_s);
    // Exists in one row only, where the label above this list must not name it either.
    if (below)
        QCOMPARE(accessibleName(below->widget()), u"Список вариантов"_s);
}

void tst_Label::labelUnderAControlFollowsChanges()
{
    TForm form(nullptr);
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    auto* list = place<TListBox>(&form, &form);
    list->SetBounds(8, 16, 169, 97);
    auto* edit = place<TEdit>(&form, &form);
    edit->SetBounds(216, 16, 121, 21);
    auto* label = place<TLabel>(&form, &form);
    label->SetBounds(8, 120, 60, 13);
    label->SetCaption(u"Columns = 0"_s);
    // The form is not shown in this test, so names have to follow from the controls' properties
    // and positions alone. The label's top of 120 is 7 pixels under the list.
    QCOMPARE(accessibleName(list->widget()), u"Columns = 0"_s);

    label->SetCaption(u"Columns = 3"_s);
    QCOMPARE(accessibleName(list->widget()), u"Columns = 3"_s);
    // Moved under another control, it names that one instead.
    label->SetLeft(216);
    // The edit's bottom edge is 37, so the label is now 3 pixels under it and clear of the list,
    // which ends at 177.
    label->SetTop(40);
    QCOMPARE(accessibleName(list->widget()), u"Список вариантов"_s);
    QCOMPARE(accessibleName(edit->widget()), u"Columns = 3"_s);
    // The control moves away from it.
    edit->SetTop(200);
    QCOMPARE(accessibleName(edit->widget()), u"Поле ввода"_s);
    label->SetTop(120);
    label->SetLeft(8);

    // Of two labels under one control, the nearer names it; a note under
    // the label leaves it naming the control.
    auto* lower = place<TLabel>(&form, &form);
    lower->SetCaption(u"Ниже"_s);
    // Both labels overlap the list's width. This one is 13 pixels below the list against 7 for the
    // first, and the note comes last with 22.
    lower->SetBounds(120, 126, lower->Width(), lower->Height());
    auto* note = place<TLabel>(&form, &form);
    note->SetCaption(u"Примечание"_s);
    note->SetBounds(8, 135, note->Width(), note->Height());
    QCOMPARE(accessibleName(list->widget()), u"Columns = 3"_s);
    // At 160 the first label drops behind the other two. Deleting them in turn hands the name to
    // the next nearest, and then to nobody, as 47 pixels is out of reach.
    label->SetTop(160);
    QCOMPARE(accessibleName(list->widget()), u"Ниже"_s);
    delete lower;
    QCOMPARE(accessibleName(list->widget()), u"Примечание"_s);
    delete note;
    QCOMPARE(accessibleName(list->widget()), u"Список вариантов"_s);
    label->SetTop(120);

    // A label whose FocusControl the control is comes first.
    auto* named = place<TLabel>(&form, &form);
    // Placed far from the list, this label can name it through FocusControl alone, and so wins
    // over the label right under the list. Clearing the link brings that one back.
    named->SetBounds(300, 250, 60, 13);
    named->SetCaption(u"Числа:"_s);
    named->SetFocusControl(list);
    QCOMPARE(accessibleName(list->widget()), u"Числа:"_s);
    named->SetFocusControl(nullptr);
    QCOMPARE(accessibleName(list->widget()), u"Columns = 3"_s);

    // A label that takes a FocusControl stops naming what it lies under.
    label->SetFocusControl(edit);
    QCOMPARE(accessibleName(list->widget()), u"Список вариантов"_s);
    QCOMPARE(accessibleName(edit->widget()), u"Columns = 3"_s);
    label->SetFocusControl(nullptr);
    QCOMPARE(accessibleName(list->widget()), u"Columns = 3"_s);
    delete label;
    QCOMPARE(accessibleName(list->widget()), u"Список вариантов"_s);
}

void tst_Label::controlIsNamedByItsLabelOrItsKind_data()
{
    // The class is looked up by its name, so a new kind of control needs just a row here: its
    // announced name without a label, then with one.
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("unlabelled");
    QTest::addColumn<QString>("labelled");

    QTest::newRow("edit") << u"TEdit"_s << u"Поле ввода"_s << u"Имя:"_s;
    QTest::newRow("memo") << u"TMemo"_s << u"Текстовое поле"_s << u"Имя:"_s;
    QTest::newRow("list box") << u"TListBox"_s << u"Список вариантов"_s << u"Имя:"_s;
    // Qt hands the focus of an editable combo box to its field, and names
    // the combo box itself by its text.
    QTest::newRow("combo box") << u"TComboBox"_s << u"Поле со списком"_s << u"Имя:"_s;
    QTest::newRow("scroll bar") << u"TScrollBar"_s << u"Горизонтальная полоса прокрутки"_s << u"Имя:"_s;
    QTest::newRow("panel") << u"TPanel"_s << u"Панель"_s << u"Имя:"_s;
    // A button shows its own caption, which a label beside it does not
    // replace.
    QTest::newRow("button") << u"TButton"_s << u"Готово"_s << u"Готово"_s;
}

void tst_Label::controlIsNamedByItsLabelOrItsKind()
{
    QFETCH(QString, className);
    QFETCH(QString, unlabelled);
    QFETCH(QString, labelled);

    TForm form(nullptr);
    const QMetaObject* meta = FindComponentClass(className);
    QVERIFY(meta);
    // Qt calls only constructors marked invokable whose parameter matches the type named here, so
    // the form is passed as a TComponent. No match gives null, which the next check catches.
    auto* control = qobject_cast<TWinControl*>(meta->newInstance(Q_ARG(TComponent*, &form)));
    QVERIFY(control);
    control->SetName(u"Control1"_s);
    control->SetParent(&form);
    if (auto* button = qobject_cast<TButton*>(control))
        button->SetCaption(u"&Готово"_s);
    form.Show();
    // A combo box is asked through its input widget, as that is what takes the focus and gets
    // announced.
    QWidget* announced = qobject_cast<TComboBox*>(control) ? control->inputWidget() : control->widget();

    QCOMPARE(accessibleName(announced), unlabelled);
    auto* label = place<TLabel>(&form, &form);
    label->SetCaption(u"&Имя:"_s);
    label->SetFocusControl(control);
    QCOMPARE(accessibleName(announced), labelled);
    delete label;
    QCOMPARE(accessibleName(announced), unlabelled);
}

QTEST_MAIN(tst_Label)
#include "tst_label.moc"
