/*
 * Starts the application, creates its one form and runs its event loop.
 */
#include "Unit1.h"

int main()
{
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    Application->Run();
    return 0;
}
