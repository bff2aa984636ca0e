#include "forms/ComponentClasses.h"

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

namespace {

struct ComponentClass {
    const QMetaObject* metaObject;
    const char* header;
};

constexpr ComponentClass classes[] = {
    {&TMemo::staticMetaObject, "controls/TMemo.h"},
    {&TListBox::staticMetaObject, "controls/TListBox.h"},
    {&TComboBox::staticMetaObject, "controls/TComboBox.h"},
    {&TScrollBar::staticMetaObject, "controls/TScrollBar.h"},
    {&TPanel::staticMetaObject, "controls/TPanel.h"},
    {&TImage::staticMetaObject, "controls/TImage.h"},
    {&TXPManifest::staticMetaObject, "forms/TXPManifest.h"},
    {&TLabel::staticMetaObject, "controls/TLabel.h"},
    {&TEdit::staticMetaObject, "controls/TEdit.h"},
    {&TButton::staticMetaObject, "controls/TButton.h"},
};

// Every class a form description may name is registered as the tools and
// tests that read any description start. A program registers only the
// classes its own description names, in the file the build generates
// beside it. Either is linked as an object of its own: from a static
// library the linker would drop it, nothing calling into it.
const bool registered = [] {
    for (const ComponentClass& componentClass : classes)
        RegisterComponentClass(componentClass.metaObject);
    return true;
}();

} // namespace

const char* ComponentClassHeader(const QString& name)
{
    for (const ComponentClass& componentClass : classes) {
        if (name == QLatin1StringView(componentClass.metaObject->className()))
            return componentClass.header;
    }
    return nullptr;
}
