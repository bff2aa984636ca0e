#include "ControlFixture.h"

#include "controls/TButton.h"
#include "controls/TEdit.h"
#include "forms/FormReader.h"

#include <QtTest>

#include <QStyle>
#include <QStyleFactory>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

// A form and the controls on it: the size it takes from them, and the
// button that Enter would press.
class tst_Form : public QObject {
    Q_OBJECT
private slots:
    void buttonEnterWouldPressIsFramedInTheClassicLook();
    void autoSizedFormEnclosesItsVisibleControls();
    void boundsSetInCodeAreHeldToWhatAWindowCanHave_data();
    void boundsSetInCodeAreHeldToWhatAWindowCanHave();
};

// In the classic look the button that Enter would press, the default one
// or the focused one, is drawn framed; every other button keeps a bevel as
// large as itself.
void tst_Form::buttonEnterWouldPressIsFramedInTheClassicLook()
{
    const std::unique_ptr<QStyle> classic(QStyleFactory::create(u"Windows"_s));
    TForm form(nullptr);
    auto* edit = place<TEdit>(&form, &form);
    auto* ok = place<TButton>(&form, &form);
    ok->SetBounds(8, 40, 75, 25);
    ok->SetDefault(true);
    auto* cancel = place<TButton>(&form, &form);
    cancel->SetBounds(100, 40, 75, 25);
    for (TButton* button : {ok, cancel})
        button->widget()->setStyle(classic.get());
    QVERIFY(showActive(&form));

    // The frame is a line of the shadow colour down the left edge; a bevel
    // that fills the button starts there with its light side.
    const auto leftEdge = [](TButton* button) {
        const QImage image = button->widget()->grab().toImage();
        const QPalette palette = button->widget()->palette();
        QString edge;
        for (int y = 2; y < image.height() - 3; ++y) {
            const QRgb c = image.pixel(0, y);
            const QString kind = c == palette.color(QPalette::Shadow).rgb() ? u"frame"_s
                : c == palette.color(QPalette::Light).rgb()                 ? u"bevel"_s
                                                                            : QColor(c).name();
            if (!edge.isEmpty() && kind != edge)
                return u"mixed"_s;
            edge = kind;
        }
        return edge;
    };
    edit->SetFocus();
    QCOMPARE(leftEdge(ok), u"frame"_s);
    QCOMPARE(leftEdge(cancel), u"bevel"_s);
    cancel->SetFocus();
    QCOMPARE(leftEdge(ok), u"bevel"_s);
    QCOMPARE(leftEdge(cancel), u"frame"_s);
    ok->SetFocus();
    QCOMPARE(leftEdge(ok), u"frame"_s);
    QCOMPARE(leftEdge(cancel), u"bevel"_s);
    edit->SetFocus();
    QCOMPARE(leftEdge(ok), u"frame"_s);
    QCOMPARE(leftEdge(cancel), u"bevel"_s);
}

// The stored outer size does not fit the controls; AutoSize makes the client
// area fit them once the form is read, and keeps it fitting.
void tst_Form::autoSizedFormEnclosesItsVisibleControls()
{
    TTestForm form(nullptr);
    ReadForm(&form,
        uR"({"class": "TTestForm", "name": "Form1",
        "properties": {"AutoSize": true, "Width": 200, "Height": 100},
        "children": [
            {"class": "TMemo", "name": "Memo1", "properties": {"Left": 10, "Top": 20, "Width": 300, "Height": 150}},
            {"class": "TListBox", "name": "List1", "properties": {"Left": 40, "Top": 5, "Width": 50, "Height": 190}}]})"_s
            .toUtf8());
    QCOMPARE(QSize(form.ClientWidth(), form.ClientHeight()), QSize(310, 195));
    QCOMPARE(QSize(form.Width(), form.Height()), QSize(318, 229));
    QCOMPARE(form.widget()->size(), QSize(310, 195));
    // Its size is the controls' to decide, not the user's.
    QCOMPARE(form.widget()->maximumSize(), QSize(310, 195));

    form.Memo1->SetBounds(10, 20, 400, 100);
    QCOMPARE(form.widget()->size(), QSize(410, 195));
    form.List1->Hide();
    QCOMPARE(form.widget()->size(), QSize(410, 120));
    form.SetAutoSize(false);
    form.Memo1->SetWidth(100);
    QCOMPARE(form.widget()->size(), QSize(410, 120));
}

void tst_Form::boundsSetInCodeAreHeldToWhatAWindowCanHave_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("held");

    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    QTest::newRow("within") << -32768 << 32767 << 32767 << 0 << QRect(-32768, 32767, 32767, 0);
    QTest::newRow("largest integers") << most << most << most << most << QRect(32767, 32767, 32767, 32767);
    QTest::newRow("smallest integers") << least << least << least << least << QRect(-32768, -32768, 0, 0);
    QTest::newRow("one past each limit") << 32768 << -32769 << 32768 << -1 << QRect(32767, -32768, 32767, 0);
    QTest::newRow("Qt's largest widget") << 0 << 0 << 16777215 << 16777216 << QRect(0, 0, 32767, 32767);
}

// A position or size set in code beyond what a window can have takes the
// nearest that it can, and so does the form that sizes itself to it.
void tst_Form::boundsSetInCodeAreHeldToWhatAWindowCanHave()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, held);

    TForm form(nullptr);
    form.SetAutoSize(true);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(left, top, width, height);
    QCOMPARE(QRect(memo->Left(), memo->Top(), memo->Width(), memo->Height()), held);
    QCOMPARE(memo->widget()->geometry(), held);
    const int enclosed = std::max(0, held.left() + held.width()) + TForm::FrameLeft + TForm::FrameRight;
    QCOMPARE(form.Width(), std::min(enclosed, 32767));
    form.SetClientWidth(width);
    form.SetClientHeight(height);
    QVERIFY(form.ClientWidth() <= 32759 && form.ClientHeight() <= 32733);
}

QTEST_MAIN(tst_Form)
#include "tst_form.moc"
