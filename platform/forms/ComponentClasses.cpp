#include "forms/FormReader.h"

#include "controls/TButton.h"
#include "controls/TComboBox.h"
#include "controls/TEdit.h"
#include "controls/TImage.h"
#include "controls/TLabel.h"
#include "controls/TListBox.h"
#include "controls/TMemo.h"
#include "controls/TPanel.h"
#include "controls/TScrollBar.h"
#include "forms/TXPManifest.h"

// The classes a form description may name. They are listed here rather than
// registered from their own files, which a static link could drop.
const QMetaObject* FindComponentClass(const QString& name)
{
    static const QMetaObject* const classes[] = {
        &TMemo::staticMetaObject,
        &TListBox::staticMetaObject,
        &TComboBox::staticMetaObject,
        &TScrollBar::staticMetaObject,
        &TPanel::staticMetaObject,
        &TImage::staticMetaObject,
        &TXPManifest::staticMetaObject,
        &TLabel::staticMetaObject,
        &TEdit::staticMetaObject,
        &TButton::staticMetaObject,
    };
    for (const QMetaObject* metaObject : classes) {
        if (name == QLatin1StringView(metaObject->className()))
            return metaObject;
    }
    return nullptr;
}
