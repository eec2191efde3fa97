// The styled rich edit: the layer's rich edit under the framed memo's
// caret tracking, selection reports and frame; its formats survive the
// trip through rich text and through a window description.
#include <QTest>

#include "controls/sc/ScEdit.h"
#include "platform/runtime/formfile.h"
#include "tests/controls/sc/schost.h"

namespace {

using winharness::Place;
using winharness::Pump;

// Checks a TScRichEdit on the host's form in three ways: formats carried to a second edit as rich
// text, caret and selection callbacks, and properties carried through a form description. The
// tests start from Make, which fills the edit with the same three lines, and mark text with
// Select. Its offsets start at 0 and count a line break as one character, so line two begins at
// 11, after the ten letters of "Dagordning" and the break. Attributes belong to the current
// selection, so a Select has to come before the setters or getters meant for it.
class ScRichEditTest : public schost::HostTest {
protected:
  TScRichEdit* Make(int left, int top) {
    auto* e = Place<TScRichEdit>(form, form, left, top, 300, 110);
    e->SetText("Dagordning\nPunkt ett med åäö\nPunkt två");
    return e;
  }
  // The start is set before the length, so that the length counts from the new place. A length of
  // 0 leaves only a caret.
  static void Select(TScRichEdit* e, int start, int length) {
    e->SetSelStart(start);
    e->SetSelLength(length);
  }
};

TEST_F(ScRichEditTest, FormatsGoThroughRichTextIntoAnotherEditWhole) {
  auto* edit = Make(10, 10);
  ASSERT_NE(dynamic_cast<TRichEdit*>(edit), nullptr);
  winharness::ShowAndWait(form);
  Select(edit, 0, 10);
  edit->SelAttributes()->SetName("Arial");
  edit->SelAttributes()->SetSize(16);
  edit->SelAttributes()->SetStyle(TFontStyles{fsBold});
  edit->SelAttributes()->SetColor(clRed);
  edit->Paragraph()->SetAlignment(taCenter);
  // "Punkt ett med " is 14 characters long. The 3 counts letters, not the six bytes they take in
  // UTF-8.
  Select(edit, 11 + 14, 3);  // "åäö"
  edit->SelAttributes()->SetStyle(TFontStyles{fsItalic, fsUnderline});
  edit->SelAttributes()->SetColor(clBlue);
  // The selection is dropped before the shot, so that its highlight does not change the colours
  // counted below.
  Select(edit, 0, 0);
  QImage img = Shot("ScRichEdit_formats");
  int red = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 300; ++x) red += At(img, edit, x, y) == clRed;
  EXPECT_GT(red, 20);

  auto* copy = Place<TScRichEdit>(form, form, 10, 130, 300, 110);
  ASSERT_TRUE(copy->SetRichText(edit->RichText()));
  EXPECT_EQ(copy->Lines()->Count(), 3);
  EXPECT_EQ(copy->Lines()->Get(1), "Punkt ett med åäö");
  Select(copy, 0, 10);
  EXPECT_EQ(copy->SelAttributes()->Name(), "Arial");
  EXPECT_EQ(copy->SelAttributes()->Size(), 16);
  EXPECT_EQ(copy->SelAttributes()->Style(), TFontStyles{fsBold});
  EXPECT_EQ(copy->SelAttributes()->Color(), clRed);
  EXPECT_EQ(copy->Paragraph()->Alignment(), taCenter);
  Select(copy, 11 + 14, 3);
  EXPECT_EQ(copy->SelAttributes()->Style(), (TFontStyles{fsItalic, fsUnderline}));
  EXPECT_EQ(copy->SelAttributes()->Color(), clBlue);
  Select(copy, 11, 5);  // "Punkt" kept its plain look
  EXPECT_EQ(copy->SelAttributes()->Style(), TFontStyles{});
  Shot("ScRichEdit_copy");
}

TEST_F(ScRichEditTest, CaretAndSelectionAreReportedAsTheMemoReportsThem) {
  auto* edit = Make(10, 10);
  std::vector<std::pair<int, int>> places;
  std::vector<bool> selections;
  edit->OnLineColChange = [&](TObject*, int line, int col) { places.push_back({line, col}); };
  edit->OnClipboardChange = [&](TObject*, bool sel, bool) { selections.push_back(sel); };
  winharness::ShowAndWait(form);
  edit->JumpTo(2, 7);
  EXPECT_EQ(edit->GetLine(), 2);
  EXPECT_EQ(edit->GetColumn(), 7);
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(places.back(), std::make_pair(2, 7));
  // "Punkt två" is 9 long: column 11 is refused.
  edit->JumpTo(3, 11);
  // The line of the refused jump still holds; only the column falls back to 1.
  EXPECT_EQ(edit->GetLine(), 3);
  EXPECT_EQ(edit->GetColumn(), 1);

  // A selection made in code is reported through the rich edit's own
  // selection notice, no click needed.
  selections.clear();
  Select(edit, 0, 5);
  ASSERT_FALSE(selections.empty());
  EXPECT_TRUE(selections.back());
  Select(edit, 3, 0);
  EXPECT_FALSE(selections.back());

  // Shift+End from the start of a line selects by keys: reported too.
  edit->SetFocus();
  Pump();
  edit->JumpTo(1, 1);
  // Cleared after the jump, so that a report caused by the jump is not taken for one caused by the
  // key.
  selections.clear();
  QTest::keyClick(WidgetOf(edit), Qt::Key_End, Qt::ShiftModifier);
  Pump();
  ASSERT_FALSE(selections.empty());
  EXPECT_TRUE(selections.back());
  // All ten letters of "Dagordning"; the line break is not part of the selection.
  EXPECT_EQ(edit->SelLength(), 10);
}

TEST_F(ScRichEditTest, ADescriptionKeepsTheFrameAndTheRichEditsOwnSettings) {
  auto* edit = Make(10, 10);
  edit->SetName("Notes");
  edit->SetFrameVisible(true);
  edit->SetFrameColor(clNavy);
  edit->SetTabOnEnter(true);
  edit->SetPlainText(true);
  form->SetName("NotesForm");
  const String text = WriteComponentText(form);
  EXPECT_NE(text.find("object Notes: TScRichEdit"), String::npos) << text;
  TForm root(nullptr);
  ReadComponentText(text, "notes.form", &root);
  auto* back = dynamic_cast<TScRichEdit*>(root.FindComponent("Notes"));
  ASSERT_NE(back, nullptr);
  // The form read into is new and empty, so the text, with its å, has come through the description
  // too.
  EXPECT_EQ(back->Lines()->Get(2), "Punkt två");
  EXPECT_TRUE(back->FrameVisible());
  EXPECT_EQ(back->FrameColor(), clNavy);
  EXPECT_TRUE(back->TabOnEnter());
  EXPECT_TRUE(back->PlainText());
}

}  // namespace
