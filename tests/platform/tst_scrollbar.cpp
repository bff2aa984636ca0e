/*
 * Loads a form with one scroll bar from a description and checks the range the bar ends up with,
 * or the error raised. Each row's settings go into the description text, ReadForm applies them,
 * and the form's counter shows whether the bar's change handler ran meanwhile. A last move of the
 * bar proves that the handler was connected at all.
 */
#include "ControlFixture.h"

#include "controls/TScrollBar.h"
#include "core/Exception.h"
#include "forms/FormReader.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

class TScrollBarForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TScrollBar* Bar MEMBER Bar)
public:
    using TForm::TForm;
    TScrollBar* Bar = nullptr;
    int changes = 0;
    // Invokable because the description refers to it by name, as the value of OnChange.
    Q_INVOKABLE void BarChange(TObject* /*Sender*/) { ++changes; }
};

} // namespace

// A scroll bar's stored range.
class tst_ScrollBar : public QObject {
    Q_OBJECT
private slots:
    void scrollBarRangeIsCheckedOnceLoaded_data();
    void scrollBarRangeIsCheckedOnceLoaded();
};

void tst_ScrollBar::scrollBarRangeIsCheckedOnceLoaded_data()
{
    QTest::addColumn<QString>("settings");
    // Min, Max, Position and PageSize in this order; left empty in rows that expect an error,
    // where the test returns before reading it.
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QString>("error");
    QTest::newRow("Min above the default Max")
        << u"\"Min\": 150, \"Max\": 300, \"Position\": 200"_s << QList<int>{150, 300, 200, 0} << QString();
    // With a page size the position stops at Max - PageSize + 1: 500 - 200 + 1 = 301, so the
    // stored 400 is cut to 301.
    QTest::newRow("PageSize above the default Max")
        << u"\"Max\": 500, \"PageSize\": 200, \"Position\": 400"_s << QList<int>{0, 500, 301, 200} << QString();
    // Without a page size the position may reach Max itself, so 80 becomes 50.
    QTest::newRow("Position beyond Max") << u"\"Max\": 50, \"Position\": 80"_s << QList<int>{0, 50, 50, 0} << QString();
    QTest::newRow("Max below Min") << u"\"Min\": 10, \"Max\": 5"_s << QList<int>()
                                   << u"Scrollbar property out of range"_s;
    QTest::newRow("Max below PageSize") << u"\"Max\": 5, \"PageSize\": 10"_s << QList<int>()
                                        << u"Scrollbar property out of range"_s;
}

// A bar's stored settings mean the same whatever order they are applied
// in, and setting them up is not a change.
void tst_ScrollBar::scrollBarRangeIsCheckedOnceLoaded()
{
    QFETCH(QString, settings);
    QFETCH(QList<int>, expected);
    QFETCH(QString, error);
    const QString description = uR"({"class": "TScrollBarForm", "name": "Form", "children": [
        {"class": "TScrollBar", "name": "Bar", "properties": {%1, "OnChange": "BarChange"}}]})"_s.arg(settings);
    TScrollBarForm form(nullptr);
    QString raised;
    try {
        ReadForm(&form, description.toUtf8());
    } catch (const Exception& e) {
        raised = e.Message();
    }
    // An empty error is contained in any string, so for the good rows this passes and the isEmpty
    // check below does the work.
    QVERIFY2(raised.contains(error), qPrintable(raised));
    if (!error.isEmpty())
        return;
    QVERIFY(raised.isEmpty());
    const QList<int> actual = {form.Bar->Min(), form.Bar->Max(), form.Bar->Position(), form.Bar->PageSize()};
    QCOMPARE(actual, expected);
    QCOMPARE(form.changes, 0);
    // In every good row the position differs from Min + 1 by now, so this is one real change.
    form.Bar->SetPosition(form.Bar->Min() + 1);
    QCOMPARE(form.changes, 1);
}

QTEST_MAIN(tst_ScrollBar)
#include "tst_scrollbar.moc"
