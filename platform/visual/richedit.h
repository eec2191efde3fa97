#pragma once
// A memo of formatted text: every character has its font, size, colour and
// style, every paragraph its alignment. Lines loads and saves rich text
// (RTF) unless PlainText is set.
#include <memory>

#include "platform/visual/stdctrls.h"

class TRichEdit;

// The character format of the selection: of its first character when read,
// of all of it when set; without a selection, of what is typed next.
class TTextAttributes : public TPersistent {
public:
  explicit TTextAttributes(TRichEdit* Owner) : owner_(Owner) {}
  String Name() const;
  void SetName(const String& v);
  int Size() const;  // points
  void SetSize(int v);
  TColor Color() const;
  void SetColor(TColor v);
  TFontStyles Style() const;
  void SetStyle(TFontStyles v);
  // Takes a font's name, size, colour and style at once.
  void Assign(const TFont& Font);
  void AssignTo(TFont& Font) const;

private:
  TRichEdit* owner_;
};

// The format of the paragraphs the selection touches.
class TParaAttributes : public TPersistent {
public:
  explicit TParaAttributes(TRichEdit* Owner) : owner_(Owner) {}
  TAlignment Alignment() const;
  void SetAlignment(TAlignment v);

private:
  TRichEdit* owner_;
};

// The rich edit's lines: the memo's, and the whole text as a file.
class TRichEditStrings : public TStrings {
public:
  explicit TRichEditStrings(TRichEdit* Owner) : owner_(Owner) {}
  int Count() const override;
  String Get(int i) const override;
  void Put(int i, const String& s) override;
  TObject* GetObject(int i) const override;
  void PutObject(int i, TObject* o) override;
  void Insert(int i, const String& s) override;
  void Delete(int i) override;
  void Clear() override;
  // Rich text unless the edit's PlainText is set; a file that is no rich
  // text loads as plain text. Throws EInOutError when the file cannot be
  // read or written, or its rich text is broken; a failed save leaves the
  // old file as it was.
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName) const;

private:
  TStrings* Memo() const;
  TRichEdit* owner_;
};

class TRichEdit : public TMemo {
public:
  explicit TRichEdit(TComponent* AOwner);
  ~TRichEdit() override;
  TRichEditStrings* Lines() const { return richLines_.get(); }
  TTextAttributes* SelAttributes() const { return selAttributes_.get(); }
  TParaAttributes* Paragraph() const { return paragraph_.get(); }
  bool PlainText() const { return plainText_; }
  void SetPlainText(bool v) { plainText_ = v; }
  // The whole text as rich text, and set from rich text (false, the text
  // kept, when it is none or broken).
  String RichText() const;
  bool SetRichText(const String& Rtf, String* Error = nullptr);
  TNotifyEvent OnSelectionChange;

protected:
  TWidgetHostBase* CreateWidget() override;
  // The selection or the caret moved.
  virtual void SelectionChange();

private:
  friend class TTextAttributes;
  friend class TParaAttributes;
  std::unique_ptr<TRichEditStrings> richLines_;
  std::unique_ptr<TTextAttributes> selAttributes_;
  std::unique_ptr<TParaAttributes> paragraph_;
  bool plainText_ = false;
};
