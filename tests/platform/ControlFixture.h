#pragma once

#include "TestForms.h"
#include "controls/TGraphicControl.h"
#include "support/ShowForm.h"

#include <QColor>
#include <QPainter>

// What the tests of the control classes share: the test forms, showing a
// form, a control made in code and one that paints a known colour.

// A control owned by `owner` and drawn inside `parent`, as a program makes
// one in code.
template <class Control>
Control* place(TComponent* owner, TWinControl* parent)
{
    auto* control = new Control(owner);
    control->SetParent(parent);
    return control;
}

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
