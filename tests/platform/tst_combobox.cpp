/*
 * Puts a combo box on a fresh form in each test and checks it from two sides: through the
 * control's own properties and through the QComboBox behind it. The functions ending in _data fill
 * tables, and Qt Test runs the test of the same name once per row. Tests that type show the form
 * first, because focus and key events need a live window. No state passes from one test to the
 * next: the box is owned by a form on the stack and goes with it unless the test deletes it
 * earlier.
 */
#include "ControlFixture.h"

#include "controls/TButton.h"
#include "controls/TComboBox.h"

#include <QtTest>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// A combo box's items, its stored settings, Enter and Esc, and its end
// while in use.
class tst_ComboBox : public QObject {
    Q_OBJECT
private slots:
    void comboBoxDestroyedWhileInUse();
    void comboBoxOffersEnterToTheFormUnlessItsListIsOpen_data();
    void comboBoxOffersEnterToTheFormUnlessItsListIsOpen();
    void comboItemsArriveWithTheirTextAndSelectNothing();
    void comboSettingsReadInAnyOrder_data();
    void comboSettingsReadInAnyOrder();
};

namespace {

// Counts calls of the handler bound to it. The event holds its address, so the counter has to live
// as long as the control can still call it.
struct ChangeCounter : QObject {
    int count = 0;
    void Change(TObject* /*Sender*/) { ++count; }
};

} // namespace

// The field and the list of a combo box go with its widget, after the
// control itself: their last events (the focus leaving, the list closing)
// must not reach it.
void tst_ComboBox::comboBoxDestroyedWhileInUse()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    auto* box = place<TComboBox>(&form, &form);
    box->Items()->Assign({u"один"_s, u"два"_s});
    ChangeCounter changes;
    box->SetOnChange(TNotifyEvent(&changes, &ChangeCounter::Change));
    QVERIFY(showExposed(&form));
    box->SetFocus();
    auto* combo = static_cast<QComboBox*>(box->widget());
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(combo->view()->isVisible());
    // Moves the highlight in the open list without choosing an item. The count of 0 below
    // therefore covers this key as well as the closing of the list when the box is deleted.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    // A QPointer turns null when its object is destroyed, which is how the test learns that the
    // field and the list went with the box.
    const QPointer<QWidget> field = combo->lineEdit();
    const QPointer<QWidget> list = combo->view();

    delete box;
    QVERIFY(!field && !list);
    QCOMPARE(form.ControlCount(), 1);
    QCOMPARE(changes.count, 0);
    memo->SetFocus();
    QTest::keyClick(memo->widget(), Qt::Key_A);
    QCOMPARE(memo->Lines()->Text(), u"a"_s);
}

void tst_ComboBox::comboBoxOffersEnterToTheFormUnlessItsListIsOpen_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("listOpen");
    // 1 stands for the default button, 2 for the cancel button and 0 for neither, when the open
    // list keeps the key.
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("text");

    QTest::newRow("Enter presses the default button") << int(Qt::Key_Return) << false << 1 << u"free"_s;
    QTest::newRow("keypad Enter presses it too") << int(Qt::Key_Enter) << false << 1 << u"free"_s;
    QTest::newRow("Esc presses the cancel button") << int(Qt::Key_Escape) << false << 2 << u"free"_s;
    QTest::newRow("Enter in the open list chooses the item") << int(Qt::Key_Return) << true << 0 << u"два"_s;
    QTest::newRow("Esc in the open list closes it") << int(Qt::Key_Escape) << true << 0 << u"free"_s;
}

// With its list closed, a combo box is a field like any other: the form's
// default and cancel buttons take Enter and Esc. An open list takes them.
void tst_ComboBox::comboBoxOffersEnterToTheFormUnlessItsListIsOpen()
{
    QFETCH(int, key);
    QFETCH(bool, listOpen);
    QFETCH(int, clicked);
    QFETCH(QString, text);

    TForm form(nullptr);
    auto* box = place<TComboBox>(&form, &form);
    box->Items()->Assign({u"один"_s, u"два"_s});
    box->SetText(u"free"_s);
    auto* ok = place<TButton>(&form, &form);
    ok->SetDefault(true);
    auto* cancel = place<TButton>(&form, &form);
    cancel->SetCancel(true);
    int pressed = 0;
    connect(static_cast<QPushButton*>(ok->widget()), &QPushButton::clicked, this, [&] { pressed = 1; });
    connect(static_cast<QPushButton*>(cancel->widget()), &QPushButton::clicked, this, [&] { pressed = 2; });
    QVERIFY(showActive(&form));
    box->SetFocus();
    auto* combo = static_cast<QComboBox*>(box->widget());
    if (listOpen) {
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        // The text "free" matches no item, so nothing is current: the first Down goes to row 0 and
        // the second to row 1, "два", which the Enter row expects as the text.
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Down);
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(pressed, clicked);
    QCOMPARE(box->Text(), text);
    QTRY_VERIFY(!combo->view()->isVisible());
    // By default an editable QComboBox adds its typed text as a new item on Enter. A count of 2
    // shows that "free" was not added.
    QCOMPARE(box->Items()->Count(), 2);
}

void tst_ComboBox::comboItemsArriveWithTheirTextAndSelectNothing()
{
    TForm form(nullptr);
    auto* box = place<TComboBox>(&form, &form);
    box->SetText(u"free text"_s);
    QAbstractItemModel* model = static_cast<QComboBox*>(box->widget())->model();
    QStringList arrived;
    // Reads the item while its insertion is being announced: an item inserted empty and given its
    // text afterwards would be recorded as an empty string.
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [&](const QModelIndex&, int first, int) { arrived.append(model->index(first, 0).data().toString()); });

    box->Items()->Add(u"one"_s);
    box->Items()->Insert(0, u"zero"_s);
    box->Items()->Add(u"two"_s);

    QCOMPARE(arrived, QStringList({u"one"_s, u"zero"_s, u"two"_s}));
    QCOMPARE(box->Items()->ToStringList(), QStringList({u"zero"_s, u"one"_s, u"two"_s}));
    QCOMPARE(box->ItemIndex(), -1);
    QCOMPARE(box->Text(), u"free text"_s);
    box->SetItemIndex(1);
    QCOMPARE(box->Text(), u"one"_s);
    // With three items, 7 is past the end: it selects nothing and also empties the text, where the
    // earlier insertions left the text alone.
    box->SetItemIndex(7);
    QCOMPARE(box->ItemIndex(), -1);
    QCOMPARE(box->Text(), QString());
}

void tst_ComboBox::comboSettingsReadInAnyOrder_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("itemIndex");

    const QStringList itemsFirst = {u"Items"_s, u"ItemIndex"_s, u"Text"_s};
    const QStringList itemsLast = {u"Text"_s, u"ItemIndex"_s, u"Items"_s};
    QTest::newRow("text only, items first") << QStringList{u"Items"_s, u"Text"_s} << u"free"_s << -1;
    QTest::newRow("text only, items last") << QStringList{u"Text"_s, u"Items"_s} << u"free"_s << -1;
    QTest::newRow("item index, items first") << QStringList{u"Items"_s, u"ItemIndex"_s} << u"b"_s << 1;
    QTest::newRow("item index, items last") << QStringList{u"ItemIndex"_s, u"Items"_s} << u"b"_s << 1;
    QTest::newRow("all three, items first") << itemsFirst << u"free"_s << 1;
    QTest::newRow("all three, items last") << itemsLast << u"free"_s << 1;
}

// Whatever order a description's settings arrive in, the items, the
// selected item and the text come out as stored.
void tst_ComboBox::comboSettingsReadInAnyOrder()
{
    QFETCH(QStringList, order);
    QFETCH(QString, text);
    QFETCH(int, itemIndex);

    TForm form(nullptr);
    auto* box = place<TComboBox>(&form, &form);
    // In the "items last" rows, index 1 is set while the list is still empty. Between
    // BeginLoading() and Loaded() it has to be kept until the items arrive, not dropped as out of
    // range.
    box->BeginLoading();
    for (const QString& setting : order) {
        if (setting == u"Items")
            box->Items()->Assign({u"a"_s, u"b"_s, u"c"_s});
        else if (setting == u"ItemIndex")
            box->SetItemIndex(1);
        else
            box->SetText(u"free"_s);
    }
    box->Loaded();

    QCOMPARE(box->Items()->ToStringList(), QStringList({u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(box->ItemIndex(), itemIndex);
    QCOMPARE(box->Text(), text);
}

QTEST_MAIN(tst_ComboBox)
#include "tst_combobox.moc"
