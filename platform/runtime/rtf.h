#pragma once
// Rich text (RTF) as the program writes and reads it: a font table, a
// colour table, paragraphs with alignment and tab stops, runs of text in a
// font, size and colour, bold, italic, underlined or struck out, and the
// page's size and margins. The reader takes what the writer writes and the
// same subset from other programs' files, skipping what it does not know.
#include <cstdint>
#include <vector>

#include "platform/runtime/system.h"

enum TRtfAlignment { raLeft, raCenter, raRight, raJustify };

struct TRtfRun {
  String Text;               // UTF-8; '\t' is a tab, '\n' a line break within the paragraph
  String FontName;           // empty: the document's first font
  int HalfPoints = 0;        // the size in half points; 0: the reader's default
  int Color = -1;            // 0x00BBGGRR; -1: the automatic colour
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  bool operator==(const TRtfRun&) const = default;
};

struct TRtfTabStop {
  long Twips = 0;
  TRtfAlignment Kind = raLeft;  // raLeft, raCenter or raRight
  bool operator==(const TRtfTabStop&) const = default;
};

struct TRtfParagraph {
  TRtfAlignment Alignment = raLeft;
  std::vector<TRtfTabStop> Tabs;
  std::vector<TRtfRun> Runs;
  bool operator==(const TRtfParagraph&) const = default;
};

// Page size and margins in twips (1/1440 inch); written only when set.
struct TRtfPage {
  long Width = 0, Height = 0;
  long MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
  bool Landscape = false;
  bool operator==(const TRtfPage&) const = default;
};

struct TRtfDocument {
  std::vector<TRtfParagraph> Paragraphs;
  bool HasPage = false;
  TRtfPage Page;
};

// Writes the document; fonts and colours go into the tables in the order
// they are first used (DefaultFont first when given).
String WriteRtf(const TRtfDocument& Doc, const String& DefaultFont = String());

// Reads a document; false (with the reason) when Text is no rich text or
// its groups are not closed.
bool ReadRtf(const String& Text, TRtfDocument& Doc, String* Error = nullptr);

// True when Text begins as a rich-text document does.
bool IsRtf(const String& Text);
