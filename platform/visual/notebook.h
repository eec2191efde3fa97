#pragma once
// A notebook: a stack of pages filling the control, one shown at a time,
// turned by index or by name. No tabs; the program turns the pages.
#include <vector>

#include "platform/visual/controls.h"

class TNotebook;

// One page; its caption is its name.
class TPage : public TCustomControl {
public:
  explicit TPage(TComponent* AOwner);
  ~TPage() override;
  TNotebook* Notebook() const { return notebook_; }
  void SetParent(TWinControl* AParent) override;

private:
  friend class TNotebook;
  TNotebook* notebook_ = nullptr;
};

class TNotebook : public TCustomControl {
public:
  explicit TNotebook(TComponent* AOwner);
  ~TNotebook() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TPage* Page(int Index) const { return pages_.at(static_cast<size_t>(Index)); }
  // The pages' names in order.
  std::vector<String> Pages() const;
  int IndexOfPage(const String& Name) const;  // -1 when there is none
  TPage* AddPage(const String& Name);
  TPage* InsertPage(int Index, const String& Name);
  void DeletePage(int Index);

  // The page shown. Turning it (by index or name, from the program too)
  // raises OnPageChanged; an unknown index or name changes nothing.
  int PageIndex() const { return pageIndex_; }
  void SetPageIndex(int v);
  String ActivePage() const;
  void SetActivePage(const String& Name);
  TNotifyEvent OnPageChanged;

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
  void Loaded() override;

private:
  friend class TPage;
  void Attach(TPage* page);
  void Detach(TPage* page);
  std::vector<TPage*> pages_;
  TPage* default_ = nullptr;  // the page a new notebook has until it is given its own
  int pageIndex_ = -1;
  int loadedIndex_ = 0;
  String loadedName_;
};

void RegisterNotebookClasses();
