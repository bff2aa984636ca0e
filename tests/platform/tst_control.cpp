/*
 * Checks what controls do as members of a tree: a component owns them, and a possibly different
 * control draws them inside itself. The tests build small forms in code, change or delete one
 * part, and then look at what the others report: counts, fonts, exceptions and painted pixels.
 * Functions ending in _data supply rows to the test of the same name. Where a test frees objects
 * by hand, the order of the deletions is the very thing under test, since deleting an owner or a
 * parent also deletes the control.
 */
#include "ControlFixture.h"

#include "core/Exception.h"
#include "graphics/Colors.h"
#include "graphics/TFont.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A control whose widget a subclass forgot to make a routed one.
class TUnrouted : public TWinControl {
public:
    // Hands the base class a bare QWidget, which cannot pass its events on to a control. The base
    // constructor is expected to throw, so this body is never reached.
    explicit TUnrouted(TComponent* owner)
        : TWinControl(owner, new QWidget)
    {
    }
};

} // namespace

// Controls owned by one component and drawn inside another, as programs
// make them in code: what is left when either goes, the fonts they follow,
// the errors their lists raise and the order they paint in.
class tst_Control : public QObject {
    Q_OBJECT
private slots:
    void destroyingOwnerParentOrChildLeavesNothingDangling_data();
    void destroyingOwnerParentOrChildLeavesNothingDangling();
    void controlWithAnUnroutedWidgetIsRefused();
    void indexErrorsNameTheirList_data();
    void indexErrorsNameTheirList();
    void fontHeightIsCharacterOrCellHeight_data();
    void fontHeightIsCharacterOrCellHeight();
    void childrenFollowTheParentFontUntilGivenTheirOwn();
    void graphicControlsPaintBelowWindowedSiblingsInPlacingOrder();
};

void tst_Control::destroyingOwnerParentOrChildLeavesNothingDangling_data()
{
    QTest::addColumn<QString>("destroyFirst");
    QTest::newRow("owner") << u"owner"_s;
    QTest::newRow("parent") << u"parent"_s;
    QTest::newRow("child") << u"child"_s;
}

void tst_Control::destroyingOwnerParentOrChildLeavesNothingDangling()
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
        // The list belongs to another component but is drawn in the memo, so it dies with the
        // memo. The owner's count must fall to 0, or deleting the owner later would free the list
        // a second time.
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

void tst_Control::controlWithAnUnroutedWidgetIsRefused()
{
    TComponent owner(nullptr);
    try {
        // A throwing constructor leaves no object to delete. What has to be checked afterwards is
        // that the owner did not keep an entry for the control that was never finished.
        new TUnrouted(&owner);
        QFAIL("a control with an unrouted widget was made");
    } catch (const EInvalidOperation& error) {
        QVERIFY2(error.Message().contains(u"QWidget"_s), qPrintable(error.Message()));
    }
    QCOMPARE(owner.ComponentCount(), 0);
}

void tst_Control::indexErrorsNameTheirList_data()
{
    QTest::addColumn<bool>("controls");
    QTest::addColumn<QString>("message");

    QTest::newRow("components") << false << u"Component index out of bounds (2)"_s;
    QTest::newRow("controls") << true << u"Control index out of bounds (2)"_s;
}

void tst_Control::indexErrorsNameTheirList()
{
    QFETCH(bool, controls);
    QFETCH(QString, message);

    TForm form(nullptr);
    place<TMemo>(&form, &form);
    place<TMemo>(&form, &form);
    try {
        // The cast gives both branches one type. The result is dropped, as the call is made for
        // its exception: two memos have indexes 0 and 1, so 2 is the first one outside.
        controls ? static_cast<QObject*>(form.Controls(2)) : form.Components(2);
        QFAIL("no error");
    } catch (const EStringListError&) {
        QFAIL("reported as an error of a string list");
    } catch (const EListError& error) {
        QCOMPARE(error.Message(), message);
    }
}

void tst_Control::fontHeightIsCharacterOrCellHeight_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("height");

    QTest::newRow("character height 13") << u"Courier New"_s << -13;
    QTest::newRow("cell height 13") << u"Courier New"_s << 13;
    QTest::newRow("character height 20") << u"MS Sans Serif"_s << -20;
    QTest::newRow("cell height 20") << u"MS Sans Serif"_s << 20;
    QTest::newRow("cell height 40") << u"Tahoma"_s << 40;
}

void tst_Control::fontHeightIsCharacterOrCellHeight()
{
    QFETCH(QString, face);
    QFETCH(int, height);

    TFont font;
    font.SetName(face);
    font.SetHeight(height);
    const QFont qfont = font.ToQFont();
    const int cell = QFontMetrics(qfont).height();
    if (height < 0) {
        // A negative height gives the size of the characters themselves: -13 becomes a pixel size
        // of 13, and the cell around them is higher.
        QCOMPARE(qfont.pixelSize(), -height);
        QVERIFY2(cell > -height, qPrintable(QString::number(cell)));
    } else {
        // The characters are smaller than the cell, which is as high as
        // asked, within the rounding of the face's sizes.
        QVERIFY2(qfont.pixelSize() < height, qPrintable(QString::number(qfont.pixelSize())));
        QVERIFY2(cell <= height && cell >= height - 2, qPrintable(QString::number(cell)));
    }
}

void tst_Control::childrenFollowTheParentFontUntilGivenTheirOwn()
{
    TForm form(nullptr);
    form.Font()->SetName(u"Tahoma"_s);
    auto* inheriting = place<TMemo>(&form, &form);
    auto* own = place<TMemo>(&form, &form);
    auto* nested = place<TListBox>(&form, inheriting);
    // Changing its own font cuts the memo loose from the form's font, but the name it had followed
    // until then, Tahoma, stays.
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

void tst_Control::graphicControlsPaintBelowWindowedSiblingsInPlacingOrder()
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
    // The three points tell the layers apart: (10, 10) lies in red alone, (10, 30) where blue
    // overlaps red, and (65, 30) where both swatches run under the memo.
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(image.pixelColor(10, 30), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(65, 30), QColor(ColorToQColor(clWindow)));
    // A swatch is drawn but takes no keys, so its widget must not accept the focus by clicking or
    // tabbing.
    QVERIFY(!blue->widget()->focusPolicy());
}

QTEST_MAIN(tst_Control)
#include "tst_control.moc"
