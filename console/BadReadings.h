#pragma once
// The bad-readings dialog: the voters whose vote could not be read, each
// resolved by hand (Yes, No, Abstain, none) or read again, and the final
// reading ended with the rest accepted. Made by the vote window when it
// opens and freed when it closes.
#include <vector>

#include "platform/visual/forms.h"
#include "platform/visual/grids.h"
#include "platform/visual/stdctrls.h"

class THandleBadReadingsForm : public TForm {
public:
  explicit THandleBadReadingsForm(TComponent* AOwner);
  ~THandleBadReadingsForm() override;

  // ---- Components of the description.
  TDrawGrid* BadReadingShowStringGrid = nullptr;
  TGroupBox* VoterControlGroupBox = nullptr;
  TButton* YesButton = nullptr;
  TButton* NoButton = nullptr;
  TButton* AbstainButton = nullptr;
  TButton* NoVoteButton = nullptr;
  TButton* TryAgainButton = nullptr;
  TButton* FinishVoteButton = nullptr;
  TButton* OKButton = nullptr;

  String ColumnTitles[3];

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  void BadReadingShowStringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
  void YesButtonClick(TObject* Sender);
  void NoButtonClick(TObject* Sender);
  void AbstainButtonClick(TObject* Sender);
  void NoVoteButtonClick(TObject* Sender);
  void TryAgainButtonClick(TObject* Sender);
  void FinishVoteButtonClick(TObject* Sender);
  void OKButtonClick(TObject* Sender);

  void EnableResolutionButtons(bool on);
  // The main window's posts: a new bad reading's row (the first enables the
  // buttons; true when it was the first), and the vote panel's reset.
  bool AddBadReadingRow();
  void ResetRows();
  // The texts of a data row as drawn (seat, name, vote); empty without data.
  std::vector<String> RowTexts(int row) const;

private:
  void Resolve(BYTE vote);
  // The voter of the current row; false when the row has no entry.
  bool CurrentVoter(DWORD& voter) const;
};

// Null while the vote window is closed.
extern THandleBadReadingsForm* HandleBadReadingsForm;
