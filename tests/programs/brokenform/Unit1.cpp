/*
 * Defines the form's global pointer, null at first, and a creation handler that does nothing.
 */
#include "Unit1.h"

TForm1* Form1 = nullptr;

void TForm1::FormCreate(TObject* /*Sender*/)
{
}
