// The rich edit over the toolkit's formatted text; rich text goes in and
// out through the one RTF writer and reader of the runtime.
#include "platform/visual/richedit.h"

#include <QFile>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

#include "platform/desktop/shell.h"
#include "platform/runtime/inouterror.h"
#include "platform/runtime/rtf.h"
#include "platform/visual/graphics_qt.h"
#include "platform/visual/qt_access.h"
#include "platform/visual/qtstring.h"
#include "platform/visual/native/textedit.h"

namespace {

// A format's font with what it leaves open taken from the document.
QFont Resolved(QTextEdit* e, const QTextCharFormat& f) { return f.font().resolve(e->document()->defaultFont()); }

// Merging changes just the properties set in f, so each setter leaves the other attributes of the
// selected text alone. Without a selection the format applies to what is typed next.
void Merge(TRichEdit* r, const QTextCharFormat& f) { RichTextEditOf(r)->mergeCurrentCharFormat(f); }

Qt::Alignment QtAlignment(TRtfAlignment a) {
  switch (a) {
    case raCenter: return Qt::AlignHCenter;
    case raRight: return Qt::AlignRight;
    case raJustify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
  }
}

// Tests single flags because Qt's value can carry others beside the horizontal one. Whatever
// matches none counts as left.
TRtfAlignment RtfAlignment(Qt::Alignment a) {
  if (a & Qt::AlignHCenter) return raCenter;
  if (a & Qt::AlignRight) return raRight;
  if (a & Qt::AlignJustify) return raJustify;
  return raLeft;
}

}  // namespace

// ---------------------------------------------------------------- attributes

String TTextAttributes::Name() const {
  QTextCharFormat f = RichTextEditOf(owner_)->currentCharFormat();
  // A format that names no family of its own shows in the control's font, so that name is the
  // answer. Size and Color treat an open property the same way.
  if (!f.hasProperty(QTextFormat::FontFamilies)) return owner_->Font()->Name();
  return FromQString(Resolved(RichTextEditOf(owner_), f).family());
}

void TTextAttributes::SetName(const String& v) {
  QTextCharFormat f;
  f.setFontFamilies({ToQString(v)});
  Merge(owner_, f);
}

int TTextAttributes::Size() const {
  QTextCharFormat f = RichTextEditOf(owner_)->currentCharFormat();
  if (!f.hasProperty(QTextFormat::FontPointSize)) return owner_->Font()->Size();
  // Rounded to whole points, so 10.5 reads as 11; RichText keeps the half point.
  return static_cast<int>(std::lround(f.fontPointSize()));
}

void TTextAttributes::SetSize(int v) {
  // A size that is not positive is ignored, so Assign from a font with such a size still takes
  // over its name, colour and style.
  if (v <= 0) return;
  QTextCharFormat f;
  f.setFontPointSize(v);
  Merge(owner_, f);
}

TColor TTextAttributes::Color() const {
  QTextCharFormat f = RichTextEditOf(owner_)->currentCharFormat();
  // Qt marks text without a colour of its own by an empty brush.
  if (f.foreground().style() == Qt::NoBrush) return owner_->Font()->Color();
  return QRgbToColor(f.foreground().color().rgb());
}

void TTextAttributes::SetColor(TColor v) {
  QTextCharFormat f;
  f.setForeground(ColorToQColor(v));
  Merge(owner_, f);
}

TFontStyles TTextAttributes::Style() const {
  QTextCharFormat f = RichTextEditOf(owner_)->currentCharFormat();
  // Styles the format leaves open come from the document's default font here.
  QFont font = Resolved(RichTextEditOf(owner_), f);
  TFontStyles s;
  if (font.bold()) s.Include(fsBold);
  if (font.italic()) s.Include(fsItalic);
  if (font.underline()) s.Include(fsUnderline);
  if (font.strikeOut()) s.Include(fsStrikeOut);
  return s;
}

void TTextAttributes::SetStyle(TFontStyles v) {
  QTextCharFormat f;
  // All four styles are written, the absent ones as off. Leaving them out would make the merge
  // keep them, and a style could never be removed.
  f.setFontWeight(v.Contains(fsBold) ? QFont::Bold : QFont::Normal);
  f.setFontItalic(v.Contains(fsItalic));
  f.setFontUnderline(v.Contains(fsUnderline));
  f.setFontStrikeOut(v.Contains(fsStrikeOut));
  Merge(owner_, f);
}

void TTextAttributes::Assign(const TFont& Font) {
  SetName(Font.Name());
  SetSize(Font.Size());
  SetColor(Font.Color());
  SetStyle(Font.Style());
}

void TTextAttributes::AssignTo(TFont& Font) const {
  Font.SetName(Name());
  Font.SetSize(Size());
  Font.SetColor(Color());
  Font.SetStyle(Style());
}

// Justified text has no case here and reads as left, so writing the value back with SetAlignment
// makes the paragraph left-aligned.
TAlignment TParaAttributes::Alignment() const {
  switch (RtfAlignment(RichTextEditOf(owner_)->alignment())) {
    case raCenter: return taCenter;
    case raRight: return taRightJustify;
    default: return taLeftJustify;
  }
}

void TParaAttributes::SetAlignment(TAlignment v) {
  RichTextEditOf(owner_)->setAlignment(v == taCenter ? Qt::AlignHCenter : v == taRightJustify ? Qt::AlignRight : Qt::AlignLeft);
}

// ---------------------------------------------------------------- lines

TStrings* TRichEditStrings::Memo() const { return static_cast<const TMemo*>(owner_)->TMemo::Lines(); }
// These calls pass straight to the memo's own line list and keep no copy, so the lines and the
// widget's text cannot drift apart.
int TRichEditStrings::Count() const { return Memo()->Count(); }
String TRichEditStrings::Get(int i) const { return Memo()->Get(i); }
void TRichEditStrings::Put(int i, const String& s) { Memo()->Put(i, s); }
TObject* TRichEditStrings::GetObject(int i) const { return Memo()->GetObject(i); }
void TRichEditStrings::PutObject(int i, TObject* o) { Memo()->PutObject(i, o); }
void TRichEditStrings::Insert(int i, const String& s) { Memo()->Insert(i, s); }
void TRichEditStrings::Delete(int i) { Memo()->Delete(i); }
void TRichEditStrings::Clear() { Memo()->Clear(); }

void TRichEditStrings::LoadFromFile(const String& FileName) {
  QFile file(ToQString(FileName));
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError("Filen \"" + FileName + "\" kunde inte öppnas.");
  QByteArray bytes = file.readAll();
  // readAll returns what it got even when reading fails midway, so the error is checked before the
  // text is used.
  if (file.error() != QFileDevice::NoError)
    throw EInOutError("Filen \"" + FileName + "\" kunde inte läsas.");
  String text = bytes.toStdString();
  // In plain mode an RTF file is shown with its markup as ordinary text; otherwise the content
  // decides, not the file's extension.
  if (owner_->PlainText() || !IsRtf(text)) {
    owner_->SetText(text);
    return;
  }
  String error;
  // SetRichText parses before it touches the document, so a file it cannot read leaves the present
  // text in place.
  if (!owner_->SetRichText(text, &error)) throw EInOutError("Filen \"" + FileName + "\" kunde inte läsas: " + error);
}

void TRichEditStrings::SaveToFile(const String& FileName) const {
  String content;
  if (owner_->PlainText()) {
    // Each line ends in a newline, the last one too: "a" and "b" are saved as "a\nb\n", and no
    // lines give an empty file.
    for (int i = 0; i < Count(); ++i) content += Get(i) + "\n";
  } else {
    content = owner_->RichText();
  }
  String error;
  if (!WriteFileAtomically(FileName, content, &error))
    throw EInOutError("Filen \"" + FileName + "\" kunde inte skrivas: " + error);
}

// ---------------------------------------------------------------- the edit

TRichEdit::TRichEdit(TComponent* AOwner)
    : TMemo(AOwner),
      richLines_(std::make_unique<TRichEditStrings>(this)),
      selAttributes_(std::make_unique<TTextAttributes>(this)),
      paragraph_(std::make_unique<TParaAttributes>(this)) {}

TRichEdit::~TRichEdit() = default;

TWidgetHostBase* TRichEdit::CreateWidget() {
  TWidgetHostBase* host = native_roads::MakeTextEditHost(this, true);
  // The cast relies on the host's widget being a QTextEdit, which the signal connection below
  // needs as well.
  auto* e = static_cast<QTextEdit*>(host->AsWidget());
  e->setAcceptRichText(false);  // pastes and drops arrive as text, through WM_PASTE
  // The widget is the connection's context, so the handler goes with it and each newly created
  // widget is connected again. A plain caret move also raises the event, not just a change of the
  // selected range.
  QObject::connect(e, &QTextEdit::cursorPositionChanged, e, [this] { Guarded(this, [this] { SelectionChange(); }); });
  return host;
}

void TRichEdit::SelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}

// Turns each text block into a paragraph and each stretch of equal formatting into a run, then
// hands the result to WriteRtf. An empty block becomes a paragraph without runs, so blank lines
// survive.
String TRichEdit::RichText() const {
  QTextEdit* e = RichTextEditOf(this);
  QTextDocument* d = e->document();
  TRtfDocument doc;
  for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
    TRtfParagraph p;
    p.Alignment = RtfAlignment(b.blockFormat().alignment());
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      QTextCharFormat f = frag.charFormat();
      QFont font = Resolved(e, f);
      TRtfRun r;
      // A line break inside a paragraph is a LineSeparator in Qt and a newline in a run;
      // SetRichText converts it back.
      r.Text = FromQString(frag.text().replace(QChar::LineSeparator, QChar('\n')));
      // Font, size and colour that a format leaves open are filled in from the control's font, so
      // the RTF carries the look without depending on the control that made it.
      r.FontName = f.hasProperty(QTextFormat::FontFamilies) ? FromQString(font.family()) : Font()->Name();
      // Sizes are counted in half points, so 10.5 points become 21 without loss.
      r.HalfPoints = f.hasProperty(QTextFormat::FontPointSize) ? static_cast<int>(std::lround(f.fontPointSize() * 2))
                                                               : Font()->Size() * 2;
      r.Color = f.foreground().style() != Qt::NoBrush ? static_cast<int>(QRgbToColor(f.foreground().color().rgb()))
                                                      : static_cast<int>(Font()->Color());
      r.Bold = font.bold();
      r.Italic = font.italic();
      r.Underline = font.underline();
      r.StrikeOut = font.strikeOut();
      p.Runs.push_back(r);
    }
    doc.Paragraphs.push_back(std::move(p));
  }
  return WriteRtf(doc, Font()->Name());
}

bool TRichEdit::SetRichText(const String& Rtf, String* Error) {
  TRtfDocument doc;
  // Reading comes first, so on failure the document, its undo history and the modified mark stay
  // as they were.
  if (!ReadRtf(Rtf, doc, Error)) return false;
  QTextEdit* e = RichTextEditOf(this);
  {
    // One change for the whole text, not one for each piece.
    QSignalBlocker quiet(e);
    QTextDocument* d = e->document();
    // Clearing leaves one empty block. The first paragraph formats that block and later ones
    // insert their own; inserting for the first as well would put a blank line on top.
    d->clear();
    QTextCursor c(d);
    bool first = true;
    for (const TRtfParagraph& p : doc.Paragraphs) {
      QTextBlockFormat bf;
      bf.setAlignment(QtAlignment(p.Alignment));
      if (first)
        c.setBlockFormat(bf);
      else
        c.insertBlock(bf);
      first = false;
      for (const TRtfRun& r : p.Runs) {
        QTextCharFormat f;
        // An empty name, a size of 0 or a negative colour means the run does not say, so the
        // property stays open and the edit's own font shows through. The styles below are always
        // set, on or off.
        if (!r.FontName.empty()) f.setFontFamilies({ToQString(r.FontName)});
        if (r.HalfPoints > 0) f.setFontPointSize(r.HalfPoints / 2.0);
        if (r.Color >= 0) f.setForeground(ColorToQColor(static_cast<TColor>(r.Color)));
        f.setFontWeight(r.Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(r.Italic);
        f.setFontUnderline(r.Underline);
        f.setFontStrikeOut(r.StrikeOut);
        // A plain newline would make insertText start a new block and split the paragraph.
        c.insertText(ToQString(r.Text).replace(QChar('\n'), QChar::LineSeparator), f);
      }
    }
    // Undo must not step back into the text that was there before or through the pieces just
    // inserted.
    d->clearUndoRedoStacks();
    // Done while signals are still blocked, so the move does not reach SelectionChange.
    e->moveCursor(QTextCursor::Start);
  }
  // Reports the change that the blocker held back, once the document is complete.
  WidgetTextChanged();
  // Cleared after the notification, so freshly set text counts as unmodified whatever the
  // notification did to the mark.
  modified_ = false;
  return true;
}
