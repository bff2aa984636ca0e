// Building colshow's form from its description, as the program does,
// against building the same form with hand-written code on the layer.
// Both are timed without showing the form, alternating, and each build is
// destroyed before the next.
//
// Output: "figure colshow_formread_us <read|code> <median>" and
// "note colshow <text>" lines.

#include "Unit1.h"

#include "forms/FormReader.h"
#include "stats.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

TListBox* addList(
    TForm1* form, const QString& name, const QRect& bounds, int columns, int tabOrder, const QStringList& items)
{
    auto* list = new TListBox(form);
    list->SetName(name);
    list->SetParent(form);
    list->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    list->SetColumns(columns);
    list->Font()->SetName(QStringLiteral("Tahoma"));
    list->Font()->SetHeight(-16);
    list->SetItemHeight(19);
    list->Items()->Assign(items);
    list->SetTabOrder(tabOrder);
    return list;
}

TLabel* addLabel(TForm1* form, const QString& name, int left, int top, const QString& caption)
{
    auto* label = new TLabel(form);
    label->SetName(name);
    label->SetParent(form);
    label->SetBounds(left, top, 60, 13);
    label->SetCaption(caption);
    return label;
}

// The form that colshow's description holds, built in code.
void buildByHand(TForm1* form, const QStringList& items)
{
    form->SetName(QStringLiteral("Form1"));
    form->SetBounds(0, 0, 618, 309);
    form->SetCaption(QStringLiteral("Форма, показывающая примеры окон списков"));
    form->SetColor(clBtnFace);
    form->Font()->SetName(QStringLiteral("Tahoma"));
    form->Font()->SetHeight(-11);
    form->Label1 = addLabel(form, QStringLiteral("Label1"), 8, 120, QStringLiteral("Columns = 0"));
    form->Label2 = addLabel(form, QStringLiteral("Label2"), 8, 256, QStringLiteral("Columns = 2"));
    form->Label3 = addLabel(form, QStringLiteral("Label3"), 216, 120, QStringLiteral("Columns = 1"));
    form->Label4 = addLabel(form, QStringLiteral("Label4"), 216, 256, QStringLiteral("Columns = 3"));
    form->ListBox1 = addList(form, QStringLiteral("ListBox1"), QRect(8, 16, 169, 97), 0, 0, items);
    form->ListBox2 = addList(form, QStringLiteral("ListBox2"), QRect(8, 144, 169, 97), 2, 1, items);
    form->ListBox3 = addList(form, QStringLiteral("ListBox3"), QRect(216, 16, 169, 97), 1, 2, items);
    form->ListBox4 = addList(form, QStringLiteral("ListBox4"), QRect(216, 144, 169, 97), 3, 3, items);
    form->ListBox5 = addList(form, QStringLiteral("ListBox5"), QRect(416, 16, 81, 225), 0, 4, items);
    form->ListBox6 = addList(form, QStringLiteral("ListBox6"), QRect(520, 16, 81, 213), 0, 5, items);
    form->ListBox6->SetIntegralHeight(true);
}

} // namespace

int main(int argc, char** argv)
{
    const int iterations = bench::intOption(argc, argv, "--iterations", 300, 1);
    Application->Initialize();

    // The items as the description holds them, so that both builds fill the
    // lists with the same strings.
    TForm1 reference(nullptr);
    ReadFormResource(&reference);
    const QStringList items = reference.ListBox1->Items()->ToStringList();

    std::vector<double> read;
    std::vector<double> code;
    QElapsedTimer timer;
    const int warmup = 20;
    for (int i = 0; i < warmup + iterations; ++i) {
        for (bool byReader : {i % 2 == 0, i % 2 != 0}) {
            timer.start();
            auto* form = new TForm1(nullptr);
            if (byReader)
                ReadFormResource(form);
            else
                buildByHand(form, items);
            const double us = double(timer.nsecsElapsed()) / 1000.0;
            delete form;
            if (i >= warmup)
                (byReader ? read : code).push_back(us);
        }
    }
    std::printf("figure colshow_formread_us read %.3f\n", bench::median(read));
    std::printf("figure colshow_formread_us code %.3f\n", bench::median(code));
    std::printf("note colshow form building: %d builds of each after %d warm-up, alternating.\n", iterations, warmup);
    std::fflush(stdout);
    // Tearing the application down is not what is measured.
    std::_Exit(0);
}
