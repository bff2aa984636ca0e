// The form that a program's form compiler (tools/mkform.cpp) reads its
// description into, so that a mistake in it stops the build.

#include "Unit1.h"

TForm* NewFormToCheck()
{
    return new TForm1(nullptr);
}
