// Rich text: what the writer writes the reader reads back whole; files of
// other programs in the same subset read as they show.
#include "platform/runtime/rtf.h"

#include <gtest/gtest.h>

namespace {

// The defaults describe an unformatted run, so a call spells out only what differs; a color of -1
// means none is set. halfPoints counts half points: 22 is 11 pt.
TRtfRun MakeRun(const String& text, const String& font, int halfPoints, int color = -1, bool b = false, bool i = false,
            bool u = false, bool s = false) {
  TRtfRun r;
  r.Text = text;
  r.FontName = font;
  r.HalfPoints = halfPoints;
  r.Color = color;
  r.Bold = b;
  r.Italic = i;
  r.Underline = u;
  r.StrikeOut = s;
  return r;
}

}  // namespace

TEST(Rtf, WrittenDocumentsReadBackWhole) {
  TRtfDocument doc;
  TRtfParagraph title;
  title.Alignment = raCenter;
  title.Runs = {MakeRun("Dagordning för mötet", "Arial", 28, 0x0000FF, true)};
  TRtfParagraph body;
  body.Alignment = raJustify;
  body.Tabs = {{1440, raLeft}, {4320, raRight}};
  // Neighbouring runs differ in font, size, color or style, so each boundary can be told from the
  // formatting alone. The newline in the last run must come back inside that run, not as a new
  // paragraph.
  body.Runs = {MakeRun("Punkt\t1:", "Times New Roman", 24), MakeRun(" {viktig} \\ ", "Times New Roman", 24, -1, false, true),
               MakeRun("Åsa Öhrn 😀", "Arial", 20, 0x00FF00, false, false, true, true),
               MakeRun("rad ett\nrad två", "Arial", 20)};
  // A paragraph without runs has to survive between its neighbours.
  TRtfParagraph empty;
  TRtfParagraph right;
  right.Alignment = raRight;
  right.Runs = {MakeRun("slut", "Arial", 20)};
  doc.Paragraphs = {title, body, empty, right};
  doc.HasPage = true;
  doc.Page = {11906, 16838, 1134, 1134, 567, 567, false};

  String text = WriteRtf(doc, "Arial");
  EXPECT_TRUE(IsRtf(text));
  EXPECT_NE(text.find("\\u197?sa \\u214?hrn"), String::npos);
  EXPECT_NE(text.find("\\{viktig\\} \\\\"), String::npos);
  TRtfDocument back;
  String error;
  ASSERT_TRUE(ReadRtf(text, back, &error)) << error;
  EXPECT_EQ(back.Paragraphs, doc.Paragraphs);
  EXPECT_TRUE(back.HasPage);
  EXPECT_EQ(back.Page, doc.Page);
}

TEST(Rtf, ReadsTheCommonSubsetOfOtherWriters) {
  // \'e4 is a hex byte in code page 1252, here ä. One space after a control word only ends it, so
  // "\cf0  och" keeps just its second space.
  const String other =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\froman Times;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
      "{\\*\\generator Riched20 10.0;}\\viewkind4\\uc1 \r\n"
      "\\pard\\sa200\\qc\\f0\\fs22 R\\'e4ksm\\'f6rg\\'e5s \\cf1\\b r\\u246?d\\b0\\cf0  och \\i kursiv\\i0\\par\r\n"
      "\\pard\\f1 {\\ul understruken} \\ldblquote citat\\rdblquote\\par\r\n"
      "}";
  TRtfDocument doc;
  ASSERT_TRUE(ReadRtf(other, doc));
  // The line break after the last \par starts no third paragraph.
  ASSERT_EQ(doc.Paragraphs.size(), 2u);
  const TRtfParagraph& p = doc.Paragraphs[0];
  EXPECT_EQ(p.Alignment, raCenter);
  ASSERT_EQ(p.Runs.size(), 4u);
  EXPECT_EQ(p.Runs[0], MakeRun("Räksmörgås ", "Calibri", 22));
  // \red255 lands in the lowest byte, giving 0x0000FF; \cf0 picks the empty first table entry and
  // returns to -1.
  EXPECT_EQ(p.Runs[1], MakeRun("röd", "Calibri", 22, 0x0000FF, true));
  EXPECT_EQ(p.Runs[2], MakeRun(" och ", "Calibri", 22));
  EXPECT_EQ(p.Runs[3], MakeRun("kursiv", "Calibri", 22, -1, false, true));
  const TRtfParagraph& q = doc.Paragraphs[1];
  EXPECT_EQ(q.Alignment, raLeft);
  ASSERT_EQ(q.Runs.size(), 2u);
  // \pard resets the alignment but not the character format, so size 22 carries over. Underlining
  // ends with its group.
  EXPECT_EQ(q.Runs[0], MakeRun("understruken", "Times", 22, -1, false, false, true));
  EXPECT_EQ(q.Runs[1], MakeRun(" “citat”", "Times", 22));
}

TEST(Rtf, RefusesWhatIsNoRichText) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"plain text", "no rich-text"},
      {"{\\rtf1 open {group}", "not closed"},
      {"{\\rtf1 a}}", "not balanced"},
      {"{\\rtf1 \\fs99999999999999 a}", "out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TRtfDocument doc;
    // Filled beforehand, so the last check proves that a failed read empties the document.
    doc.Paragraphs.resize(3);
    String error;
    EXPECT_FALSE(ReadRtf(c.text, doc, &error));
    EXPECT_NE(error.find(c.why), String::npos) << error;
    EXPECT_TRUE(doc.Paragraphs.empty());
  }
}
