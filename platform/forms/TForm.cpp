#include "forms/TForm.h"

#include "controls/TWidget.h"
#include "forms/ResourceFailures.h"
#include "forms/TApplication.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <string_view>
#include <utility>

using namespace Qt::StringLiterals;

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner, new TWidget<QWidget>)
{
    initColor(clBtnFace, false);
    // A form stays hidden until it is shown.
    SetVisible(false);
    // The title is the window's icon name, which task bars show.
    widget()->setWindowIconText(Application->Title());
    m_bounds = QRect(0, 0, 320 + FrameLeft + FrameRight, 240 + FrameTop + FrameBottom);
    applyWindowFlags();
    applyBounds();
}

void TForm::SetCaption(const QString& value)
{
    m_caption = value;
    // Qt reads "[*]" in a title as the modified-document mark; doubled, it
    // shows as written.
    QString title = value;
    widget()->setWindowTitle(title.replace(u"[*]"_s, u"[*][*]"_s));
    updateAccessibleName();
}

int TForm::ClientWidth() const
{
    if (Loading() && m_loadedClientWidth >= 0)
        return m_loadedClientWidth;
    return Width() - FrameLeft - FrameRight;
}

void TForm::SetClientWidth(int value)
{
    value = ClientWidthRange.clamp(value);
    if (Loading())
        m_loadedClientWidth = value;
    else
        SetWidth(value + FrameLeft + FrameRight);
}

int TForm::ClientHeight() const
{
    if (Loading() && m_loadedClientHeight >= 0)
        return m_loadedClientHeight;
    return Height() - FrameTop - FrameBottom;
}

void TForm::SetClientHeight(int value)
{
    value = ClientHeightRange.clamp(value);
    if (Loading())
        m_loadedClientHeight = value;
    else
        SetHeight(value + FrameTop + FrameBottom);
}

std::optional<Platform::IntRange> TForm::propertyRange(const char* name) const
{
    const std::string_view property(name);
    if (property == "ClientWidth")
        return ClientWidthRange;
    if (property == "ClientHeight")
        return ClientHeightRange;
    return TWinControl::propertyRange(name);
}

bool TForm::sizeable() const
{
    // The size of an auto-sized form is its controls' to decide.
    return !m_autoSize && (m_borderStyle == bsSizeable || m_borderStyle == bsSizeToolWin);
}

void TForm::SetAutoSize(bool value)
{
    m_autoSize = value;
    fitToControls();
    applyBounds();
}

void TForm::controlsChanged()
{
    fitToControls();
}

void TForm::fitToControls()
{
    if (!m_autoSize || Loading())
        return;
    int right = 0;
    int bottom = 0;
    bool any = false;
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* control = Controls(i);
        if (!control->Visible())
            continue;
        any = true;
        right = std::max(right, control->Left() + control->Width());
        bottom = std::max(bottom, control->Top() + control->Height());
    }
    // With nothing to enclose the form keeps the size it has.
    if (any)
        SetBounds(Left(), Top(), right + FrameLeft + FrameRight, bottom + FrameTop + FrameBottom);
}

void TForm::SetBorderStyle(TFormBorderStyle value)
{
    m_borderStyle = value;
    applyWindowFlags();
    applyBounds();
}

void TForm::SetBorderIcons(TBorderIcons value)
{
    m_borderIcons = value;
    applyWindowFlags();
}

void TForm::applyWindowFlags()
{
    // The frame follows both BorderStyle and BorderIcons; while the form is
    // read, it is made once, in Loaded().
    if (Loading())
        return;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (m_borderStyle == bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::WindowTitleHint;
        if (m_borderStyle == bsToolWindow || m_borderStyle == bsSizeToolWin)
            flags |= Qt::Tool;
        if (m_borderIcons.testFlag(biSystemMenu)) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            const bool framed = m_borderStyle == bsSingle || m_borderStyle == bsSizeable;
            if (framed && m_borderIcons.testFlag(biMinimize))
                flags |= Qt::WindowMinimizeButtonHint;
            if (framed && m_borderIcons.testFlag(biMaximize))
                flags |= Qt::WindowMaximizeButtonHint;
            if (m_borderStyle == bsDialog && m_borderIcons.testFlag(biHelp))
                flags |= Qt::WindowContextHelpButtonHint;
        }
    }
    QWidget* w = widget();
    if (w->windowFlags() == flags)
        return;
    const bool visible = w->isVisible();
    w->setWindowFlags(flags);
    if (visible)
        w->show();
}

void TForm::applyBounds()
{
    // The window's size follows BorderStyle and the client size as well.
    if (Loading())
        return;
    QWidget* w = widget();
    const QSize client(std::max(0, ClientWidth()), std::max(0, ClientHeight()));
    if (sizeable()) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w->resize(client);
    } else {
        w->setFixedSize(client);
    }
    w->move(m_bounds.topLeft());
}

void TForm::applyVisibility()
{
    if (!m_deferVisibility)
        widget()->setVisible(Visible());
}

void TForm::Close()
{
    widget()->close();
}

void TForm::Loaded()
{
    // A form read as visible shows once its creation handler has run.
    m_deferVisibility = true;
    TWinControl::Loaded();
    m_deferVisibility = false;
    if (m_loadedClientWidth >= 0)
        SetClientWidth(std::exchange(m_loadedClientWidth, -1));
    if (m_loadedClientHeight >= 0)
        SetClientHeight(std::exchange(m_loadedClientHeight, -1));
    fitToControls();
    applyWindowFlags();
    applyBounds();
    updateFocusChain();
}

bool TForm::dialogKey(TWinControl* focused, QKeyEvent* event)
{
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter && event->key() != Qt::Key_Escape)
        return false;
    const DialogKey key = enter ? DialogKey::Enter : DialogKey::Escape;
    bool taken = enter && focused->takeDialogKey(key, true);
    if (!taken) {
        for (TWinControl* control : tabOrderedDescendants()) {
            if ((taken = control->takeDialogKey(key, false)))
                break;
        }
    }
    if (taken)
        event->accept();
    return taken;
}

void TForm::DoCreate()
{
    m_onCreate(this);
    applyVisibility();
}

void TForm::updateFocusChain()
{
    const QList<TWinControl*> order = tabOrderedDescendants();
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1)->widget(), order.at(i)->widget());
}

bool TForm::beforeEvent(QWidget* receiver, QEvent* event)
{
    if (receiver == widget()) {
        switch (event->type()) {
        case QEvent::Move: m_bounds.moveTo(widget()->pos()); break;
        case QEvent::Resize:
            m_bounds.setSize(widget()->size() + QSize(FrameLeft + FrameRight, FrameTop + FrameBottom));
            break;
        case QEvent::Close:
            if (Application->MainForm() == this)
                Application->Terminate();
            break;
        case QEvent::Paint:
            // The window's pixels are painted into one image of its size;
            // when that could not be had, Qt paints into nothing, with a
            // warning for every control, and some controls do not survive it.
            // A store that has been given no size yet has made no image.
            if (QBackingStore* store = widget()->backingStore(); store && !store->size().isEmpty()) {
                const QPaintDevice* device = store->paintDevice();
                if (!device || (device->devType() == QInternal::Image && static_cast<const QImage*>(device)->isNull()))
                    Platform::ExitOutOfMemory();
            }
            break;
        default: break;
        }
    }
    return TWinControl::beforeEvent(receiver, event);
}

void TForm::afterEvent(QWidget* receiver, QEvent* event)
{
    // When the form first shows, the focus goes to the first control in tab
    // order that can take it.
    if (receiver == widget() && event->type() == QEvent::Show && !m_shownOnce) {
        m_shownOnce = true;
        for (TWinControl* control : tabOrderedDescendants()) {
            if (control->TabStop() && control->CanFocus()) {
                control->widget()->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    TWinControl::afterEvent(receiver, event);
}
