#pragma once

#include "controls/TWinControl.h"

// A top-level window. Left and Top are the window's place on the screen,
// Width and Height its outer size: the client area is that size less one
// fixed frame of 4 pixels at the left, right and bottom and 30 at the top,
// whatever the window manager draws, so that every client area is exactly as
// the form was designed. With AutoSize the client area is as large as it
// must be to enclose the visible controls, from its top-left corner to the
// farthest right and bottom edge among them, and follows them as they move,
// resize, show or hide; the user cannot resize such a window.
class TForm : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(Platform::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(Platform::TBorderIcons BorderIcons READ BorderIcons WRITE SetBorderIcons)
    Q_PROPERTY(bool OldCreateOrder READ OldCreateOrder WRITE SetOldCreateOrder)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)
    Q_PROPERTY(TNotifyEvent OnCreate READ OnCreate WRITE SetOnCreate)
public:
    static constexpr int FrameLeft = 4;
    static constexpr int FrameRight = 4;
    static constexpr int FrameTop = 30;
    static constexpr int FrameBottom = 4;
    // The client sizes a form can have: every size it can have, less the
    // frame.
    static constexpr Platform::IntRange ClientWidthRange{0, Platform::SizeRange.max - FrameLeft - FrameRight};
    static constexpr Platform::IntRange ClientHeightRange{0, Platform::SizeRange.max - FrameTop - FrameBottom};

    Q_INVOKABLE explicit TForm(TComponent* AOwner);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value);

    // A stored client size holds whatever outer size is stored with it. It
    // is held to ClientWidthRange and ClientHeightRange.
    int ClientWidth() const;
    void SetClientWidth(int value);
    int ClientHeight() const;
    void SetClientHeight(int value);

    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);

    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(TBorderIcons value);

    // Kept as stored. The creation handler always runs once the whole form
    // has been read, which is what a stored False asks for.
    bool OldCreateOrder() const { return m_oldCreateOrder; }
    void SetOldCreateOrder(bool value) { m_oldCreateOrder = value; }
    // Kept as stored: sizes and font heights are logical pixels and are used
    // as they are. Only Qt's device-pixel scaling maps them to a high-density
    // screen, evenly; the stored value never rescales the form.
    int PixelsPerInch() const { return m_pixelsPerInch; }
    void SetPixelsPerInch(int value) { m_pixelsPerInch = value; }
    int TextHeight() const { return m_textHeight; }
    void SetTextHeight(int value) { m_textHeight = value; }

    TNotifyEvent OnCreate() const { return m_onCreate; }
    void SetOnCreate(const TNotifyEvent& value) { m_onCreate = value; }

    void Close();

    // Set by a button with a ModalResult of its own when it is pressed; it
    // has no further effect on a form that is not shown modally.
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int value) { m_modalResult = value; }

    // Offered Enter and Esc before the focused control `focused` sees them,
    // and hands them to its controls (see takeDialogKey): Enter presses the
    // focused button, or else the enabled Default button; Esc presses the
    // enabled Cancel button. Returns true when a control took the key.
    bool dialogKey(TWinControl* focused, QKeyEvent* event) override;
    // A button pressed with a ModalResult sets the form's.
    void takeModalResult(int value) override { SetModalResult(value); }

    void Loaded() override;
    std::optional<Platform::IntRange> propertyRange(const char* name) const override;
    // Runs the creation handler, once the form has been read.
    void DoCreate();
    // Hands Qt the tab order of every control on the form.
    void updateFocusChain() override;

    // Assistive technology sees the form as a frame named by its caption.
    QString accessibleName() const override { return m_caption; }
    QAccessible::Role accessibleRole() const override { return QAccessible::Window; }

    bool beforeEvent(QWidget* receiver, QEvent* event) override;
    void afterEvent(QWidget* receiver, QEvent* event) override;

protected:
    // The caption is the window system's to draw.
    bool drawsText() const override { return false; }
    bool isTopLevelContainer() const override { return true; }
    void applyBounds() override;
    void applyVisibility() override;
    void controlsChanged() override;

private:
    // Sizes the client area to the visible controls when AutoSize is on.
    // The controls' bounds are only final once the form is read, so while
    // it is loading this waits for Loaded().
    void fitToControls();
    void applyWindowFlags();
    bool sizeable() const;

    QString m_caption;
    TFormBorderStyle m_borderStyle = bsSizeable;
    TBorderIcons m_borderIcons = TBorderIcons(biSystemMenu) | biMinimize | biMaximize;
    bool m_oldCreateOrder = false;
    int m_pixelsPerInch = 96;
    int m_textHeight = 13;
    // The client size a description stores, applied once it is read.
    int m_loadedClientWidth = -1;
    int m_loadedClientHeight = -1;
    bool m_autoSize = false;
    int m_modalResult = 0;
    bool m_shownOnce = false;
    bool m_deferVisibility = false;
    TNotifyEvent m_onCreate;
};
