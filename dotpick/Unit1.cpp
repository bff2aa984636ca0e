/*
 * Creates one hidden list inside the editor and reuses it for each full stop typed. The key
 * handler places and shows it, and a double-click writes the chosen item into the editor's text,
 * then hides the list and returns the focus. FormCreate must run first, since the other handlers
 * use WordList unchecked.
 */
#include "Unit1.h"

using namespace Qt::StringLiterals;

TForm1* Form1 = nullptr;

void TForm1::FormCreate(TObject* /*Sender*/)
{
    WordList = new TListBox(this);
    WordList->SetParent(Editor);
    WordList->SetVisible(false);
    WordList->SetWidth(200);
    WordList->SetHeight(100);
    WordList->Items()->Add(u"Caption"_s);
    WordList->Items()->Add(u"Top"_s);
    WordList->Items()->Add(u"Left"_s);
    WordList->SetOnDblClick(TNotifyEvent(this, &TForm1::WordListDblClick));
}

void TForm1::EditorKeyPress(TObject* /*Sender*/, QChar& Key)
{
    if (Key != u'.') {
        WordList->Hide();
        return;
    }
    TPoint Pt;
    GetCaretPos(Pt);
    // One text line plus 4 pixels below the caret: at caret Y 40 with text 13 high, Top is 57.
    int Top = Pt.Y + WordList->Canvas()->TextHeight(u"W"_s) + 4;
    // Keep the list inside the editor: too far right or too low, it moves
    // back in by its own size and a margin.
    if (Pt.X + WordList->Width() >= Editor->Width())
        Pt.X = Editor->Width() - WordList->Width() - 20;
    if (WordList->Height() + Top >= Editor->Height())
        Top = Editor->Height() - WordList->Height() - 20;
    WordList->SetTop(Top);
    WordList->SetLeft(Pt.X);
    WordList->SetItemIndex(0);
    WordList->Show();
    WordList->SetFocus();
}

void TForm1::WordListDblClick(TObject* /*Sender*/)
{
    if (WordList->ItemIndex() != -1) {
        const int n = Editor->CaretPos().Y;
        // The item joins the end of the caret's line, even when the caret stands in its middle.
        Editor->Lines()->SetStrings(n, Editor->Lines()->Strings(n) + WordList->Items()->Strings(WordList->ItemIndex()));
    }
    WordList->Hide();
    Editor->SetFocus();
}
