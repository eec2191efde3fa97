// The rich edit: formatting the selection, paragraph alignment, and rich
// text saved to a file and loaded back into another edit whole.
#include "platform/visual/richedit.h"

#include "platform/runtime/inouterror.h"
#include "platform/runtime/rtf.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"

using namespace winharness;

namespace {

class RichEditTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    edit = Place<TRichEdit>(form, form, 8, 8, 360, 200);
    ShowAndWait(form);
  }
  void Select(TRichEdit* e, int start, int length) {
    e->SetSelStart(start);
    e->SetSelLength(length);
  }
  TRichEdit* edit = nullptr;
  testsupport::TempDir dir;
};

}  // namespace

TEST_F(RichEditTest, FormatsSurviveTheFileRoundTrip) {
  edit->Lines()->Add("Dagordning");
  edit->Lines()->Add("Punkt ett med åäö");
  ASSERT_EQ(edit->Lines()->Count(), 2);
  int selections = 0;
  edit->OnSelectionChange = [&](TObject*) { ++selections; };
  // The title: Arial 16, bold, red, centred.
  Select(edit, 0, 10);
  EXPECT_GT(selections, 0);
  edit->SelAttributes()->SetName("Arial");
  edit->SelAttributes()->SetSize(16);
  edit->SelAttributes()->SetStyle(TFontStyles{fsBold});
  edit->SelAttributes()->SetColor(clRed);
  edit->Paragraph()->SetAlignment(taCenter);
  // "åäö" italic and underlined, in blue.
  Select(edit, 11 + 14, 3);
  edit->SelAttributes()->SetStyle(TFontStyles{fsItalic, fsUnderline});
  edit->SelAttributes()->SetColor(clBlue);
  Pump();
  QImage img = Grab(edit);
  testsupport::SaveGrab(img, "richedit_formats");
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) red += PixelAt(img, x, y) == clRed;
  EXPECT_GT(red, 20);

  const String file = dir.str() + "/dagordning.rtf";
  edit->Lines()->SaveToFile(file);
  String saved = testsupport::ReadFile(file);
  EXPECT_TRUE(IsRtf(saved));
  EXPECT_NE(saved.find("\\qc"), String::npos);
  EXPECT_NE(saved.find("\\u229?\\u228?\\u246?"), String::npos);

  auto* other = Place<TRichEdit>(form, form, 8, 210, 360, 80);
  other->Lines()->LoadFromFile(file);
  EXPECT_EQ(other->Text(), edit->Text());
  EXPECT_FALSE(other->Modified());
  struct Expect {
    int start;
    String name;
    int size;
    TColor color;
    TFontStyles style;
    TAlignment align;
  } expected[] = {
      {2, "Arial", 16, clRed, TFontStyles{fsBold}, taCenter},
      {11 + 2, edit->Font()->Name(), edit->Font()->Size(), edit->Font()->Color(), TFontStyles{}, taLeftJustify},
      {11 + 15, edit->Font()->Name(), edit->Font()->Size(), clBlue, TFontStyles{fsItalic, fsUnderline},
       taLeftJustify},
  };
  for (const Expect& x : expected) {
    SCOPED_TRACE(x.start);
    // The attributes of the character after the caret's place.
    Select(other, x.start, 1);
    TTextAttributes* a = other->SelAttributes();
    EXPECT_EQ(a->Name(), x.name);
    EXPECT_EQ(a->Size(), x.size);
    EXPECT_EQ(a->Color(), x.color);
    EXPECT_EQ(a->Style(), x.style);
    EXPECT_EQ(other->Paragraph()->Alignment(), x.align);
  }
}

TEST_F(RichEditTest, PlainTextFilesAndBrokenRichText) {
  const String plain = dir.str() + "/plain.txt";
  testsupport::WriteFile(plain, "första raden\nandra {raden}\n");
  // A file that is no rich text loads as it is.
  edit->Lines()->LoadFromFile(plain);
  ASSERT_EQ(edit->Lines()->Count(), 2);
  EXPECT_EQ(edit->Lines()->Get(1), "andra {raden}");

  // With PlainText the text is written as plain lines.
  edit->SetPlainText(true);
  const String out = dir.str() + "/out.txt";
  edit->Lines()->SaveToFile(out);
  EXPECT_EQ(testsupport::ReadFile(out), "första raden\nandra {raden}\n");
  edit->SetPlainText(false);

  // Broken rich text: an error naming the file, the text kept.
  const String broken = dir.str() + "/broken.rtf";
  testsupport::WriteFile(broken, "{\\rtf1 {\\b never closed");
  try {
    edit->Lines()->LoadFromFile(broken);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_NE(e.Message().find("broken.rtf"), String::npos) << e.Message();
  }
  EXPECT_EQ(edit->Lines()->Count(), 2);
  EXPECT_THROW(edit->Lines()->LoadFromFile(dir.str() + "/missing.rtf"), EInOutError);
  // A save that cannot be made leaves nothing behind and says so.
  EXPECT_THROW(edit->Lines()->SaveToFile(dir.str() + "/no/such/folder/x.rtf"), EInOutError);
}
