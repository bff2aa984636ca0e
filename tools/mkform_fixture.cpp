// The form compiler of the tests' own descriptions knows no form of theirs.

class TForm;

TForm* NewFormToCheck()
{
    return nullptr;
}
