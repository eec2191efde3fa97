/*
 * Holds the grid's side of its link with cell components and a controller, plus small helpers for
 * row styles, display lists, scaling and errors. The grid keeps plain pointers to objects it does
 * not own, so it asks each for free notification and forgets it in Notification when it goes.
 * Cells are stored in a description by name only: reading fills a pending list, and Loaded later
 * turns those names into attached cells. The controller can be set directly, picked up when one is
 * inserted, or looked up when the window is created.
 */
#include "controls/ec/ectcmmn.h"

#include <algorithm>
#include <cmath>

#include "controls/ec/ecdata.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/forms.h"

TRowStyle MakeRowStyle(int Height, bool Hidden) {
  TRowStyle s;
  s.Height = Height;
  s.Hidden = Hidden;
  return s;
}

void AssignDisplayArray(std::unique_ptr<TEcTblDisplayArray>& A, int NewSize) {
  if (NewSize <= 0) {
    A.reset();
    return;
  }
  auto n = std::make_unique<TEcTblDisplayArray>();
  n->Capacity = static_cast<std::uint16_t>(NewSize);
  // One entry more than the capacity: the end offset after the last entry
  // must always have a place, also when every entry is in use.
  n->Entries.resize(static_cast<size_t>(NewSize) + 1);
  // Only the kept entries are copied, not the end offset after them. Shrinking a list with Count 5
  // to 3 copies entries 0 to 2 and leaves Entries[3].Offset at 0, so EndOffset() holds nothing
  // useful until the caller fills it in.
  if (A) {
    const int keep = std::min<int>(NewSize, A->Count);
    std::copy_n(A->Entries.begin(), keep, n->Entries.begin());
    n->Count = static_cast<std::uint16_t>(keep);
  }
  A = std::move(n);
}

int EcMulDiv(int A, int B, int C) {
  if (C == 0) return -1;
  // The product is formed in 64 bits, as it can exceed the range of int before the division. 7 * 3
  // / 2 is 10.5 and gives 11; -7 * 3 / 2 gives -11.
  return static_cast<int>(std::llround(static_cast<double>(static_cast<long long>(A) * B) / C));
}

void TableError(const String& Msg) { throw EEcTableError(Msg); }
void TableErrorRes(WORD Number) { throw EEcTableError(GetEcMessage(Number)); }

TEcTableAncestor::~TEcTableAncestor() = default;

void TEcTableAncestor::SetController(TEcController* Value) {
  controller_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TEcTableAncestor::tbIncludeCell(TEcTableCellAncestor* Cell) {
  if (!Cell) return;
  // A cell is listed once at most; including it again changes neither its place nor its handler.
  if (std::find(cells_.begin(), cells_.end(), Cell) != cells_.end()) return;
  cells_.push_back(Cell);
  Cell->FreeNotification(this);
  Cell->OnCfgChanged = [this](TObject* Sender) { tbCellChanged(Sender); };
}

void TEcTableAncestor::tbExcludeCell(TEcTableCellAncestor* Cell) {
  cells_.erase(std::remove(cells_.begin(), cells_.end(), Cell), cells_.end());
}

void TEcTableAncestor::tbNotifyCellsOfTableChange() {
  // A copy is walked, so a cell that attaches or detaches during the call cannot upset the loop.
  const auto copy = cells_;
  for (auto* c : copy) c->tcResetTableValues();
}

void TEcTableAncestor::CreateWnd() {
  const bool loading = ComponentState() & csLoading;
  // The form's own controller comes first and the default one second, but the default is not used
  // at design time. While loading, no search is made.
  if (!controller_ && !loading) {
    TWinControl* form = GetImmediateParentForm(this);
    TEcController* c = form ? FindController(form) : nullptr;
    if (!c && !(ComponentState() & csDesigning)) c = DefaultController();
    if (c) SetController(c);
  }
  TEcxCustomControl::CreateWnd();
}

void TEcTableAncestor::Notification(TComponent* AComponent, TOperation Operation) {
  TEcxCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove) {
    if (AComponent == controller_) controller_ = nullptr;
    // Compared as components: a cell being destroyed is no longer a cell.
    std::erase_if(cells_, [AComponent](TEcTableCellAncestor* c) { return static_cast<TComponent*>(c) == AComponent; });
  } else if (Operation == opInsert && TakesInsertedController(controller_)) {
    if (auto* c = dynamic_cast<TEcController*>(AComponent)) SetController(c);
  }
}

// ---------------------------------------------------------------- "CellData"

void TEcTableAncestor::DefineProperties(TFiler* Filer) {
  TEcxCustomControl::DefineProperties(Filer);
  Filer->DefineProperty(
      "CellData",
      [this](TReader* Reader) {
        // Reading only collects the names, because the cells they stand for need not exist yet. A
        // second read replaces the first.
        if (pendingCells_)
          pendingCells_->clear();
        else
          pendingCells_ = std::make_unique<std::vector<String>>();
        Reader->ReadListBegin();
        while (!Reader->EndOfList()) pendingCells_->push_back(Reader->ReadString());
        Reader->ReadListEnd();
      },
      [this](TWriter* Writer) {
        Writer->WriteListBegin();
        for (TEcTableCellAncestor* cell : cells_) {
          TComponent* owner = cell->Owner();
          // Without a named owner the bare cell name is written, and loading then looks for it on
          // the grid's form only.
          Writer->WriteString(owner && !owner->Name().empty() ? owner->Name() + "." + cell->Name() : cell->Name());
        }
        Writer->WriteListEnd();
      },
      !cells_.empty());
}

void TEcTableAncestor::Loaded() {
  TEcxCustomControl::Loaded();
  tbFinishLoadingCellList();
}

void TEcTableAncestor::tbFinishLoadingCellList() {
  if (!pendingCells_) return;
  // Taking the list out of the member makes a second call return at once.
  std::unique_ptr<std::vector<String>> names = std::move(pendingCells_);
  TWinControl* home = GetImmediateParentForm(this);
  auto split = [](const String& Name, String& OwnerPart, String& Part) {
    const std::size_t dot = Name.find('.');
    if (dot == String::npos) {
      OwnerPart.clear();
      Part = Name;
    } else {
      OwnerPart = Name.substr(0, dot);
      Part = Name.substr(dot + 1);
    }
  };
  auto attach = [this](TComponent* In, const String& Part) {
    if (!In) return false;
    auto* cell = dynamic_cast<TEcTableCellAncestor*>(In->FindComponent(Part));
    // A component with the right name but of another kind counts as not found.
    if (!cell) return false;
    tbIncludeCell(cell);
    return true;
  };
  if (home) {
    const String homeName = home->Name();
    // The last underscore and what follows are cut off, so a form now named "Orders_1" still
    // accepts cells written as "Orders.Cell".
    const std::size_t us = homeName.rfind('_');
    const String homeBase = us == String::npos ? homeName : homeName.substr(0, us);
    // In the written order, so a grid written again lists its cells alike.
    std::vector<String> rest;
    for (const String& name : *names) {
      String ownerPart, part;
      split(name, ownerPart, part);
      // A name that belongs to this form but is not found on it still goes to the second search.
      if ((ownerPart.empty() || ownerPart == homeName || ownerPart == homeBase) && attach(home, part)) continue;
      rest.push_back(name);
    }
    *names = std::move(rest);
  }
  // The rest may live on modules of their own, which the application owns.
  for (const String& name : *names) {
    String ownerPart, part;
    split(name, ownerPart, part);
    // Names still not found here are dropped without an error.
    if (!ownerPart.empty()) attach(Application->FindComponent(ownerPart), part);
  }
}
