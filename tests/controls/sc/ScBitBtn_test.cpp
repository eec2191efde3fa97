// The bit button: stock kinds, glyph strips, glyph placement and streaming.
#include "controls/sc/ScBitBtn.h"
#include "platform/runtime/formfile.h"
#include "tests/controls/sc/schost.h"
#include "tests/controls/sc/scimages.h"

namespace {

using winharness::Place;

class ScBitBtnTest : public schost::HostTest {
protected:
  // A strip of n images of w x h, image i a solid block of colours[i] on an
  // olive frame (the bottom-left pixel: the transparent colour).
  static std::unique_ptr<TBitmap> Strip(int n, int w, int h, std::vector<TColor> colours) {
    auto b = std::make_unique<TBitmap>(n * w, h);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clOlive);
    c->FillRect(Rect(0, 0, n * w, h));
    for (int i = 0; i < n; ++i) {
      c->Brush()->SetColor(colours.at(static_cast<size_t>(i)));
      c->FillRect(Rect(i * w + 1, 1, i * w + w - 1, h - 1));
    }
    return b;
  }
  // The box round the pixels of one colour on the button, `inset` pixels in
  // from its edges (5 keeps out the border and the focus rectangle).
  TRect InkOf(const QImage& img, TControl* b, TColor colour, int inset = 0) {
    TRect r = Rect(1000, 1000, -1, -1);
    for (int y = inset; y < b->Height() - inset; ++y)
      for (int x = inset; x < b->Width() - inset; ++x)
        if (At(img, b, x, y) == colour) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    return r;
  }
};

TEST_F(ScBitBtnTest, StockKindSetsRolesCaptionAndPictureAndFallsBackToCustomForGood) {
  auto* b = Place<TScBitBtn>(form, form, 10, 10, 75, 25);
  b->SetKind(bkOK);
  EXPECT_EQ(b->GetKind(), bkOK);
  EXPECT_EQ(b->Caption(), "OK");
  EXPECT_TRUE(b->Default());
  EXPECT_FALSE(b->Cancel());
  EXPECT_EQ(b->ModalResult(), mrOk);
  EXPECT_EQ(b->NumGlyphs(), 2);
  EXPECT_EQ(b->Glyph()->Width(), 32);
  EXPECT_EQ(b->Glyph()->Height(), 16);

  b->SetModalResult(mrNone);
  EXPECT_EQ(b->GetKind(), bkCustom);
  b->SetModalResult(mrOk);  // putting it back does not make it a stock button again
  EXPECT_EQ(b->GetKind(), bkCustom);
  EXPECT_EQ(b->Caption(), "OK");

  // Each kind's roles, and a changed role of any of them ends the kind.
  struct Row {
    TBitBtnKind kind;
    const char* caption;
    TModalResult result;
    bool isDefault, isCancel;
  };
  const Row rows[] = {
      {bkCancel, "Cancel", mrCancel, false, true}, {bkHelp, "&Help", mrNone, false, false},
      {bkYes, "&Yes", mrYes, true, false},         {bkNo, "&No", mrNo, false, true},
      {bkClose, "&Close", mrNone, false, false},   {bkAbort, "Abort", mrAbort, false, false},
      {bkRetry, "&Retry", mrRetry, false, false},  {bkIgnore, "&Ignore", mrIgnore, false, false},
      {bkAll, "&All", mrAll, false, false},
  };
  for (const Row& r : rows) {
    auto* k = Place<TScBitBtn>(form, form, 10, 40, 75, 25);
    k->SetKind(r.kind);
    EXPECT_EQ(k->Caption(), r.caption);
    EXPECT_EQ(k->ModalResult(), r.result) << r.caption;
    EXPECT_EQ(k->Default(), r.isDefault) << r.caption;
    EXPECT_EQ(k->Cancel(), r.isCancel) << r.caption;
    EXPECT_EQ(k->GetKind(), r.kind);
    k->SetCancel(!r.isCancel);
    EXPECT_EQ(k->GetKind(), bkCustom) << r.caption;
    delete k;
  }
}

TEST_F(ScBitBtnTest, GlyphStripsCountTheirSquareImagesUpToFour) {
  struct Row {
    int width, height;
    int before, after;
  };
  const Row rows[] = {
      {64, 16, 1, 4}, {80, 16, 1, 1},  // five would be too many
      {20, 16, 3, 3},                  // not whole squares: left alone
      {32, 16, 1, 2}, {16, 16, 3, 1}, {48, 16, 1, 3},
  };
  auto* b = Place<TScBitBtn>(form, form, 10, 10, 75, 25);
  for (const Row& r : rows) {
    b->SetNumGlyphs(r.before);
    b->SetGlyph(TBitmap(r.width, r.height));
    EXPECT_EQ(b->NumGlyphs(), r.after) << r.width << " x " << r.height;
  }
}

TEST_F(ScBitBtnTest, MarginBelowMinusOneIsRefused) {
  auto* b = Place<TScBitBtn>(form, form, 10, 10, 75, 25);
  EXPECT_EQ(b->Margin(), 2);
  b->SetMargin(-2);
  EXPECT_EQ(b->Margin(), 2);
  b->SetMargin(-1);
  EXPECT_EQ(b->Margin(), -1);
}

// The glyph where the layout puts it, the caption clear of it, and the
// disabled image.
TEST_F(ScBitBtnTest, GlyphSitsByItsLayoutAndMarginWithTheCaptionBesideIt) {
  struct Row {
    TButtonLayout layout;
    int left, top;  // the glyph's first pixel
  };
  // 100 x 60 button, 12 x 12 image (its inner 10 x 10 red); caption rectangle 5..95 x 5..55.
  const Row rows[] = {
      {blGlyphLeft, 5 + 2 + 1, 5 + (50 - 12 + 1) / 2 + 1},
      {blGlyphRight, 95 - 2 - 12 + 1, 5 + (50 - 12 + 1) / 2 + 1},
      {blGlyphTop, 5 + (90 - 12 + 1) / 2 + 1, 5 + 2 + 1},
      {blGlyphBottom, 5 + (90 - 12 + 1) / 2 + 1, 55 - 2 - 12 + 1},
  };
  std::vector<TScBitBtn*> buttons;
  int x = 5;
  for (const Row& r : rows) {
    auto* b = Place<TScBitBtn>(form, form, x, 10, 100, 60);
    b->SetCaption("Skriv");
    b->SetGlyph(*Strip(2, 12, 12, {clRed, clBlue}));
    b->SetLayout(r.layout);
    buttons.push_back(b);
    x += 102;
  }
  auto* off = Place<TScBitBtn>(form, form, 5, 100, 100, 60);
  off->SetGlyph(*Strip(2, 12, 12, {clRed, clBlue}));
  off->SetEnabled(false);
  auto* single = Place<TScBitBtn>(form, form, 107, 100, 100, 60);
  single->SetGlyph(*Strip(1, 12, 12, {clRed}));
  single->SetEnabled(false);
  auto* stock = Place<TScBitBtn>(form, form, 209, 100, 100, 30);
  stock->SetKind(bkCancel);
  QImage img = Shot("sc_bitbtn_layouts");
  for (size_t i = 0; i < buttons.size(); ++i) {
    const TRect g = InkOf(img, buttons[i], clRed);
    EXPECT_EQ(g.Left, rows[i].left) << "layout " << i;
    EXPECT_EQ(g.Top, rows[i].top) << "layout " << i;
    EXPECT_EQ(g.Right - g.Left, 10);
    EXPECT_EQ(At(img, buttons[i], g.Left - 1, g.Top - 1), ColorToRGB(clBtnFace)) << "the olive key is see-through";
    // The caption's ink stays off the glyph's side.
    const TRect t = InkOf(img, buttons[i], clBlack, 5);
    switch (rows[i].layout) {
      case blGlyphLeft: EXPECT_GE(t.Left, g.Right + 4); break;
      case blGlyphRight: EXPECT_LE(t.Right, g.Left - 4); break;
      case blGlyphTop: EXPECT_GE(t.Top, g.Bottom + 4); break;
      case blGlyphBottom: EXPECT_LE(t.Bottom, g.Top - 4); break;
    }
  }
  EXPECT_EQ(InkOf(img, off, clRed).Right, -1);
  EXPECT_EQ(InkOf(img, off, clBlue).Right - InkOf(img, off, clBlue).Left, 10);
  EXPECT_EQ(InkOf(img, single, clRed).Right - InkOf(img, single, clRed).Left, 10);
  EXPECT_GT(InkOf(img, stock, clRed).Right, 0);  // the stock cross
}

// With Margin -1 a top or bottom layout puts glyph and caption together as
// one block in the middle.
TEST_F(ScBitBtnTest, MarginMinusOneCentresTopAndBottomLayoutsAsABlock) {
  for (TButtonLayout layout : {blGlyphTop, blGlyphBottom}) {
    auto* b = Place<TScBitBtn>(form, form, 10, 10, 100, 80);
    b->SetCaption("Mitt");
    b->SetGlyph(*Strip(1, 12, 12, {clRed}));
    b->SetMargin(-1);
    b->SetLayout(layout);
    QImage img = Shot(layout == blGlyphTop ? "sc_bitbtn_centred_top" : "sc_bitbtn_centred_bottom");
    const TRect g = InkOf(img, b, clRed), t = InkOf(img, b, clBlack, 5);
    const int top = std::min(g.Top - 1, t.Top), bottom = std::max(g.Bottom + 1, t.Bottom);
    // Within the caption's inset of 5 and the text's leading of the middle.
    EXPECT_NEAR(top, 80 - bottom, 10) << "layout " << layout;
    EXPECT_GT(top, 20);
    if (layout == blGlyphTop) {
      EXPECT_LT(g.Bottom, t.Top);
    } else {
      EXPECT_GT(g.Top, t.Bottom);
    }
    delete b;
  }
}

TEST_F(ScBitBtnTest, DescriptionKeepsAStockKindWithoutItsRolesAndACustomOneWithThem) {
  auto* ok = new TScBitBtn(form);
  ok->SetName("OkButton");
  ok->SetParent(form);
  ok->SetKind(bkOK);
  auto* own = new TScBitBtn(form);
  own->SetName("OwnButton");
  own->SetParent(form);
  own->SetKind(bkYes);
  own->SetCaption("Javisst");
  own->SetModalResult(mrNo);  // now a custom button
  auto* named = new TScBitBtn(form);
  named->SetName("NamedButton");
  named->SetParent(form);
  named->SetKind(bkCancel);
  named->SetCaption("Avbryt");
  form->SetName("BitForm");
  const String text = WriteComponentText(form);
  const auto block = [&](const String& name) {
    const size_t at = text.find("object " + name);
    return text.substr(at, text.find("end", at) - at);
  };
  const String okText = block("OkButton"), ownText = block("OwnButton"), namedText = block("NamedButton");
  EXPECT_NE(okText.find("Kind = bkOK"), String::npos) << okText;
  EXPECT_EQ(okText.find("Default"), String::npos) << okText;
  EXPECT_EQ(okText.find("ModalResult"), String::npos);
  EXPECT_EQ(okText.find("Glyph"), String::npos);
  EXPECT_EQ(okText.find("Caption"), String::npos);
  EXPECT_EQ(ownText.find("Kind"), String::npos) << ownText;
  EXPECT_NE(ownText.find("ModalResult = 7"), String::npos) << ownText;
  EXPECT_NE(ownText.find("Default = True"), String::npos);
  EXPECT_NE(ownText.find("Glyph"), String::npos);
  EXPECT_NE(namedText.find("Caption = 'Avbryt'"), String::npos) << namedText;

  TForm back(nullptr);
  ReadComponentText(text, "bit.form", &back);
  auto* ok2 = dynamic_cast<TScBitBtn*>(back.FindComponent("OkButton"));
  auto* own2 = dynamic_cast<TScBitBtn*>(back.FindComponent("OwnButton"));
  auto* named2 = dynamic_cast<TScBitBtn*>(back.FindComponent("NamedButton"));
  ASSERT_TRUE(ok2 && own2 && named2);
  EXPECT_EQ(ok2->GetKind(), bkOK);
  EXPECT_EQ(ok2->Caption(), "OK");
  EXPECT_EQ(ok2->NumGlyphs(), 2);
  EXPECT_EQ(own2->GetKind(), bkCustom);
  EXPECT_EQ(own2->ModalResult(), mrNo);
  EXPECT_TRUE(own2->Default());
  EXPECT_EQ(own2->Caption(), "Javisst");
  EXPECT_EQ(own2->Glyph()->Width(), 32);
  EXPECT_EQ(named2->GetKind(), bkCancel);
  EXPECT_EQ(named2->Caption(), "Avbryt");  // the loaded caption outlives the kind's
}

TEST_F(ScBitBtnTest, MarginAndSpacingScaleWithTheButton) {
  auto* b = Place<TScBitBtn>(form, form, 10, 10, 75, 25);
  b->ChangeScale(3, 2);
  EXPECT_EQ(b->Margin(), 3);
  EXPECT_EQ(b->Spacing(), 6);
  EXPECT_EQ(b->Width(), 113);  // 112.5 rounds up
}

// The action's picture becomes the glyph, beside the action's caption.
TEST_F(ScBitBtnTest, TheActionsPictureBecomesTheGlyph) {
  auto* b = Place<TScBitBtn>(form, form, 10, 10, 120, 30);
  scimages::PicturedAction pictured(form);
  b->SetAction(pictured.action);
  EXPECT_EQ(b->Caption(), "Mikrofon");
  EXPECT_EQ(b->Glyph()->Width(), 16);
  EXPECT_EQ(b->NumGlyphs(), 1);
  QImage img = Shot("ScBitBtn_action_image");
  const TRect lime = InkOf(img, b, clLime);
  EXPECT_EQ(lime.Right - lime.Left, 10);
  EXPECT_EQ(lime.Bottom - lime.Top, 10);
  // Left of the caption, Margin 2 in from the face.
  EXPECT_LT(lime.Right, InkOf(img, b, clBlack, 5).Left);
}

}  // namespace
